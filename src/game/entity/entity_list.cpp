// The object manager's two lists: insertion in update order, removal, search
// by name, the per-frame update with the removal of dead entities, and the
// walks over every entity. Walks survive their callbacks: nodes are only
// blanked while one runs and unlinked when the outermost one ends.
#include "game/entity/entity_local.h"
#include "gfx/scene/instance.h"
#include "sys/files/files.h"

EntityHandleList EntityList;
EntityHandleList EntityMoverList;

namespace
{

int s_walkDepth = 0;
int s_goalCount = 0;

bool _IsBlank(const ObjectID& id)
{
    return ObjectIDEqual(id, NULL_OBJECTID);
}

// Unlinks a node now, or blanks it while a walk may stand on it.
void _Unlink(EntityHandleList& list, EntityHandleList::iterator it)
{
    if (s_walkDepth > 0)
        *it = NULL_OBJECTID;
    else
        list.erase(it);
}

bool _RemoveFrom(EntityHandleList& list, const ObjectID& id)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (ObjectIDEqual(*it, id))
        {
            _Unlink(list, it);
            return true;
        }
    return false;
}

ObjectID _Find(const EntityHandleList& list, const char* name)
{
    if (!name) return NULL_OBJECTID;
    for (const ObjectID& id : list)
    {
        Entity* e = IDPoolGet<Entity>(id);
        if (e && SysStrICmp(e->name.c_str(), name) == 0) return id;
    }
    return NULL_OBJECTID;
}

// Every entity of a list as it stands now, to walk while the list changes under it.
std::vector<ObjectID> _Snapshot(const EntityHandleList& list)
{
    return std::vector<ObjectID>(list.begin(), list.end());
}

} // namespace

void _EntityWalkBegin()
{
    s_walkDepth++;
}

void _EntityWalkEnd()
{
    if (--s_walkDepth > 0) return;
    s_walkDepth = 0;
    _EntityListPurge(EntityList);
    _EntityListPurge(EntityMoverList);
}

void _EntityListPurge(EntityHandleList& list)
{
    if (s_walkDepth > 0) return;
    list.remove_if([](const ObjectID& id) { return !IDPoolGetObject(&id); });
}

void EntityListAdd(const ObjectID& id)
{
    Entity* e = IDPoolGet<Entity>(id);
    if (!e) return;
    if (e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_DOODAD)
    {
        EntityMoverList.push_back(id);
        return;
    }
    // Before the first entity of a higher type, or of the same type and a lower subtype.
    auto it = EntityList.begin();
    for (; it != EntityList.end(); ++it)
    {
        Entity* o = IDPoolGet<Entity>(*it);
        if (!o) continue;
        if (o->type > e->type || (o->type == e->type && o->subtype < e->subtype)) break;
    }
    EntityList.insert(it, id);
}

void EntityListRemove(const ObjectID& id)
{
    if (_IsBlank(id)) return;
    if (!_RemoveFrom(EntityList, id)) _RemoveFrom(EntityMoverList, id);
}

ObjectID EntityFind(const char* name)
{
    return _Find(EntityList, name);
}

ObjectID EntityFindMover(const char* name)
{
    return _Find(EntityMoverList, name);
}

std::vector<ObjectID> EntityListHandles()
{
    std::vector<ObjectID> out;
    for (const ObjectID& id : EntityList)
        if (IDPoolGetObject(&id)) out.push_back(id);
    return out;
}

void EntityListUpdate(EntityHandleList& list, bool goals)
{
    int count = 0;
    _EntityWalkBegin();
    for (auto it = list.begin(); it != list.end();)
    {
        auto next = std::next(it);
        Entity* e = IDPoolGet<Entity>(*it);
        if (!e)
            _Unlink(list, it);
        else
        {
            if (e->flags & EF_GOAL) count++; // the dead too: this frame it still counts
            if (e->flags & EF_DEAD)
            {
                _Unlink(list, it);
                e->OnMessage(MSG_REMOVE, 0, 0);
                delete e;
            }
            else
            {
                e->Update();
                // Resolved again: Update may have ended it through the factory's own delete.
                if ((e = IDPoolGet<Entity>(*it))) e->CarryRiders();
            }
        }
        it = next;
    }
    _EntityWalkEnd();
    // The HUD takes the count once the world runs the frame.
    if (goals) s_goalCount = count;
}

int EntityGoalCount()
{
    return s_goalCount;
}

void EntityUpdateAll()
{
    EntityListUpdate(EntityList, true);
    EntityListUpdate(EntityMoverList, false);
}

void EntityDestroyAll(EntityHandleList& list)
{
    for (const ObjectID& id : _Snapshot(list))
        if (Entity* e = IDPoolGet<Entity>(id)) delete e;
    if (s_walkDepth > 0)
        for (ObjectID& id : list) id = NULL_OBJECTID;
    else
        list.clear();
}

void EntityDestroyAllLists()
{
    EntityDestroyAll(EntityList);
    EntityDestroyAll(EntityMoverList);
}

void EntityAvailabilityAllLists(IniFile* profile)
{
    for (EntityHandleList* list : {&EntityMoverList, &EntityList})
        for (const ObjectID& id : _Snapshot(*list))
            if (Entity* e = IDPoolGet<Entity>(id)) e->UpdateAvailability(profile);
}

void EntityVictoryAnimAll()
{
    for (const ObjectID& id : EntityList)
    {
        Entity* e = IDPoolGet<Entity>(id);
        if (!e || e->type != ENTITY_KIVKIV) continue;
        if (ModelInstance* inst = e->GetModel()) InstanceSetState(inst, KIVKIV_STATE_VICTORY);
    }
}
