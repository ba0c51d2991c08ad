// The Fungus caves on the whole shell: the team of four in the start room,
// the helpers by their stations, a fungus of each kind in its room
// facing the way in, and ShroomPa watched by the level's destroy goal.
#include "levels_testing.h"

#include "frontend/menus/menu.h"
#include "game/entities/enemies/shroompa.h"
#include "game/entities/mapobjects/block.h"
#include "game/stage/stage.h"
#include "sys/files/files.h"

#include <cstring>

namespace
{
class FungusPlay : public LevelPlay
{
protected:
    void SetUp() override { StartLevel("fungus"); }
};
} // namespace

TEST_F(FungusPlay, TheTeamTheHelpersAndAFungusOfEachKindStandInTheirRooms)
{
    const char* team[] = {"CaptainKivKiv", "KivKivTrample", "KivVatar", "FrostKiv"};
    for (int i = 0; i < 4; ++i)
    {
        Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_STREQ(c->GetSubTypeName(), team[i]);
    }
    for (const char* helper : {"KivKivTug", "KeyKeyKiv"})
    {
        EXPECT_NE(IDPoolGet<Creature>(EntityFind(helper)), nullptr) << helper;
        EXPECT_FALSE(CurrentWorld->IsOnPlayList(helper)) << helper;
    }
    const struct
    {
        const char* name;
        const char* kind;
        float minX, minY, maxX, maxY; // its room
    } fungi[] = {
        {"zudod", "ZudodAzid", -48, -176, 48, 176},
        {"patrol_guard", "ShroomGuard", -432, -112, -64, 112},
        {"shooter", "ShroomShooter", 64, -112, 432, 112},
        {"spy", "FungaSpy", -496, 240, -64, 496},
        {"smug", "FungaSmug", 64, 240, 432, 496},
        {"musketeer", "FungaMusketeer", -432, 560, -64, 816},
        {"frozen_guard", "ShroomGuard", 64, 560, 432, 816},
        {"shroompa", "ShroomPa", -256, 976, 256, 1296},
    };
    for (const auto& f : fungi)
    {
        SCOPED_TRACE(f.name);
        Creature* e = IDPoolGet<Creature>(EntityFind(f.name));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, ENTITY_ENEMY);
        EXPECT_STREQ(e->GetSubTypeName(), f.kind);
        vec3 p = MapPoint(e->GetPosition());
        EXPECT_TRUE(p.x > f.minX && p.x < f.maxX && p.y > f.minY && p.y < f.maxY)
            << "in its room at " << p.x << " " << p.y;
        EXPECT_NEAR(p.z + e->box.min[1], 0, 1) << "on the floor";
    }
    EXPECT_NE(IDPoolGet<Entity>(EntityFind("goal_shroompa")), nullptr) << "the destroy goal";
}

namespace
{
Entity* Named(const char* name)
{
    return IDPoolGet<Entity>(EntityFind(name));
}

// The first block of ice of the entity list, or null.
Entity* IceBlock()
{
    for (const ObjectID& id : EntityListHandles())
        if (Entity* e = IDPoolGet<Entity>(id); e && Block::IsKind(e)) return e;
    return nullptr;
}

// Frames run until the creature has lost a hit point, at most n; how many it took, or n.
int FramesUntilHurt(Creature* c, int n, const std::function<void()>& frame)
{
    const int hp = c->hp;
    for (int i = 0; i < n; ++i)
    {
        frame();
        if (c->hp < hp) return i;
    }
    return n;
}

// The play-through at a 60 Hz machine's frames and at a 30 Hz one's, from the same route, with a
// player's profile in a save folder of the test's own and the level's place in the level list.
class FungusRoute : public LevelAtPace<FungusPlay>
{
protected:
    void SetUp() override
    {
        LevelAtPace<FungusPlay>::SetUp();
        NewPlayer("FUNGUS", "fungus.bsp");
    }
    static constexpr int kStage = 3; // the Fungus caves' stage of the level list
};
} // namespace

// The route of tests/data/levels/fungus.route, from the level's start: the Captain's shield turns
// the ShroomShooter's spit back at it until it falls; KeyKeyKiv, taken at its station, climbs the
// shelf out of the patrolling ShroomGuard's sight and walks along it onto the button that opens
// the first gate; Trample stomps the ZudodAzid twice; FrostKiv freezes the second ShroomGuard and
// Tug, taken at its station up the corridor, pushes the block onto the plate that opens the second
// gate; in the cave KivVatar's fireballs make ShroomPa dizzy and Trample stomps it while it reels,
// until it is gone and the goal counts.
TEST_P(FungusRoute, TheFungusCavesArePlayedThroughWithTheKindsAbilities)
{
    LevelRoute route("fungus.route");
    Entity* gate1 = Named("gate_1");
    Entity* gate2 = Named("gate_2");
    Entity* plate = Named("ice_plate");
    ASSERT_TRUE(gate1 && gate2 && plate);
    const float shut = MapPoint(gate1->GetPosition()).z;
    const float plateUp = MapPoint(plate->GetPosition()).z;
    const size_t corpses = CurrentWorld->corpses.size();

    ASSERT_TRUE(RouteTo(route, "shooter_beaten"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "CaptainKivKiv");
    EXPECT_EQ(Named("shooter"), nullptr) << "beaten by its own spit";
    EXPECT_GT(Current()->hp, 0);
    EXPECT_EQ(CurrentWorld->corpses.size(), corpses + 1) << "its corpse";

    ASSERT_TRUE(RouteTo(route, "button_down"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "KeyKeyKiv") << "taken at its station";
    EXPECT_FALSE(CurrentWorld->IsOnPlayList("CaptainKivKiv")) << "in the Captain's place";
    EXPECT_NE(Named("patrol_guard"), nullptr) << "slipped past, not beaten";
    EXPECT_GT(MapPoint(gate1->GetPosition()).z, shut + 10) << "the first gate rising";

    ASSERT_TRUE(RouteTo(route, "zudod_beaten"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "KivKivTrample");
    EXPECT_EQ(Named("zudod"), nullptr) << "two stomps";
    EXPECT_GT(Current()->hp, 0);
    EXPECT_NEAR(MapPoint(gate1->GetPosition()).z, shut + 126, 0.1) << "the first gate open";

    ASSERT_TRUE(RouteTo(route, "frozen"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "FrostKiv");
    EXPECT_EQ(Named("frozen_guard"), nullptr);
    Entity* ice = IceBlock();
    ASSERT_NE(ice, nullptr) << "the guard frozen into a block";
    EXPECT_LT(MapPoint(ice->GetPosition()).x, 200);

    ASSERT_TRUE(RouteTo(route, "pushed"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "KivKivTug");
    vec3 b = MapPoint(ice->GetPosition());
    EXPECT_TRUE(b.x > 324 && b.x < 388 && b.y > 636 && b.y < 700)
        << "over the plate at " << b.x << " " << b.y;
    EXPECT_LT(MapPoint(plate->GetPosition()).z, plateUp - 1) << "the plate down";
    ASSERT_TRUE(RouteTo(route, "gate_2_open"));
    EXPECT_NEAR(MapPoint(gate2->GetPosition()).z, shut + 126, 0.1);

    ShroomPa* pa = IDPoolGet<ShroomPa>(EntityFind("shroompa"));
    ASSERT_NE(pa, nullptr);
    ASSERT_TRUE(RouteTo(route, "pa_dizzy"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "KivVatar");
    EXPECT_EQ(pa->behaviour, SHROOMPA_DIZZY) << "a fireball made it dizzy";
    EXPECT_FALSE(pa->flags & EF_INVULNERABLE) << "open to a stomp while it reels";
    EXPECT_EQ(pa->hp, pa->maxhp);

    ASSERT_TRUE(RouteTo(route, "pa_hit"));
    EXPECT_EQ(pa->hp, pa->maxhp - 1) << "the stomp landed";
    EXPECT_EQ(CurrentWorld->hud.GetGoalCount(), 0);

    ASSERT_TRUE(RouteTo(route, "won"));
    EXPECT_EQ(Named("shroompa"), nullptr) << "ShroomPa is gone";
    EXPECT_EQ(CurrentWorld->hud.GetGoalCount(), 1) << "the destroy goal counts";
    EXPECT_TRUE(CurrentWorld->victoryShown);
    EXPECT_TRUE(CurrentWorld->hud.IsGoalReached()) << "the goal counter full";
    ASSERT_NE(MenuStackGet(0), nullptr);
    EXPECT_EQ(MenuStackGet(0)->title, "menu_victory") << "the victory screen on top";
    EXPECT_EQ(StageGetLevelStatus(kStage, 0), STAGE_DONE) << "the level done in the profile";
}

INSTANTIATE_TEST_SUITE_P(Paces, FungusRoute, ::testing::ValuesIn(kRoutePaces), RoutePaceName);

// The patrolling ShroomGuard sees a creature in its room, leaves its walk to chase it and takes
// a hit point with its spear.
TEST_F(FungusPlay, TheGuardOnPatrolChasesACreatureAndItsBlowTakesAHitPoint)
{
    Entity* guard = Named("patrol_guard");
    ASSERT_NE(guard, nullptr);
    PlaceAt({-250, -40, 0, 180});
    Creature* c = Current();
    const int frames = FramesUntilHurt(c, 1500, [&] { shell.Frame(kFrame); });
    EXPECT_LT(frames, 1500) << "the blow landed";
    EXPECT_EQ(c->hp, c->maxhp - 1);
    EXPECT_GT(MapPoint(guard->GetPosition()).x, -360 + 50) << "it left its walk for the creature";
}

// The FungaSpy's sweeping beam finds a creature standing in its hall and a spike comes up
// under it.
TEST_F(FungusPlay, TheSpysBeamFindsACreatureInItsHallAndASpikeHurtsIt)
{
    PlaceAt({-300, 400, 0, 180});
    Creature* c = Current();
    EXPECT_LT(FramesUntilHurt(c, 1500, [&] { shell.Frame(kFrame); }), 1500);
    EXPECT_EQ(c->hp, c->maxhp - 1);
}

// KivVatar beats the FungaSmug with fireballs thrown from outside the reach of its gas: two
// throws, the second once the first hit's blink is over, and KivVatar is never gassed.
TEST_F(FungusPlay, FireballsFromOutsideItsGasBeatTheSmugOne)
{
    Hold(TKEY_D, 1);
    Frames(30);
    Hold(TKEY_D, 1);
    Frames(30);
    ASSERT_STREQ(Current()->GetSubTypeName(), "KivVatar");
    PlaceAt({200, 368, 0, 0});
    Creature* c = Current();
    for (int i = 0; i < 2; ++i)
    {
        Hold(TKEY_A, 40);
        Frames(300);
    }
    EXPECT_EQ(Named("smug"), nullptr) << "beaten";
    EXPECT_EQ(c->hp, c->maxhp) << "never in its gas";
}

namespace
{
// The ZudodAzid's fight, a suite of its own beside the level's long play-through.
class FungusZudodAzid : public FungusPlay
{
protected:
    void SetUp() override
    {
        FungusPlay::SetUp();
        ReadTheTeamsWords();
    }
};

// Trample walks up the corridor at the ZudodAzid with frames of ms; as its growl of wind-up is
// heard it stops and stomps, and once the first hit's blink is over it stomps again. Its stomp
// outreaches the horn: the ZudodAzid is hurt by the first (the stomp and the smack heard once
// each), beaten by the second, and Trample is never hurt.
void StompTheZudodAzid(TestShell& shell, double ms)
{
    auto frames = [&](double t)
    {
        for (double s = 0; s < t; s += ms) shell.Frame(ms);
    };
    auto stomp = [&]
    {
        shell.Key(TKEY_A, true);
        frames(30);
        shell.Key(TKEY_A, false);
    };
    shell.Key(TKEY_D, true);
    frames(20);
    shell.Key(TKEY_D, false);
    frames(300);
    Creature* t = IDPoolGet<Creature>(CurrentWorld->GetCurrent());
    ASSERT_STREQ(t->GetSubTypeName(), "KivKivTrample");
    Creature* z = IDPoolGet<Creature>(EntityFind("zudod"));
    ASSERT_NE(z, nullptr);
    const ObjectID zid = z->GetHandle();
    LevelPutAt(t, {0, -60, 0, 90}); // in the corridor, out of the shooter's line
    frames(300);
    SoundRecorder sounds;
    shell.Key(TKEY_UP, true);
    for (double s = 0; s < 4000 && sounds.Count(16) == 0; s += ms) shell.Frame(ms);
    shell.Key(TKEY_UP, false);
    ASSERT_GT(sounds.Count(16), 0) << "the ZudodAzid winds up at Trample";
    stomp();
    frames(1200);
    EXPECT_EQ(sounds.Count(3), 1) << "the stomp";
    EXPECT_EQ(sounds.Count(5), 1) << "the smack on the ZudodAzid";
    EXPECT_EQ(sounds.Count(4), 0) << "no miss";
    EXPECT_EQ(z->hp, z->maxhp - 1) << "hurt";
    EXPECT_EQ(t->hp, t->maxhp) << "Trample out of the horn's reach";
    for (double s = 0; s < 4000 && z->GetEffectType() != 0; s += ms) shell.Frame(ms);
    stomp();
    frames(1200);
    EXPECT_EQ(IDPoolGet<Creature>(zid), nullptr) << "beaten by the second stomp";
    EXPECT_EQ(sounds.Count(3), 2);
    EXPECT_EQ(t->hp, t->maxhp);
}
} // namespace

TEST_F(FungusZudodAzid, TramplesStompOutreachesItsHornAt60Fps)
{
    StompTheZudodAzid(shell, 17);
}

TEST_F(FungusZudodAzid, TramplesStompOutreachesItsHornAt30Fps)
{
    StompTheZudodAzid(shell, 33);
}
