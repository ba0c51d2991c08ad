// The ten input actions: their key and controller bindings, the "game.cfg"
// keys that hold them, and the double-tap detector.
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"
#include "platform/core/parse.h"
#include "platform/core/timer.h"
#include "platform/input/inpx_local.h"

#include <string>

struct _InputTap
{
    Timer timer;   // since the last release; the period is tapDelay
    bool armed;    // released, waiting for the next press
    bool tapped;   // this frame's press is a double tap
    bool suppress; // the release that ends a double tap does not arm
};

static const char* const s_actionNames[INPUT_ACTIONS] = {"UP", "DOWN", "LEFT", "RIGHT", "A",
                                                         "B",  "C",    "D",    "E",     "START"};
struct _InputBindings
{
    int keys[INPUT_ACTIONS]; // key codes
    int joy[INPUT_ACTIONS];  // directions for UP..RIGHT, then buttons
};

// Keys: arrows, Z, X, A, S, C and Space. Controller: up, down, left and right
// of the stick (directions 2, 3, 0, 1), then buttons 0..5.
static const _InputBindings s_defaults = {
    {0xC8, 0xD0, 0xCB, 0xCD, 0x2C, 0x2D, 0x1E, 0x1F, 0x2E, 0x39}, {2, 3, 0, 1, 0, 1, 2, 3, 4, 5}};
static _InputBindings s_live = s_defaults;
static _InputBindings s_backup = s_defaults;
static INPXJoystick* s_joystick;
static int s_joystickIndex;
static _InputTap s_taps[INPUT_ACTIONS];
static void (*s_clearHook)();

static bool _InputValid(int action)
{
    return action >= 0 && action < INPUT_ACTIONS;
}
static bool _InputIsDirection(int action)
{
    return action <= INPUT_RIGHT;
}

static INPXJoystick* _InputOpen(int index)
{
    return INPXJoystickInit(INPXWindow(), index, -1000, 1000);
}

int InputInit(const IniFile* config)
{
    InputJoystickRelease();
    INPXJoystickEnum();
    std::string name;
    if (IniGetString(config, "input", "joystick", name))
    {
        int found = INPXJoystickFind(name.c_str());
        s_joystickIndex = found < 0 ? 0 : found;
    }
    if (INPXJoystickCount() > 0) s_joystick = _InputOpen(s_joystickIndex);
    for (int a = 0; a < INPUT_ACTIONS; ++a)
    {
        std::string key = std::string("kb_") + s_actionNames[a];
        if (IniHasKey(config, "input", key.c_str()))
            s_live.keys[a] = IniGetInt(config, "input", key.c_str());
        key = std::string("jy_") + s_actionNames[a];
        if (!_InputIsDirection(a) && IniHasKey(config, "input", key.c_str()))
            s_live.joy[a] = IniGetInt(config, "input", key.c_str());
    }
    // Missing, the window is -1 ms: then every press after a release is a double tap.
    double tapDelay = IniGetFloat(config, "input", "tapDelay");
    for (_InputTap& t : s_taps)
    {
        TimerInit(&t.timer, tapDelay);
        t.armed = t.tapped = t.suppress = false;
    }
    return 1;
}

void InputUpdate()
{
    if (s_joystick) INPXJoystickUpdate(s_joystick);
    for (int a = 0; a < INPUT_ACTIONS; ++a)
    {
        _InputTap& t = s_taps[a];
        t.tapped = false;
        if (InputIsDown(a))
        {
            if (t.armed && TimerElapsed(&t.timer) / t.timer.period <= 1.0)
                t.tapped = t.suppress = true;
            t.armed = false;
        }
        else if (InputIsReleased(a))
        {
            if (t.suppress)
                t.suppress = false;
            else
            {
                t.armed = true;
                TimerReset(&t.timer);
            }
        }
    }
}

bool InputIsDown(int action)
{
    if (!_InputValid(action)) return false;
    if (INPXKeyDown(s_live.keys[action])) return true;
    if (!s_joystick) return false;
    return _InputIsDirection(action) ? INPXJoystickDirDown(s_joystick, s_live.joy[action])
                                     : INPXJoystickButtonDown(s_joystick, s_live.joy[action]);
}

bool InputIsReleased(int action)
{
    if (!_InputValid(action)) return false;
    if (INPXKeyReleased(s_live.keys[action])) return true;
    if (!s_joystick) return false;
    return _InputIsDirection(action) ? INPXJoystickDirReleased(s_joystick, s_live.joy[action])
                                     : INPXJoystickButtonReleased(s_joystick, s_live.joy[action]);
}

bool InputIsDoubleTapped(int action)
{
    return _InputValid(action) && s_taps[action].tapped;
}

bool InputAnyButtonReleased()
{
    for (int a = INPUT_A; a < INPUT_ACTIONS; ++a)
        if (InputIsReleased(a)) return true;
    return false;
}

void InputClear()
{
    INPXKeyboardClear();
    INPXJoystickClear(s_joystick);
    if (s_clearHook) s_clearHook();
}

void InputSetClearHook(void (*hook)())
{
    s_clearHook = hook;
}

INPXJoystick* InputGetJoystick()
{
    return s_joystick;
}

int InputJoystickIndex()
{
    return s_joystick ? s_joystickIndex : -1;
}

int InputJoystickSelect(int index)
{
    // Against the open controller: with none open (none was attached at start),
    // choosing the first one opens it.
    if (index == InputJoystickIndex() || INPXJoystickCount() == 0) return 1;
    INPXJoystick* j = _InputOpen(index);
    if (!j) return 1;
    InputJoystickRelease();
    s_joystick = j;
    s_joystickIndex = index;
    return 1;
}

void InputJoystickRelease()
{
    if (!s_joystick) return;
    INPXJoystickRelease(&s_joystick);
    s_joystick = nullptr;
}

int InputBindingGet(bool keyboard, int action)
{
    if (!_InputValid(action)) return -1;
    return keyboard ? s_live.keys[action] : s_live.joy[action];
}

void InputBindingSet(bool keyboard, int action, int code)
{
    if (!_InputValid(action)) return;
    if (keyboard)
        s_live.keys[action] = code;
    else if (!_InputIsDirection(action))
        s_live.joy[action] = code;
}

void InputBindingsBackup()
{
    s_backup = s_live;
}

void InputBindingsRestore()
{
    s_live = s_backup;
}

void InputBindingsReset()
{
    s_live = s_defaults;
}

int InputSaveBindings(IniFile* config)
{
    if (!config) return 0;
    // Only an open controller is named: with none attached the player's choice stays.
    if (InputJoystickIndex() != -1)
    {
        char name[SYSIN_NAME_SIZE];
        INPXJoystickGetName(InputJoystickIndex(), name, sizeof name);
        IniSetString(config, "input", "joystick", name);
    }
    for (int a = 0; a < INPUT_ACTIONS; ++a)
        IniSetInt(config, "input", (std::string("kb_") + s_actionNames[a]).c_str(), s_live.keys[a]);
    for (int a = INPUT_A; a < INPUT_ACTIONS; ++a)
        IniSetInt(config, "input", (std::string("jy_") + s_actionNames[a]).c_str(), s_live.joy[a]);
    return IniSave(config) ? 1 : 0;
}
