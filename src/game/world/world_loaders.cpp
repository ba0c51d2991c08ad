// The loaders of the level's own records: target points, path points, lights,
// sound emitters and the level settings of the Start block; and the player's
// creatures of the map.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/entities/kivkiv.h"

#include "game/entity/waypoint.h"
#include "game/world/mapentity.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/level/skybox/skybox.h"
#include "gfx/scene/light.h"
#include "platform/core/helpers.h"
#include "platform/core/paths.h"

// A block without origin stands at the map's origin.
static vec3 _Origin(const EntityDef* def)
{
    float x = 0, y = 0, z = 0;
    const char* v = EntityKeyGet(def, "origin");
    if (!v || sscanf(v, "%f %f %f", &x, &y, &z) != 3) return {0, 0, 0};
    return {x, z, -y};
}

int WorldEntityLoadInfoNull(World* world, QBSP*, const EntityDef* def)
{
    const char* name = EntityKeyGet(def, "targetname");
    if (!name) name = "NULL";
    if (!*name) return 0;
    if (world) world->AddTarget(name, _Origin(def));
    return 1;
}

int WorldEntityLoadWaypoint(World* world, QBSP*, const EntityDef* def)
{
    if (!world) return 1;
    const char* id = EntityKeyGet(def, "ID");
    if (!id) id = "";
    Waypoint point = {};
    const char* v = EntityKeyGet(def, "Index");
    if (v) sscanf(v, "%d", &point.Index);
    point.position = _Origin(def);
    if ((v = EntityKeyGet(def, "delay"))) sscanf(v, "%lf", &point.delay);
    if ((v = EntityKeyGet(def, "target"))) world->GetTarget(v, &point.look);
    WaypointPath* path = IDPoolGet<WaypointPath>(world->FindWaypointPath(id));
    if (!path)
    {
        path = new WaypointPath(id);
        world->paths.push_back(path->id);
    }
    path->AddWaypoint(point);
    return 1;
}

int WorldEntityLoadLight(World*, QBSP*, const EntityDef* def)
{
    D9Light light = {};
    light.Type = D9LIGHT_POINT;
    float r = 0, g = 0, b = 0;
    const char* v = EntityKeyGet(def, "_color");
    if (v && sscanf(v, "%f %f %f", &r, &g, &b) == 3) light.Diffuse = {r, g, b, 0};
    light.Position = _Origin(def);
    if ((v = EntityKeyGet(def, "light"))) sscanf(v, "%f", &light.Range);
    light.Attenuation0 = 1.0f;
    GFXHandle handle;
    LightAdd(&handle, &light);
    return 1;
}

int WorldEntityLoadAmbientSound(World* world, QBSP*, const EntityDef* def)
{
    if (!world) return 1;
    const char* name = EntityKeyGet(def, "ID");
    if (!name) name = "huh";
    std::string file = "none";
    const char* v = EntityKeyGet(def, "sound");
    if (v && !WorldDataPath(v, file)) file = "none";
    vec3 pos = _Origin(def), orient = {0, 0, 0}, at;
    float maxDist = 10.0f, minDist = 1.0f;
    if ((v = EntityKeyGet(def, "target")) && world->GetTarget(v, &at))
    {
        vec3 d = {at.x - pos.x, at.y - pos.y, at.z - pos.z};
        maxDist = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        if (maxDist > 0) orient = {d.x / maxDist, d.y / maxDist, d.z / maxDist};
    }
    if ((v = EntityKeyGet(def, "minLength"))) sscanf(v, "%f", &minDist);
    int loop = 0;
    if ((v = EntityKeyGet(def, "bLoop"))) sscanf(v, "%d", &loop);
    world->AddSound(name, file.c_str(), pos, orient, minDist, maxDist, loop != 0);
    return 1;
}

int WorldEntityLoadKivKiv(World* world, QBSP*, const EntityDef* def)
{
    const char* kind = EntityKeyGet(def, "ID");
    if (!world || !kind) return 1;
    const vec3 at = _Origin(def);
    const char* data = EntityKeyGet(def, "datType");
    if (data && strcasecmp(data, "none") == 0) data = nullptr;
    Creature* c = world->SpawnKivKiv(kind, at, data);
    if (!c) return 1;
    c->home = at;
    float angle;
    const char* v = EntityKeyGet(def, "angle");
    if (v && sscanf(v, "%f", &angle) == 1)
    {
        float a = angle * 0.017453292f;
        c->SetDirection({cosf(a), 0, -sinf(a)});
    }
    if ((v = EntityKeyGet(def, "waypointID")))
    {
        c->path.Follow(world->FindWaypointPath(v));
        if (c->path.follower)
            c->path.follower->mode = WaypointModeByName(EntityKeyGet(def, "WPMode"));
    }
    int npc = 0;
    if ((v = EntityKeyGet(def, "bNPC"))) sscanf(v, "%d", &npc);
    // One outside the team walks on its own; a full team leaves a newcomer out.
    if (npc == 0) world->AddToPlayList(c->GetHandle());
    return 1;
}

// The scene file a Start key names as written, or the map's own; false when it would leave the
// data folder.
static bool _SceneFile(World* world, const char* key, std::string& out)
{
    if (key) return WorldPathIsSafe(key) ? (out = key, true) : false;
    out = world->mapPath;
    size_t ext = PathGetExtension(out.c_str()) - out.c_str();
    out.resize(ext);
    out += ".scn";
    return true;
}

int WorldEntityLoadStart(World* world, QBSP*, const EntityDef* def)
{
    if (!world) return 1;
    std::string file;
    const char* v = EntityKeyGet(def, "sceneScript");
    if (v && _SceneFile(world, EntityKeyGet(def, "sceneFile"), file))
        world->SceneLoad(file.c_str(), v);
    v = EntityKeyGet(def, "endSceneScript");
    if (v && _SceneFile(world, EntityKeyGet(def, "endSceneFile"), file))
        world->EndSceneLoad(file.c_str(), v);
    static const char* const skyKeys[6] = {"skyTop",  "skyBottom", "skyFront",
                                           "skyBack", "skyLeft",   "skyRight"};
    std::string skyPaths[6];
    bool allSix = true;
    for (int i = 0; i < 6 && allSix; ++i)
    {
        v = EntityKeyGet(def, skyKeys[i]);
        allSix = v != nullptr;
        // A face outside the data folder is a texture that does not load.
        if (v && !WorldDataPath(v, skyPaths[i])) skyPaths[i].clear();
    }
    if (allSix)
    {
        Texture* faces[6];
        for (int i = 0; i < 6; ++i)
            faces[i] =
                skyPaths[i].empty() ? nullptr : TextureCreate(0, skyPaths[i].c_str(), false, 0);
        SkyBoxInit(500, faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
        for (Texture*& face : faces)
            if (face) TextureRelease(&face);
    }
    if ((v = EntityKeyGet(def, "goalImg")) && WorldDataPath(v, file))
        world->hud.SetGoalImage(TextureCreate(0, file.c_str(), false, 0));
    if ((v = EntityKeyGet(def, "goalMax"))) world->hud.SetGoalMax(atoi(v));
    if ((v = EntityKeyGet(def, "descFile")) && WorldDataPath(v, file))
    {
        std::string text;
        if (FileReadAll(file.c_str(), text)) world->description = text;
    }
    if ((v = EntityKeyGet(def, "musicFile")) && WorldDataPath(v, file))
        world->MusicPlay(file.c_str());
    return 1;
}
