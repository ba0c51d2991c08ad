// The kinds' test helpers: the creature model with sixteen states (the shared
// ones and the kinds' own from 9 on, two frames each), a kind written with its
// [special] lines, a room to stand in, and the player's creature selected.
#pragma once
#include "../entities_testing.h"
#include "game/entity/projectile.h"
#include "support/engine.h"

#include <gtest/gtest.h>

class KindsTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The joints the kinds' abilities start from, 10 before the body (toward -z), and the
        // wrench's and the frost's ends 10 further.
        Ms3dFixture model = CreatureModelFixture();
        const struct
        {
            const char *name, *parent;
        } joints[] = {
            {"wrench_b", "body"},     {"wrench_e", "wrench_b"},       {"tip_b", "body"},
            {"freeze_start", "body"}, {"freeze_end", "freeze_start"}, {"whip_end", "body"},
            {"fireball", "body"}};
        for (const auto& joint : joints)
        {
            Ms3dFixture::Joint j;
            j.name = joint.name;
            j.parent = joint.parent;
            j.position[2] = -10;
            model.joints.push_back(j);
        }
        WriteFile(dir / "Main/Models/kiv.ms3d", model.Bytes());
        std::string anm = "numStates=16\n";
        for (int s = 0; s < 16; ++s)
            anm += "s=" + std::to_string(2 * (s % 10)) + " e=" + std::to_string(2 * (s % 10) + 1) +
                   " d=200\n";
        WriteFile(dir / "Main/Models/kiv.anm", anm);
        ModelDestroyAll();
        EntitySetDownSpeed(300); // 3 units a frame: a creature at rest lands every frame
    }
    void TearDown() override
    {
        EntitySetDownSpeed(0);
        CreatureTest::TearDown();
    }
    // The kind's definition: the test model, then "[special]" and the lines given.
    void Kind(const char* kind, const std::string& special, const std::string& mainExtra = "")
    {
        Definition(kind, CreatureDefinition(mainExtra, "[special]\n" + special));
    }
    // The room of the map fixtures, the creature made and selected in its middle on the floor.
    template <class T> T* Play(const char* kind, const std::string& map = MapFixtureRoom())
    {
        if (!world->level)
        {
            std::string path = Map("room.bsp", map);
            EXPECT_TRUE(world->MapLoad(path.c_str()));
        }
        T* k = IDPoolGet<T>(world->SpawnKivKiv(kind, {256, 16, -256}, nullptr)->GetHandle());
        EXPECT_NE(k, nullptr);
        if (!k) return nullptr;
        world->AddToPlayList(k->GetHandle());
        world->SetCurrent(k->GetHandle());
        return k;
    }
    // Frames until the creature's state is s, at most n; whether it got there.
    bool FramesUntil(Creature* c, int s, int n = 100)
    {
        for (int i = 0; i < n && c->GetState() != s; ++i) Tick();
        return c->GetState() == s;
    }
    // A frame, with the keyboard read first when it is up: a key let go is let go once.
    void Tick(double ms = 10)
    {
        if (inputUp)
            Step({}, ms);
        else
            Frame(ms);
    }
    // Presses and lets go of A over two frames.
    void TapA()
    {
        Step({{TKEY_A, true}});
        Step({{TKEY_A, false}});
    }

    SoundRecorder sounds;
};

// A solid thing standing in the way that notes the projectiles that touch it.
class Witness : public Entity
{
public:
    Witness(vec3 at, float half) : Entity(ENTITY_OBJECT, MAPOBJECT_TRIGGER)
    {
        for (int i = 0; i < 3; ++i) box.min[i] = -half, box.max[i] = half;
        box.radius = half;
        box.BuildPlanes();
        SetPosition(at);
    }
    int OnMessage(int msg, intptr_t, intptr_t) override { return msg != MSG_GRAVITY; }
    void OnCollide(Entity* other, HitRecord*) override
    {
        Projectile* p = IDPoolGet<Projectile>(other ? other->GetHandle() : NULL_OBJECTID);
        if (!p) return;
        for (const ObjectID& id : seen)
            if (ObjectIDEqual(id, p->GetHandle())) return;
        seen.push_back(p->GetHandle());
        subtypes.push_back(p->subtype);
        owners.push_back(p->GetOwner());
    }
    std::vector<ObjectID> seen; // each projectile once
    std::vector<int> subtypes;
    std::vector<ObjectID> owners;
};

// A test foe: an enemy creature of the test model, standing where it is put.
inline Creature* TestFoe(vec3 at, const char* data = "KivKivTug")
{
    Creature* foe = new Creature(ENTITY_ENEMY, 0);
    foe->Load(data);
    foe->SetPosition(at);
    return foe;
}
