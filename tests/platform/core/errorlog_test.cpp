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
