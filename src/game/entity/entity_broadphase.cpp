// The broad phase: recursive sort and sweep of the velocity-widened boxes on
// x, y and z, so that the swept tests run only on entities that may touch.
// A group is split into clusters of overlapping intervals on one axis, and
// each cluster is tried on the other axes; small groups pair every two.
#include "game/entity/entity_local.h"

#include <algorithm>

BroadphaseEntry BroadphaseBuffer[ENTITY_BROADPHASE_ENTRIES];

int _BroadphaseEndpoints(const std::vector<ObjectID>& group, int axis, int offset)
{
    int a = axis - 1;
    int n = 0;
    for (const ObjectID& id : group)
    {
        BroadphaseEntry* lo = &BroadphaseBuffer[offset + n++];
        BroadphaseEntry* hi = &BroadphaseBuffer[offset + n++];
        Entity* e = IDPoolGet<Entity>(id);
        lo->handle = hi->handle = id;
        lo->lower = true;
        hi->lower = false;
        lo->valid = hi->valid = e != nullptr;
        if (!e)
        {
            lo->value = hi->value = 0;
            continue;
        }
        float p = (&e->position.x)[a], v = (&e->velocity.x)[a];
        lo->value = p + e->box.min[a] - 1 + (v < 0 ? v : 0);
        hi->value = p + e->box.max[a] + 1 + (v > 0 ? v : 0);
    }
    return n;
}

bool _BroadphaseCompare(const BroadphaseEntry& a, const BroadphaseEntry& b)
{
    if (a.value != b.value) return a.value < b.value;
    return a.valid && !b.valid; // an entry of a stale handle after the others
}

void _BroadphasePairAll(const std::vector<ObjectID>& group)
{
    std::vector<Entity*> live;
    std::vector<ObjectID> ids;
    for (const ObjectID& id : group)
        if (Entity* e = IDPoolGet<Entity>(id))
        {
            live.push_back(e);
            ids.push_back(id);
        }
    for (size_t i = 0; i < live.size(); i++)
        for (size_t j = i + 1; j < live.size(); j++)
        {
            live[i]->AddContact(ids[j]);
            live[j]->AddContact(ids[i]);
        }
}

void EntityBroadphase(QBSP* level, const std::vector<ObjectID>& group, int axis, int nextAxis,
                      int thirdAxis, int offset)
{
    if (offset >= ENTITY_BROADPHASE_ENTRIES) return;
    int n = (int)group.size();
    if (n < ENTITY_BROADPHASE_PAIRALL || axis == 0)
    {
        _BroadphasePairAll(group);
        return;
    }
    // A group the buffer cannot hold gets no contacts this frame.
    if (offset + 2 * n > ENTITY_BROADPHASE_ENTRIES) return;
    int count = _BroadphaseEndpoints(group, axis, offset);
    BroadphaseEntry* entries = &BroadphaseBuffer[offset];
    std::sort(entries, entries + count, _BroadphaseCompare);

    // Stale entries neither open nor close a cluster: the last entry that counts is the
    // last valid one.
    int last = count - 1;
    while (last >= 0 && !entries[last].valid) last--;
    const int others[4][2] = {{0, 0}, {2, 3}, {1, 3}, {1, 2}};
    int open = 0;
    bool split = false;
    std::vector<ObjectID> cluster;
    for (int i = 0; i <= last; i++)
    {
        const BroadphaseEntry& en = entries[i];
        if (!en.valid) continue;
        if (en.lower)
        {
            open++;
            cluster.push_back(en.handle);
            continue;
        }
        if (--open != 0) continue;
        if (i != last || split)
        {
            split = true;
            EntityBroadphase(level, cluster, others[axis][0], others[axis][1], 0, offset + 2 * n);
        }
        else
            EntityBroadphase(level, cluster, nextAxis, thirdAxis, 0, offset + 2 * n);
        cluster.clear();
    }
}
