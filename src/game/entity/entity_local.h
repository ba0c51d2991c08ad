// The object manager's own records: the number rule its readers share, the two
// lists of handles, the walks that survive their callbacks, the physics step's
// per-entity steps and the broad phase. Only the entity module and its tests include this.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

#include "game/entity/entity.h"

// A list of handles in update order. Nodes stay where they are while a walk runs: an
// entity leaving the list during a walk only blanks its node (the null handle), and the
// blank nodes are unlinked when the outermost walk ends.
typedef std::list<ObjectID> EntityHandleList;

extern EntityHandleList EntityList;      // every entity but the movers, in update order
extern EntityHandleList EntityMoverList; // Doodads: moved by their velocity, no collision
extern float DownSpeed;                  // fall speed in units per second

// The number rule of entitydef.h, shared by the entity text and the creatures' definition files.
// Each reader takes the number at *s after its blanks and moves *s past it; false, *s and out
// untouched, when none is there.
bool _EntityReadLong(const char** s, long long* out); // decimal, saturated to long long
bool _EntityReadFloat(const char** s, float* out);    // finite and in range
// Up to count integers separated by sep (a comma right after its number; ' ' for any blanks);
// how many read, from the first.
int _EntityReadList(const char* v, char sep, int count, long long* out);
uint8_t _EntityColourByte(long long c); // clamped to 0..255

#define ENTITY_BROADPHASE_ENTRIES 8192 // endpoint entries of the broad phase
#define ENTITY_BROADPHASE_PAIRALL 10   // groups below this size pair every two members

// Calls fn on every node's resolved entity in list order, each node's successor
// remembered before fn runs: an entity listed during the walk is visited when it lands
// after that successor, and a node blanked during the walk is passed over.
template <class Fn> void _EntityWalk(EntityHandleList& list, Fn fn);
void _EntityWalkBegin(); // a walk starts: nodes are blanked, not unlinked
void _EntityWalkEnd();   // a walk ends: the outermost one unlinks the blank nodes
void _EntityListPurge(EntityHandleList& list); // unlinks blank and stale nodes now

// One list's update: stale nodes unlinked, the dead removed and deleted, the others
// updated and carrying their riders; with goals on, the EF_GOAL count is kept.
void EntityListUpdate(EntityHandleList& list, bool goals);
void EntityDestroyAll(EntityHandleList& list); // deletes every entity of the list

// The physics step's steps for one mover E.
void EntitySweepMap(QBSP* level, Entity* e);        // the level, then every contact
void EntityCollideContacts(QBSP* level, Entity* e); // every contact that resolves
void EntityCollidePair(QBSP* level, Entity* mover, Entity* other);
void EntityCollisionResponse(QBSP* level, Entity* e); // slide, back off, step up or land
void EntityGroundTrace(QBSP* level, Entity* e);       // where its blob shadow falls

// The broad phase: leaves in each entity's contact list the entities whose widened boxes
// may touch it. Axes 1 x, 2 y, 3 z, 0 none.
struct BroadphaseEntry
{
    ObjectID handle;
    float value;
    bool lower; // the lower end of its entity's interval
    bool valid; // its entity resolved when the entry was made
};
extern BroadphaseEntry BroadphaseBuffer[ENTITY_BROADPHASE_ENTRIES];
void EntityBroadphase(QBSP* level, const std::vector<ObjectID>& group, int axis, int nextAxis,
                      int thirdAxis, int offset);
// The group's two ends on an axis from buffer[offset]; the number of entries written.
int _BroadphaseEndpoints(const std::vector<ObjectID>& group, int axis, int offset);
bool _BroadphaseCompare(const BroadphaseEntry& a, const BroadphaseEntry& b); // a sorts first
void _BroadphasePairAll(const std::vector<ObjectID>& group); // every two become contacts

template <class Fn> void _EntityWalk(EntityHandleList& list, Fn fn)
{
    _EntityWalkBegin();
    for (auto it = list.begin(); it != list.end();)
    {
        auto next = std::next(it);
        if (Entity* e = IDPoolGet<Entity>(*it)) fn(it, e);
        it = next;
    }
    _EntityWalkEnd();
}
