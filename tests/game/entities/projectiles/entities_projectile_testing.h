// Projectile test helpers: a fighting creature of either side that records
// what its projectiles report and answers them with sounds of the test's
// choosing, on a model with two joints ("body" and "tip") a fixed way apart,
// and frames of the entity update, physics step and animation on the fixed
// clock.
#pragma once
#include "../entities_testing.h"
#include "game/entity/projectile.h"
#include "gfx/fx/fx.h"

#include <map>

// A creature model with a second joint 12 units before the body (the model faces -z).
inline Ms3dFixture FighterModelFixture()
{
    Ms3dFixture f = CreatureModelFixture();
    Ms3dFixture::Joint tip;
    tip.name = "tip";
    tip.position[1] = 8;
    tip.position[2] = -12;
    f.joints.push_back(tip);
    return f;
}

// A plain entity of any type with a box of half size h centred on it: a wall-like object, a
// door, or a creature-typed thing that is no Creature.
class Obstacle : public Entity
{
public:
    Obstacle(int type, vec3 p, float h = 8, uint32_t extra = 0) : Entity(type, 0)
    {
        for (int k = 0; k < 3; k++) box.min[k] = -h, box.max[k] = h;
        box.radius = h;
        box.BuildPlanes();
        flags |= extra;
        SetPosition(p);
    }
};

// A creature of the given type (ENTITY_KIVKIV or ENTITY_ENEMY) that answers its projectiles.
class Fighter : public Creature
{
public:
    explicit Fighter(int type) : Creature(type, 0) {}
    int OnMessage(int msg, intptr_t a, intptr_t b) override
    {
        if (msg == MSG_SHOTDONE)
        {
            reports.push_back((int)a);
            auto it = answers.find((int)a);
            if (it != answers.end()) *(int*)b = it->second;
        }
        return Creature::OnMessage(msg, a, b);
    }
    std::vector<int> reports;   // the events told, in order
    std::map<int, int> answers; // event -> sound answered
};

class ProjectileTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        EntitySetDownSpeed(0);
        WriteFile(dir / "Main/Models/fighter.ms3d", FighterModelFixture().Bytes());
        Definition("Fighter",
                   "[main]\nmaxhp=3\nmodel=Models\\fighter.ms3d\nanifile=Models\\kiv.anm\n"
                   "movespd=100\nrotspd=2\n[bound]\nminx=-8\nminy=-16\nminz=-8\nmaxx=8\n"
                   "maxy=16\nmaxz=8\nradius=8\n");
    }
    void TearDown() override
    {
        EntityDestroyAllLists();
        FXDestroyAll();
        CreatureTest::TearDown();
    }
    // A loaded fighter standing at p, facing f.
    Fighter* NewFighter(int type, vec3 p = {0, 0, 0}, vec3 f = {0, 0, -1})
    {
        Fighter* c = new Fighter(type);
        EXPECT_NE(0, c->Load("Fighter"));
        c->SetPosition(p);
        c->SetDirection(f);
        return c;
    }
    // One frame of the entities after ms: their update, the physics step, the animation.
    void Tick(double ms = 10)
    {
        clock.AdvanceMs(ms);
        FrameDelta = ms;
        EntityUpdateAll();
        EntityPhysicsStep(world->level);
        InstanceAnimateAll();
    }
    // A model joint's world position.
    static vec3 JointAt(Entity* e, const char* joint)
    {
        float p[3];
        InstanceGetJointPos(e->GetModel(), InstanceFindJoint(e->GetModel(), joint), p);
        return {p[0], p[1], p[2]};
    }
};
