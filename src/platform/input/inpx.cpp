// The input system: set-up, shutdown and the result test.
#include "platform/input/inpx_local.h"

// Holds the input object, cooperative flags and window that the keyboard and controller code
// share. INPXInit fills them before any device can be opened, and INPXShutdown releases the
// devices and then the object.
SysInput* _INPXInput;
uint32_t _INPXCoopFlags;
SysWindow* _INPXWindow;
std::vector<SysControllerInfo> _INPXControllers;

bool _INPXCheck(int32_t result, int, const char*)
{
    switch ((uint32_t)result)
    {
        // Errors.
        case 0x80004001u:
        case 0x80004002u:
        case 0x80004005u:
        case 0x80040110u:
        case 0x80040154u:
        case 0x80070002u:
        case 0x80070005u:
        case 0x8007000Cu:
        case 0x8007000Eu:
        case 0x80070015u:
        case 0x8007001Eu:
        case 0x80070057u:
        case 0x80070077u:
        case 0x800700AAu:
        case 0x8007047Eu:
        case 0x80070481u:
        case 0x800704DFu:
        // Informational results that still mean the call did not do its work.
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 11:
        case 12:
        case 19: return true;
        // Compared unsigned, since these codes are negative as int32_t. A result outside this
        // block and the list above counts as success.
        default: return (uint32_t)result >= 0x80040201u && (uint32_t)result <= 0x8004020Bu;
    }
}

int INPXInit(SysWindow* window, void*, uint32_t coopFlags)
{
    // Stored ahead of the early return, so a repeated call still changes the flags and window used
    // by devices opened later.
    _INPXCoopFlags = coopFlags;
    _INPXWindow = window;
    if (_INPXInput) return 1;
    return _INPXCheck(SysInputCreate(&_INPXInput), 0, "INPXInit") ? 0 : 1;
}

SysWindow* INPXWindow()
{
    return _INPXWindow;
}

void INPXShutdown()
{
    // Devices go before the input object that created them.
    INPXKeyboardRelease();
    INPXJoystickReleaseAll();
    if (_INPXInput) SysInputRelease(_INPXInput);
    _INPXInput = nullptr;
    _INPXControllers.clear();
}
