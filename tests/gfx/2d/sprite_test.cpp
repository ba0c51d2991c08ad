#include "gfx/2d/sprite_local.h"
#include "platform/core/errorlog.h"
#include "support/testing.h"

#include <gtest/gtest.h>
#include <string>

static const char* kGood = "framesize x=64 y=32\n"
                           "aniDelay=100\n"
                           "numFrames=10\n"
                           "numStates=2\n"
                           "State first=0 last=3\n"
                           "State first=4 last=9\n";

TEST(SpriteFile, ReadsTheFiveKindsOfLine)
{
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"plain", kGood},
        {"crlf line ends", "framesize x=64 y=32\r\naniDelay=100\r\nnumFrames=10\r\nnumStates=2\r\n"
                           "State first=0 last=3\r\nState first=4 last=9\r\n"},
        {"no line feed at the end", std::string(kGood, strlen(kGood) - 1)},
    };
    for (const Case& k : cases)
    {
        TempDir dir(true);
        WriteFile("Main/logo_scene/zelno.spr", k.text);
        SpriteFileInfo info;
        ASSERT_EQ(_SpriteReadFile("Main\\logo_scene\\ZELNO.spr", &info), 1) << k.name;
        EXPECT_EQ(info.frameWidth, 64);
        EXPECT_EQ(info.frameHeight, 32);
        EXPECT_EQ(info.delay, 100);
        EXPECT_EQ(info.frameCount, 10);
        EXPECT_EQ(info.first, (std::vector<int>{0, 4})) << k.name;
        EXPECT_EQ(info.last, (std::vector<int>{3, 9})) << k.name;
    }
}

TEST(SpriteFile, RefusesBadFilesWithALogEntry)
{
    const std::string head = "framesize x=64 y=32\naniDelay=100\nnumFrames=10\n";
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"fewer state lines than the count", head + "numStates=3\nState first=0 last=3\n"},
        {"last frame beyond the sheet", head + "numStates=1\nState first=0 last=10\n"},
        {"first frame beyond the sheet", head + "numStates=1\nState first=12 last=3\n"},
        {"negative first frame", head + "numStates=1\nState first=-1 last=3\n"},
        {"no states", head + "numStates=0\n"},
        {"negative state count", head + "numStates=-1\n"},
        {"huge state count", head + "numStates=2000000000\nState first=0 last=1\n"},
        {"zero frame width", "framesize x=0 y=32\naniDelay=100\nnumFrames=10\nnumStates=1\n"
                             "State first=0 last=0\n"},
        {"no frames", "framesize x=64 y=32\naniDelay=100\nnumFrames=0\nnumStates=1\n"
                      "State first=0 last=0\n"},
        {"word for a number", "framesize x=64 y=32\naniDelay=fast\nnumFrames=10\nnumStates=1\n"
                              "State first=0 last=0\n"},
        {"lines out of order", "aniDelay=100\nframesize x=64 y=32\nnumFrames=10\nnumStates=1\n"
                               "State first=0 last=0\n"},
    };
    for (const Case& k : cases)
    {
        TempDir dir(true);
        WriteFile("bad.spr", k.text);
        ErrorLogClear();
        SpriteFileInfo info;
        EXPECT_EQ(_SpriteReadFile("bad.spr", &info), 0) << k.name;
        ASSERT_EQ(ErrorLogCount(), 1) << k.name;
        EXPECT_STREQ(ErrorLogContext(0), "SpriteLoad");
    }
    ErrorLogClear();
}

TEST(SpriteFile, AMissingFileIsNotLogged)
{
    TempDir dir(true);
    ErrorLogClear();
    SpriteFileInfo info;
    EXPECT_EQ(_SpriteReadFile("Main\\nope.spr", &info), 0);
    EXPECT_EQ(ErrorLogCount(), 0);
}
