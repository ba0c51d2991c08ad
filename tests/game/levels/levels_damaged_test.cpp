// Levels played on damaged copies of the demo's own data: a boss or an enemy
// that cannot be made is no free win. Its destroy goal never counts, the log
// says why, and no victory (nor its record) comes however long one plays.
#include "levels_testing.h"

#include "mapc.h"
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

namespace
{

// A boss block of a shared level, damaged in its source: the level compiled anew in its place.
struct DamagedBlock
{
    const char* name;
    const char* level;
    const char* line;     // a line of the boss's block
    const char* becomes;  // its new text (empty: the line is gone)
    const char* unknown;  // the Enemy block's own line; null: the block makes its enemy
    const char* goalSays; // the destroy goal's line
};

const DamagedBlock kBlocks[] = {
    {"CatterTypeMisspelt", "catter", "\"Type\" \"CatterShroom\"\n", "\"Type\" \"CaterShroom\"\n",
     "\"CaterShroom\" (ID cattershroom)",
     "Destroy goal watches an entity that was not made: cattershroom"},
    {"CatterTypeEmpty", "catter", "\"Type\" \"CatterShroom\"\n", "\"Type\" \"\"\n",
     "\"\" (ID cattershroom)", "Destroy goal watches an entity that was not made: cattershroom"},
    {"CatterTypeGone", "catter", "\"Type\" \"CatterShroom\"\n", "", "no Type (ID cattershroom)",
     "Destroy goal watches an entity that was not made: cattershroom"},
    {"CatterIDGone", "catter", "\"ID\" \"cattershroom\"\n\"origin\"", "\"origin\"", nullptr,
     "Destroy goal watches no entity: cattershroom"},
    {"CorruptTypeMisspelt", "corrupt", "\"Type\" \"CorrupKiv\"\n", "\"Type\" \"Corrupkiw\"\n",
     "\"Corrupkiw\" (ID corrupkiv)", "Destroy goal watches an entity that was not made: corrupkiv"},
};

class DamagedBlockPlay : public LevelPlay, public ::testing::WithParamInterface<DamagedBlock>
{
};

std::string BlockName(const ::testing::TestParamInfo<DamagedBlock>& info)
{
    return info.param.name;
}

int CountLogged(const char* context, const char* message)
{
    int n = 0;
    for (int i = 0; i < ErrorLogCount(); ++i)
        n += std::string(ErrorLogContext(i)) == context &&
             std::string(ErrorLogMessage(i)) == message;
    return n;
}

} // namespace

TEST_P(DamagedBlockPlay, ABossBlockThatMakesNoBossIsNoFreeWin)
{
    const DamagedBlock& d = GetParam();
    ASSERT_TRUE(shell.AssembleDemo());
    const char* source = getenv("KK_SOURCE_DIR");
    ASSERT_NE(nullptr, source);
    std::string map = ReadFile(std::string(source) + "/data/Main/Maps/" + d.level + ".map");
    const size_t at = map.find(d.line);
    ASSERT_NE(std::string::npos, at);
    map.replace(at, strlen(d.line), d.becomes);
    std::vector<uint8_t> bsp;
    std::string log;
    MapCompileOptions o;
    o.lighting = false;
    ASSERT_EQ(1, MapCompile(map, o, &bsp, &log)) << log;
    ASSERT_TRUE(WriteFile(shell.Dir() / ("Main/Maps/" + std::string(d.level) + ".bsp"),
                          std::string(bsp.begin(), bsp.end())));
    ErrorLogClear();
    Start(("Main\\Maps\\" + std::string(d.level) + ".bsp").c_str());
    Wait(5000);
    EXPECT_EQ(0, CurrentWorld->hud.GetGoalCount());
    EXPECT_FALSE(CurrentWorld->hud.IsGoalReached());
    EXPECT_FALSE(CurrentWorld->victoryShown) << "no LEVEL CLEAR, no record";
    std::string all;
    for (int i = 0; i < ErrorLogCount(); ++i)
        all += std::string(ErrorLogContext(i)) + ": " + ErrorLogMessage(i) + "\n";
    if (d.unknown)
    {
        EXPECT_EQ(1, CountLogged("WorldEntityLoadEnemy Unknown Type", d.unknown)) << all;
    }
    EXPECT_EQ(1, CountLogged("Goal", d.goalSays)) << "said once; the log:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Shared, DamagedBlockPlay, ::testing::ValuesIn(kBlocks), BlockName);
