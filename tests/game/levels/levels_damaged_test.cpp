// Levels played on damaged copies of the demo's own data: a boss or an enemy
// that cannot be made is no free win. Its destroy goal never counts, the log
// says why, and no victory (nor its record) comes however long one plays.
#include "levels_testing.h"

#include "platform/core/errorlog.h"

#include <cstdio>

namespace
{

struct DamagedLevel
{
    const char* name;
    const char* level;
    const char* file;     // under the run folder, damaged before the level starts
    const char* contents; // its new text; null: the file is deleted
    const char* watched;  // the destroy goal's entity
};

const DamagedLevel kDamaged[] = {
    {"CatterWithoutItsStates", "catter", "Main/Models/Enemy/CatterShroom.anm", nullptr,
     "cattershroom"},
    {"CorruptWithAnEmptyDefinition", "corrupt", "Main/Data/CorrupKiv.ini", "", "corrupkiv"},
    {"FungusWithAGarbledDefinition", "fungus", "Main/Data/ShroomPa.ini",
     "[ShroomPa\nmaxhp=\x01\x02garbled\n", "shroompa"},
};

class DamagedLevelPlay : public LevelPlay, public ::testing::WithParamInterface<DamagedLevel>
{
};

std::string DamagedName(const ::testing::TestParamInfo<DamagedLevel>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(DamagedLevelPlay, AGoalWhoseEntityWasNotMadeNeverCounts)
{
    const DamagedLevel& d = GetParam();
    ASSERT_TRUE(shell.AssembleDemo());
    const std::string file = shell.Dir() / d.file;
    ASSERT_TRUE(FileExists(file));
    if (d.contents)
        ASSERT_TRUE(WriteFile(file, d.contents));
    else
        ASSERT_EQ(0, remove(file.c_str()));
    ErrorLogClear();
    Start(("Main\\Maps\\" + std::string(d.level) + ".bsp").c_str());
    Wait(5000);
    EXPECT_FALSE(CurrentWorld->hud.IsGoalReached());
    EXPECT_EQ(0, CurrentWorld->hud.GetGoalCount());
    EXPECT_FALSE(CurrentWorld->victoryShown) << "no LEVEL CLEAR, no record";
    int said = 0;
    const std::string line = std::string("Destroy goal watches an entity that was not made: ");
    for (int i = 0; i < ErrorLogCount(); ++i)
        if (std::string(ErrorLogContext(i)) == "Goal")
        {
            ++said;
            EXPECT_STRCASEEQ((line + d.watched).c_str(), ErrorLogMessage(i));
        }
    std::string log;
    for (int i = 0; i < ErrorLogCount(); ++i)
        log += std::string(ErrorLogContext(i)) + ": " + ErrorLogMessage(i) + "\n";
    EXPECT_EQ(1, said) << "said once; the log:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedLevelPlay, ::testing::ValuesIn(kDamaged), DamagedName);
