// Switches: the Lever, thrown by a wrench, and the Button, pressed by a block,
// a shot or a creature. Each moves between its rest position and its
// switched position and runs a script of the map's scene file at each end.
#pragma once
#include <string>

#include "game/entities/mapobjects/mapobject.h"
#include "game/entity/entitydef.h"
#include "game/entity/sounds.h"

class World;

// The speed at which a button slides between its two positions, in units per second.
#define BUTTON_SPEED 100.0f
// The sounds of the switches: a button arriving with a script to run, a lever thrown.

// Pressed by a Block on it, by a shot with EF_PUSHABLE, or with EF_PUSHABLE by creatures: it
// slides to its switched position and runs its on script there, and slides back and runs its
// off script when nothing presses it any more. EF_PASS is its pressed bit, set during the
// physics step and read by the next update. A press that ends half way leaves it there until
// it is pressed again; with EF_ONCE it never moves again after one finished move.
class Button : public MapObject
{
public:
    Button(); // EF_NOMAPCOLLIDE
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_BUTTON;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "button"

    vec3 switched = {0, 0, 0}; // the pressed position
    vec3 rest = {0, 0, 0};
    float speed = BUTTON_SPEED;
    bool moving = false; // on its way between its two positions
    bool down = false;   // at its pressed position
    bool locked = false; // EF_ONCE and one move finished
    bool held = false;   // a shot pressed it: the pressed bit stays until it is down
};

// Thrown by a TinkerKiv's wrench: each hit flips its on bit (EF_PASS); it jumps to the
// switched or the rest position in the next physics step and runs the on or the off script
// in the frame after. With EF_ONCE it stays where its first throw took it.
class Lever : public MapObject
{
public:
    Lever(); // EF_NOMAPCOLLIDE
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_LEVER;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "lever"

    vec3 switched = {0, 0, 0};
    vec3 rest = {0, 0, 0};
    bool switching = false; // a throw is under way
    bool locked = false;
};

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
