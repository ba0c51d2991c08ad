// The Lever's and the Button's keys and loaders. Until the classes are there
// a block is read into its settings and reported as not loaded.
#include "game/entities/mapobject.h"
#include "game/entities/switches.h"
#include "game/entity/entitydef.h"
#include "game/world/world.h"

// The target point is the switched position, the rest position without one.
template <typename S>
static void _ReadSwitch(World* world, const EntityDef* def, const vec3& rest, S* out)
{
    out->once = EntityKeyFlag(def, "bOnce");
    out->switched = rest;
    EntityKeyTarget(world, def, "target", &out->switched);
    out->sceneFile = WorldMapSceneFile(world);
    EntityKeyText(def, "OnScript", &out->onScript);
    EntityKeyText(def, "OffScript", &out->offScript);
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
    out->pushable = EntityKeyFlag(def, "bPushable");
    _ReadSwitch(world, def, rest, out);
}

// The class, when it comes, is constructed here, takes the common keys (WorldEntityLoadCommon)
// and then its settings, and the loader returns 1.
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
