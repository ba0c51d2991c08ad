// Switches: the Lever, thrown by a wrench, and the Button, pressed by a block,
// a shot or a creature. Each moves between its rest position and its
// switched position and runs a script of the map's scene file at each end.
#pragma once
#include <string>

#include "game/entity/entitydef.h"

class World;

// A lever's block: common keys, then bOnce, target, OnScript, OffScript.
struct LeverSettings
{
    bool once = false;         // EF_ONCE set, else cleared
    vec3 switched = {0, 0, 0}; // the target point, or the rest position when there is none
    std::string sceneFile;     // the map's own scene file, which holds the scripts
    std::string onScript;      // the label run on reaching the switched position; empty: none
    std::string offScript;     // the label run on returning to rest; empty: none
};

// A button's block: as a lever's, and bPushable.
struct ButtonSettings
{
    bool pushable = false; // EF_PUSHABLE set, else cleared: creatures press it
    bool once = false;
    vec3 switched = {0, 0, 0};
    std::string sceneFile;
    std::string onScript;
    std::string offScript;
};

// rest: the object's position after the common keys.
void WorldEntityReadLever(World* world, const EntityDef* def, const vec3& rest, LeverSettings* out);
void WorldEntityReadButton(World* world, const EntityDef* def, const vec3& rest,
                           ButtonSettings* out);
int WorldEntityLoadLever(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadButton(World* world, QBSP* level, const EntityDef* def);
