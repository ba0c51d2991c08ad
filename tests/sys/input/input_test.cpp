/*
 * Drives the input layer without hardware: injected keys, focus changes, one raw SDL event and
 * virtual joysticks go in, and the tests read back result codes, buffered events and state
 * snapshots. One key table serves both the code mapping and the key name tests. The device tests
 * share a fixture that makes the window first and the input system on top of it. A device needs
 * its cooperative level, then the window's focus, then a successful acquire before it gives any
 * input. Injected keys and focus changes take effect when the window's messages are pumped, so the
 * tests pump between injecting and reading.
 */
#include "sys/input/sysinput.h"
#include "sys/window/syswindow.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

// Every key a PC keyboard has, with the code the key set-up screen stores for it.
static const struct
{
    // SDL scancodes name a key by its place on the keyboard, so the table holds whatever layout
    // the player uses.
    SDL_Scancode scancode;
    // Fits in one byte, so it can index the 256-entry state arrays that the keyboard tests read.
    int code;
} kPcKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    // The E0 keys: the code of the key they share their scan code with, | 0x80.
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Walks the table in both directions, then tries inputs that have no answer. Zero is the "no key"
// result both ways, so no real key may have code 0.
TEST(SysInputKeyCodes, EveryPcKeyHasItsScanCode)
{
    for (const auto& k : kPcKeys)
    {
        // On failure the SDL key name is printed, since the loop gives no other clue to the row.
        EXPECT_EQ(SysKeyCodeFromScancode(k.scancode), k.code) << SDL_GetScancodeName(k.scancode);
        // The way back must give the very scancode of the row even where SDL has two for one code:
        // 0x2B has to come back as the backslash, not as the non-US hash.
        EXPECT_EQ(SysScancodeFromKeyCode(k.code), (int)k.scancode) << std::hex << k.code;
    }
    // The keypad keys that share a base key with the main block stay apart.
    EXPECT_NE(SysKeyCodeFromScancode(SDL_SCANCODE_KP_ENTER),
              SysKeyCodeFromScancode(SDL_SCANCODE_RETURN));
    // Return is 0x1C, and 0x1C | 0x80 = 0x9C, the value in the table for keypad Enter.
    EXPECT_EQ(SysKeyCodeFromScancode(SDL_SCANCODE_KP_ENTER),
              SysKeyCodeFromScancode(SDL_SCANCODE_RETURN) | 0x80);
    EXPECT_EQ(SysKeyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0);
    // -1 and SDL_NUM_SCANCODES are the first values on either side of the valid range, so a lookup
    // without a range check would read outside its table here.
    EXPECT_EQ(SysKeyCodeFromScancode(-1), 0);
    EXPECT_EQ(SysKeyCodeFromScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(SysScancodeFromKeyCode(0x55), 0); // no key sends it
    // One past the largest one-byte code.
    EXPECT_EQ(SysScancodeFromKeyCode(256), 0);
}

// Inverts the mapping over SDL's whole scancode range, not just the table above, so a code given
// by mistake to some key the table leaves out is caught as well.
TEST(SysInputKeyCodes, NoTwoKeysShareACodeButTheSamePhysicalKey)
{
    // Code to every scancode that produces it; a set with more than one member is a clash unless
    // it is listed as an alias.
    std::map<int, std::set<int>> byCode;
    // The condition is false for 0, which leaves out scancodes without a code. Otherwise they
    // would all gather under code 0 and look like one big clash.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (int code = SysKeyCodeFromScancode(sc)) byCode[code].insert(sc);
    // SDL has two names for the ISO key left of Enter and for the mute key.
    const std::map<int, std::set<int>> aliases = {
        {0x2B, {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH}},
        {0xA0, {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE}},
    };
    for (const auto& [code, scancodes] : byCode)
    {
        // An aliased code must have exactly its two listed scancodes: a third one fails, and so
        // does the loss of one of the pair.
        auto alias = aliases.find(code);
        if (alias != aliases.end())
            EXPECT_EQ(scancodes, alias->second) << std::hex << code;
        else
            EXPECT_EQ(scancodes.size(), 1u) << std::hex << code;
        // For an aliased code the way back can name only one of the two keys, so the check starts
        // from the code: code to scancode to code must end where it began.
        EXPECT_EQ(SysKeyCodeFromScancode(SysScancodeFromKeyCode(code)), code);
    }
}

// A dummy-driver window, an input system and a keyboard on it.
class SysInputTest : public ::testing::Test
{
protected:
    // The window comes before the input system, and a fatal failure here makes the test framework
    // skip the test's body.
    void SetUp() override
    {
        m_window = SysWindowCreate("input", SYSWS_OVERLAPPEDWINDOW, 0, 0, 648, 507, nullptr);
        ASSERT_NE(m_window, nullptr);
        // Drains what creating the window queued, so that a test's first pump carries only what
        // the test injected.
        Pump();
        ASSERT_EQ(SysInputCreate(&m_input), SYSIN_OK);
    }
    // Undoes SetUp in reverse order. Keyboards made by the tests are not released one by one; they
    // go with the input system here.
    void TearDown() override
    {
        SysInputRelease(m_input);
        SysWindowDestroy(m_window);
        SysVideoShutdown();
    }
    // Runs until the queue is empty, so everything injected before the call has been dispatched
    // when it returns.
    static void Pump()
    {
        SysMsg msg;
        while (SysPeekMessage(&msg)) SysDispatchMessage(&msg);
    }
    // Gives a keyboard that is set up but not acquired, since each test chooses when to give the
    // focus and acquire. The checks are the non-fatal kind because fatal ones cannot be used in a
    // function that returns a value.
    SysInputDevice* Keyboard(uint32_t buffer = 16)
    {
        SysInputDevice* kb = nullptr;
        EXPECT_EQ(SysInputCreateKeyboard(m_input, &kb), SYSIN_OK);
        EXPECT_EQ(SysInputDeviceSetCooperativeLevel(kb, m_window,
                                                    SYSIN_COOP_EXCLUSIVE | SYSIN_COOP_FOREGROUND),
                  SYSIN_OK);
        EXPECT_EQ(SysInputDeviceSetBufferSize(kb, buffer), SYSIN_OK);
        return kb;
    }
    // Pumps at once, so the change of focus has been dispatched before the caller's next acquire
    // or read.
    void Focus(bool focused)
    {
        SysInputInjectFocus(m_window, focused);
        Pump();
    }
    // The events are the return value, so the result code goes out through the pointer and the
    // caller judges it.
    static std::vector<SysKeyEvent> Read(SysInputDevice* kb, int32_t* result)
    {
        SysKeyEvent ev[32];
        // Goes in as the room in the array and comes out as the number of events read. 32 is twice
        // the buffer size used here, so one read can empty the buffer.
        uint32_t n = 32;
        *result = SysInputDeviceGetEvents(kb, ev, &n);
        return std::vector<SysKeyEvent>(ev, ev + n);
    }

    SysWindow* m_window = nullptr;
    // A test may release this itself, but must then put a new one in its place for TearDown.
    SysInput* m_input = nullptr;
};

// Follows one keyboard from refused to acquired and checks that each state has its own result
// code. The last two checks show which cooperative levels are turned down.
TEST_F(SysInputTest, AForegroundKeyboardIsAcquiredOnlyWhileItsWindowHasTheFocus)
{
    SysInputDevice* kb = Keyboard();
    // The fixture has not given the window the focus yet.
    EXPECT_EQ(SysInputDeviceAcquire(kb), SYSIN_ERR_OTHERAPPHASPRIO);
    int32_t r;
    Read(kb, &r);
    EXPECT_EQ(r, SYSIN_ERR_NOTACQUIRED);
    Focus(true);
    EXPECT_EQ(SysInputDeviceAcquire(kb), SYSIN_OK);
    // Acquiring twice is no error, but the answer differs from the first time, so a caller can
    // tell that nothing changed.
    EXPECT_EQ(SysInputDeviceAcquire(kb), SYSIN_FALSE);
    // Same flags as the accepted call in Keyboard(), so the null window alone causes the refusal.
    EXPECT_EQ(SysInputDeviceSetCooperativeLevel(kb, nullptr,
                                                SYSIN_COOP_FOREGROUND | SYSIN_COOP_EXCLUSIVE),
              SYSIN_ERR_INVALIDPARAM);
    // Here the window is good and the exclusive flag is missing.
    EXPECT_EQ(SysInputDeviceSetCooperativeLevel(kb, m_window, SYSIN_COOP_FOREGROUND),
              SYSIN_ERR_INVALIDPARAM);
}

// Five injected changes and one auto-repeat go in and three events come out, in the order of the
// keys.
TEST_F(SysInputTest, PumpedKeysArriveInOrderWithoutRepeats)
{
    SysInputDevice* kb = Keyboard();
    Focus(true);
    ASSERT_EQ(SysInputDeviceAcquire(kb), SYSIN_OK);
    SysInputInjectKey(0x2C, 1); // Z
    // The auto-repeat is built by hand as an SDL event because SysInputInjectKey takes only a key
    // and its up or down state.
    SDL_Event repeat;
    memset(&repeat, 0, sizeof repeat);
    repeat.type = SDL_KEYDOWN;
    repeat.key.repeat = 1;
    repeat.key.keysym.scancode = SDL_SCANCODE_Z;
    SDL_PushEvent(&repeat);
    SysInputInjectKey(0xC8, 1); // Up
    SysInputInjectKey(0x2C, 0);
    SysInputInjectKey(0x2C, 0); // a second release of a key already up is no change
    Pump();
    int32_t r;
    std::vector<SysKeyEvent> ev = Read(kb, &r);
    EXPECT_EQ(r, SYSIN_OK);
    // Z down, Up down, Z up. The repeat and the second release of Z leave no event.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].code, 0x2Cu);
    EXPECT_EQ(ev[0].data, (uint32_t)SYSIN_KEY_PRESSED);
    EXPECT_EQ(ev[1].code, 0xC8u);
    EXPECT_EQ(ev[2].code, 0x2Cu);
    EXPECT_EQ(ev[2].data, 0u);
    uint8_t keys[256];
    // The snapshot is separate from the event buffer: it still shows Up held after the events have
    // been read out.
    ASSERT_EQ(SysInputDeviceGetKeys(kb, keys), SYSIN_OK);
    EXPECT_EQ(keys[0xC8], SYSIN_KEY_PRESSED);
    EXPECT_EQ(keys[0x2C], 0);
    // Nothing was pumped since the last read, and a read with nothing waiting still counts as a
    // success.
    Read(kb, &r);
    EXPECT_EQ(r, SYSIN_OK);
}

// Sends 19 events to a buffer of 16. The event list may lose the newest ones, but the snapshot
// must go on following each change.
TEST_F(SysInputTest, AFullBufferReportsTheOverflowAndTheKeyStateStaysTrue)
{
    SysInputDevice* kb = Keyboard(16);
    Focus(true);
    ASSERT_EQ(SysInputDeviceAcquire(kb), SYSIN_OK);
    // Eight keys, 0x1E to 0x25, each pressed and released: 16 events, which fill the buffer
    // exactly.
    for (int i = 0; i < 8; ++i)
    {
        SysInputInjectKey(0x1E + i, 1);
        SysInputInjectKey(0x1E + i, 0);
    }
    SysInputInjectKey(0x39, 1); // the 17th event
    SysInputInjectKey(0x2C, 1);
    SysInputInjectKey(0x2C, 0);
    Pump();
    int32_t r;
    std::vector<SysKeyEvent> ev = Read(kb, &r);
    // The overflow is told together with the 16 events that were kept, so a caller must not treat
    // this result as a failed read.
    EXPECT_EQ(r, SYSIN_FALSE);
    EXPECT_EQ(ev.size(), 16u);
    uint8_t keys[256];
    ASSERT_EQ(SysInputDeviceGetKeys(kb, keys), SYSIN_OK);
    // This press found no room in the buffer, yet the snapshot has it.
    EXPECT_EQ(keys[0x39], SYSIN_KEY_PRESSED);
    EXPECT_EQ(keys[0x2C], 0);
    Read(kb, &r);
    EXPECT_EQ(r, SYSIN_OK); // reported once
}

// Without the clearing checked here, a key held during a switch would look stuck down afterwards,
// since its release goes to another window.
TEST_F(SysInputTest, LosingTheFocusLosesTheKeyboardAndReleasesEveryKey)
{
    SysInputDevice* kb = Keyboard();
    Focus(true);
    ASSERT_EQ(SysInputDeviceAcquire(kb), SYSIN_OK);
    SysInputInjectKey(0xCB, 1); // Left, held while the player switches away
    Pump();
    Focus(false);
    int32_t r;
    Read(kb, &r);
    // Differs from the "not acquired" result of a keyboard that was never acquired: this one was
    // held and then taken away.
    EXPECT_EQ(r, SYSIN_ERR_INPUTLOST);
    uint8_t keys[256];
    EXPECT_EQ(SysInputDeviceGetKeys(kb, keys), SYSIN_ERR_INPUTLOST);
    EXPECT_EQ(SysInputDeviceAcquire(kb), SYSIN_ERR_OTHERAPPHASPRIO);
    Focus(true);
    EXPECT_EQ(SysInputDeviceAcquire(kb), SYSIN_OK);
    ASSERT_EQ(SysInputDeviceGetKeys(kb, keys), SYSIN_OK);
    // No release was ever injected for this key; it reads as up because losing the focus dropped
    // the held state.
    EXPECT_EQ(keys[0xCB], 0);
    // The forced release shows only in the snapshot and is not put in the buffer as an event.
    EXPECT_TRUE(Read(kb, &r).empty());
    EXPECT_EQ(r, SYSIN_OK);
}

TEST_F(SysInputTest, KeyNamesAreAsciiAndEmptyForCodesWithoutAKey)
{
    SysInputDevice* kb = Keyboard();
    const std::map<int, std::string> names = {
        {0x2C, "Z"}, {0x39, "Space"}, {0xC8, "Up"}, {0x1C, "Return"}, {0x9C, "Keypad Enter"}};
    char out[64];
    for (const auto& [code, name] : names)
    {
        EXPECT_EQ(SysInputDeviceKeyName(kb, code, out, sizeof out), SYSIN_OK);
        EXPECT_EQ(std::string(out), name) << std::hex << code;
    }
    // Each key of the table must have a name that is not empty and uses printable ASCII, codes 32
    // to 126.
    for (const auto& k : kPcKeys)
    {
        ASSERT_EQ(SysInputDeviceKeyName(kb, k.code, out, sizeof out), SYSIN_OK);
        EXPECT_GT(strlen(out), 0u) << std::hex << k.code;
        for (const char* c = out; *c; ++c) EXPECT_TRUE(*c >= 32 && *c < 127);
    }
    // A code without a key is an error and also empties the buffer, so the previous name cannot be
    // shown by mistake.
    EXPECT_EQ(SysInputDeviceKeyName(kb, 0x55, out, sizeof out), SYSIN_ERR_OBJECTNOTFOUND);
    EXPECT_STREQ(out, "");
    // Room for two letters and the terminator: "Space" is cut to "Sp", and the cut still counts as
    // success.
    char tiny[3];
    EXPECT_EQ(SysInputDeviceKeyName(kb, 0x39, tiny, sizeof tiny), SYSIN_OK);
    EXPECT_STREQ(tiny, "Sp");
}

// A virtual controller on the SDL joystick interface.
class SysControllerTest : public SysInputTest
{
protected:
    // Counterpart of Keyboard(): the controller comes back set up with every axis at -1000 to
    // 1000, but not acquired.
    SysInputDevice* Open(int32_t instance)
    {
        SysInputDevice* dev = nullptr;
        EXPECT_EQ(SysInputCreateController(m_input, instance, &dev), SYSIN_OK);
        // The check above does not stop the test, so a failed creation has to be caught before the
        // device is used.
        if (!dev) return nullptr;
        EXPECT_EQ(SysInputDeviceSetCooperativeLevel(dev, m_window,
                                                    SYSIN_COOP_EXCLUSIVE | SYSIN_COOP_FOREGROUND),
                  SYSIN_OK);
        for (int a = 0; a < SysInputDeviceAxisCount(dev); ++a)
            EXPECT_EQ(SysInputDeviceSetAxisRange(dev, a, -1000, 1000), SYSIN_OK);
        return dev;
    }
    // Polls first, because the state is read from what the poll took in. Works only while the
    // device is acquired.
    SysJoyState State(SysInputDevice* dev)
    {
        SysJoyState s;
        // Filled with a pattern that is not zero, so a field the call leaves unwritten cannot pass
        // for a centred axis or a button that is up.
        memset(&s, 0x55, sizeof s);
        EXPECT_EQ(SysInputDevicePoll(dev), SYSIN_OK);
        EXPECT_EQ(SysInputDeviceGetJoyState(dev, &s), SYSIN_OK);
        return s;
    }
};

TEST_F(SysControllerTest, ControllersAreListedByProductNameInOrder)
{
    int32_t a = SysInputVirtualAttach("Kiv Pad", 2, 6);
    // The line feed and the tab must each come out as a space in the listed name.
    int32_t b = SysInputVirtualAttach("Quorbel\nStick\t2", 2, 6);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    std::vector<SysControllerInfo> list;
    ASSERT_EQ(SysInputEnumControllers(m_input, list), SYSIN_OK);
    std::vector<std::string> names;
    for (const SysControllerInfo& c : list) names.push_back(c.productName);
    // The machine running the test may have controllers of its own, so the checks look at the end
    // of the list, where the two new ones stand.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Kiv Pad");
    EXPECT_EQ(names.back(), "Quorbel Stick 2"); // no line break can reach "game.cfg"
    EXPECT_EQ(list[list.size() - 2].instance, a);
    SysInputVirtualDetach(b);
    ASSERT_EQ(SysInputEnumControllers(m_input, list), SYSIN_OK);
    EXPECT_EQ(std::string(list.back().productName), "Kiv Pad");
    SysInputDevice* dev = nullptr;
    // An instance number stays dead after its controller is detached, and the output pointer is
    // left null.
    EXPECT_EQ(SysInputCreateController(m_input, b, &dev), SYSIN_ERR_DEVICENOTREG);
    EXPECT_EQ(dev, nullptr);
    SysInputVirtualDetach(a);
}

TEST_F(SysControllerTest, AxesScaleToTheRangeAndButtonsReadHeld)
{
    // 40 buttons, more than the 32 of the state, so that one past the limit can be pressed below.
    int32_t pad = SysInputVirtualAttach("Kiv Pad", 2, 40);
    ASSERT_GE(pad, 0);
    SysInputDevice* dev = Open(pad);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(SysInputDeviceAxisCount(dev), 2);
    EXPECT_EQ(SysInputDeviceSetAxisRange(dev, 2, -1000, 1000), SYSIN_ERR_OBJECTNOTFOUND);
    // Both ends equal: a range without width is refused.
    EXPECT_EQ(SysInputDeviceSetAxisRange(dev, 0, 5, 5), SYSIN_ERR_INVALIDPARAM);
    EXPECT_EQ(SysInputDevicePoll(dev), SYSIN_ERR_NOTACQUIRED);
    Focus(true);
    ASSERT_EQ(SysInputDeviceAcquire(dev), SYSIN_OK);
    const struct
    {
        // Raw values near the ends show how scaling rounds: 32734 x 1000 / 32767 is 998.99 and
        // must read 999, where cutting off the fraction would give 998.
        int16_t raw;
        int32_t scaled;
    } axes[] = {{-32768, -1000}, {32767, 1000}, {0, 0}, {-32735, -999}, {32734, 999}, {16384, 500}};
    for (const auto& c : axes)
    {
        SysInputVirtualSetAxis(pad, 0, c.raw);
        // Axis 1 gets the mirror image: -raw - 1 swaps the ends 32767 and -32768, where plain
        // negation has no 16-bit value for -32768.
        SysInputVirtualSetAxis(pad, 1, (int16_t)-c.raw - 1);
        SysJoyState s = State(dev);
        EXPECT_EQ(s.axes[0], c.scaled) << c.raw;
        EXPECT_EQ(s.axes[1], -c.scaled) << c.raw;
        // The pad has two axes; the third must be written as zero, not left with the fill pattern.
        EXPECT_EQ(s.axes[2], 0);
    }
    SysInputVirtualSetButton(pad, 0, 1);
    SysInputVirtualSetButton(pad, 31, 1);
    SysInputVirtualSetButton(pad, 32, 1); // past the 32 the game reads
    SysJoyState s = State(dev);
    EXPECT_EQ(s.buttons[0], SYSIN_KEY_PRESSED);
    EXPECT_EQ(s.buttons[1], 0);
    EXPECT_EQ(s.buttons[31], SYSIN_KEY_PRESSED);
    // The state follows the button itself: once let go, it reads as up at the next poll.
    SysInputVirtualSetButton(pad, 0, 0);
    EXPECT_EQ(State(dev).buttons[0], 0);
    SysInputDeviceRelease(dev);
    SysInputVirtualDetach(pad);
}

// Tells two kinds of loss apart: after a change of focus the controller can be acquired again,
// after unplugging it cannot, even with the focus.
TEST_F(SysControllerTest, FocusLossAndUnpluggingLoseTheController)
{
    int32_t pad = SysInputVirtualAttach("Kiv Pad", 2, 6);
    ASSERT_GE(pad, 0);
    SysInputDevice* dev = Open(pad);
    ASSERT_NE(dev, nullptr);
    Focus(true);
    ASSERT_EQ(SysInputDeviceAcquire(dev), SYSIN_OK);
    SysInputVirtualSetButton(pad, 2, 1);
    EXPECT_EQ(State(dev).buttons[2], SYSIN_KEY_PRESSED);
    Focus(false);
    EXPECT_EQ(SysInputDevicePoll(dev), SYSIN_ERR_INPUTLOST);
    SysJoyState s;
    EXPECT_EQ(SysInputDeviceGetJoyState(dev, &s), SYSIN_ERR_INPUTLOST);
    // While the window is in the background the reason given is the focus, not the loss.
    EXPECT_EQ(SysInputDeviceAcquire(dev), SYSIN_ERR_OTHERAPPHASPRIO);
    Focus(true);
    EXPECT_EQ(SysInputDeviceAcquire(dev), SYSIN_OK);
    SysInputVirtualDetach(pad);
    EXPECT_EQ(SysInputDevicePoll(dev), SYSIN_ERR_INPUTLOST);
    // The window has the focus here, so the missing controller is what makes this fail.
    EXPECT_EQ(SysInputDeviceAcquire(dev), SYSIN_ERR_INPUTLOST);
    SysInputRelease(m_input); // releases the device too
    m_input = nullptr;
    // TearDown releases m_input, so it needs a new one after the release above.
    ASSERT_EQ(SysInputCreate(&m_input), SYSIN_OK);
}

// Between two reads SDL takes the controller's input in as the window's messages are pumped:
// a press or a push to an axis's end that is over by the next read is still read, once.
TEST_F(SysControllerTest, APressOverBeforeTheNextReadIsReadOnce)
{
    int32_t pad = SysInputVirtualAttach("Kiv Pad", 2, 6);
    ASSERT_GE(pad, 0);
    SysInputDevice* dev = Open(pad);
    ASSERT_NE(dev, nullptr);
    Focus(true);
    ASSERT_EQ(SysInputDeviceAcquire(dev), SYSIN_OK);
    // An extra read before the cases, so that they see only what happens after it.
    State(dev);
    const struct
    {
        const char* what;
        int button;   // pressed, then let go (-1: none)
        // -32700 stops short of the end: it is not kept, so the next read gives the middle, 0,
        // unlike the full pushes.
        int16_t axis; // axis 0 pushed there, then back to the middle (0: none)
        int32_t x;    // axis 0 as read
    } cases[] = {
        {"a button", 3, 0, 0},
        {"full left", -1, -32768, -1000},
        {"full right", -1, 32767, 1000},
        {"nearly full left", -1, -32700, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.button >= 0) SysInputVirtualSetButton(pad, c.button, 1);
        if (c.axis) SysInputVirtualSetAxis(pad, 0, c.axis);
        // SDL has to take in the press before it is undone; the second pump then takes in the
        // release. Only after both does the test read.
        Pump();
        if (c.button >= 0) SysInputVirtualSetButton(pad, c.button, 0);
        SysInputVirtualSetAxis(pad, 0, 0);
        Pump();
        SysJoyState s = State(dev);
        if (c.button >= 0)
        {
            EXPECT_EQ(s.buttons[c.button], SYSIN_KEY_PRESSED);
        }
        EXPECT_EQ(s.axes[0], c.x);
        // The second read proves the kept press is used up by the first, so one press cannot act
        // twice.
        s = State(dev);
        if (c.button >= 0)
        {
            EXPECT_EQ(s.buttons[c.button], 0) << "read once";
        }
        EXPECT_EQ(s.axes[0], 0) << "read once";
    }
    // Nothing is kept from while the controller was not the game's.
    SysInputDeviceUnacquire(dev);
    // A whole press and release while unacquired, pumped the same way as above; acquiring again
    // must not bring it back.
    SysInputVirtualSetButton(pad, 4, 1);
    Pump();
    SysInputVirtualSetButton(pad, 4, 0);
    Pump();
    ASSERT_EQ(SysInputDeviceAcquire(dev), SYSIN_OK);
    EXPECT_EQ(State(dev).buttons[4], 0);
    SysInputDeviceRelease(dev);
    SysInputVirtualDetach(pad);
}
