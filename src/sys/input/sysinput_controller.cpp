// Game controllers over the SDL joystick interface, numbered as the system
// lists them; axes scaled to the range the game sets, 32 buttons.
#include "sys/input/sysinput_local.h"

#include <cmath>
#include <cstring>

static bool _SysJoysticksUp()
{
    return SDL_WasInit(SDL_INIT_JOYSTICK) != 0;
}

static void _SysCopyName(char* out, const char* name)
{
    // The name is the device's own text and ends up in "game.cfg": no control
    // character may end a line there or start a new one.
    size_t i = 0;
    for (; name && name[i] && i < SYSIN_NAME_SIZE - 1; ++i)
    {
        unsigned char c = (unsigned char)name[i];
        out[i] = (c < 32 || c == 127) ? ' ' : (char)c;
    }
    out[i] = 0;
}

int32_t SysInputEnumControllers(SysInput* input, std::vector<SysControllerInfo>& out)
{
    out.clear();
    if (!input) return SYSIN_ERR_INVALIDPARAM;
    if (!_SysJoysticksUp()) return SYSIN_OK;
    SDL_JoystickUpdate(); // picks up controllers plugged in since the last look
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i)
    {
        SysControllerInfo info;
        info.instance = SDL_JoystickGetDeviceInstanceID(i);
        if (info.instance < 0) continue;
        _SysCopyName(info.productName, SDL_JoystickNameForIndex(i));
        out.push_back(info);
    }
    return SYSIN_OK;
}

static int _SysDeviceIndex(int32_t instance)
{
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) return i;
    return -1;
}

SysInputDevice* _SysInputNewDevice(SysInput* input, SysDeviceKind kind);

int32_t SysInputCreateController(SysInput* input, int32_t instance, SysInputDevice** out)
{
    if (!input || !out) return SYSIN_ERR_INVALIDPARAM;
    *out = nullptr;
    if (!_SysJoysticksUp()) return SYSIN_ERR_DEVICENOTREG;
    int index = _SysDeviceIndex(instance);
    if (index < 0) return SYSIN_ERR_DEVICENOTREG;
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    if (!joy) return SYSIN_ERR_FAIL;
    SysInputDevice* dev = _SysInputNewDevice(input, SYSDEV_CONTROLLER);
    dev->joystick = joy;
    dev->instance = instance;
    for (SysAxisRange& r : dev->ranges) r = {0, 65535}; // DirectInput's default range
    *out = dev;
    return SYSIN_OK;
}

void _SysJoystickClose(SysInputDevice* dev)
{
    if (dev->joystick) SDL_JoystickClose(dev->joystick);
    dev->joystick = nullptr;
}

static bool _SysIsController(const SysInputDevice* dev)
{
    return dev && dev->kind == SYSDEV_CONTROLLER && dev->joystick;
}

int SysInputDeviceAxisCount(SysInputDevice* dev)
{
    if (!_SysIsController(dev)) return 0;
    int n = SDL_JoystickNumAxes(dev->joystick);
    if (n < 0) return 0;
    return n < SYSIN_MAX_AXES ? n : SYSIN_MAX_AXES;
}

int32_t SysInputDeviceSetAxisRange(SysInputDevice* dev, int axis, int32_t min, int32_t max)
{
    if (!_SysIsController(dev) || min >= max) return SYSIN_ERR_INVALIDPARAM;
    if (axis < 0 || axis >= SysInputDeviceAxisCount(dev)) return SYSIN_ERR_OBJECTNOTFOUND;
    dev->ranges[axis] = {min, max};
    return SYSIN_OK;
}

int32_t SysInputDevicePoll(SysInputDevice* dev)
{
    if (!_SysIsController(dev)) return SYSIN_ERR_INVALIDPARAM;
    if (!dev->acquired) return dev->lost ? SYSIN_ERR_INPUTLOST : SYSIN_ERR_NOTACQUIRED;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(dev->joystick))
    {
        _SysInputLose(dev); // unplugged
        return SYSIN_ERR_INPUTLOST;
    }
    return SYSIN_OK;
}

// The whole raw span maps onto [min, max], so both ends are reached exactly.
static int32_t _SysScaleAxis(int16_t raw, SysAxisRange r)
{
    double t = ((double)raw + 32768.0) / 65535.0;
    return r.min + (int32_t)std::lround(t * ((double)r.max - (double)r.min));
}

// Heard as SDL takes the controller's input in, between the game's reads: a press, or an axis
// pushed to one of its ends, is kept for the next read of an acquired device.
int _SysJoystickWatch(void*, SDL_Event* e)
{
    if (e->type != SDL_JOYBUTTONDOWN && e->type != SDL_JOYAXISMOTION) return 0;
    const int32_t which = e->type == SDL_JOYBUTTONDOWN ? e->jbutton.which : e->jaxis.which;
    for (SysInputDevice* d : _SysInputDevices)
    {
        if (d->kind != SYSDEV_CONTROLLER || d->instance != which || !d->acquired) continue;
        if (e->type == SDL_JOYBUTTONDOWN)
        {
            if (e->jbutton.button < SYSIN_MAX_BUTTONS) d->pressedSince[e->jbutton.button] = true;
        }
        else if (e->jaxis.axis < SYSIN_MAX_AXES &&
                 (e->jaxis.value == -32768 || e->jaxis.value == 32767))
            d->axisEnd[e->jaxis.axis] = e->jaxis.value;
    }
    return 0;
}

void _SysJoystickForget(SysInputDevice* dev)
{
    memset(dev->pressedSince, 0, sizeof dev->pressedSince);
    memset(dev->axisEnd, 0, sizeof dev->axisEnd);
}

int32_t SysInputDeviceGetJoyState(SysInputDevice* dev, SysJoyState* out)
{
    if (!_SysIsController(dev) || !out) return SYSIN_ERR_INVALIDPARAM;
    if (!dev->acquired) return dev->lost ? SYSIN_ERR_INPUTLOST : SYSIN_ERR_NOTACQUIRED;
    memset(out, 0, sizeof *out);
    int axes = SysInputDeviceAxisCount(dev);
    for (int i = 0; i < axes; ++i)
    {
        // An end reached since the last read and left again reads as reached, this once.
        int16_t raw = SDL_JoystickGetAxis(dev->joystick, i);
        if (dev->axisEnd[i] && raw != -32768 && raw != 32767) raw = dev->axisEnd[i];
        out->axes[i] = _SysScaleAxis(raw, dev->ranges[i]);
    }
    int buttons = SDL_JoystickNumButtons(dev->joystick);
    if (buttons > SYSIN_MAX_BUTTONS) buttons = SYSIN_MAX_BUTTONS;
    for (int i = 0; i < buttons; ++i)
        out->buttons[i] =
            SDL_JoystickGetButton(dev->joystick, i) || dev->pressedSince[i] ? SYSIN_KEY_PRESSED : 0;
    _SysJoystickForget(dev);
    return SYSIN_OK;
}
