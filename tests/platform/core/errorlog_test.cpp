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

// A text past the limit is cut there and marked, never inside a character of more than
// one byte; shorter texts stay as they are.
TEST(ErrorLog, LongTextsAreCutToAReadableLengthAndMarked)
{
    const std::string mark = ERRORLOG_CUT_MARK;
    const size_t max = ERRORLOG_MAX_TEXT, keep = max - mark.size();
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    struct Case
    {
        const char* what;
        std::string text;
        std::string kept;
    } cases[] = {
        {"short", "Maps\\hub.bsp", "Maps\\hub.bsp"},
        {"exactly the limit", std::string(max, 'a'), std::string(max, 'a')},
        {"one past the limit", std::string(max + 1, 'a'), std::string(keep, 'a') + mark},
        {"a 64 KiB path", std::string(65536, 'p'), std::string(keep, 'p') + mark},
        {"a character across the cut", std::string(keep - 1, 'a') + euro + std::string(max, 'b'),
         std::string(keep - 1, 'a') + mark},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ErrorLogClear();
        ErrorLogAdd(c.text.c_str(), c.text.c_str());
        ASSERT_EQ(ErrorLogCount(), 1);
        EXPECT_EQ(ErrorLogContext(0), c.kept);
        EXPECT_EQ(ErrorLogMessage(0), c.kept);
    }
    ErrorLogClear();
}

// A scene that logs a refused 64 KiB path every frame: the log and the "error.txt"
// written from it at exit stay within entries times the longest line.
TEST(ErrorLog, AFullLogOfLongEntriesWritesABoundedFile)
{
    TempDir dir;
    ErrorLogClear();
    const std::string path(65536, 'x');
    for (int i = 0; i < ERRORLOG_MAX_ENTRIES + 100; i++)
        ErrorLogAdd("Script File Outside Game Folder", path.c_str());
    ErrorLogWrite((dir / "error.txt").c_str());
    std::string text = ReadFile(dir / "error.txt");
    const std::string line =
        "<Script File Outside Game Folder>: " + std::string(ERRORLOG_MAX_TEXT - 3, 'x') +
        ERRORLOG_CUT_MARK + "\n";
    const std::string last = "<ErrorLog>: 100 more entries were left out\n";
    ASSERT_EQ(text.size(), line.size() * ERRORLOG_MAX_ENTRIES + last.size());
    EXPECT_EQ(text.substr(0, line.size()), line);
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    ErrorLogClear();
}
