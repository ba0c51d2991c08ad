// The play list of the player's creatures, the named targets, the waypoint
// paths and the World's small accessors.
#include <strings.h>

#include "game/entity/entity.h"
#include "game/entity/waypoint.h"
#include "game/world/world.h"

// The player creature the handle names, or null: a stale handle, or an object that is not one.
static Entity* _PlayerCreature(const ObjectID& id)
{
    Entity* e = IDPoolGet<Entity>(id);
    return e && e->type == ENTITY_KIVKIV ? e : nullptr;
}

// Judged by what the handles resolve to, so a list whose creatures have all been deleted counts as
// empty even though its slots still hold their old handles.
bool World::IsPlayListEmpty() const
{
    for (const ObjectID& id : playList)
        if (_PlayerCreature(id)) return false;
    return true;
}

void World::SelectPrev()
{
    // The loop below stops only at a live player creature, so without this check an empty list
    // would keep it running forever.
    if (IsPlayListEmpty()) return;
    // The size is added first so that stepping back from slot 0 gives the last slot and not -1.
    // With one live creature the walk comes round to it again.
    do currentSlot = (currentSlot + WORLD_PLAYLIST_SIZE - 1) % WORLD_PLAYLIST_SIZE;
    while (!_PlayerCreature(playList[currentSlot]));
}

void World::SelectNext()
{
    if (IsPlayListEmpty()) return;
    do currentSlot = (currentSlot + 1) % WORLD_PLAYLIST_SIZE;
    while (!_PlayerCreature(playList[currentSlot]));
}

// The slot's handle is returned unchecked and may be stale, so callers resolve it through
// IDPoolGet and test for null.
ObjectID World::GetCurrent() const
{
    return currentSlot >= 0 && currentSlot < WORLD_PLAYLIST_SIZE ? playList[currentSlot]
                                                                 : NULL_OBJECTID;
}

ObjectID World::GetPlayListSlot(int i) const
{
    return i >= 0 && i < WORLD_PLAYLIST_SIZE ? playList[i] : NULL_OBJECTID;
}

// Overwrites the current slot with the creature; it does not look for a slot that already holds
// it.
bool World::SetCurrent(const ObjectID& id)
{
    if (id.serial == ~0ull || !_PlayerCreature(id)) return false;
    playList[currentSlot] = id;
    return true;
}

bool World::AddToPlayList(const ObjectID& id)
{
    if (!_PlayerCreature(id)) return false;
    // A creature already on the list keeps its one slot.
    for (const ObjectID& slot : playList)
        if (slot.index == id.index && slot.serial == id.serial) return true;
    // A slot whose creature is gone is free for reuse. With a live creature in every slot, nothing
    // is replaced and the result is false.
    for (ObjectID& slot : playList)
        if (!_PlayerCreature(slot))
        {
            slot = id;
            return true;
        }
    return false;
}

bool World::IsOnPlayList(const char* kindName) const
{
    int kind = KivKivTypeByName(kindName);
    if (kind < 0) return false;
    for (const ObjectID& id : playList)
        if (Entity* e = _PlayerCreature(id); e && e->subtype == kind) return true;
    return false;
}

// Names are not checked for duplicates: GetTarget and SetTarget both stop at the first match, so a
// later target of the same name is not reached.
void World::AddTarget(const char* name, const vec3& position)
{
    targets.push_back({name ? name : "", position});
}

bool World::GetTarget(const char* name, vec3* out) const
{
    if (!name) return false;
    for (const Target& t : targets)
        if (t.name == name)
        {
            // With a null out, the call only tells whether the target exists.
            if (out) *out = t.position;
            return true;
        }
    return false;
}

bool World::SetTarget(const char* name, const vec3& position)
{
    if (!name) return false;
    for (Target& t : targets)
        if (t.name == name)
        {
            t.position = position;
            return true;
        }
    return false;
}

ObjectID World::FindWaypointPath(const char* name) const
{
    if (!name) return NULL_OBJECTID;
    for (const ObjectID& id : paths)
        if (WaypointPath* p = IDPoolGet<WaypointPath>(id); p && p->name == name) return id;
    return NULL_OBJECTID;
}

QBSP* World::GetMap() const
{
    return level;
}

void World::AddResource(int index, uint16_t amount)
{
    if (index == 0) love = (uint16_t)(love + amount);
    if (index == 1) care = (uint16_t)(care + amount);
}

void World::SetStageLevel(int s, int l)
{
    stage = s;
    levelIndex = l;
}

void World::ResetViewDir()
{
    cameraOffset = defaultCameraDir;
}

void World::GetDefaultViewDir(vec3* out) const
{
    if (out) *out = defaultCameraDir;
}

// The text "none", which ClearLevel stores, stands for no description and comes back as null.
// Otherwise the pointer is into the World's own string and lasts only until that changes.
const char* World::GetDescription() const
{
    return description == "none" ? nullptr : description.c_str();
}

QBSP* WorldGetLevel()
{
    return CurrentWorld ? CurrentWorld->level : nullptr;
}
