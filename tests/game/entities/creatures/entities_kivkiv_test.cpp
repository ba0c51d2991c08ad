// The Kiv-Kiv base: states from the physics step, touching items and platforms.
#include "../entities_testing.h"

#include "platform/core/helpers.h"
#include "sys/files/files.h"

#include <gtest/gtest.h>

namespace
{

// An entity of any type that counts the MSG_ACTIONs it is sent.
class Touchable : public Entity
{
public:
    // The box reaches half units to each side of the position, and its bounds must be filled in
    // before BuildPlanes derives the planes from them.
    Touchable(int type, int subtype, vec3 at, float half) : Entity(type, subtype)
    {
        for (int i = 0; i < 3; ++i) box.min[i] = -half, box.max[i] = half;
        box.BuildPlanes();
        SetPosition(at);
    }
    // Every message is answered with 1, but only an MSG_ACTION whose first argument is 0 adds to
    // the count.
    int OnMessage(int msg, intptr_t a, intptr_t) override
    {
        if (msg == MSG_ACTION && a == 0) actions++;
        return 1;
    }
    int actions = 0;
};

} // namespace

TEST_F(CreatureTest, MoveStateChoosesTheState)
{
    struct Case
    {
        int state, move;
        bool ended, backward;
        int expect; // -1: the seeded idle variant
        bool backwardAfter;
    };
    // Move 0 leads to state 5, move 1 to standing and move 2 to walking, where the backward flag
    // picks 4 over 3 and is used up: {0, 2, false, true} gives 4 with the flag cleared, while {3,
    // 0, false, true} gives 5 and keeps it. State 6 holds until its animation ends, and 7, 8 and 9
    // stay even after that.
    const Case cases[] = {
        {3, 1, false, false, 0, false}, {4, 1, true, false, 0, false},
        {5, 1, false, false, 0, false}, {0, 1, false, false, 0, false},
        {1, 1, false, false, 1, false}, {1, 1, true, false, -1, false},
        {2, 1, true, false, -1, false}, {0, 0, false, false, 5, false},
        {3, 0, false, true, 5, true},   {0, 2, false, true, 4, false},
        {4, 2, false, false, 3, false}, {5, 2, false, false, 3, false},
        {6, 2, false, false, 6, false}, {6, 1, true, false, 0, false},
        {6, 0, true, false, 0, false},  {7, 1, true, false, 7, false},
        {8, 2, true, false, 8, false},  {9, 0, true, true, 9, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.state << " " << c.move << " " << c.ended << " " << c.backward);
        KivKiv* k = Spawn("KivKivTug");
        k->SetState(c.state);
        if (c.ended)
        {
            // The clock has to move before the instance is animated, or the state would not reach
            // its end; the assertion below checks that it did.
            clock.AdvanceMs(110);
            InstanceAnimate(k->GetModel());
        }
        ASSERT_EQ(InstanceIsStateEnd(k->GetModel()), c.ended);
        if (c.backward) k->flags |= EF_BACKWARD;
        // Seeding with 7 twice makes the draw here and the one inside OnMoveState start from the
        // same point, so r foretells the idle variant it picks.
        SysSrand(7);
        int r = RandomInt(0, 2);
        SysSrand(7);
        k->OnMoveState(c.move);
        EXPECT_EQ(k->GetState(), c.expect < 0 ? r : c.expect);
        EXPECT_EQ((k->flags & EF_BACKWARD) != 0, c.backwardAfter);
        delete k;
    }
}

TEST_F(CreatureTest, ItemTouchedByTwoCreaturesInOneStepIsTakenOnce)
{
    // The item comes down onto two creatures standing side by side under it.
    KivKiv* a = Spawn("KivKivTug", {-8, 0, 0});
    KivKiv* b = Spawn("HopKivHop", {8, 0, 0});
    // The item spans x -16 to 16, over both creatures at -8 and 8, and its underside starts at 24;
    // one step of -30 would bring that to -6, so both can be met in the same step.
    Touchable* item = new Touchable(ENTITY_ITEM, 0, {0, 40, 0}, 16);
    item->SetVelocity({0, -30, 0});
    EntityPhysicsStep(nullptr);
    EXPECT_EQ(item->actions, 1);
    // The dead flag marks the item as collected, yet the object can still be read after the step,
    // which the two late touches below rely on.
    EXPECT_TRUE(item->flags & EF_DEAD);
    // Touched again later, a collected item is left alone.
    a->OnCollide(item, &item->hit);
    b->OnCollide(item, &item->hit);
    EXPECT_EQ(item->actions, 1);
}

TEST_F(CreatureTest, PlatformsCarryTheCreaturesThatTouchThem)
{
    KivKiv* k = Spawn("KivKivTug");
    Touchable* lift = new Touchable(ENTITY_OBJECT, 0, {0, -40, 0}, 16);
    Touchable* other = new Touchable(ENTITY_OBJECT, 3, {0, -40, 0}, 16);
    // Same subtype as the lift, so only the dead flag can be what keeps the creature from riding
    // it.
    Touchable* gone = new Touchable(ENTITY_OBJECT, 0, {0, -40, 0}, 16);
    gone->flags |= EF_DEAD;
    HitRecord h = {};
    for (Entity* e : {(Entity*)lift, (Entity*)other, (Entity*)gone}) k->OnCollide(e, &h);
    // A second touch of the same lift must not list the rider twice.
    k->OnCollide(lift, &h);
    ASSERT_EQ(lift->riders.size(), 1u);
    EXPECT_TRUE(ObjectIDEqual(lift->riders[0], k->GetHandle()));
    EXPECT_TRUE(other->riders.empty());
    EXPECT_TRUE(gone->riders.empty());
    EXPECT_EQ(other->actions, 0) << "only items are collected";
}

TEST_F(CreatureTest, KindNamesAndAnimations)
{
    const char* names[] = {"CaptainKivKiv", "KivKivTug", "TinkerKiv",  "KivKivTrample",
                           "HopKivHop",     "FrostKiv",  "ParaKivKiv", "LoopKivLoop",
                           "KeyKeyKiv",     "ChiKiv",    "KivVatar",   "BabyKivKiv"};
    // The index doubles as the expected subtype, so names must stay in the order of the kind
    // values.
    for (int kind = 0; kind < KIVKIV_TYPE_COUNT; ++kind)
    {
        // Spawned by any case of the name, named as asked, of the kind the name says.
        std::string lower = names[kind];
        for (char& ch : lower) ch = (char)tolower(ch);
        Creature* c = world->SpawnKivKiv(lower.c_str(), {0, 0, 0}, nullptr);
        ASSERT_NE(c, nullptr) << names[kind];
        EXPECT_EQ(c->subtype, kind);
        EXPECT_EQ(c->type, ENTITY_KIVKIV);
        EXPECT_EQ(c->name, lower);
        EXPECT_STREQ(c->GetSubTypeName(), names[kind]);
        EXPECT_EQ(c->GetDeathAnim(), 7);
        EXPECT_EQ(c->GetHurtAnim(), 6);
        delete c;
    }
    EXPECT_EQ(world->SpawnKivKiv("KivKivKing", {0, 0, 0}, nullptr), nullptr);
    // The names run from 0 to 11, so 12 is the first index past them.
    EXPECT_EQ(KivKivTypeName(12), nullptr);
}

TEST_F(CreatureTest, DetachCarriedHandsTheCopyAndTheHomeOver)
{
    KivKiv* k = Spawn("CaptainKivKiv");
    KivKiv* baby = Spawn("BabyKivKiv", {3, 4, 5});
    // With nothing carried the result is null, and a null home is accepted.
    EXPECT_EQ(k->DetachCarried(nullptr), nullptr);
    k->Carry(baby, 9);
    vec3 home = {0, 0, 0};
    // The home comes back as the place the baby stood when picked up, and the copy passes to the
    // caller, who has to detach and release it.
    ModelInstance* copy = k->DetachCarried(&home);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(k->IsCarrying());
    EXPECT_FLOAT_EQ(home.x, 3);
    EXPECT_FLOAT_EQ(home.z, 5);
    InstanceDetach(copy);
    InstanceRelease(&copy);
    // The baby is gone once carried: a second carrier in the same frame gets nothing.
    KivKiv* other = Spawn("KivKivTug");
    // Carrying only marks the baby dead, so the pointer still holds here and the second carrier is
    // refused.
    other->Carry(baby, 9);
    EXPECT_FALSE(other->IsCarrying());
    // A creature without a model has nothing to hug with.
    Definition("Bare", "[main]\nmaxhp=1\n");
    // The last argument swaps in the bare definition while the kind stays KivKivTug.
    Creature* bare = world->SpawnKivKiv("KivKivTug", {0, 0, 0}, "Bare");
    KivKiv* baby2 = Spawn("BabyKivKiv");
    static_cast<KivKiv*>(bare)->Carry(baby2, 9);
    EXPECT_FALSE(static_cast<KivKiv*>(bare)->IsCarrying());
    // A refused carry must leave the baby alive, or it would vanish with nobody holding it.
    EXPECT_FALSE(baby2->flags & EF_DEAD);
}
