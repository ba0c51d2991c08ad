#include "gfx/scene/scene_local.h"
#include "platform/core/errorlog.h"
#include "support/testing.h"

#include <gtest/gtest.h>

TEST(AnimFile, StatesAndFrameDelays)
{
    TempDir dir;
    struct Case
    {
        const char* text;
        std::vector<AnimState> expect;
    };
    const Case cases[] = {
        {"delay=40\nnumStates=3\ns=0 e=9 d=1000\ns=5 e=5 d=300\ns=7 e=3 d=100\n",
         {{0, 9, 100.0, 1000}, {5, 5, 0.0, 300}, {7, 3, 0.0, 100}}},
        // The delay line is optional and CR LF line ends read the same.
        {"numStates=2\r\ns=0 e=9 d=1000\r\ns=10 e=11 d=50.5\r\n",
         {{0, 9, 100.0, 1000}, {10, 11, 25.25, 50.5f}}},
        // Blanks match any run of white space; a last line without a line feed counts.
        {"numStates=1\n\n  s=  2   e=3\td=20", {{2, 3, 10.0, 20}}},
        // A line that does not match leaves its fields at zero; the next lines read on.
        {"numStates=3\ns=1 e=2 d=10\nx\ns=0 e=1 d=4\n",
         {{1, 2, 5.0, 10}, {0, 0, 0.0, 0}, {0, 0, 0.0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        WriteFile(dir / "a.anm", c.text);
        std::vector<AnimState> got;
        ASSERT_EQ(_AnimRead((dir / "a.anm").c_str(), 0, got), 1);
        ASSERT_EQ(got.size(), c.expect.size());
        for (size_t i = 0; i < got.size(); i++)
        {
            EXPECT_EQ(got[i].first, c.expect[i].first) << i;
            EXPECT_EQ(got[i].last, c.expect[i].last) << i;
            EXPECT_DOUBLE_EQ(got[i].delay, c.expect[i].delay) << i;
            EXPECT_FLOAT_EQ(got[i].duration, c.expect[i].duration) << i;
        }
    }
}

TEST(AnimFile, RefusesFilesWithoutUsableStates)
{
    TempDir dir;
    struct Case
    {
        const char* text;
        uint32_t frames; // frames of the model, 0 for one that is never animated
    };
    const Case cases[] = {
        {"numStates=0\n", 0},
        {"numStates=-4\ns=0 e=1 d=10\n", 0},
        {"numStates=99999999999\n", 0},
        {"delay=5\n", 0},
        {"", 0},
        // Frames the model does not have.
        {"numStates=2\ns=0 e=9 d=100\ns=9 e=10 d=100\n", 10},
        {"numStates=1\ns=-1 e=3 d=100\n", 10},
        // Numbers far beyond any frame, with or without frames: refused before the
        // frame count of the state is worked out.
        {"numStates=1\ns=-99999999999999999999 e=9 d=100\n", 0},
        {"numStates=1\ns=-99999999999999999999 e=9 d=100\n", 10},
        {"numStates=1\ns=0 e=99999999999999999999 d=100\n", 0},
        {"numStates=2\ns=0 e=3 d=100\ns=0 e=4294967296 d=100\n", 0},
        {"numStates=1\ns=-1 e=3 d=100\n", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        WriteFile(dir / "a.anm", c.text);
        ErrorLogClear();
        std::vector<AnimState> got;
        EXPECT_EQ(_AnimRead((dir / "a.anm").c_str(), c.frames, got), 0);
        EXPECT_TRUE(got.empty());
        ASSERT_EQ(ErrorLogCount(), 1);
        EXPECT_STREQ(ErrorLogContext(0), "AnimLoad");
    }
    ErrorLogClear();
    std::vector<AnimState> got;
    EXPECT_EQ(_AnimRead((dir / "missing.anm").c_str(), 0, got), 0);
    EXPECT_EQ(ErrorLogCount(), 0) << "a missing file is not logged";
    // A model without frames takes any frame numbers below the bound.
    WriteFile(dir / "a.anm", "numStates=1\ns=0 e=100000 d=100\n");
    ASSERT_EQ(_AnimRead((dir / "a.anm").c_str(), 0, got), 1);
    EXPECT_EQ(got[0].last, 100000);
    // The same frames are fine for a model that has them.
    WriteFile(dir / "a.anm", "numStates=1\ns=0 e=10 d=100\n");
    EXPECT_EQ(_AnimRead((dir / "a.anm").c_str(), 11, got), 1);
}
