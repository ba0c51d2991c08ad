// The route reader the level tests and the play benchmark share: keys and
// checks only, its own clock at any frame length.
#include "support/route.h"

#include <gtest/gtest.h>

namespace
{

// Plays a route at a fixed frame length; what each frame held.
struct Played
{
    std::vector<std::vector<int>> frames;
    double ms = 0;
};
bool Play(Route& route, const char* check, double frame, Played& out)
{
    return route.RunTo(check,
                       [&](const std::vector<int>& keys)
                       {
                           out.frames.push_back(keys);
                           out.ms += frame;
                           return frame;
                       });
}

TEST(RouteTest, ALineThatIsNotKeysOrACheckStopsTheRouteThere)
{
    for (const char* bad : {"place 0 0 0", "100 JUMP", "0 UP", "-5 UP", "100UP", "teleport 3"})
    {
        SCOPED_TRACE(bad);
        Route route(std::string("100 UP\n") + bad + "\n100 DOWN\n");
        Played played;
        EXPECT_FALSE(Play(route, nullptr, 17, played));
        EXPECT_EQ(bad, route.Garbled());
        for (const auto& keys : played.frames)
            EXPECT_TRUE(keys.empty() || keys == std::vector<int>{TKEY_UP}) << "nothing after it";
    }
}

TEST(RouteTest, ChecksComeInTheirOrderAndCommentsAreNoLines)
{
    Route route("# a comment\n100 UP   # walk\ncheck one\n\n  \n50 E LEFT\ncheck two\n");
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), route.Checks());
    Played played;
    ASSERT_TRUE(Play(route, "two", 10, played)) << "past the check it does not look at";
    EXPECT_FALSE(Play(route, "three", 10, played)) << "the route ended first";
    EXPECT_TRUE(route.Garbled().empty());
}

// The route keeps its own clock: each line ends when the game time reaches the lines' sum, so
// neither frame length drifts from the other, and a key is held at least a frame, then let go.
TEST(RouteTest, EachLineEndsOnTheRoutesOwnClockAtAnyFrameLength)
{
    for (double frame : {10.0, 17.0, 33.0, 120.0})
    {
        SCOPED_TRACE(frame);
        Route route("1000 UP\n20 A\n1000 -\ncheck end\n");
        Played played;
        ASSERT_TRUE(Play(route, "end", frame, played));
        EXPECT_GE(played.ms, 2020 - frame);
        EXPECT_LE(played.ms, 2020 + 2 * frame);
        int up = 0, a = 0;
        for (const auto& keys : played.frames)
        {
            up += keys == std::vector<int>{TKEY_UP};
            a += keys == std::vector<int>{TKEY_A};
        }
        EXPECT_NEAR(up * frame, 1000, 2 * frame);
        EXPECT_GE(a, 1) << "a short press is held for a frame";
        EXPECT_LE(a * frame, 20 + frame) << "and no longer than the line and a frame";
    }
}

} // namespace
