// Map loading: the new map is read before the old level goes, so that a map
// that does not load leaves the player where they were; the level clear;
// requests carried out at the end of the update; the return point.
#include <strings.h>

#include <cstring>

#include "game/entity/entity.h"
#include "game/slots/renderslots.h"
#include "game/world/mapentity.h"
#include "game/world/world.h"
#include "game/world/world_local.h"
#include "gfx/2d/texture.h"
#include "gfx/2d/transition.h"
#include "gfx/fx/fx.h"
#include "gfx/level/skybox/skybox.h"
#include "gfx/scene/light.h"
#include "platform/core/config.h"
#include "platform/core/errorlog.h"
#include "platform/core/paths.h"
#include "script/script.h"
#include "sys/d3dx/d3dxmath.h"

// A map path of the data folder: "Main" and a separator, then a path that stays inside it.
static bool _MapPathIsSafe(const char* path)
{
    if (!path || strncasecmp(path, "Main", 4) != 0 || (path[4] != '\\' && path[4] != '/'))
        return false;
    return WorldPathIsSafe(path + 5);
}

// What the level's scenes write goes in a folder of the level's own, in the player's folder, and
// no more than the cap each time the level loads.
static void _MapScriptFolderSet(const std::string& path)
{
    if (ScriptFolderPath.empty())
    {
        ScriptFileSetFolder(nullptr);
        return;
    }
    size_t cut = path.find_last_of("\\/");
    std::string name = path.substr(cut == std::string::npos ? 0 : cut + 1);
    name.resize(PathGetExtension(name.c_str()) - name.c_str());
    if (name.empty() || name == "." || name == "..") name = "level";
    ScriptFileSetFolder((ScriptFolderPath + "\\" + name).c_str());
}

bool World::MapLoad(const char* path)
{
    LoadingScreenDraw();
    LoadingScreenText("Loading Map: %s", path ? path : "");
    // The new map's blocks go only to the parser while the old level still stands.
    ParsedEntities.clear();
    // Every image the level names, its textures first, is weighed by one budget of its own.
    TextureBudgetOpen(TEXTURE_BUDGET_LEVEL);
    QBSP* loaded = _MapPathIsSafe(path) ? QBSPLoad(path, "Main", WorldEntityParse, this) : nullptr;
    if (!loaded)
    {
        ParsedEntities.clear();
        ErrorLogAdd("World: MapLoad", "Unable to load Map!");
        return false;
    }
    ClearLevel();
    mapPath = path;
    _MapScriptFolderSet(mapPath);
    collectionsFound = 0;
    collectionsInLevel = 0;
    victoryShown = gameOverShown = false;
    level = loaded;
    QBSPUseVertexColors(level, NoLightmaps);
    // Its sky, its signs' pictures and what else its blocks name.
    int weighed = TextureWeighBy(TEXTURE_BUDGET_LEVEL);
    WorldEntityLoadAll(this);
    TextureWeighBy(weighed);
    ParsedEntities.clear();
    // The profile's team, then the availability that follows the profile.
    SpawnTeam();
    ClockInit(&levelClock);
    levelClockHeld = -1;
    TransitionParams params = {};
    params.color[0] = params.color[1] = params.color[2] = 255;
    params.duration = 2000;
    TransitionSet(TransitionCreate(TRANSITION_FADEOUTSCREEN, &params));
    return true;
}

bool World::MapReload()
{
    std::string path = mapPath;
    return MapLoad(path.c_str());
}

void World::ClearLevel()
{
    ProfileSave();
    SceneStopAll();
    hud.HideMarker();
    EntityDestroyAllLists();
    if (level) QBSPDestroy(&level);
    level = nullptr;
    _WorldClearCorpses(this);
    for (std::vector<ObjectID>* list : {&images, &dialogs, &sounds})
    {
        for (const ObjectID& id : *list) delete IDPoolGet<IDObject>(id);
        list->clear();
    }
    hud.SetGoalImage(nullptr);
    hud.SetGoalCount(0);
    hud.SetGoalBonus(0);
    hud.SetGoalMax(0);
    LightClearAll();
    for (const ObjectID& id : paths) delete IDPoolGet<IDObject>(id);
    paths.clear();
    targets.clear();
    unmade.clear();
    SkyBoxDestroy();
    description = "none";
    FXDestroyAll();
    currentSlot = 0;
}

int World::MapLoadRequest(const char* map, const char* start, float angle, bool stop)
{
    requestedMap = std::string("Main\\") + (map ? map : "");
    startTarget = start && *start ? start : "none";
    startAngle = angle;
    stopScene = stop;
    flags |= WF_MAPPENDING;
    return 1;
}

int World::MapLoadCloudRequest(const char* start, float angle, bool stop)
{
    MapLoadRequest("", start, angle, stop);
    requestedMap = CloudLevelPath;
    return 1;
}

void World::MapLoadPending()
{
    if (!(flags & WF_MAPPENDING)) return;
    std::string map = requestedMap;
    // A map that does not load leaves the level as it stands: the player is neither moved nor
    // turned, and its scenes play on.
    Entity* c = nullptr;
    if (MapLoad(map.c_str()))
    {
        if (stopScene) SceneStop();
        c = IDPoolGet<Entity>(GetCurrent());
    }
    if (c)
    {
        vec3 at;
        if (strcasecmp(startTarget.c_str(), "none") != 0 && GetTarget(startTarget.c_str(), &at))
            c->SetPosition(at);
        D9Matrix m;
        D9XMatrixRotationY(&m, startAngle);
        vec3 facing = c->GetDirection(), turned;
        D9XVec3TransformNormal(&turned, &facing, &m);
        c->SetDirection(turned);
    }
    flags &= ~WF_MAPPENDING;
    // In the new level the player's camera starts behind the creature, not where the last one
    // left it; a start scene takes it over from there.
    if (c) ViewBehind();
}

void World::SaveReturnPoint()
{
    returnMap = mapPath.empty() ? "none" : mapPath;
    if (Entity* c = IDPoolGet<Entity>(GetCurrent()))
    {
        returnPosition = c->GetPosition();
        returnDirection = c->GetDirection();
    }
}

int World::LoadReturnPoint(bool position, bool facing, bool stop)
{
    if (returnMap == "none") return 1;
    std::string map = returnMap;
    if (!MapLoad(map.c_str())) return 1; // the level as it stands, the player where they are
    if (stop) SceneStop();
    if (Entity* c = IDPoolGet<Entity>(GetCurrent()))
    {
        if (position) c->SetPosition(returnPosition);
        if (facing) c->SetDirection(returnDirection);
    }
    return 1;
}
