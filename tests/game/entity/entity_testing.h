// Entity test helpers: a test entity that tells what it was told and answers
// as the test says, and a fixture that starts and leaves with empty lists.
#pragma once
#include "game/entity/entity_local.h"
#include "game/entity/projectile.h"
#include "game/world/world.h"
#include "platform/core/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// What the test entities were told, in order, as "<name>:<event>" words.
inline std::vector<std::string>& EntityEvents()
{
    static std::vector<std::string> s_events;
    return s_events;
}

// A creature-like entity: a box of the given half size centred on it, with planes.
class TestEntity : public Entity
{
public:
    TestEntity(const char* id, int type = ENTITY_KIVKIV, int subtype = 0, vec3 at = {0, 0, 0},
               vec3 half = {16, 16, 16}, bool planes = true)
        : Entity(type, subtype)
    {
        name = id;
        for (int k = 0; k < 3; k++)
        {
            box.min[k] = -(&half.x)[k];
            box.max[k] = (&half.x)[k];
        }
        box.radius = half.x;
        if (planes) box.BuildPlanes();
        SetPosition(at);
    }
    ~TestEntity() override { Note("deleted"); }

    int Update() override
    {
        Note("update");
        if (onUpdate) onUpdate(this);
        return 1;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override
    {
        messages.push_back(msg);
        if (msg == MSG_REMOVE) Note("remove");
        if (msg == MSG_ENABLE)
        {
            enables.push_back((int)a);
            Note("enable");
        }
        if (msg == MSG_NEAR) nearBy.push_back(((Entity*)a)->name);
        if (msg == MSG_GRAVITY) return gravityAnswer;
        (void)b;
        return 1;
    }
    void OnMoveState(int state) override { moveStates.push_back(state); }
    void OnCollide(Entity* other, HitRecord* h) override
    {
        collidedWith.push_back(other->name);
        lastCollide = *h;
        if (onCollide) onCollide(this, other);
    }
    void OnHitMap(QBSP*, HitRecord* h) override
    {
        mapHits++;
        lastMapHit = *h;
    }

    void Note(const char* what) { EntityEvents().push_back(name + ":" + what); }

    int gravityAnswer = 0;
    std::function<void(TestEntity*)> onUpdate;
    std::function<void(TestEntity*, Entity*)> onCollide;
    std::vector<int> messages, enables, moveStates;
    std::vector<std::string> collidedWith, nearBy;
    HitRecord lastCollide{}, lastMapHit{};
    int mapHits = 0;
};

class TestProjectile : public Projectile
{
public:
    TestProjectile(const char* id, const ObjectID& owner, vec3 at, float half = 4)
        : Projectile(PROJECTILE_SHOT, owner)
    {
        name = id;
        for (int k = 0; k < 3; k++) box.min[k] = -half, box.max[k] = half;
        SetPosition(at);
    }
    void OnCollide(Entity* other, HitRecord*) override { collidedWith.push_back(other->name); }
    int OnMessage(int msg, intptr_t a, intptr_t) override
    {
        if (msg == MSG_NEAR) nearBy.push_back(((Entity*)a)->name);
        return 1;
    }
    std::vector<std::string> collidedWith, nearBy;
};

// The level the entities see, held by a World of the test's own; the fixture keeps owning the
// level, so it is handed back before the World goes.
inline void UseLevel(QBSP* level)
{
    if (!CurrentWorld) CurrentWorld = new World();
    CurrentWorld->level = level;
}

inline void DropWorld()
{
    if (!CurrentWorld) return;
    CurrentWorld->level = nullptr;
    delete CurrentWorld;
}

// Every test starts and ends with empty lists, no level and a 10 ms frame.
class EntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EntityList.empty());
        ASSERT_TRUE(EntityMoverList.empty());
        EntityEvents().clear();
        FrameDelta = 10;
        EntitySetDownSpeed(0);
    }
    void TearDown() override
    {
        EntityDestroyAllLists();
        DropWorld();
        EXPECT_TRUE(EntityList.empty());
        EXPECT_TRUE(EntityMoverList.empty());
    }
    // The names of a list's entities in order; "-" for a node that does not resolve.
    static std::string Names(const EntityHandleList& list)
    {
        std::string s;
        for (const ObjectID& id : list)
        {
            Entity* e = IDPoolGet<Entity>(id);
            if (!s.empty()) s += ' ';
            s += e ? e->name : "-";
        }
        return s;
    }
};
