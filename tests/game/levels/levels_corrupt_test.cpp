// The Corrupt crater on the whole shell: the CorrupKiv grows in the start
// scene and fights; a fireball thrown into its raised field comes back at the
// team; the lever wakes the lightning over the lower points, which drops the
// field; KivVatar's fireballs then take its hit points, and the destroy goal
// counts. The camera turns rightly to Tinker when KivVatar falls far away; and
// the level is played through from its recorded route with the player's keys.
#include "frontend/menus/menu.h"
#include "game/entities/creatures/kinds_reach.h"
#include "game/entities/enemies/corrupkiv.h"
#include "game/entities/projectiles/shots.h"
#include "game/stage/stage.h"
#include "levels_testing.h"

namespace
{
// The lower points the boss stands on while the team is below, in map units.
const float kBottom[2][2] = {{0, -120}, {0, -232}};

class CorruptPlay : public LevelPlay
{
protected:
    void SetUp() override { StartLevel("corrupt"); }

    CorrupKiv* Boss() { return IDPoolGet<CorrupKiv>(EntityFind("corrupkiv")); }
    // D until the kind has control; false when it never comes.
    bool Select(const char* kind)
    {
        for (int i = 0; i < 4 && strcmp(Current()->GetSubTypeName(), kind) != 0; ++i)
            Hold(TKEY_D, 2);
        Frames(5);
        return strcmp(Current()->GetSubTypeName(), kind) == 0;
    }
    // Frames until the boss has landed on a lower point, out of its teleport; false after limit.
    bool BossBelow(int limit = 4000)
    {
        for (int i = 0; i < limit; ++i)
        {
            CorrupKiv* b = Boss();
            if (!b) return false;
            vec3 p = MapPoint(b->GetPosition());
            for (const auto& q : kBottom)
                if (std::fabs(p.x - q[0]) < 40 && std::fabs(p.y - q[1]) < 40 &&
                    b->GetEffectType() != CREATURE_EFFECT_TELEPORT &&
                    b->state != CORRUPKIV_TELEPORT)
                    return true;
            Frames(1);
        }
        return false;
    }
    // KivVatar before the boss on the floor, facing it, charges and throws, again when a hit
    // broke off its throw; the fireball it threw (null when none came).
    Fireball* Throw(bool stand = false)
    {
        for (int attempt = 0; attempt < 6; ++attempt)
        {
            vec3 b = MapPoint(Boss()->GetPosition());
            // Before the boss; or at the stand under the awning, on the line of both points.
            PlaceAt(stand ? LevelSpot{0, -396, 0, 90} : LevelSpot{b.x, b.y - 100, 0, 90});
            KivVatar* me = static_cast<KivVatar*>(Current());
            Press(TKEY_A, true);
            for (int i = 0; i < 300 && !me->charged; ++i) Frames(1);
            Press(TKEY_A, false);
            for (int i = 0; i < 100; ++i)
            {
                for (const ObjectID& id : EntityListHandles())
                    if (Fireball* f = IDPoolGet<Fireball>(id);
                        f && ObjectIDEqual(f->owner, me->GetHandle()))
                        return f;
                Frames(1);
            }
        }
        return nullptr;
    }
    int TeamHp()
    {
        int hp = 0;
        for (int i = 0; i < 4; ++i)
            if (Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i))) hp += c->hp;
        return hp;
    }

    SoundRecorder sounds;
};
} // namespace

TEST_F(CorruptPlay, TheBossGrowsFightsLosesItsFieldToTheLightningAndIsBeatenByFireballs)
{
    ASSERT_NO_FATAL_FAILURE(ReadTheTeamsWords());
    CorrupKiv* boss = Boss();
    ASSERT_NE(nullptr, boss);
    // Grown in the start scene, behind its field, fighting.
    EXPECT_FLOAT_EQ(1.5f * 30, boss->box.max[1]);
    EXPECT_TRUE(boss->IsForceFieldUp());
    EXPECT_TRUE(boss->fighting);
    EXPECT_NE(CORRUPKIV_DORMANT, boss->state);
    EXPECT_NE(CORRUPKIV_GROW, boss->state);
    for (int i = 0; i < 4; ++i)
        if (Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i))) c->hp = 60;
    EXPECT_TRUE(CurrentWorld->IsOnPlayList("KivVatar"));
    EXPECT_TRUE(CurrentWorld->IsOnPlayList("TinkerKiv"));

    // A fireball into the raised field comes back, the boss's now, and hurts the team.
    ASSERT_TRUE(Select("KivVatar"));
    ASSERT_TRUE(BossBelow());
    ASSERT_TRUE(boss->IsForceFieldUp());
    int before = TeamHp();
    Fireball* f = Throw();
    ASSERT_NE(nullptr, f);
    ObjectID shot = f->GetHandle();
    bool turned = false;
    for (int i = 0; i < 300 && IDPoolGet<Fireball>(shot); ++i)
    {
        turned |= ObjectIDEqual(IDPoolGet<Fireball>(shot)->owner, boss->GetHandle());
        Frames(1);
    }
    EXPECT_TRUE(turned) << "the field turned it back";
    EXPECT_LT(TeamHp(), before) << "and it hurt the team";
    EXPECT_EQ(3, boss->hp);

    // Three times: the lever wakes the lightning while the boss stands below, then a fireball.
    for (int hit = 1; hit <= 3; ++hit)
    {
        SCOPED_TRACE(hit);
        ASSERT_TRUE(Select("TinkerKiv"));
        PlaceAt({96, -392, 0, 90}); // at the lever, on the floor: the boss keeps below
        ASSERT_TRUE(BossBelow());
        for (int i = 0; i < 3000 && !boss->IsForceFieldUp(); ++i) Frames(1);
        ASSERT_TRUE(boss->IsForceFieldUp());
        PlaceAt({96, -386, 0, 90}); // just before the lever, facing it
        sounds.Clear();
        Hold(TKEY_A, 5);
        for (int i = 0; i < 200 && boss->IsForceFieldUp(); ++i) Frames(1);
        ASSERT_FALSE(boss->IsForceFieldUp()) << "the lightning dropped the field";
        EXPECT_EQ(1, sounds.Count(35));
        bool away = false;
        for (int i = 0; i < 30 && !away; ++i, Frames(1))
            away = boss->GetEffectType() == CREATURE_EFFECT_TELEPORT;
        EXPECT_TRUE(away) << "and it teleports";

        ASSERT_TRUE(Select("KivVatar"));
        ASSERT_TRUE(BossBelow(600));
        ASSERT_FALSE(boss->IsForceFieldUp()) << "still down while KivVatar comes";
        sounds.Clear();
        // Thrown again while the field stays down, when one went past the boss.
        for (int t = 0; t < 3 && boss->hp > 3 - hit && !boss->IsForceFieldUp(); ++t)
        {
            ASSERT_NE(nullptr, Throw(true));
            for (int i = 0; i < 300 && boss->hp > 3 - hit; ++i) Frames(1);
        }
        EXPECT_EQ(3 - hit, boss->hp);
        if (boss->hp > 0)
        {
            // Up again after the hit (a bolt still lit may drop it again at once).
            EXPECT_GE(sounds.Count(31), 1);
            Frames((int)(HurtInvulDelay / kFrame) + 1);
        }
    }
    Frames(200);
    EXPECT_EQ(nullptr, Boss()) << "beaten";
    EXPECT_TRUE(CurrentWorld->hud.IsGoalReached()) << "the destroy goal counts";
}

// A KivVatar that walked off its stand up onto the upper floor (holding UP after the dialog)
// falls to the boss's attacks: the camera turns to TinkerKiv, the one left, across the arena.
// Its glide from the far side passes over the lever right before Tinker; every frame of it
// shows Tinker rightly, from outside the lever and far enough.
TEST_F(CorruptPlay, WhenKivVatarFallsFarAwayTheCameraTurnsRightlyToTinker)
{
    PlaceAt({7, 216, 48, 90});
    Wait(2000);
    ASSERT_STREQ(Current()->GetSubTypeName(), "KivVatar");
    Current()->hp = 1;
    ASSERT_TRUE(Current()->Damage(1));
    int bad = 0;
    for (double played = 0; played < 2000;)
    {
        played += Tick();
        const std::string why = CameraCheckFrame(CurrentWorld, 640, 480);
        if (!why.empty() && bad++ == 0) ADD_FAILURE() << "at " << played << " ms: " << why;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_STREQ(Current()->GetSubTypeName(), "TinkerKiv");
}

namespace
{
// The route played at each pace, from the level's start, with a player's profile of its own.
class CorruptRoute : public LevelAtPace<CorruptPlay>
{
protected:
    void SetUp() override
    {
        LevelAtPace<CorruptPlay>::SetUp();
        NewPlayer("CORRUPT", "corrupt.bsp");
    }
    bool VictoryShown() { return MenuStackGet(0) && MenuStackGet(0)->title == "menu_victory"; }
};
} // namespace

// The route of tests/data/levels/corrupt.route, from the level's start with the player's keys
// only and the team's own hit points: the start scene ends with the team whole and the boss
// asleep; KivVatar's first step sets off the team's first words, read while the boss grows, and
// it fights once they end. Round after round Tinker pulls the lever and KivVatar, under the
// awning on the line of the boss's two lower points, throws a fireball up it while the lightning
// holds the field down; a throw that meets the boss while it teleports or hides in its gas is
// lost, and the next round throws again, so the boss falls whatever its draws. The rounds are
// played until the victory shows (a player stops throwing then): the boss beaten, the destroy
// goal counted, the level done in the profile, the team alive.
TEST_P(CorruptRoute, TheCraterIsWonFromTheKeysWhateverTheBossDraws)
{
    LevelRoute route("corrupt.route");
    CorrupKiv* boss = Boss();
    ASSERT_NE(nullptr, boss);
    for (int i = 0; i < 2; ++i)
    {
        Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->hp, c->maxhp) << c->GetSubTypeName() << " unhurt by the start scene";
    }
    EXPECT_STREQ(Current()->GetSubTypeName(), "KivVatar");
    EXPECT_EQ(boss->state, CORRUPKIV_DORMANT) << "asleep until the team's first step";

    int round = 0;
    while (!VictoryShown() && round < 10)
    {
        const std::string check = "round" + std::to_string(++round);
        ASSERT_TRUE(RouteTo(route, check.c_str()));
    }
    ASSERT_TRUE(VictoryShown()) << "after " << round << " rounds";
    EXPECT_EQ(nullptr, Boss()) << "beaten";
    EXPECT_EQ(CurrentWorld->hud.GetGoalCount(), 1) << "the destroy goal counts";
    EXPECT_TRUE(CurrentWorld->IsOnPlayList("KivVatar"));
    EXPECT_TRUE(CurrentWorld->IsOnPlayList("TinkerKiv"));
    EXPECT_EQ(StageGetLevelStatus(CurrentWorld->stage, CurrentWorld->levelIndex), STAGE_DONE)
        << "the level done in the profile";
}
INSTANTIATE_TEST_SUITE_P(Paces, CorruptRoute, ::testing::ValuesIn(kRoutePaces), RoutePaceName);
