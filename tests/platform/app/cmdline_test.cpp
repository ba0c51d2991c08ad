#include "platform/app/app.h"

#include <gtest/gtest.h>

struct CmdLineCase
{
    const char* cmdLine;
    uint32_t flags;
    const char* mapPath;
};

TEST(CommandLine, OptionsAndTheirPieces)
{
    const CmdLineCase cases[] = {
        {"", 0, ""},
        {"-setup", FLAG_SETUP, ""},
        {"-map level.bsp", FLAG_MAP | FLAG_SKIPINTRO, "Main\\Maps\\level.bsp"},
        {"-MAP level.bsp -SkipIntro", FLAG_MAP | FLAG_SKIPINTRO, "Main\\Maps\\level.bsp"},
        // A '-' inside a file name starts a new option.
        {"-map my-level.bsp", FLAG_MAP | FLAG_SKIPINTRO, "Main\\Maps\\my"},
        // No quoting: a blank ends the file name.
        {"-map my level.bsp", FLAG_MAP | FLAG_SKIPINTRO, "Main\\Maps\\my"},
        {"-map", FLAG_MAP | FLAG_SKIPINTRO, "Main\\Maps\\"},
        {"   -skipintro", FLAG_SKIPINTRO, ""},
        // Anything but blanks before the first '-' disables every option.
        {"x -setup", 0, ""},
        {"-unknown -setup", FLAG_SETUP, ""},
    };
    for (const auto& c : cases)
    {
        StartupFlags = 0;
        MapArgPath.clear();
        CmdLineParse(c.cmdLine);
        EXPECT_EQ(StartupFlags, c.flags) << c.cmdLine;
        EXPECT_EQ(MapArgPath, c.mapPath) << c.cmdLine;
    }
    StartupFlags = 0;
}
