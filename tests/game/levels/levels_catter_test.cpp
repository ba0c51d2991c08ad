// The CatterShroom's hall on the whole shell, played frame by frame with the
// player's keys: FrostKiv comes in at the north end and KivKivTrample at the
// south end, the boss waits in its field under the rock ceiling, a low bank north
// of it and of each of its two holes. Each of its three patterns runs
// its spits and throws and ends in the spike line; while it is stuck FrostKiv's
// beam breaks the field and Trample's stomp takes a hit point, after which it
// digs to the next hole. The third stomp beats it and the destroy goal counts.
#include "levels_testing.h"

#include "frontend/menus/menu.h"
#include "game/entities/enemies/cattershroom.h"
#include "game/entities/projectiles/shots.h"
#include "game/stage/stage.h"
#include "gfx/level/qbsp/qbsp.h"
#include "platform/core/ini.h"

#include <cmath>

namespace
{

class CatterPlay : public LevelPlay
{
protected:
    void SetUp() override { StartLevel("catter"); }
    CatterShroom* Boss() { return IDPoolGet<CatterShroom>(EntityFind("cattershroom")); }
    // Map x, y of the current creature, and the way it faces (radians counter-clockwise from
    // map east).
    vec3 Here() { return MapPoint(Current()->GetPosition()); }
    float Facing()
    {
        vec3 d = Current()->GetDirection();
        return std::atan2(-d.z, d.x);
    }
    // The current creature steered as a player steers it, a key at a time: turning toward a
    // map point and walking while it roughly faces it, until it stands within reach of it.
    // each runs once a frame (what the test watches meanwhile). False when it never got there.
    bool WalkTo(
        float x, float y, float reach, const std::function<void()>& each = [] {})
    {
        std::vector<int> held;
        for (int i = 0; i < 1500; ++i)
        {
            vec3 p = Here();
            float dx = x - p.x, dy = y - p.y;
            if (dx * dx + dy * dy <= reach * reach)
            {
                std::vector<int> none;
                LevelRouteFrame(shell, held, none);
                return true;
            }
            float off = std::remainder(std::atan2(dy, dx) - Facing(), 2 * (float)M_PI);
            std::vector<int> keys;
            if (std::fabs(off) > 0.08f) keys.push_back(off > 0 ? TKEY_LEFT : TKEY_RIGHT);
            if (std::fabs(off) < 0.5f) keys.push_back(TKEY_UP);
            LevelRouteFrame(shell, held, keys);
            each();
        }
        std::vector<int> none;
        LevelRouteFrame(shell, held, none);
        return false;
    }
    // Turns the current creature on the spot until it faces the map point.
    void Face(float x, float y)
    {
        std::vector<int> held;
        for (int i = 0; i < 300; ++i)
        {
            vec3 p = Here();
            float off = std::remainder(std::atan2(y - p.y, x - p.x) - Facing(), 2 * (float)M_PI);
            if (std::fabs(off) < 0.05f) break;
            LevelRouteFrame(shell, held, {off > 0 ? TKEY_LEFT : TKEY_RIGHT});
        }
        std::vector<int> none;
        LevelRouteFrame(shell, held, none);
    }
    // The next creature of the team takes control.
    void Next() { Hold(TKEY_D, 1), Frames(10); }
    void Choose(const char* kind)
    {
        for (int i = 0; i < 4 && strcmp(Current()->GetSubTypeName(), kind) != 0; ++i) Next();
        ASSERT_STREQ(Current()->GetSubTypeName(), kind);
    }
};

// The route played at each pace, from the hall's start, by a player whose profile has the
// hall open and who chose it on the level select.
class CatterRoute : public LevelAtPace<CatterPlay>
{
protected:
    void SetUp() override
    {
        LevelAtPace<CatterPlay>::SetUp();
        NewPlayer("CATTER");
        StageUnlockLevel(CurrentWorld->profile, kStage, 0);
        CurrentWorld->SetStageLevel(kStage, 0);
    }

    static constexpr int kStage = 4; // the CatterShroom's stage in levels.cfg
};

} // namespace

// The fight as a player plays it, with the keys alone and the team's own hit points. Trample
// waits south of the boss, out of its reach; FrostKiv comes at it from the north and keeps
// behind the low bank there, where its spits break, backing off its throws and its spike line.
// While it is stuck the beam drops the field over the bank, Trample walks up into it and
// stomps. Three times, at its hole in the middle and at the two beside it.
TEST_P(CatterRoute, TheHallIsWonWithTheKeysAlone)
{
    LevelRoute route("catter.route");
    CatterShroom* boss = Boss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->state, CATTERSHROOM_IDLE) << "the start scene leaves the team out of reach";
    for (const char* kind : {"FrostKiv", "KivKivTrample"})
    {
        Creature* c = IDPoolGet<Creature>(EntityFind(kind));
        ASSERT_NE(c, nullptr) << kind;
        EXPECT_EQ(c->hp, 3) << kind << " with the demo's own hit points";
    }
    EXPECT_STREQ(Current()->GetSubTypeName(), "FrostKiv");
    for (int hit = 0; hit < 3; ++hit)
    {
        SCOPED_TRACE(hit);
        const std::string n = std::to_string(hit + 1);
        ASSERT_TRUE(RouteTo(route, ("field_" + n).c_str()));
        ASSERT_EQ(Boss(), boss);
        EXPECT_FALSE(boss->IsForceFieldUp()) << "the beam broke the field";
        EXPECT_STREQ(Current()->GetSubTypeName(), "FrostKiv");
        ASSERT_TRUE(RouteTo(route, ("stomp_" + n).c_str()));
        EXPECT_STREQ(Current()->GetSubTypeName(), "KivKivTrample");
        if (hit == 2) break; // the last stomp beats it
        ASSERT_EQ(Boss(), boss);
        EXPECT_EQ(boss->hp, 2 - hit) << "the stomp took a hit point";
        vec3 at = MapPoint(boss->GetPosition()), hole = MapPoint(boss->digDest[hit]);
        EXPECT_NEAR(at.x, hole.x, 1) << "dug to its next hole";
        EXPECT_NEAR(at.y, hole.y, 1);
    }
    ASSERT_TRUE(RouteTo(route, "won"));
    EXPECT_EQ(Boss(), nullptr) << "the third stomp beat it";
    EXPECT_EQ(CurrentWorld->hud.GetGoalCount(), 1) << "the destroy goal counts";
    EXPECT_TRUE(CurrentWorld->hud.IsGoalReached());
    ASSERT_NE(MenuStackGet(0), nullptr);
    EXPECT_EQ(MenuStackGet(0)->title, "menu_victory");
    EXPECT_EQ(IniGetInt(CurrentWorld->profile, "stage_4", "level_0"), STAGE_DONE)
        << "the hall done in the profile";
}
INSTANTIATE_TEST_SUITE_P(Paces, CatterRoute, ::testing::ValuesIn(kRoutePaces), RoutePaceName);

TEST_F(CatterPlay, TheTeamTheBossItsHolesAndItsGoalAreInTheHall)
{
    // FrostKiv at the north end, Trample at the south end, both out of the boss's reach.
    const char* team[] = {"FrostKiv", "KivKivTrample"};
    const float ends[] = {300, -300};
    for (int i = 0; i < 2; ++i)
    {
        Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_STREQ(c->GetSubTypeName(), team[i]);
        vec3 p = MapPoint(c->GetPosition());
        EXPECT_NEAR(p.z + c->box.min[1], 0, 0.5) << team[i] << " on the floor";
        EXPECT_NEAR(p.y, ends[i], 1) << team[i];
    }
    CatterShroom* boss = Boss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->maxhp, 3);
    const std::vector<std::vector<int>> sizes = {{1, 1}, {2, 1}, {3, 2}};
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        ASSERT_LT(i, boss->patterns.size());
        const std::vector<int>& p = boss->patterns[i];
        EXPECT_EQ(std::count(p.begin(), p.end(), CATTERSHROOM_ATTACK_SPIT), sizes[i][0]) << i;
        EXPECT_EQ(std::count(p.begin(), p.end(), CATTERSHROOM_ATTACK_MUCUS), sizes[i][1]) << i;
    }
    ASSERT_EQ(boss->digDest.size(), 2u);
    const float holes[2][2] = {{-200, 140}, {200, 140}};
    for (int i = 0; i < 2; ++i)
    {
        vec3 d = MapPoint(boss->digDest[i]);
        EXPECT_NEAR(d.x, holes[i][0], 0.1) << "digDest_" << i;
        EXPECT_NEAR(d.y, holes[i][1], 0.1) << "digDest_" << i;
    }
    EXPECT_TRUE(boss->IsForceFieldUp());
    Frames(200); // longer than its idle pause
    EXPECT_EQ(boss->state, CATTERSHROOM_IDLE) << "it waits until the team comes near";
    EXPECT_NEAR(MapPoint(boss->GetPosition()).z + boss->box.min[1], 0, 0.5) << "on the floor";
    // Over the boss and over each hole the ray the mucus throw traces meets the ceiling.
    for (vec3 at : {boss->GetPosition(), boss->digDest[0], boss->digDest[1]})
    {
        vec3 top = {at.x, at.y + 1000000.0f, at.z};
        HitRecord h;
        QBSPTrace(CurrentWorld->level, nullptr, nullptr, &at, &top, &h, 1.0f);
        EXPECT_NEAR(at.y + 1000000.0f * h.fraction, 320, 1) << "the ceiling's underside";
    }
    EXPECT_NE(IDPoolGet<Entity>(EntityFind("goal_cattershroom")), nullptr) << "the destroy goal";
}

// The whole fight. For each hit point the team walks up to the boss and waits out its pattern,
// counting the attacks it sees: its spits (fans of spit shots), its throws (a glob that falls
// with a shadow onto the creature) and the spike line. While the boss is stuck FrostKiv holds
// its beam on it until the field bursts, then Trample steps in and stomps. The boss digs away
// to its next hole, and the team follows it there.
TEST_F(CatterPlay, EachPatternRunsTheBeamDropsTheFieldAndTheThirdStompBeatsIt)
{
    ASSERT_NO_FATAL_FAILURE(ReadTheTeamsWords());
    CatterShroom* boss = Boss();
    ASSERT_NE(boss, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i));
        ASSERT_NE(c, nullptr);
        c->hp = c->maxhp = 1000; // it stands what the boss throws at it
    }
    // What the boss has done in its latest pattern, counted as each state begins. A pattern
    // left while the team is out of its reach ends when it next comes back to the pattern
    // state, and the one after starts over from idle.
    int spits = 0, throws = 0, spikes = 0, last = boss->state;
    auto watch = [&]
    {
        if (boss->state == last) return;
        last = boss->state;
        if (last == CATTERSHROOM_IDLE) spits = throws = spikes = 0;
        spits += last == CATTERSHROOM_SPIT;
        throws += last == CATTERSHROOM_MUCUS;
        spikes += last == CATTERSHROOM_SPIKES;
    };
    auto frames = [&](int n)
    {
        for (int i = 0; i < n; ++i) Frames(1), watch();
    };
    const int expectSpits[3] = {1, 2, 3}, expectThrows[3] = {1, 1, 2};
    for (int hit = 0; hit < 3; ++hit)
    {
        SCOPED_TRACE(hit);
        ASSERT_NE(Boss(), nullptr);
        const vec3 b = MapPoint(boss->GetPosition());
        // Trample up close on the boss's left, then FrostKiv behind the bank north of it.
        Choose("KivKivTrample");
        ASSERT_TRUE(WalkTo(b.x - 40, b.y - 60, 6, watch));
        Choose("FrostKiv");
        ASSERT_TRUE(WalkTo(b.x, b.y + 95, 8, watch)); // clear of the banks on the way
        ASSERT_TRUE(WalkTo(b.x, b.y + 76, 6, watch));
        Face(b.x, b.y);

        // The rest of the pattern, up to the stuck pause after the spikes.
        for (int i = 0; i < 3000 && boss->state != CATTERSHROOM_STUCK; ++i) frames(1);
        ASSERT_EQ(boss->state, CATTERSHROOM_STUCK);
        EXPECT_EQ(spits, expectSpits[hit]) << "the pattern for " << hit << " hits";
        EXPECT_EQ(throws, expectThrows[hit]);
        EXPECT_EQ(spikes, 1);
        EXPECT_TRUE(boss->IsForceFieldUp());

        // FrostKiv's beam on the stuck boss: the field bursts.
        shell.Key(TKEY_A, true);
        for (int i = 0; i < 100 && boss->IsForceFieldUp(); ++i) frames(1);
        shell.Key(TKEY_A, false);
        frames(5);
        EXPECT_FALSE(boss->IsForceFieldUp()) << "the beam broke the field";

        // Trample steps in front of it and stomps.
        Choose("KivKivTrample");
        ASSERT_TRUE(WalkTo(b.x, b.y - 56, 4, watch));
        Face(b.x, b.y);
        const int hp = boss->hp;
        Hold(TKEY_A, 2);
        for (int i = 0; i < 100 && boss->hp == hp; ++i) frames(1);
        ASSERT_EQ(boss->hp, hp - 1) << "the stomp took a hit point";
        if (hit < 2)
        {
            EXPECT_EQ(boss->state, CATTERSHROOM_DIG);
            for (int i = 0; i < 500 && boss->state == CATTERSHROOM_DIG; ++i) frames(1);
            vec3 at = MapPoint(boss->GetPosition());
            vec3 hole = MapPoint(boss->digDest[hit]);
            EXPECT_NEAR(at.x, hole.x, 1) << "dug to its next hole";
            EXPECT_NEAR(at.y, hole.y, 1);
        }
    }
    Frames(50);
    EXPECT_EQ(Boss(), nullptr) << "the third stomp beat it";
    EXPECT_EQ(CurrentWorld->hud.GetGoalCount(), 1) << "the destroy goal counts";
    EXPECT_TRUE(CurrentWorld->victoryShown) << "the hall is won";
}
