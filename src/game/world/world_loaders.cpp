// The loaders of the level's own records: target points, path points, lights,
// sound emitters and the level settings of the Start block; and the player's
// creatures of the map.
#include <strings.h>

#include <cmath>

#include "game/entities/creatures/kivkiv.h"

#include "game/entity/waypoint.h"
#include "game/world/mapentity.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/level/skybox/skybox.h"
#include "gfx/scene/light.h"
#include "platform/core/helpers.h"
#include "platform/core/paths.h"

// A block without origin, or with one that does not read, stands at the map's origin.
static vec3 _Origin(const EntityDef* def)
{
    vec3 at = {0, 0, 0};
    EntityKeyPosition(def, &at);
    return at;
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
    EntityKeyInt(def, "Index", &point.Index);
    point.position = _Origin(def);
    EntityKeyDouble(def, "delay", &point.delay);
    EntityKeyTarget(world, def, "target", &point.look);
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
    float rgb[3];
    if (EntityKeyFloat3(def, "_color", rgb)) light.Diffuse = {rgb[0], rgb[1], rgb[2], 0};
    light.Position = _Origin(def);
    EntityKeyFloat(def, "light", &light.Range);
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
    std::string file;
    if (!EntityKeyPath(def, "sound", &file)) file = "none";
    vec3 pos = _Origin(def), orient = {0, 0, 0}, at;
    float maxDist = 10.0f, minDist = 1.0f;
    if (EntityKeyTarget(world, def, "target", &at))
    {
        vec3 d = {at.x - pos.x, at.y - pos.y, at.z - pos.z};
        maxDist = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        if (maxDist > 0) orient = {d.x / maxDist, d.y / maxDist, d.z / maxDist};
    }
    EntityKeyFloat(def, "minLength", &minDist);
    world->AddSound(name, file.c_str(), pos, orient, minDist, maxDist, EntityKeyFlag(def, "bLoop"));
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
    vec3 facing;
    if (EntityKeyFacing(def, &facing)) c->SetDirection(facing);
    if (EntityKeyGet(def, "waypointID"))
    {
        c->path.Follow(EntityKeyWaypointPath(world, def, "waypointID"));
        if (c->path.follower)
            c->path.follower->mode = WaypointModeByName(EntityKeyGet(def, "WPMode"));
    }
    // One outside the team walks on its own; a full team leaves a newcomer out.
    if (!EntityKeyFlag(def, "bNPC")) world->AddToPlayList(c->GetHandle());
    return 1;
}

// The scene file a Start key names as written, or the map's own; false when it would leave the
// data folder.
static bool _SceneFile(World* world, const char* key, std::string& out)
{
    if (key) return WorldPathIsSafe(key) ? (out = key, true) : false;
    out = WorldMapSceneFile(world);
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
        allSix = EntityKeyGet(def, skyKeys[i]) != nullptr;
        // A face outside the data folder is a texture that does not load.
        EntityKeyPath(def, skyKeys[i], &skyPaths[i]);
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
    if (EntityKeyPath(def, "goalImg", &file))
        world->hud.SetGoalImage(TextureCreate(0, file.c_str(), false, 0));
    if (EntityKeyGet(def, "goalMax"))
    {
        // A garbled count is none, as a number of no digits always was.
        int most = 0;
        EntityKeyInt(def, "goalMax", &most);
        world->hud.SetGoalMax(most);
    }
    if (EntityKeyPath(def, "descFile", &file))
    {
        std::string text;
        if (FileReadAll(file.c_str(), text)) world->description = text;
    }
    if (EntityKeyPath(def, "musicFile", &file)) world->MusicPlay(file.c_str());
    return 1;
}
