#include "platform/core/errorlog.h"
#include "support/testing.h"

#include <gtest/gtest.h>

TEST(ErrorLog, WritesEveryEntryInOrderIncludingDuplicates)
{
    TempDir dir;
    ErrorLogClear();
    ErrorLogAdd("World: MapLoad", "Unable to load Map!");
    ErrorLogAdd("Creature::Load", "Data File Not Found");
    ErrorLogAdd("Creature::Load", "Data File Not Found");
    ErrorLogWrite((dir / "error.txt").c_str());
    EXPECT_EQ(ReadFile(dir / "error.txt"), "<World: MapLoad>: Unable to load Map!\n"
                                           "<Creature::Load>: Data File Not Found\n"
                                           "<Creature::Load>: Data File Not Found\n");
    ErrorLogClear();
}

TEST(ErrorLog, AnEmptyLogLeavesAnOldFileAlone)
{
    TempDir dir;
    ErrorLogClear();
    ErrorLogWrite((dir / "error.txt").c_str());
    EXPECT_FALSE(FileExists(dir / "error.txt"));
    WriteFile(dir / "error.txt", "old\n");
    ErrorLogWrite((dir / "error.txt").c_str());
    EXPECT_EQ(ReadFile(dir / "error.txt"), "old\n");
}

TEST(ErrorLog, KeepsCopiesOfTheTexts)
{
    ErrorLogClear();
    char context[] = "Projectile";
    ErrorLogAdd(context, "Invalid ID");
    context[0] = 'X';
    EXPECT_STREQ(ErrorLogContext(0), "Projectile");
    EXPECT_EQ(ErrorLogContext(1), nullptr);
    ErrorLogClear();
}

// An error repeated every frame: the log stops growing and its file says how
// many entries it did not keep.
TEST(ErrorLog, StopsKeepingEntriesPastItsLimitAndSaysHowManyWereLeftOut)
{
    TempDir dir;
    ErrorLogClear();
    for (int i = 0; i < ERRORLOG_MAX_ENTRIES + 25; i++) ErrorLogAdd("Projectile", "Invalid ID");
    EXPECT_EQ(ErrorLogCount(), ERRORLOG_MAX_ENTRIES);
    ErrorLogWrite((dir / "error.txt").c_str());
    std::string text = ReadFile(dir / "error.txt");
    std::string line = "<Projectile>: Invalid ID\n";
    std::string last = "<ErrorLog>: 25 more entries were left out\n";
    ASSERT_EQ(text.size(), line.size() * ERRORLOG_MAX_ENTRIES + last.size());
    EXPECT_EQ(text.substr(0, line.size()), line);
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // A full log that loses nothing writes no such line.
    ErrorLogClear();
    for (int i = 0; i < ERRORLOG_MAX_ENTRIES; i++) ErrorLogAdd("Projectile", "Invalid ID");
    ErrorLogWrite((dir / "error.txt").c_str());
    EXPECT_EQ(ReadFile(dir / "error.txt").size(), line.size() * ERRORLOG_MAX_ENTRIES);
    ErrorLogClear();
}
