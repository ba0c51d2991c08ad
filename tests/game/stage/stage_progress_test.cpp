// The player's progress: levels opened and completed in the stage list and the
// profile together, the best records kept after a win, and the World's
// victory that writes both.
#include <gtest/gtest.h>
#include <string>

#include "../world/world_testing.h"
#include "game/stage/stage.h"
#include "platform/core/ini.h"

namespace
{

// Sets up a two-stage level list and an in-memory profile, then completes, unlocks and records
// levels through the stage functions. The tests check the list's statuses, the current level and
// the profile's text side by side, because progress has to change in all of them together. The
// last test reaches the same functions through the world's own update once its goal is met. The
// stage list and the current stage and level are globals, so they are set anew before each test
// and the list is freed after it.
class StageProgressTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Stage 0 of three levels, stage 1 of two; the profile opened stage 0 and its level 0.
        ASSERT_TRUE(WriteFile(dir / "Main/levels.cfg",
                              "[stage_0]\nlevel_0=\"a\",\"A\",0,0\nlevel_1=\"b\",\"B\",0,0\n"
                              "level_2=\"c\",\"C\",0,0\n[stage_1]\nlevel_0=\"d\",\"D\",0,0\n"
                              "level_1=\"e\",\"E\",0,0\n"));
        // Written before the list is loaded, because loading takes the statuses from the profile;
        // without this entry level 0 would start locked.
        IniSetInt(&profile, "stage_0", "level_0", 0);
        StageListLoad("Main\\levels.cfg", &profile);
        CurrentStage = 0;
        CurrentLevel = 0;
    }
    void TearDown() override
    {
        // The list is global and would outlive the fixture, so it goes before the base class takes
        // down the world.
        StageListFree();
        WorldTest::TearDown();
    }
    // The profile as it would be saved.
    std::string Text() const
    {
        // One line per section with its entries in stored order, so a single string comparison
        // also catches an extra, missing or misplaced key.
        std::string out;
        for (const IniSection& s : profile.sections)
        {
            out += "[" + s.name + "]";
            for (const IniEntry& e : s.entries) out += " " + e.key + "=" + e.value;
            out += "\n";
        }
        return out;
    }
    // Sets the time that the next saved record takes as the win's. Minutes and seconds are
    // narrowed to a byte.
    void Clock(int h, int m, int s)
    {
        world->levelClock.hours = h;
        world->levelClock.minutes = (uint8_t)m;
        world->levelClock.seconds = (uint8_t)s;
    }

    // Starts empty for each test, since gtest builds a new fixture object every time.
    IniFile profile;
};

TEST_F(StageProgressTest, CompletingLevelsOpensTheNextOneAndMovesTheCurrentLevel)
{
    // The rows build on one another: each expects the profile and list left by all the rows before
    // it, so their order matters. In the statuses 1 is done, 0 open and 2 locked.
    struct Step
    {
        int stage, level;
        const char* profile; // afterwards
        int currentLevel;
        int status[5]; // stage 0's three levels, then stage 1's two
        int stage1;    // stage 1's status
    } steps[] = {
        {0, 0, "[stage_0] level_0=1 level_1=0\n", 1, {1, 0, 2, 2, 2}, STAGE_LOCKED},
        {0, 1, "[stage_0] level_0=1 level_1=1 level_2=0\n", 2, {1, 1, 0, 2, 2}, STAGE_LOCKED},
        // The last level of stage 0 opens stage 1 and its level 0; the current stage stays.
        {0,
         2,
         "[stage_0] level_0=1 level_1=1 level_2=1\n[stage_1] level_0=0\n",
         0,
         {1, 1, 1, 0, 2},
         STAGE_OPEN},
        // Done again: nothing is reopened or locked.
        {0,
         0,
         "[stage_0] level_0=1 level_1=1 level_2=1\n[stage_1] level_0=0\n",
         1,
         {1, 1, 1, 0, 2},
         STAGE_OPEN},
        {1,
         0,
         "[stage_0] level_0=1 level_1=1 level_2=1\n[stage_1] level_0=1 level_1=0\n",
         1,
         {1, 1, 1, 1, 0},
         STAGE_OPEN},
        // The very last level: nothing to open, and the current level stays where it was.
        {1,
         1,
         "[stage_0] level_0=1 level_1=1 level_2=1\n[stage_1] level_0=1 level_1=1\n",
         1,
         {1, 1, 1, 1, 1},
         STAGE_OPEN},
        // The tutorial's (-1, -1) changes nothing.
        {-1,
         -1,
         "[stage_0] level_0=1 level_1=1 level_2=1\n[stage_1] level_0=1 level_1=1\n",
         1,
         {1, 1, 1, 1, 1},
         STAGE_OPEN},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "complete " << s.stage << ", " << s.level);
        StageCompleteLevel(&profile, s.stage, s.level);
        EXPECT_EQ(Text(), s.profile);
        EXPECT_EQ(CurrentLevel, s.currentLevel);
        EXPECT_EQ(CurrentStage, 0);
        // Maps the flat index to a stage and level: 0 to 2 are stage 0's levels, while 4 gives
        // stage 1, level 4 - 3 = 1.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(StageGetLevelStatus(i < 3 ? 0 : 1, i < 3 ? i : i - 3), s.status[i])
                << "level " << i;
        EXPECT_EQ(StageList[1].status, s.stage1);
    }
    EXPECT_TRUE(StageIsComplete(0));
    EXPECT_TRUE(StageIsComplete(1));
}

TEST_F(StageProgressTest, WithoutAProfileNothingIsCompleted)
{
    StageCompleteLevel(nullptr, 0, 0);
    EXPECT_EQ(StageGetLevelStatus(0, 0), STAGE_OPEN);
    EXPECT_EQ(StageGetLevelStatus(0, 1), STAGE_LOCKED);
    EXPECT_EQ(CurrentLevel, 0);
}

TEST_F(StageProgressTest, UnlockingOpensOnlyALockedLevel)
{
    // Leaves level 0 done and level 1 open, the two states the next unlocks must not disturb.
    StageCompleteLevel(&profile, 0, 0);
    StageUnlockLevel(&profile, 0, 0); // done stays done
    StageUnlockLevel(&profile, 0, 1); // open stays open, nothing written again
    // Opens the locked stage along with the level, yet level 0 before it stays locked and gets no
    // entry.
    StageUnlockLevel(&profile, 1, 1);
    EXPECT_EQ(Text(), "[stage_0] level_0=1 level_1=0\n[stage_1] level_1=0\n");
    EXPECT_EQ(StageGetLevelStatus(0, 0), STAGE_DONE);
    EXPECT_EQ(StageList[1].status, STAGE_OPEN);
    EXPECT_EQ(StageGetLevelStatus(1, 0), STAGE_LOCKED);
    EXPECT_EQ(StageGetLevelStatus(1, 1), STAGE_OPEN);
}

TEST_F(StageProgressTest, TheBestTimeIsKeptWithTheCountsOfTheLatestWin)
{
    // Records read hours, minutes, seconds, found, total. With "0,4,59,1,1" stored, a win in 5:10
    // keeps 0,4,59 but takes the new counts 2,3.
    struct Case
    {
        const char* what;
        const char* stored; // null: none
        int h, m, s;        // this win
        const char* want;
    } cases[] = {
        {"the first record", nullptr, 0, 5, 10, "0,5,10,2,3"},
        {"a slower win keeps the time, takes the counts", "0,4,59,1,1", 0, 5, 10, "0,4,59,2,3"},
        {"a faster win takes both", "0,4,59,1,1", 0, 4, 30, "0,4,30,2,3"},
        {"hours first", "1,0,0,0,0", 0, 59, 59, "0,59,59,2,3"},
        {"seconds decide a tie of minutes", "0,4,31,0,0", 0, 4, 30, "0,4,30,2,3"},
        {"an equal time", "0,4,30,0,0", 0, 4, 30, "0,4,30,2,3"},
        {"a damaged record counts as none", "0,1,77,0,0", 0, 5, 10, "0,5,10,2,3"},
        {"a record of four numbers counts as none", "0,1,7,0", 0, 5, 10, "0,5,10,2,3"},
        {"noise counts as none", "fast", 0, 5, 10, "0,5,10,2,3"},
        {"trailing noise counts as none", "0,1,7,0,0x", 0, 5, 10, "0,5,10,2,3"},
    };
    world->collectionsFound = 2;
    world->collectionsInLevel = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops the previous case's record, which would otherwise be the time to beat.
        profile.sections.clear();
        if (c.stored) IniSetString(&profile, "stage_0", "level_1_dat", c.stored);
        Clock(c.h, c.m, c.s);
        StageSaveRecord(&profile, 0, 1);
        std::string got;
        EXPECT_TRUE(IniGetString(&profile, "stage_0", "level_1_dat", got));
        EXPECT_EQ(got, c.want);
        // Whatever was stored before, even noise, the record now written must load again.
        LevelRecord r;
        EXPECT_TRUE(StageLoadRecord(&profile, 0, 1, &r));
    }
}

TEST_F(StageProgressTest, RecordsOfTheTutorialOrWithoutAWorldAreNotWritten)
{
    Clock(0, 1, 2);
    StageSaveRecord(&profile, -1, -1);
    StageSaveRecord(nullptr, 0, 0);
    // The time and counts come from the current world, so it is taken away for one call and put
    // back before the checks.
    World* w = CurrentWorld;
    CurrentWorld = nullptr;
    StageSaveRecord(&profile, 0, 0);
    CurrentWorld = w;
    EXPECT_EQ(Text(), "[stage_0] level_0=0\n");
    // Filled with nines to show that a failed load zeroes the record instead of leaving it
    // untouched.
    LevelRecord r = {9, 9, 9, 9, 9};
    EXPECT_FALSE(StageLoadRecord(&profile, 0, 0, &r));
    EXPECT_EQ(r.hours + r.minutes + r.seconds + r.found + r.total, 0);
}

TEST_F(StageProgressTest, AReachedGoalWinsTheLevelForTheProfile)
{
    // The world gets its own copy, so the win shows up there and the checks below read that copy,
    // not the fixture's.
    world->profile = new IniFile(profile);
    world->SetStageLevel(0, 0);
    world->collectionsFound = 1;
    world->collectionsInLevel = 4;
    world->hud.SetGoalMax(2);
    world->hud.SetGoalCount(1);
    world->Update();
    EXPECT_EQ(StageGetLevelStatus(0, 0), STAGE_OPEN) << "one goal of two";
    world->hud.SetGoalCount(2);
    // Set just before the winning update, which saves 0,3,4 from this clock and 1,4 from the
    // collection counts.
    Clock(0, 3, 4);
    world->Update();
    std::string rec;
    EXPECT_EQ(IniGetInt(world->profile, "stage_0", "level_0"), 1);
    EXPECT_EQ(IniGetInt(world->profile, "stage_0", "level_1"), 0);
    EXPECT_TRUE(IniGetString(world->profile, "stage_0", "level_0_dat", rec));
    EXPECT_EQ(rec, "0,3,4,1,4");
    EXPECT_EQ(CurrentLevel, 1);
}

} // namespace
