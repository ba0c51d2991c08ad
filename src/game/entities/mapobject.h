// Map objects: the level's switches, movers, volumes, blocks, turrets and whip
// anchors, entities of type 2 placed in the map editor. Every map object's
// block carries the common keys (name, activity, requirements, brush model or
// model file, origin, facing), read here for all of them.
#pragma once
#include "game/entity/entitydef.h"

class Entity;
class World;

// Where the common keys place an object: its position and its collision box relative to it
// (a brush model's bounds, else empty).
struct MapObjectPlacement
{
    vec3 position = {0, 0, 0};
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
    int brushModel = -1; // -1: placed by origin
};

// The position and box the common keys give a block (brush model "*n", else origin): an
// object's place before its class is there to be constructed and take the common keys itself.
// A number that names no brush model of the level leaves it at the origin with an empty box.
void WorldEntityReadPlacement(QBSP* level, const EntityDef* def, MapObjectPlacement* out);
// The common keys on an object just constructed: ID (else "obj_<slot>_<serial>"), bActive,
// CollectionReq, StageReq, then its placement, model and facing; its home is where it stands; 1.
int WorldEntityLoadCommon(World* world, QBSP* level, const EntityDef* def, Entity* entity);
