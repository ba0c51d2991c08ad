// Buttons and Levers: who presses a button, its slide, sound and scripts at
// each end, the once-only button; the lever thrown by a wrench, moving in the
// next physics step and running its script in the frame after; and their
// blocks of a compiled level read into their settings: switched positions from
// targets or the rest position, scripts, flags.
#include "../entities_loaders_testing.h"
#include "entities_mapobject_testing.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/mapobjects/block.h"
#include "game/entities/mapobjects/switches.h"
#include "game/entities/projectiles/boxes.h"
#include "game/entity/projectile.h"

namespace
{

// The loaders' fixture names its block maker Block too.
using BlockObject = class Block;

class SwitchesTest : public MapObjectTest
{
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        world->mapPath = "Main\\Maps\\test.bsp";
        Scene(SceneSection("on", "count ( 1 )\n") + SceneSection("off", "count ( 100 )\n"));
        // 50 units below the origin, half a second at a button's speed.
        world->AddTarget("down", {0, -50, 0});
        world->AddTarget("thrown", {0, 0, 40});
        EntitySetDownSpeed(300);
    }
    void TearDown() override
    {
        EntitySetDownSpeed(0);
        MapObjectTest::TearDown();
    }
    // A button at the origin, 32 wide and 8 high, pressed down to "down".
    Button* MakeButton(const std::string& keys)
    {
        Button* b = Load<Button>(WorldEntityLoadButton,
                                 MapKey("ID", "button") + MapKey("target", "down") + keys);
        if (b) SetBox(b, 16, 4);
        return b;
    }
    static void SetBox(Entity* e, float half, float halfHeight)
    {
        const float lo[3] = {-half, -halfHeight, -half}, hi[3] = {half, halfHeight, half};
        for (int i = 0; i < 3; ++i)
        {
            e->box.min[i] = lo[i];
            e->box.max[i] = hi[i];
        }
        e->box.BuildPlanes();
        e->SetPosition(e->position);
    }
    // A block 16 on a side resting on the button.
    BlockObject* BlockOnTop(Button* b)
    {
        BlockObject* block = new BlockObject();
        SetBox(block, 8, 8);
        block->SetPosition({b->position.x, b->position.y + 12.01f, b->position.z});
        return block;
    }
    // Frames of 10 ms until the button is down (or up again); the frames run, or -1.
    int FramesUntilDown(Button* b, bool down, int limit = 500)
    {
        for (int n = 1; n <= limit; ++n)
        {
            Frame();
            // A block resting on it presses it again in every step, which marks it moving:
            // it moves only while down differs from pressed.
            if (b->down == down) return n;
        }
        return -1;
    }
    SoundRecorder sounds;
};

} // namespace

TEST_F(SwitchesTest, WhatPressesAButton)
{
    struct Case
    {
        const char* what;
        bool pushable;
        int type, subtype;
        uint32_t otherFlags;
        bool pressed, held;
    } cases[] = {
        {"a creature, on a button it may not press", false, ENTITY_KIVKIV, KIVKIV_TUG, 0, false,
         false},
        {"a creature, on a button it may press", true, ENTITY_KIVKIV, KIVKIV_TUG, 0, true, false},
        {"an enemy, on a button it may press", true, ENTITY_ENEMY, 0, 0, true, false},
        {"a block", false, ENTITY_OBJECT, MAPOBJECT_BLOCK, 0, true, false},
        {"a lever", true, ENTITY_OBJECT, MAPOBJECT_LEVER, 0, false, false},
        {"a shot that presses", false, ENTITY_PROJECTILE, PROJECTILE_SHOT, EF_PUSHABLE, true, true},
        {"a shot that does not", true, ENTITY_PROJECTILE, PROJECTILE_SHOT, 0, false, false},
        {"an item", true, ENTITY_ITEM, 0, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Button* b = MakeButton(MapKey("bPushable", c.pushable ? "1" : "0"));
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(c.pushable, (b->flags & EF_PUSHABLE) != 0);
        Entity owner(ENTITY_KIVKIV, 0);
        Entity* other = c.type == ENTITY_PROJECTILE ? new Projectile(c.subtype, owner.id)
                                                    : new Entity(c.type, c.subtype);
        other->flags |= c.otherFlags;
        HitRecord hit = {};
        b->OnCollide(other, &hit);
        EXPECT_EQ(c.pressed, (b->flags & EF_PASS) != 0);
        EXPECT_EQ(c.pressed, b->moving);
        EXPECT_EQ(c.held, b->held);
        delete other;
        delete b;
    }
}

TEST_F(SwitchesTest, ABlockOnAButtonPressesItDownRunsTheOnScriptOnceAndTheOffScriptOnReturn)
{
    Button* b = MakeButton(MapKey("OnScript", "on") + MapKey("OffScript", "off"));
    ASSERT_NE(nullptr, b);
    EXPECT_STREQ("button", b->GetSubTypeName());
    ExpectVec({0, 0, 0}, b->rest);
    ExpectVec({0, -50, 0}, b->switched);
    BlockObject* block = BlockOnTop(b);
    // 50 units at 100 units a second, from the frame the block first rests on it.
    Frame();
    ASSERT_TRUE(b->moving) << "pressed in the first physics step";
    int n = FramesUntilDown(b, true);
    EXPECT_GE(n, 49);
    EXPECT_LE(n, 52);
    EXPECT_NEAR(-50, b->position.y, 1e-4);
    EXPECT_EQ(1, ScriptCountTotal);
    EXPECT_EQ(1, sounds.Count(SOUND_BUTTON));
    ASSERT_FALSE(sounds.Sounds().empty());
    EXPECT_TRUE(sounds.Sounds().back().positioned);
    EXPECT_NEAR(-50, sounds.Sounds().back().pos.y, 1.01) << "where it stands as it arrives";
    // It moves before the button in a step: a frame behind it.
    EXPECT_NEAR(block->position.y, b->position.y + 12, 1.1) << "the block came down with it";
    // Resting there, the block keeps it down and nothing runs again.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(1, ScriptCountTotal);
    EXPECT_TRUE(b->down);
    // The block goes: the button rises at the same speed and runs its off script.
    block->flags |= EF_DEAD;
    n = FramesUntilDown(b, false);
    EXPECT_GE(n, 49);
    EXPECT_LE(n, 53);
    EXPECT_NEAR(0, b->position.y, 1e-4);
    EXPECT_EQ(101, ScriptCountTotal);
    EXPECT_EQ(2, sounds.Count(SOUND_BUTTON));
}

TEST_F(SwitchesTest, AButtonWithoutScriptsMovesSilently)
{
    Button* b = MakeButton("");
    BlockOnTop(b);
    EXPECT_GT(FramesUntilDown(b, true), 0);
    EXPECT_EQ(0, sounds.Count(SOUND_BUTTON));
}

TEST_F(SwitchesTest, AOnceOnlyButtonStaysDownForGood)
{
    Button* b = MakeButton(MapKey("bOnce", "1") + MapKey("OnScript", "on") +
                           MapKey("OffScript", "off") + MapKey("bPushable", "1"));
    EXPECT_TRUE(b->flags & EF_ONCE);
    BlockObject* block = BlockOnTop(b);
    EXPECT_GT(FramesUntilDown(b, true), 0);
    block->flags |= EF_DEAD;
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_NEAR(-50, b->position.y, 1e-4);
    EXPECT_EQ(1, ScriptCountTotal);
    // Pressed again by a creature, it still does nothing.
    Entity creature(ENTITY_KIVKIV, KIVKIV_TUG);
    HitRecord hit = {};
    b->OnCollide(&creature, &hit);
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_NEAR(-50, b->position.y, 1e-4);
    EXPECT_EQ(1, ScriptCountTotal);
}

TEST_F(SwitchesTest, APressEndingHalfWayLeavesTheButtonThere)
{
    Button* b = MakeButton(MapKey("OnScript", "on") + MapKey("OffScript", "off"));
    BlockObject* block = BlockOnTop(b);
    for (int i = 0; i < 20; ++i) Frame();
    const float halfway = b->position.y;
    EXPECT_LT(halfway, -5);
    EXPECT_GT(halfway, -45);
    block->flags |= EF_DEAD;
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_NEAR(halfway, b->position.y, 1.5) << "it stops within a frame's slide";
    EXPECT_EQ(0, ScriptCountTotal);
    // Pressed again, it goes on down.
    BlockOnTop(b);
    EXPECT_GT(FramesUntilDown(b, true), 0);
    EXPECT_EQ(1, ScriptCountTotal);
}

TEST_F(SwitchesTest, ALeverThrownByAWrenchMovesInTheNextStepAndRunsItsScriptInTheFrameAfter)
{
    Lever* lever = Load<Lever>(WorldEntityLoadLever,
                               MapKey("ID", "lever") + MapKey("target", "thrown") +
                                   MapKey("OnScript", "on") + MapKey("OffScript", "off"));
    ASSERT_NE(nullptr, lever);
    EXPECT_STREQ("lever", lever->GetSubTypeName());
    EXPECT_TRUE(lever->flags & EF_NOMAPCOLLIDE);
    KivKiv tinker(KIVKIV_TINKER);
    HitRecord hit = {};
    auto wrench = [&]
    {
        Projectile* w = new WrenchBox(tinker.id, {4, 4, 4}, -1, -1);
        lever->OnCollide(w, &hit);
        EXPECT_TRUE(w->flags & EF_DEAD) << "absorbed";
    };
    // Something else leaves it alone.
    Projectile* shot = new Projectile(PROJECTILE_SHOT, tinker.id);
    lever->OnCollide(shot, &hit);
    EXPECT_EQ(0, sounds.Count(SOUND_LEVER));
    wrench();
    EXPECT_EQ(1, sounds.Count(SOUND_LEVER));
    EXPECT_TRUE(lever->flags & EF_PASS);
    wrench(); // a throw under way ignores more hits
    EXPECT_EQ(1, sounds.Count(SOUND_LEVER));
    Frame();
    ExpectVec({0, 0, 40}, lever->position);
    EXPECT_EQ(0, ScriptCountTotal);
    Frame();
    EXPECT_EQ(1, ScriptCountTotal);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(1, ScriptCountTotal);
    // A second hit sends it back and runs the off script.
    wrench();
    EXPECT_EQ(2, sounds.Count(SOUND_LEVER));
    Frame();
    Frame();
    ExpectVec({0, 0, 0}, lever->position);
    EXPECT_EQ(101, ScriptCountTotal);
}

TEST_F(SwitchesTest, AOnceOnlyLeverStaysAfterItsFirstThrowButStillFlipsOnce)
{
    Lever* lever =
        Load<Lever>(WorldEntityLoadLever, MapKey("ID", "lever") + MapKey("target", "thrown") +
                                              MapKey("bOnce", "1") + MapKey("OnScript", "on"));
    KivKiv tinker(KIVKIV_TINKER);
    HitRecord hit = {};
    for (int throwNo = 0; throwNo < 3; ++throwNo)
    {
        Projectile* w = new WrenchBox(tinker.id, {4, 4, 4}, -1, -1);
        lever->OnCollide(w, &hit);
        for (int i = 0; i < 5; ++i) Frame();
    }
    ExpectVec({0, 0, 40}, lever->position);
    EXPECT_EQ(1, ScriptCountTotal);
    // The second hit still sounds and flips the on bit; as the throw never ends, the third is
    // ignored.
    EXPECT_EQ(2, sounds.Count(SOUND_LEVER));
    EXPECT_FALSE(lever->flags & EF_PASS);
}

TEST_F(LoadersTest, LeversAndButtons)
{
    const vec3 up = {10, 30, -20};
    const std::string scene = "Main\\Maps\\all.scn";
    struct SwitchCase
    {
        const char* classname;
        int n;
        bool pushable, once;
        vec3 switched; // (nan, ...): the rest position
        const char *on, *off;
    } switches[] = {
        {"Lever", 0, false, true, up, "lever_on", "lever_off"},
        {"Lever", 1, false, false, {NAN, 0, 0}, "", ""},
        {"Lever", 2, false, false, {NAN, 0, 0}, "", ""},
        {"Button", 0, true, false, up, "btn_on", "btn_off"},
        {"Button", 1, false, false, {NAN, 0, 0}, "", ""},
    };
    for (const SwitchCase& c : switches)
    {
        SCOPED_TRACE(std::string(c.classname) + " " + std::to_string(c.n));
        vec3 rest = Rest(c.classname, c.n);
        vec3 expected = std::isnan(c.switched.x) ? rest : c.switched;
        if (strcmp(c.classname, "Lever") == 0)
        {
            LeverSettings s;
            WorldEntityReadLever(world, Def("Lever", c.n), rest, &s);
            EXPECT_EQ(c.once, s.once);
            ExpectVec(expected, s.switched);
            EXPECT_EQ(scene, s.sceneFile);
            EXPECT_EQ(c.on, s.onScript);
            EXPECT_EQ(c.off, s.offScript);
        }
        else
        {
            ButtonSettings s;
            WorldEntityReadButton(world, Def("Button", c.n), rest, &s);
            EXPECT_EQ(c.pushable, s.pushable);
            EXPECT_EQ(c.once, s.once);
            ExpectVec(expected, s.switched);
            EXPECT_EQ(scene, s.sceneFile);
            EXPECT_EQ(c.on, s.onScript);
            EXPECT_EQ(c.off, s.offScript);
        }
    }
    // The rest positions themselves: a lever by origin, one of a brush model.
    ExpectVec({5, 7, -6}, Rest("Lever", 1));
    ExpectVec({8, 0, 0}, Rest("Button", 1));
}
