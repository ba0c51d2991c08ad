// The player's actions as the World reads them once a frame into the record the game acts on:
// presses, releases and double taps on the frames the device has them, a game state's earlier
// read in the same frame, and clears of the device.
#include "../entities/entities_testing.h"
#include "game/entity/playerinput.h"

#include <gtest/gtest.h>
#include <vector>

#define TKEY_ESCAPE 0x01

namespace
{

class WorldInputTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        InputStart();
    }
    // The device's frame alone, as the shell reads it: the record is the World's to fill.
    void Device(const std::vector<std::pair<int, bool>>& events = {})
    {
        for (const auto& [code, pressed] : events) SysInputInjectKey(code, pressed);
        WindowPumpMessages();
        INPXKeyboardUpdate();
        InputUpdate();
    }
};

} // namespace

TEST_F(WorldInputTest, EachFrameHasThePressesReleasesAndDoubleTapsOfItsRead)
{
    typedef std::vector<std::pair<int, bool>> Events;
    const struct
    {
        Events events;
        bool held, pressed, released, tapped, escape;
    } frames[] = {
        {{{TKEY_UP, true}}, true, true, false, false, false},
        {{}, true, false, false, false, false},
        {{{TKEY_UP, false}}, false, false, true, false, false},
        {{}, false, false, false, false, false},
        {{{TKEY_UP, true}}, true, true, false, true, false}, // within the 250 ms of the release
        {{{TKEY_ESCAPE, true}}, true, false, false, false, false},
        {{{TKEY_UP, false}, {TKEY_ESCAPE, false}}, false, false, true, false, true},
        {{}, false, false, false, false, false},
    };
    int n = 0;
    for (const auto& f : frames)
    {
        SCOPED_TRACE(n++);
        Device(f.events);
        Frame();
        const PlayerInput& in = PlayerInputGet();
        EXPECT_EQ(in.IsDown(INPUT_UP), f.held);
        EXPECT_EQ(in.IsPressed(INPUT_UP), f.pressed);
        EXPECT_EQ(in.IsReleased(INPUT_UP), f.released);
        EXPECT_EQ(in.IsDoubleTapped(INPUT_UP), f.tapped);
        EXPECT_EQ(in.escapeReleased, f.escape);
        EXPECT_FALSE(in.IsDown(INPUT_DOWN));
        EXPECT_FALSE(in.AnyButtonReleased()) << "UP is no button";
    }
    const PlayerInput& in = PlayerInputGet();
    EXPECT_FALSE(in.IsDown(-1) || in.IsPressed(INPUT_ACTIONS) || in.IsReleased(INPUT_ACTIONS));
}

TEST_F(WorldInputTest, AGameStatesEarlierReadLeavesTheWorldItsPress)
{
    Device({{TKEY_A, true}});
    EXPECT_TRUE(WorldReadInput().IsPressed(INPUT_A)) << "the pause key's read, before the World";
    Frame();
    EXPECT_TRUE(PlayerInputGet().IsPressed(INPUT_A)) << "the World reads the same press";
    Device();
    WorldReadInput();
    Frame();
    EXPECT_FALSE(PlayerInputGet().IsPressed(INPUT_A)) << "held on, it is pressed no more";
    Device({{TKEY_A, false}});
    EXPECT_TRUE(WorldReadInput().AnyButtonReleased());
    Frame();
    EXPECT_TRUE(PlayerInputGet().IsReleased(INPUT_A));
}

TEST_F(WorldInputTest, AClearOfTheDeviceReachesTheRecordAtOnce)
{
    Device({{TKEY_UP, true}});
    Frame();
    Device({{TKEY_UP, false}});
    Frame();
    Device({{TKEY_UP, true}, {TKEY_A, true}});
    Frame();
    ASSERT_TRUE(PlayerInputGet().IsDoubleTapped(INPUT_UP));
    // A menu that opens in the middle of the frame: what comes after reads the keys idle.
    InputClear();
    const PlayerInput& in = PlayerInputGet();
    EXPECT_FALSE(in.IsDown(INPUT_UP) || in.IsPressed(INPUT_UP) || in.IsDown(INPUT_A));
    EXPECT_FALSE(in.anyKeyHeld);
    EXPECT_TRUE(in.IsDoubleTapped(INPUT_UP)) << "the device keeps its double tap for the frame";
    // Held through the clear, a key stays idle until it is let go and pressed again.
    Device();
    Frame();
    EXPECT_FALSE(PlayerInputGet().IsDown(INPUT_A));
    Device({{TKEY_A, false}});
    Frame();
    EXPECT_FALSE(PlayerInputGet().IsReleased(INPUT_A)) << "its release is not seen";
    Device({{TKEY_A, true}});
    Frame();
    EXPECT_TRUE(PlayerInputGet().IsPressed(INPUT_A));
    Device({{TKEY_A, false}, {TKEY_UP, false}});
    Frame();
}

TEST_F(WorldInputTest, ANewWorldStartsWithNothingHeld)
{
    Device({{TKEY_LEFT, true}});
    Frame();
    ASSERT_TRUE(PlayerInputGet().IsDown(INPUT_LEFT));
    World other;
    EXPECT_FALSE(PlayerInputGet().IsDown(INPUT_LEFT));
    EXPECT_FALSE(PlayerInputGet().IsPressed(INPUT_LEFT));
    Device({{TKEY_LEFT, false}});
}
