// The map objects' blocks read into their settings: switches and blocks,
// movers on paths, volumes (triggers, goals, signs, damage fields, geysers,
// teleports, lightning), turrets and whip anchors. Each object class takes
// its settings once it is constructed and the common keys are applied; until
// a class is there its loader makes nothing and reports the block as not
// loaded.
#include <strings.h>

#include <cfloat>
#include <cmath>

#include "game/entity/entity.h"
#include "game/entity/waypoint.h"
#include "game/world/mapentity.h"
#include "game/world/mapobjectdef.h"
#include "game/world/world.h"
#include "game/world/world_local.h"
#include "gfx/2d/texture.h"

// Lever and Button: the target point is the switched position, the rest position without one.
template <typename S>
static void _ReadSwitch(World* world, const EntityDef* def, const vec3& rest, S* out)
{
    out->once = _EntityKeyFlag(def, "bOnce");
    out->switched = rest;
    _EntityKeyTarget(world, def, "target", &out->switched);
    out->sceneFile = _WorldMapSceneFile(world);
    _EntityKeyText(def, "OnScript", &out->onScript);
    _EntityKeyText(def, "OffScript", &out->offScript);
}

// Platform and Doodad: the follower's direction and mode are read only with a path.
template <typename S> static bool _ReadMover(World* world, const EntityDef* def, S* out)
{
    out->path = _EntityKeyWaypointPath(world, def, "waypointID");
    if (!IDPoolGet<WaypointPath>(out->path))
    {
        out->path = NULL_OBJECTID;
        return false;
    }
    out->backward = _EntityKeyFlag(def, "bBackward");
    const char* mode = EntityKeyGet(def, "mode");
    if (mode) out->pathMode = WaypointModeByName(mode);
    return true;
}

void WorldEntityReadBlock(World*, const EntityDef* def, BlockSettings* out)
{
    *out = BlockSettings();
    _EntityKeyPath(def, "debrisModel", &out->debrisModel);
    out->pushable = _EntityKeyFlag(def, "bPushable");
}

void WorldEntityReadLever(World* world, const EntityDef* def, const vec3& rest, LeverSettings* out)
{
    *out = LeverSettings();
    _ReadSwitch(world, def, rest, out);
}

void WorldEntityReadButton(World* world, const EntityDef* def, const vec3& rest,
                           ButtonSettings* out)
{
    *out = ButtonSettings();
    out->pushable = _EntityKeyFlag(def, "bPushable");
    _ReadSwitch(world, def, rest, out);
}

void WorldEntityReadPlatform(World* world, const EntityDef* def, PlatformSettings* out)
{
    *out = PlatformSettings();
    _ReadMover(world, def, out);
    _EntityKeyFloat(def, "spdDelay", &out->speed);
    out->door = _EntityKeyFlag(def, "bDoor");
}

void WorldEntityReadDoodad(World* world, const EntityDef* def, DoodadSettings* out)
{
    *out = DoodadSettings();
    if (_ReadMover(world, def, out))
    {
        int active = 1;
        out->inactive = _EntityKeyInt(def, "bActive", &active) && active == 0;
    }
    _EntityKeyFloat(def, "spdDelay", &out->speed);
}

void WorldEntityReadTurret(World*, const EntityDef* def, TurretSettings* out)
{
    *out = TurretSettings();
    int active = 1;
    out->inactive = _EntityKeyInt(def, "bActive", &active) && active == 0;
    _EntityKeyPath(def, "ProjModel", &out->shotModel);
    _EntityKeyPath(def, "TextureFX", &out->trailTexture);
    _EntityKeyColor(def, "clrFX", ',', 3, out->trailColor);
    _EntityKeyFloat(def, "spd", &out->shotSpeed);
    _EntityKeyDouble(def, "delay", &out->delay);
}

void WorldEntityReadGeyser(World*, const EntityDef* def, GeyserSettings* out)
{
    *out = GeyserSettings();
    _EntityKeyDouble(def, "onDelay", &out->onDelay);
    _EntityKeyDouble(def, "offDelay", &out->offDelay);
    double up;
    // Read as a double, kept as a float: a speed beyond a float's range is none.
    if (_EntityKeyDouble(def, "upSpd", &up) && fabs(up) <= FLT_MAX) out->upSpeed = (float)up;
    _EntityKeyPath(def, "TextureFX", &out->texture);
    _EntityKeyColor(def, "clrFX", ',', 3, out->color);
}

void WorldEntityReadTeleport(World* world, const EntityDef* def, TeleportSettings* out)
{
    *out = TeleportSettings();
    // Without the key it sends to the origin; a name of no target point sends nowhere.
    if (EntityKeyGet(def, "target"))
        out->teleports = _EntityKeyTarget(world, def, "target", &out->destination);
    _EntityKeyPath(def, "TextureFX", &out->texture);
    _EntityKeyColor(def, "clrFX", ',', 3, out->color);
}

void WorldEntityReadSteak(World*, const EntityDef*, SteakSettings* out)
{
    *out = SteakSettings();
}

void _SignPlacement(int w, int h, SignSettings* out)
{
    out->left = (320 - w / 2) / 640.0f;
    out->top = (240 - h / 2) / 480.0f;
    out->right = (320 - w / 2 + w) / 640.0f;
    out->bottom = (240 - h / 2 + h) / 480.0f;
}

void WorldEntityReadSign(World*, const EntityDef* def, SignSettings* out)
{
    *out = SignSettings();
    if (_EntityKeyPath(def, "image", &out->image))
        if (Texture* picture = TextureCreate(0, out->image.c_str(), false, 0))
        {
            out->hasImage = true;
            _SignPlacement((int)TextureGetWidth(picture), (int)TextureGetHeight(picture), out);
            TextureRelease(&picture);
        }
    _EntityKeyColor(def, "color", ' ', 4, out->color);
}

void WorldEntityReadTrigger(World* world, const EntityDef* def, TriggerSettings* out)
{
    *out = TriggerSettings();
    out->once = _EntityKeyFlag(def, "bOnce");
    int multiple = 0;
    out->allowMultiple = _EntityKeyInt(def, "bAllowMultiple", &multiple) && multiple == 1;
    out->sceneFile = _WorldMapSceneFile(world);
    _EntityKeyText(def, "script", &out->script);
}

void WorldEntityReadGoal(World*, const EntityDef* def, GoalSettings* out)
{
    *out = GoalSettings();
    // The Goal's own table of type words joins with its class.
    static const char* const types[] = {"kivkivhome", "rescue", "gather", "destroy"};
    const char* type = EntityKeyGet(def, "type");
    for (int i = 0; type && i < 4; ++i)
        if (strcasecmp(type, types[i]) == 0) out->type = i;
    if (_EntityKeyText(def, "ID", &out->target)) out->name = "goal_" + out->target;
}

void WorldEntityReadOuchField(World*, const EntityDef* def, OuchFieldSettings* out)
{
    *out = OuchFieldSettings();
    _EntityKeyInt(def, "hitamt", &out->hitAmount);
    int gas = 0;
    _EntityKeyInt(def, "bGas", &gas);
    out->gas = gas != 0;
    // Only a field of bGas exactly 1 shows its gas; any other non-zero value hurts as gas unseen.
    if (gas != 1) return;
    _EntityKeyPath(def, "TextureFX", &out->texture);
    _EntityKeyColor(def, "clrFX", ',', 3, out->color);
}

void WorldEntityReadLightning(World*, const EntityDef* def, const MapObjectPlacement& at,
                              LightningSettings* out)
{
    *out = LightningSettings();
    _EntityKeyDouble(def, "deactivateDelay", &out->deactivateDelay);
    _EntityKeyPath(def, "FXTexture", &out->texture);
    _EntityKeyColor(def, "FXColor", ',', 3, out->color);
    _EntityKeyFloat(def, "FXScale", &out->size);
    _EntityKeyInt(def, "FXMaxParticle", &out->particleCount);
    int points;
    if (_EntityKeyInt(def, "FXMaxPoint", &points) && points > 0) out->pointCount = points;
    _EntityKeyDouble(def, "FXDelayON", &out->fadeTime);
    _EntityKeyDouble(def, "FXDelayMove", &out->moveTime);
    const float position[3] = {at.position.x, at.position.y, at.position.z};
    for (int i = 0; i < 3; ++i)
    {
        out->boxMin[i] = position[i] + at.boxMin[i];
        out->boxMax[i] = position[i] + at.boxMax[i];
    }
}

// The loaders. Each object class, when it comes, is constructed here, takes the common keys
// (WorldEntityLoadCommon) and then applies its settings, and its loader returns 1; until then the
// block is read and reported as not loaded.

int WorldEntityLoadBlock(World* world, QBSP*, const EntityDef* def)
{
    BlockSettings settings;
    WorldEntityReadBlock(world, def, &settings);
    return 0;
}

int WorldEntityLoadLever(World* world, QBSP* level, const EntityDef* def)
{
    MapObjectPlacement at;
    WorldEntityReadPlacement(level, def, &at);
    LeverSettings settings;
    WorldEntityReadLever(world, def, at.position, &settings);
    return 0;
}

int WorldEntityLoadButton(World* world, QBSP* level, const EntityDef* def)
{
    MapObjectPlacement at;
    WorldEntityReadPlacement(level, def, &at);
    ButtonSettings settings;
    WorldEntityReadButton(world, def, at.position, &settings);
    return 0;
}

int WorldEntityLoadPlatform(World* world, QBSP*, const EntityDef* def)
{
    PlatformSettings settings;
    WorldEntityReadPlatform(world, def, &settings);
    return 0;
}

int WorldEntityLoadDoodad(World* world, QBSP*, const EntityDef* def)
{
    DoodadSettings settings;
    WorldEntityReadDoodad(world, def, &settings);
    return 0;
}

int WorldEntityLoadTurret(World* world, QBSP*, const EntityDef* def)
{
    TurretSettings settings;
    WorldEntityReadTurret(world, def, &settings);
    return 0;
}

int WorldEntityLoadGeyser(World* world, QBSP*, const EntityDef* def)
{
    GeyserSettings settings;
    WorldEntityReadGeyser(world, def, &settings);
    return 0;
}

int WorldEntityLoadTeleport(World* world, QBSP*, const EntityDef* def)
{
    TeleportSettings settings;
    WorldEntityReadTeleport(world, def, &settings);
    return 0;
}

int WorldEntityLoadSteak(World* world, QBSP*, const EntityDef* def)
{
    SteakSettings settings;
    WorldEntityReadSteak(world, def, &settings);
    return 0;
}

int WorldEntityLoadSign(World* world, QBSP*, const EntityDef* def)
{
    // The Sign's screen image (World::AddImage at these fractions, in these colours) is made
    // with the Sign.
    SignSettings settings;
    WorldEntityReadSign(world, def, &settings);
    return 0;
}

int WorldEntityLoadTrigger(World* world, QBSP*, const EntityDef* def)
{
    TriggerSettings settings;
    WorldEntityReadTrigger(world, def, &settings);
    return 0;
}

int WorldEntityLoadGoal(World* world, QBSP*, const EntityDef* def)
{
    GoalSettings settings;
    WorldEntityReadGoal(world, def, &settings);
    return 0;
}

int WorldEntityLoadOuchField(World* world, QBSP*, const EntityDef* def)
{
    OuchFieldSettings settings;
    WorldEntityReadOuchField(world, def, &settings);
    return 0;
}

int WorldEntityLoadLightning(World* world, QBSP* level, const EntityDef* def)
{
    MapObjectPlacement at;
    WorldEntityReadPlacement(level, def, &at);
    LightningSettings settings;
    WorldEntityReadLightning(world, def, at, &settings);
    return 0;
}
