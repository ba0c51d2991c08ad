/*
 * Tests input from injected device events up to the game's actions. Events go into the system
 * layer, WindowPumpMessages delivers them, INPXKeyboardUpdate or INPXJoystickUpdate turns them
 * into held and released states, and InputUpdate maps those to actions through the bindings. The
 * fixtures build on each other: keyboard and window first, then virtual controllers or a
 * configuration file with a fake clock. Much of the state is global, so set-up and tear-down
 * follow a fixed order, and tests release what they leave pressed.
 */
#include "platform/app/app.h"
#include "platform/core/ini.h"
#include "platform/input/input.h"
#include "platform/input/inpx_local.h"
#include "support/testing.h"
#include "sys/window/syswindow.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The same codes go into SysInputInjectKey and INPXKeyDown, and the kb_ lines of the configuration
// store them in decimal: 0xCB is kb_LEFT=203.
#define KEY_Z 0x2C
#define KEY_SPACE 0x39
#define KEY_LEFT 0xCB
#define KEY_UP 0xC8

// The game's own set-up: a window, the input system in exclusive foreground
// use, the buffered keyboard, and the window in front.
class InputLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The input system and the keyboard are bound to the window, so it has to exist first.
        m_window = SysWindowCreate("input", SYSWS_OVERLAPPEDWINDOW, 0, 0, 648, 507, nullptr);
        ASSERT_NE(m_window, nullptr);
        ASSERT_EQ(INPXInit(m_window, nullptr, SYSIN_COOP_EXCLUSIVE | SYSIN_COOP_FOREGROUND), 1);
        ASSERT_EQ(INPXKeyboardInit(m_window), 1);
        Focus(true);
        INPXKeyboardUpdate(); // acquires now that the window is in front
        // Drops whatever the first read picked up, so each test starts with idle keys.
        INPXKeyboardClear();
    }
    void TearDown() override
    {
        // Input goes down before the window it was set up with, and the video system goes last.
        INPXShutdown();
        SysWindowDestroy(m_window);
        SysVideoShutdown();
    }
    void Focus(bool focused)
    {
        // The injected change only arrives through the pump, so a keyboard read without it would
        // still see the old focus.
        SysInputInjectFocus(m_window, focused);
        WindowPumpMessages();
    }
    // One frame of the main loop: the pump, then the keyboard read.
    int Frame(std::initializer_list<std::pair<int, bool>> events = {})
    {
        // Events are queued before the pump, so one read sees them all together. The result is
        // that of the keyboard read: 1 when it worked, 0 when the events or the keyboard were
        // lost.
        for (const auto& [code, pressed] : events) SysInputInjectKey(code, pressed);
        WindowPumpMessages();
        return INPXKeyboardUpdate();
    }
    static int State(int code)
    {
        // Down is asked first, so a key counts as released only when it is not held.
        return INPXKeyDown(code) ? INPX_HELD : INPXKeyReleased(code) ? INPX_RELEASED : 0;
    }

    SysWindow* m_window = nullptr;
};

TEST_F(InputLayerTest, KeyEventsBecomeHeldAndReleasedForOneFrame)
{
    // A press must be seen for at least one frame. When press and release arrive in one read, the
    // key is held for that frame and the release is put off to the next, giving held, released,
    // idle. A new press in that next read cancels the waiting release, so the key simply stays
    // held.
    typedef std::vector<std::pair<int, bool>> Events;
    const struct
    {
        const char* what;
        std::vector<Events> frames;
        // Needs one entry for each frame, because the loop below uses the frame number as the
        // index.
        std::vector<int> z; // Z's state after each frame
    } cases[] = {
        {"press, hold, release",
         {{{KEY_Z, true}}, {}, {{KEY_Z, false}}, {}},
         {INPX_HELD, INPX_HELD, INPX_RELEASED, 0}},
        // A tap shorter than a long frame: held for that frame, let go on the next.
        {"press and release in one read",
         {{{KEY_Z, true}, {KEY_Z, false}}, {}, {}},
         {INPX_HELD, INPX_RELEASED, 0}},
        {"two taps in one read",
         {{{KEY_Z, true}, {KEY_Z, false}, {KEY_Z, true}, {KEY_Z, false}}, {}},
         {INPX_HELD, INPX_RELEASED}},
        {"a tap, then pressed again in the next read",
         {{{KEY_Z, true}, {KEY_Z, false}}, {{KEY_Z, true}}, {}},
         {INPX_HELD, INPX_HELD, INPX_HELD}},
        {"held, then let go and tapped in one read",
         {{{KEY_Z, true}}, {{KEY_Z, false}, {KEY_Z, true}, {KEY_Z, false}}, {}, {}},
         {INPX_HELD, INPX_HELD, INPX_RELEASED, 0}},
        {"release and press again in one read",
         {{{KEY_Z, true}}, {{KEY_Z, false}, {KEY_Z, true}}, {}},
         {INPX_HELD, INPX_HELD, INPX_HELD}},
        {"another key's events",
         {{{KEY_Z, true}}, {{KEY_SPACE, true}, {KEY_SPACE, false}}, {{KEY_Z, false}}},
         {INPX_HELD, INPX_HELD, INPX_RELEASED}},
    };
    for (const auto& c : cases)
    {
        // The release may itself count as an event of this frame, so the states are cleared before
        // the case begins.
        Frame({{KEY_Z, false}}); // every case starts with the key up
        INPXKeyboardClear();
        for (size_t f = 0; f < c.frames.size(); ++f)
        {
            // Frame takes an initializer list, which cannot be built from a vector, so its steps
            // are repeated here.
            for (const auto& [code, pressed] : c.frames[f]) SysInputInjectKey(code, pressed);
            WindowPumpMessages();
            EXPECT_EQ(INPXKeyboardUpdate(), 1) << c.what;
            EXPECT_EQ(State(KEY_Z), c.z[f]) << c.what << ", frame " << f;
        }
    }
    // The "any key" questions follow the same rule: a tap is down in this frame and released in
    // the next, and by the frame after that the release is gone.
    Frame({{KEY_SPACE, true}, {KEY_SPACE, false}});
    EXPECT_TRUE(INPXKeyboardAnyDown());
    Frame();
    EXPECT_TRUE(INPXKeyboardAnyReleased());
    EXPECT_FALSE(INPXKeyboardAnyDown());
    Frame({{KEY_UP, true}});
    EXPECT_FALSE(INPXKeyboardAnyReleased());
    EXPECT_TRUE(INPXKeyboardAnyDown());
    INPXKeyboardClear();
    EXPECT_FALSE(INPXKeyboardAnyDown());
    // -1 and 256 lie just outside the one-byte codes and must answer false instead of reaching
    // past the table.
    EXPECT_FALSE(INPXKeyDown(-1));
    EXPECT_FALSE(INPXKeyReleased(256));
}

TEST_F(InputLayerTest, AnOverflowingFrameCountsNoEventsAndLeavesNoKeyStuck)
{
    Frame({{KEY_LEFT, true}});
    ASSERT_TRUE(INPXKeyDown(KEY_LEFT));
    // A long load: more than 16 events pile up, the release of Left among them.
    for (int i = 0; i < 7; ++i)
    {
        SysInputInjectKey(0x10 + i, true);
        SysInputInjectKey(0x10 + i, false);
    }
    // The loop queued 14 events and these four make 18, more than the 16 that fit.
    SysInputInjectKey(KEY_LEFT, false);
    SysInputInjectKey(KEY_SPACE, true);
    SysInputInjectKey(KEY_Z, true);
    SysInputInjectKey(KEY_Z, false);
    WindowPumpMessages();
    // The read reports 0 and the states are taken from the keys as they are now. Left is up
    // without a release being reported, Space is down, and the Z tap is gone.
    EXPECT_EQ(INPXKeyboardUpdate(), 0);
    EXPECT_FALSE(INPXKeyDown(KEY_LEFT)); // the creature does not walk on by itself
    EXPECT_FALSE(INPXKeyReleased(KEY_LEFT));
    EXPECT_TRUE(INPXKeyDown(KEY_SPACE)); // still held on the keyboard
    EXPECT_FALSE(INPXKeyboardAnyReleased());
    // The next read works normally again, so the overflow costs just one frame.
    EXPECT_EQ(Frame({{KEY_SPACE, false}}), 1);
    EXPECT_TRUE(INPXKeyReleased(KEY_SPACE));
}

TEST_F(InputLayerTest, LosingTheFocusReleasesHeldKeysAndTheKeyboardComesBack)
{
    Frame({{KEY_LEFT, true}, {KEY_Z, true}});
    ASSERT_TRUE(INPXKeyDown(KEY_LEFT));
    Focus(false);
    // Keyboard reads fail while the window is behind, and the held keys drop to idle instead of
    // going through the released state.
    EXPECT_EQ(Frame(), 0); // lost, and cannot be had back while behind
    EXPECT_FALSE(INPXKeyDown(KEY_LEFT));
    EXPECT_FALSE(INPXKeyDown(KEY_Z));
    EXPECT_FALSE(INPXKeyboardAnyReleased()); // no menu acts on a release that never happened
    EXPECT_EQ(Frame(), 0);
    Focus(true);
    EXPECT_EQ(Frame(), 1); // acquired again
    // Left and Z never got a release event, yet they must not come back as held when the keyboard
    // does.
    EXPECT_FALSE(INPXKeyboardAnyDown());
    EXPECT_EQ(Frame({{KEY_UP, true}}), 1);
    EXPECT_TRUE(INPXKeyDown(KEY_UP));
}

TEST_F(InputLayerTest, KeyNames)
{
    char name[32];
    INPXKeyName(KEY_Z, name, sizeof name);
    EXPECT_STREQ(name, "Z");
    INPXKeyName(KEY_LEFT, name, sizeof name);
    EXPECT_STREQ(name, "Left");
    // A code beyond the table gives an empty, terminated name, so the caller can print it
    // unchecked.
    INPXKeyName(300, name, sizeof name);
    EXPECT_STREQ(name, "");
    // After this the keyboard is gone before TearDown runs, so INPXShutdown also has to cope with
    // that state.
    INPXKeyboardRelease();
    INPXKeyName(KEY_Z, name, sizeof name);
    EXPECT_STREQ(name, ""); // no keyboard, no names
    EXPECT_EQ(INPXKeyboardUpdate(), 0);
}

TEST(InputLayerResults, FailuresAndInformationalResultsCountAsFailed)
{
    // True means failed. The answer does not follow the sign of the code: small positive values
    // such as 1 and 19 count as failures, while negative ones such as 0x80040200 do not. Testing
    // for a negative value in its place would change both lists.
    for (uint32_t r : {0x80004001u, 0x80004005u, 0x80040154u, 0x80040201u, 0x80040205u, 0x8004020Bu,
                       0x8007000Cu, 0x8007001Eu, 0x80070057u, 0x800704DFu, 1u, 2u, 4u, 8u, 19u})
        EXPECT_TRUE(_INPXCheck((int32_t)r, 0, "")) << std::hex << r;
    for (uint32_t r : {0u, 5u, 0x80040200u, 0x8004020Cu, 0x80070006u})
        EXPECT_FALSE(_INPXCheck((int32_t)r, 0, "")) << std::hex << r;
}

// Virtual controllers attached for the test, the first two of one product.
class InputJoystickTest : public InputLayerTest
{
protected:
    void SetUp() override
    {
        InputLayerTest::SetUp();
        // The controllers have to be attached before INPXJoystickEnum, which makes the list that
        // the indices refer to. Two share a name so that the lookup by name and the shared record
        // can be tested.
        m_pads = {SysInputVirtualAttach("Kiv Pad", 2, 32), SysInputVirtualAttach("Kiv Pad", 2, 32),
                  SysInputVirtualAttach("Quorbel Stick", 2, 8)};
        for (int32_t p : m_pads) ASSERT_GE(p, 0);
        ASSERT_EQ(INPXJoystickEnum(), 1);
        m_first = INPXJoystickCount() - 3; // after any real controller
    }
    void TearDown() override
    {
        // The input system lets go of its devices before the controllers behind them disappear. A
        // pad that a test unplugged itself holds -1 by now, so its old id is not detached twice.
        InputLayerTest::TearDown();
        for (int32_t p : m_pads) SysInputVirtualDetach(p);
    }
    INPXJoystick* Open(int index)
    {
        // Axis values are reported from -1000 to 1000, whatever the raw 16-bit range of the
        // device.
        INPXJoystick* j = INPXJoystickInit(m_window, index, -1000, 1000);
        // An ASSERT cannot be used in a function that returns a value, so a null result is passed
        // on and the tests check it themselves.
        EXPECT_NE(j, nullptr);
        EXPECT_EQ(INPXJoystickUpdate(j), 1); // the first update acquires
        return j;
    }
    static std::string Dirs(const INPXJoystick* j)
    {
        // Builds one letter for each direction, in the order left, right, up, down, so a whole
        // state can be compared as a short string.
        std::string s;
        for (int d = 0; d < 4; ++d)
            s += INPXJoystickDirDown(j, d) ? 'H' : INPXJoystickDirReleased(j, d) ? 'r' : '.';
        return s;
    }

    std::vector<int32_t> m_pads;
    int m_first = 0;
};

TEST_F(InputJoystickTest, ControllersAreFoundByExactProductName)
{
    char name[SYSIN_NAME_SIZE];
    INPXJoystickGetName(m_first + 2, name, sizeof name);
    EXPECT_STREQ(name, "Quorbel Stick");
    // Of two controllers with the same name the first is found. Case and length must match as
    // well, so "kiv pad" and "Kiv" find nothing.
    EXPECT_EQ(INPXJoystickFind("Kiv Pad"), m_first);
    EXPECT_EQ(INPXJoystickFind("Quorbel Stick"), m_first + 2);
    EXPECT_EQ(INPXJoystickFind("kiv pad"), -1);
    EXPECT_EQ(INPXJoystickFind("Kiv"), -1);
    // The count itself is the first index that is not valid. Names come back empty there, and
    // INPXJoystickInit returns null.
    INPXJoystickGetName(INPXJoystickCount(), name, sizeof name);
    EXPECT_STREQ(name, "");
    INPXJoystickGetName(-1, name, sizeof name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(INPXJoystickInit(m_window, INPXJoystickCount(), -1000, 1000), nullptr);
    EXPECT_EQ(INPXJoystickInit(m_window, -1, -1000, 1000), nullptr);
}

TEST_F(InputJoystickTest, TwoControllersOfOneProductShareARecord)
{
    INPXJoystick* a = Open(m_first);
    // Opening the second controller of the same product gives back the first one's record, with
    // the index unchanged. refCount counts the users beyond the first, so it is 1 with two users.
    INPXJoystick* b = INPXJoystickInit(m_window, m_first + 1, -1000, 1000);
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(a->index, m_first);
    INPXJoystick* other = Open(m_first + 2);
    EXPECT_NE(other, a);
    // This only takes refCount from 1 to 0; the device stays open for the remaining user, and the
    // next release closes it.
    INPXJoystickRelease(&b);
    EXPECT_EQ(b, a); // the caller's pointer is left alone
    EXPECT_EQ(a->refCount, 0);
    SysInputVirtualSetButton(m_pads[0], 4, 1);
    EXPECT_EQ(INPXJoystickUpdate(a), 1); // still open
    EXPECT_TRUE(INPXJoystickButtonDown(a, 4));
    INPXJoystickRelease(&a);
    INPXJoystickRelease(&a); // released before: nothing happens
    INPXJoystickRelease(&other);
}

TEST_F(InputJoystickTest, DirectionsAreHeldOnlyAtTheEndsOfTheAxes)
{
    INPXJoystick* j = Open(m_first);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->axisMin, -1000);
    // A direction is held only at the exact end of its axis. The raw value -32735 is 33 steps
    // above the lowest of 65535, and 33 * 2000 / 65535 is about 1, which gives -999 and so a
    // release. Swinging from one end to the other within a frame releases one direction and holds
    // the other at once.
    const struct
    {
        int16_t x, y;
        const char* dirs; // left, right, up, down: H held, r released, . idle
    } frames[] = {
        {0, 0, "...."},          {-32768, 0, "H..."}, // full left
        {-32735, 0, "r..."},                          // -999: not at the end any more
        {-32768, 0, "H..."},     {32767, 0, "rH.."},  // swung to full right within one frame
        {32767, -32768, ".HH."},                      // and full up
        {0, 32767, ".rrH"},      {0, 0, "...r"},      {0, 0, "...."},
    };
    for (const auto& f : frames)
    {
        // Axis 0 runs from left to right and axis 1 from up to down, so the lowest value of axis 1
        // means up.
        SysInputVirtualSetAxis(m_pads[0], 0, f.x);
        SysInputVirtualSetAxis(m_pads[0], 1, f.y);
        ASSERT_EQ(INPXJoystickUpdate(j), 1);
        EXPECT_EQ(Dirs(j), f.dirs) << f.x << "," << f.y;
    }
    EXPECT_FALSE(INPXJoystickAnyDirReleased(j));
}

TEST_F(InputJoystickTest, ButtonsAreHeldThenReleasedForOneFrame)
{
    INPXJoystick* j = Open(m_first);
    ASSERT_NE(j, nullptr);
    SysInputVirtualSetButton(m_pads[0], 0, 1);
    // Buttons 0 and 31 are the two ends of the range; 32 is asked for further down and must answer
    // false.
    SysInputVirtualSetButton(m_pads[0], 31, 1);
    INPXJoystickUpdate(j);
    EXPECT_TRUE(INPXJoystickButtonDown(j, 0));
    EXPECT_TRUE(INPXJoystickButtonDown(j, 31));
    EXPECT_FALSE(INPXJoystickAnyButtonReleased(j));
    SysInputVirtualSetButton(m_pads[0], 0, 0);
    INPXJoystickUpdate(j);
    EXPECT_TRUE(INPXJoystickButtonReleased(j, 0));
    EXPECT_TRUE(INPXJoystickAnyButtonReleased(j));
    INPXJoystickUpdate(j);
    EXPECT_FALSE(INPXJoystickButtonReleased(j, 0));
    EXPECT_FALSE(INPXJoystickButtonDown(j, 0));
    EXPECT_FALSE(INPXJoystickButtonDown(j, 32));
    // A null controller is allowed in these calls and simply reports nothing, so callers need no
    // check when none is open.
    EXPECT_FALSE(INPXJoystickButtonDown(nullptr, 0));
    EXPECT_FALSE(INPXJoystickDirDown(j, 4));
    EXPECT_EQ(INPXJoystickUpdate(nullptr), 0);
    // The clear takes effect at once, although button 31 is still pressed on the pad.
    INPXJoystickClear(j);
    EXPECT_FALSE(INPXJoystickButtonDown(j, 31));
}

TEST_F(InputJoystickTest, LosingTheFocusOrTheControllerReleasesWhatWasHeld)
{
    INPXJoystick* j = Open(m_first);
    ASSERT_NE(j, nullptr);
    SysInputVirtualSetButton(m_pads[0], 1, 1);
    SysInputVirtualSetAxis(m_pads[0], 0, -32768);
    INPXJoystickUpdate(j);
    ASSERT_TRUE(INPXJoystickButtonDown(j, 1));
    ASSERT_EQ(Dirs(j), "H...");
    Focus(false);
    // Unlike the keyboard read, this update returns 1 even while the window is behind, so the
    // result does not tell that the device was lost. The held states still drop without a release.
    EXPECT_EQ(INPXJoystickUpdate(j), 1);
    EXPECT_FALSE(INPXJoystickButtonDown(j, 1));
    EXPECT_FALSE(INPXJoystickAnyButtonReleased(j));
    EXPECT_EQ(Dirs(j), "....");
    Focus(true);
    INPXJoystickUpdate(j); // acquires again
    // The update before this one only acquires; this one reads. A pad reports its present state
    // and not events, so the button that was never let go is held again.
    INPXJoystickUpdate(j);
    EXPECT_TRUE(INPXJoystickButtonDown(j, 1)); // still held on the pad
    EXPECT_EQ(Dirs(j), "H...");
    SysInputVirtualDetach(m_pads[0]); // unplugged while held
    // Tells TearDown that this controller is already gone.
    m_pads[0] = -1;
    EXPECT_EQ(INPXJoystickUpdate(j), 1);
    EXPECT_FALSE(INPXJoystickButtonDown(j, 1));
    EXPECT_EQ(Dirs(j), "....");
}

// The actions on a configuration written by the test, on a fixed clock.
class InputActionsTest : public InputLayerTest
{
protected:
    void SetUp() override
    {
        InputLayerTest::SetUp();
        // Bindings are not part of the fixture and outlive a test, so they go back to the defaults
        // before each one.
        InputBindingsReset();
    }
    void TearDown() override
    {
        // The actions keep a controller open, which has to be let go before the input system under
        // it shuts down.
        InputJoystickRelease();
        InputLayerTest::TearDown();
    }
    // InputInit on a "game.cfg" with these [input] lines.
    void Init(const std::string& inputLines)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on. The configuration
        // is closed right after InputInit, which therefore must not depend on it later.
        ASSERT_TRUE(WriteFile(m_dir / "game.cfg", "[input]\n" + inputLines + "\n"));
        IniFile* config = IniOpen((m_dir / "game.cfg").c_str());
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(InputInit(config), 1);
        IniClose(&config);
    }
    void ActionFrame(std::initializer_list<std::pair<int, bool>> events = {})
    {
        Frame(events);
        // Actions are worked out from the key states, so this must come after the keyboard read in
        // Frame, or they would lag a frame behind.
        InputUpdate();
    }

    TempDir m_dir;
    FakeClock m_clock;
};

TEST_F(InputActionsTest, DefaultKeysDriveTheTenActions)
{
    Init("");
    // The order is that of the action numbers: up, down, left, right, A to E, start.
    const int keys[INPUT_ACTIONS] = {KEY_UP, 0xD0, KEY_LEFT, 0xCD, KEY_Z,
                                     0x2D,   0x1E, 0x1F,     0x2E, KEY_SPACE};
    for (int a = 0; a < INPUT_ACTIONS; ++a)
    {
        ActionFrame({{keys[a], true}});
        EXPECT_TRUE(InputIsDown(a)) << a;
        EXPECT_FALSE(InputIsReleased(a)) << a;
        for (int other = 0; other < INPUT_ACTIONS; ++other)
            EXPECT_EQ(InputIsDown(other), other == a) << a << " " << other;
        ActionFrame({{keys[a], false}});
        EXPECT_FALSE(InputIsDown(a)) << a;
        EXPECT_TRUE(InputIsReleased(a)) << a;
        // Directions come before INPUT_A and do not count as buttons, so letting go of an arrow
        // key must not answer "any button".
        EXPECT_EQ(InputAnyButtonReleased(), a >= INPUT_A) << a;
        ActionFrame();
        EXPECT_FALSE(InputIsReleased(a)) << a; // a release is seen once
    }
    EXPECT_FALSE(InputIsDown(INPUT_ACTIONS));
    EXPECT_FALSE(InputIsReleased(-1));
    EXPECT_EQ(InputGetJoystick(), nullptr);
    EXPECT_EQ(InputJoystickIndex(), -1);
    ActionFrame({{KEY_Z, true}});
    // The clear also empties the keys below the actions, with Z still pressed and no release sent.
    InputClear();
    EXPECT_FALSE(InputIsDown(INPUT_A));
}

namespace
{
// The hook lambda captures nothing, so it reports through these variables.
int s_clearsHeard;
bool s_heldAtClear;
} // namespace

TEST_F(InputActionsTest, TheClearHookHearsEachClearAfterTheKeysWentIdle)
{
    Init("");
    s_clearsHeard = 0;
    InputSetClearHook(
        []()
        {
            ++s_clearsHeard;
            s_heldAtClear = InputIsDown(INPUT_A);
        });
    ActionFrame({{KEY_Z, true}});
    EXPECT_EQ(s_clearsHeard, 0) << "a read is no clear";
    InputClear();
    EXPECT_EQ(s_clearsHeard, 1);
    EXPECT_FALSE(s_heldAtClear) << "the hook sees the device as the clear left it";
    // The hook is global and would go on being called in later tests if it stayed set.
    InputSetClearHook(nullptr);
    InputClear();
    EXPECT_EQ(s_clearsHeard, 1) << "none once it is taken away";
    ActionFrame({{KEY_Z, false}});
}

TEST_F(InputActionsTest, APressSoonAfterAReleaseIsADoubleTap)
{
    // Each step: ms to wait, then Up pressed (+1), released (-1) or left (0);
    // then whether that frame reports a double tap.
    struct Step
    {
        double waitMs;
        int up;
        bool tapped;
    };
    const struct
    {
        const char* what;
        const char* tapDelay;
        std::vector<Step> steps;
    } cases[] = {
        {"within the window",
         "tapDelay=150",
         {{0, 1, false}, {50, -1, false}, {120, 1, true}, {16, 0, false}}},
        {"at its very end", "tapDelay=150", {{0, 1, false}, {0, -1, false}, {150, 1, true}}},
        {"too late", "tapDelay=150", {{0, 1, false}, {0, -1, false}, {200, 1, false}}},
        {"the first press", "tapDelay=150", {{0, 1, false}}},
        {"a triple tap is one double tap",
         "tapDelay=150",
         {{0, 1, false},
          {10, -1, false},
          {10, 1, true},
          {10, -1, false},
          {10, 1, false},
          {10, -1, false},
          {10, 1, true}}},
        {"tapDelay missing: any press after a release",
         "",
         {{0, 1, false}, {0, -1, false}, {10000, 1, true}}},
        {"tapDelay 0: never",
         "tapDelay=0",
         {{0, 1, false}, {0, -1, false}, {0, 1, false}, {0, -1, false}, {1, 1, false}}},
    };
    for (const auto& c : cases)
    {
        ActionFrame({{KEY_UP, false}}); // the last case may have left it held
        ActionFrame();
        // The clock does not move between the release above and the first press of a case. That
        // release must be forgotten by then, or "the first press" would be reported as a double
        // tap.
        Init(c.tapDelay);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            m_clock.AdvanceMs(c.steps[i].waitMs);
            if (c.steps[i].up)
                ActionFrame({{KEY_UP, c.steps[i].up > 0}});
            else
                ActionFrame();
            EXPECT_EQ(InputIsDoubleTapped(INPUT_UP), c.steps[i].tapped) << c.what << ", step " << i;
            EXPECT_FALSE(InputIsDoubleTapped(INPUT_DOWN)) << c.what;
        }
    }
}

TEST_F(InputActionsTest, BindingsComeFromTheConfigurationAndGoBackIntoIt)
{
    // 17 is 0x11 and 57 is 0x39, the space key, which is also the default for start; start
    // therefore moves to 28. The jy_LEFT line is there to be ignored.
    Init("kb_UP=17\nkb_A=57\nkb_START=28\njy_A=7\njy_START=9\njy_LEFT=5");
    EXPECT_EQ(InputBindingGet(true, INPUT_UP), 17);
    EXPECT_EQ(InputBindingGet(true, INPUT_DOWN), 0xD0); // missing keys keep the defaults
    EXPECT_EQ(InputBindingGet(true, INPUT_A), 57);
    EXPECT_EQ(InputBindingGet(false, INPUT_A), 7);
    EXPECT_EQ(InputBindingGet(false, INPUT_B), 1);
    EXPECT_EQ(InputBindingGet(false, INPUT_LEFT), 0); // directions have no keys
    EXPECT_EQ(InputBindingGet(true, INPUT_ACTIONS), -1);
    ActionFrame({{0x11, true}}); // W
    EXPECT_TRUE(InputIsDown(INPUT_UP));
    ActionFrame({{0x11, false}});

    // The copy is taken after the configuration was read, so restoring brings back Up as 17 and
    // not the default 0xC8.
    InputBindingsBackup();
    InputBindingSet(false, INPUT_LEFT, 7); // directions never change
    InputBindingSet(false, INPUT_C, 12);
    InputBindingSet(true, INPUT_D, 0x20);
    EXPECT_EQ(InputBindingGet(false, INPUT_LEFT), 0);
    EXPECT_EQ(InputBindingGet(false, INPUT_C), 12);
    // The file is replaced by one without any bindings, so each kb_ and jy_ line found later was
    // written by the save. Other sections and the tapDelay line must survive.
    ASSERT_TRUE(WriteFile(m_dir / "game.cfg", "[graphics]\nwidth=800\n[input]\ntapDelay=150\n"));
    IniFile* config = IniOpen((m_dir / "game.cfg").c_str());
    // This also writes the file to disk: it is read back below without a call to IniSave.
    ASSERT_EQ(InputSaveBindings(config), 1);
    IniClose(&config);
    const std::string saved = ReadFile(m_dir / "game.cfg");
    EXPECT_EQ(saved,
              "[graphics]\nwidth=800\n[input]\ntapDelay=150\nkb_UP=17\nkb_DOWN=208\nkb_LEFT=203\n"
              "kb_RIGHT=205\nkb_A=57\nkb_B=45\nkb_C=30\nkb_D=32\nkb_E=46\nkb_START=28\njy_A=7\n"
              "jy_B=1\njy_C=12\njy_D=3\njy_E=4\njy_START=9\n");

    InputBindingsRestore();
    EXPECT_EQ(InputBindingGet(false, INPUT_C), 2);
    EXPECT_EQ(InputBindingGet(true, INPUT_UP), 17);
    // Without this reset the values left in memory could make the reading below look right even if
    // it did nothing.
    InputBindingsReset();
    EXPECT_EQ(InputBindingGet(true, INPUT_UP), 0xC8);
    config = IniOpen((m_dir / "game.cfg").c_str());
    InputInit(config); // read back
    IniClose(&config);
    EXPECT_EQ(InputBindingGet(true, INPUT_D), 0x20);
    EXPECT_EQ(InputBindingGet(false, INPUT_C), 12);
    EXPECT_EQ(InputBindingGet(true, INPUT_START), 28);
    ActionFrame({{0x20, true}});
    EXPECT_TRUE(InputIsDown(INPUT_D));
}

// The actions with virtual controllers attached.
class InputActionsJoystickTest : public InputActionsTest
{
protected:
    void SetUp() override
    {
        InputActionsTest::SetUp();
        m_pads = {SysInputVirtualAttach("Kiv Pad", 2, 32),
                  SysInputVirtualAttach("Quorbel Stick", 2, 16)};
        for (int32_t p : m_pads) ASSERT_GE(p, 0);
        INPXJoystickEnum();
        // The two virtual controllers are the last in the list, so the tests also work from the
        // right index when a real one comes before them.
        m_first = INPXJoystickCount() - 2;
    }
    void TearDown() override
    {
        // The controller the actions hold is released in here, which has to happen before the pads
        // are detached.
        InputActionsTest::TearDown();
        for (int32_t p : m_pads) SysInputVirtualDetach(p);
    }
    std::vector<int32_t> m_pads;
    int m_first = 0;
};

TEST_F(InputActionsJoystickTest, TheConfiguredControllerIsChosenByName)
{
    const struct
    {
        std::string line;
        int index; // offset from the first virtual controller
    } cases[] = {
        {"joystick=Quorbel Stick", 1}, {"joystick=quorbel stick", 0}, {"joystick=Gone Pad", 0}};
    for (const auto& c : cases)
    {
        Init(c.line);
        EXPECT_EQ(InputJoystickIndex(), m_first + c.index) << c.line;
        ASSERT_NE(InputGetJoystick(), nullptr);
    }
    Init("joystick=Quorbel Stick");
    // A missing line is not the same as an unknown name: here nothing is looked up and no fallback
    // takes place.
    Init(""); // a missing key keeps the controller chosen before
    EXPECT_EQ(InputJoystickIndex(), m_first + 1);
}

TEST_F(InputActionsJoystickTest, TheControllerDrivesTheActions)
{
    // jy_B=6 moves B away from its default button 1, which shows that the binding is used for the
    // controller too.
    Init("joystick=Kiv Pad\njy_B=6\ntapDelay=150");
    int32_t pad = m_pads[0];
    ActionFrame(); // the first poll acquires
    SysInputVirtualSetAxis(pad, 0, -32768);
    SysInputVirtualSetButton(pad, 6, 1);
    ActionFrame();
    EXPECT_TRUE(InputIsDown(INPUT_LEFT));
    EXPECT_TRUE(InputIsDown(INPUT_B));
    EXPECT_FALSE(InputIsDown(INPUT_RIGHT));
    SysInputVirtualSetAxis(pad, 0, 0);
    SysInputVirtualSetButton(pad, 6, 0);
    ActionFrame();
    EXPECT_TRUE(InputIsReleased(INPUT_LEFT));
    EXPECT_TRUE(InputIsReleased(INPUT_B));
    EXPECT_TRUE(InputAnyButtonReleased());
    SysInputVirtualSetAxis(pad, 1, -32768);
    ActionFrame();
    EXPECT_TRUE(InputIsDown(INPUT_UP));
    EXPECT_FALSE(InputIsDoubleTapped(INPUT_UP));
    // Centring the stick counts as letting go of Up. Pushing it again 100 ms later is inside the
    // 150 ms window, so a stick can double tap just like a key.
    SysInputVirtualSetAxis(pad, 1, 0);
    ActionFrame();
    m_clock.AdvanceMs(100);
    SysInputVirtualSetAxis(pad, 1, -32768);
    ActionFrame();
    EXPECT_TRUE(InputIsDoubleTapped(INPUT_UP));
}

TEST_F(InputActionsJoystickTest, SelectingAnotherControllerAndSavingItsName)
{
    Init("joystick=Kiv Pad");
    INPXJoystick* first = InputGetJoystick();
    EXPECT_EQ(InputJoystickSelect(m_first + 1), 1);
    EXPECT_EQ(InputJoystickIndex(), m_first + 1);
    EXPECT_NE(InputGetJoystick(), first);
    // The result is 1 even though nothing was opened, so a caller has to compare
    // InputJoystickIndex to learn whether the choice took effect.
    EXPECT_EQ(InputJoystickSelect(INPXJoystickCount()), 1); // cannot be opened: nothing changes
    EXPECT_EQ(InputJoystickIndex(), m_first + 1);
    IniFile* config = IniOpen((m_dir / "game.cfg").c_str());
    // The name saved is that of the controller in use, and it replaces the one the file asked for.
    InputSaveBindings(config);
    IniClose(&config);
    EXPECT_NE(ReadFile(m_dir / "game.cfg").find("joystick=Quorbel Stick\n"), std::string::npos);
}

TEST_F(InputActionsTest, AControllerAttachedAfterStartCanBeChosenAndNoneKeepsTheSavedName)
{
    Init("joystick=Kiv Pad\ntapDelay=150");
    // Needs a machine without a real controller, because an unmatched name would fall back to that
    // one.
    ASSERT_EQ(InputJoystickIndex(), -1);
    ASSERT_EQ(InputGetJoystick(), nullptr);
    // Saving without the controller keeps the player's choice in the file.
    IniFile* config = IniOpen((m_dir / "game.cfg").c_str());
    InputSaveBindings(config);
    IniClose(&config);
    EXPECT_NE(ReadFile(m_dir / "game.cfg").find("joystick=Kiv Pad\n"), std::string::npos);

    int32_t pad = SysInputVirtualAttach("Kiv Pad", 2, 8);
    ASSERT_GE(pad, 0);
    INPXJoystickEnum(); // the joystick set-up screen lists it
    // The new controller has an index only after the list was made again, so the lookup has to
    // follow the enumeration.
    int index = INPXJoystickFind("Kiv Pad");
    ASSERT_GE(index, 0);
    EXPECT_EQ(InputJoystickSelect(index), 1);
    EXPECT_EQ(InputJoystickIndex(), index);
    ASSERT_NE(InputGetJoystick(), nullptr);
    // The first poll only acquires the controller; the button is pressed afterwards so that the
    // next one reads it.
    ActionFrame();
    // Button 5 is the default for start, as the configuration above has no jy_ lines.
    SysInputVirtualSetButton(pad, 5, 1);
    ActionFrame();
    EXPECT_TRUE(InputIsDown(INPUT_START));
    // The actions still hold this controller, so it is released before it is detached.
    InputJoystickRelease();
    SysInputVirtualDetach(pad);
}
