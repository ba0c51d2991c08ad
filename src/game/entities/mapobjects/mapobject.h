// Map objects: the level's switches, movers, volumes, blocks, turrets and whip
// anchors, entities of type 2 placed in the map editor. Every map object's
// block carries the common keys (name, activity, requirements, brush model or
// model file, origin, facing), read here for all of them.
#pragma once
#include <string>

#include "game/entity/entity.h"
#include "game/entity/entitydef.h"

class World;
struct Script;

// Statements a script of a map object may run in the one frame it is set off in; one that
// has not ended by then is stopped there, and the log says so once.
#define MAPOBJECT_SCRIPT_STEP_CAP 10000

// The base of every map object: an inactive one does nothing on update; what touches it
// reaches the kind's MSG_COLLIDE first, then shots are absorbed and platforms take riders.
// Switches' and triggers' scripts run through it, owned by the object (SCRIPTOWNER_MAPOBJECT).
class MapObject : public Entity
{
public:
    explicit MapObject(int subtype); // type 2, EF_SHADOW
    // Destroys both switch scripts; a brush model is hidden from the level (neither drawn nor
    // traced any more).
    ~MapObject() override;
    static bool IsKind(const Entity* e) { return e->type == ENTITY_OBJECT; }

    int Update() override;                                  // MSG_UPDATE unless EF_INACTIVE; 1
    void OnCollide(Entity* other, HitRecord* hit) override; // the kind, then shots and riders

    // The section [label_begin] .. [label_end] of the scene file into the on or the off slot,
    // destroying the one there; an empty label leaves the slot empty. 1.
    int SetSwitchScript(bool on, const char* sceneFile, const char* label);
    void ClearSwitchScript(bool on); // destroys and clears the on or the off script
    // The on or the off script run to its end now; false when the slot is empty.
    bool RunSwitchScript(bool on);

    // A section of the scene file with this object as its owner; null when the label is empty,
    // or, logged once ("Object Script Not Found", label), when no whole section has it.
    Script* LoadScript(const char* sceneFile, const char* label);
    void DestroyScript(Script** script); // frees it with this object as its owner; clears it
    // From its first statement to its end within this frame (waiting commands end at once for a
    // map object); one that goes on past MAPOBJECT_SCRIPT_STEP_CAP statements is stopped,
    // logged ("Object Script Step Cap", label). 1 when it ended, 0 when stopped or null.
    int RunScript(Script* script, const char* label);

    Script* onScript = nullptr;
    Script* offScript = nullptr;
    std::string onLabel, offLabel; // the sections the scripts came from, for the log
};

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
