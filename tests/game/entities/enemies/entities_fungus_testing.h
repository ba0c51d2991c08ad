// Fungus enemy test helpers: a model with the joints the kinds name and ten
// two-frame states of 50 ms frames, the kinds' definition files, a creature
// of the team placed where the test wants it and frames of the enemy alone.
#pragma once
#include "../entities_testing.h"
#include "game/entities/enemies/enemy.h"

// The enemies' model: one triangle on "body", and the eye, muzzle and mouth joints, all at
// the root: "eye_b" in front of "eye_e", which stands over the middle at the eye's height.
inline Ms3dFixture FungusModelFixture()
{
    Ms3dFixture f = CreatureModelFixture();
    auto joint = [](const char* name, float x, float y, float z)
    {
        Ms3dFixture::Joint j;
        j.name = name;
        j.position[0] = x, j.position[1] = y, j.position[2] = z;
        return j;
    };
    f.joints.push_back(joint("eye_b", 0, 8, -10));
    f.joints.push_back(joint("eye_e", 0, 8, 0));
    f.joints.push_back(joint("weapon_start", 4, 2, -12));
    f.joints.push_back(joint("mouth", 0, 0, -10));
    return f;
}

// "[main]" with the enemies' model, a box 20 wide and 24 high, and the kind's own lines.
inline std::string FungusDefinition(const std::string& mainExtra, const std::string& rest)
{
    return "[main]\nmaxhp=3\nmodel=Models\\fungus.ms3d\nanifile=Models\\fungus.anm\nmovespd=50\n" +
           mainExtra +
           "[bound]\nminx=-10\nminy=-12\nminz=-10\nmaxx=10\nmaxy=12\nmaxz=10\nradius=8\n" + rest;
}

// Every live projectile of the subtype, in the object manager's order.
inline std::vector<Entity*> Projectiles(int subtype)
{
    std::vector<Entity*> out;
    for (const ObjectID& id : EntityListHandles())
    {
        Entity* e = IDPoolGet<Entity>(id);
        if (e && e->type == ENTITY_PROJECTILE && e->subtype == subtype && !(e->flags & EF_DEAD))
            out.push_back(e);
    }
    return out;
}

class FungusTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        WriteFile(dir / "Main/Models/fungus.ms3d", FungusModelFixture().Bytes());
        std::string anm = "numStates=10\n";
        for (int s = 0; s < 10; ++s)
            anm += "s=" + std::to_string(2 * s) + " e=" + std::to_string(2 * s + 1) + " d=50\n";
        WriteFile(dir / "Main/Models/fungus.anm", anm);
        // A shot and a spike of the creature model, radius known from its one triangle.
        WriteFile(dir / "Main/Models/shot.ms3d", CreatureModelFixture().Bytes());
    }
    // A Kiv-Kiv of the team at the place, in the next free slot of the play list.
    KivKiv* Member(vec3 at, const char* kind = "KivKivTug")
    {
        KivKiv* k = Spawn(kind, at);
        if (k) world->AddToPlayList(k->GetHandle());
        return k;
    }
    // The enemy's update alone and its model's animation, after ms; with a move state, the
    // physics step's word on it afterwards.
    void Tick(Entity* e, double ms = 10, int moveState = -1)
    {
        clock.AdvanceMs(ms);
        FrameDelta = ms;
        e->Update();
        if (moveState >= 0) e->OnMoveState(moveState);
        InstanceAnimateAll();
    }
    // The enemy's update until its model has reached the last frame of its state, at most
    // a second of frames; false when it never did.
    bool TickToStateEnd(Creature* e)
    {
        for (int i = 0; i < 100; ++i)
        {
            if (InstanceIsStateEnd(e->GetModel())) return true;
            Tick(e);
        }
        return false;
    }
};
