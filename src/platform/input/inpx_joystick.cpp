// Game controllers: the list of attached ones, open records shared by
// product name, and per-frame button and direction states.
#include "platform/input/inpx_local.h"

#include <algorithm>
#include <cstring>

static std::vector<INPXJoystick*> s_open;

int INPXJoystickEnum()
{
    _INPXControllers.clear();
    if (!_INPXInput) return 0;
    return _INPXCheck(SysInputEnumControllers(_INPXInput, _INPXControllers), 0, "EnumDevices") ? 0
                                                                                               : 1;
}

int INPXJoystickCount()
{
    return (int)_INPXControllers.size();
}

void INPXJoystickGetName(int index, char* out, int size)
{
    if (!out || size <= 0) return;
    out[0] = 0;
    if (index < 0 || index >= INPXJoystickCount()) return;
    strncpy(out, _INPXControllers[index].productName, (size_t)size - 1);
    out[size - 1] = 0;
}

int INPXJoystickFind(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < INPXJoystickCount(); ++i)
        if (strcmp(_INPXControllers[i].productName, name) == 0) return i;
    return -1;
}

INPXJoystick* INPXJoystickInit(SysWindow* window, int index, int axisMin, int axisMax)
{
    if (!_INPXInput || index < 0 || index >= INPXJoystickCount()) return nullptr;
    const SysControllerInfo& info = _INPXControllers[index];
    for (INPXJoystick* j : s_open)
        if (strcmp(j->name, info.productName) == 0)
        {
            j->refCount++;
            return j;
        }
    INPXJoystick* j = new INPXJoystick();
    if (_INPXCheck(SysInputCreateController(_INPXInput, info.instance, &j->device), 0,
                   "CreateDevice"))
    {
        delete j;
        return nullptr;
    }
    if (_INPXCheck(SysInputDeviceSetCooperativeLevel(j->device, window, _INPXCoopFlags), 0, "Coop"))
    {
        SysInputDeviceRelease(j->device);
        delete j;
        return nullptr;
    }
    j->index = index;
    j->axisMin = axisMin;
    j->axisMax = axisMax;
    memcpy(j->name, info.productName, sizeof j->name);
    // Every axis gets the range; the first refusal ends the walk.
    for (int a = 0; a < SysInputDeviceAxisCount(j->device); ++a)
        if (_INPXCheck(SysInputDeviceSetAxisRange(j->device, a, axisMin, axisMax), 0, "Range"))
            break;
    s_open.push_back(j); // acquired by its first update
    return j;
}

static void _INPXJoystickFree(INPXJoystick* j)
{
    SysInputDeviceUnacquire(j->device);
    SysInputDeviceRelease(j->device);
    delete j;
}

void INPXJoystickRelease(INPXJoystick** joystick)
{
    if (!joystick || !*joystick) return;
    auto it = std::find(s_open.begin(), s_open.end(), *joystick);
    if (it == s_open.end()) return; // released before: nothing to do
    INPXJoystick* j = *it;
    if (j->refCount > 0)
    {
        j->refCount--;
        return;
    }
    s_open.erase(it);
    _INPXJoystickFree(j);
}

void INPXJoystickReleaseAll()
{
    for (INPXJoystick* j : s_open) _INPXJoystickFree(j);
    s_open.clear();
}

// One axis gives two directions: held only at its exact ends. Reaching one
// end releases the other, so a swing from end to end within one frame never
// reads both held.
// A button or direction this poll. One held through a clear stays idle until it is let go,
// and that letting go is no release.
static void _INPXState(uint8_t* state, uint8_t* stale, bool down)
{
    if (*stale)
    {
        if (!down) *stale = 0;
        return;
    }
    if (down)
        *state = INPX_HELD;
    else if (*state == INPX_HELD)
        *state = INPX_RELEASED;
}

static void _INPXAxis(INPXJoystick* j, int32_t value, int lowDir, int highDir)
{
    _INPXState(&j->directions[lowDir], &j->staleDirections[lowDir], value == j->axisMin);
    _INPXState(&j->directions[highDir], &j->staleDirections[highDir], value == j->axisMax);
}

int INPXJoystickUpdate(INPXJoystick* j)
{
    if (!j) return 0;
    for (uint8_t& d : j->directions)
        if (d == INPX_RELEASED) d = 0;
    for (uint8_t& b : j->buttons)
        if (b == INPX_RELEASED) b = 0;
    memset(&j->state, 0, sizeof j->state);
    if (_INPXCheck(SysInputDevicePoll(j->device), 0, "Poll"))
    {
        // Lost (focus elsewhere, unplugged) or not yet acquired: nothing can
        // be known to be held, and nothing was seen released.
        for (uint8_t& d : j->directions)
            if (d == INPX_HELD) d = 0;
        for (uint8_t& b : j->buttons)
            if (b == INPX_HELD) b = 0;
        SysInputDeviceAcquire(j->device);
        return 1;
    }
    if (_INPXCheck(SysInputDeviceGetJoyState(j->device, &j->state), 0, "GetDeviceState")) return 0;
    _INPXAxis(j, j->state.axes[0], 0, 1);
    _INPXAxis(j, j->state.axes[1], 2, 3);
    for (int i = 0; i < 32; ++i)
        _INPXState(&j->buttons[i], &j->staleButtons[i], j->state.buttons[i] & SYSIN_KEY_PRESSED);
    return 1;
}

bool INPXJoystickButtonDown(const INPXJoystick* j, int n)
{
    return j && n >= 0 && n < 32 && j->buttons[n] == INPX_HELD;
}

bool INPXJoystickButtonReleased(const INPXJoystick* j, int n)
{
    return j && n >= 0 && n < 32 && j->buttons[n] == INPX_RELEASED;
}

bool INPXJoystickDirDown(const INPXJoystick* j, int n)
{
    return j && n >= 0 && n < 4 && j->directions[n] == INPX_HELD;
}

bool INPXJoystickDirReleased(const INPXJoystick* j, int n)
{
    return j && n >= 0 && n < 4 && j->directions[n] == INPX_RELEASED;
}

bool INPXJoystickAnyButtonReleased(const INPXJoystick* j)
{
    if (!j) return false;
    for (uint8_t b : j->buttons)
        if (b == INPX_RELEASED) return true;
    return false;
}

bool INPXJoystickAnyDirReleased(const INPXJoystick* j)
{
    if (!j) return false;
    for (uint8_t d : j->directions)
        if (d == INPX_RELEASED) return true;
    return false;
}

void INPXJoystickClear(INPXJoystick* j)
{
    if (!j) return;
    for (int i = 0; i < 4; ++i)
        if (j->directions[i] == INPX_HELD) j->staleDirections[i] = 1;
    for (int i = 0; i < 32; ++i)
        if (j->buttons[i] == INPX_HELD) j->staleButtons[i] = 1;
    memset(j->directions, 0, sizeof j->directions);
    memset(j->buttons, 0, sizeof j->buttons);
}
