// The input system, its devices, cooperative levels and the focus.
#include "sys/input/sysinput_local.h"
#include "sys/window/syswindow.h"

#include <algorithm>
#include <cstring>

std::vector<SysInputDevice*> _SysInputDevices;
uint8_t _SysKeyState[256];
uint32_t _SysFocusWindow;

static int s_systems;      // input systems alive
static bool s_joysticksUp; // the SDL joystick subsystem started for them

int32_t SysInputCreate(SysInput** out)
{
    if (!out) return SYSIN_ERR_INVALIDPARAM;
    if (s_systems++ == 0)
    {
        // The stand-in decides itself when a controller may be read (foreground
        // use), so SDL must not drop controller input while no window has focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // No controllers is no failure: the keyboard still works.
        s_joysticksUp = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        // The state is read by polling; only presses and axis moves are heard as they come,
        // for what happens between two reads.
        if (s_joysticksUp)
        {
            SDL_JoystickEventState(SDL_IGNORE);
            SDL_EventState(SDL_JOYBUTTONDOWN, SDL_ENABLE);
            SDL_EventState(SDL_JOYAXISMOTION, SDL_ENABLE);
            SDL_AddEventWatch(_SysJoystickWatch, nullptr);
        }
        SDL_Window* focus = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr;
        _SysFocusWindow = focus ? SDL_GetWindowID(focus) : 0;
        SysWindowSetEventHook(_SysInputOnEvent);
    }
    *out = new SysInput{0};
    return SYSIN_OK;
}

void SysInputRelease(SysInput* input)
{
    if (!input) return;
    std::vector<SysInputDevice*> mine;
    for (SysInputDevice* d : _SysInputDevices)
        if (d->owner == input) mine.push_back(d);
    for (SysInputDevice* d : mine) SysInputDeviceRelease(d);
    delete input;
    if (--s_systems == 0)
    {
        SysWindowSetEventHook(nullptr);
        if (s_joysticksUp)
        {
            SDL_DelEventWatch(_SysJoystickWatch, nullptr);
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        }
        s_joysticksUp = false;
        memset(_SysKeyState, 0, sizeof _SysKeyState);
    }
}

SysInputDevice* _SysInputNewDevice(SysInput* input, SysDeviceKind kind)
{
    SysInputDevice* dev = new SysInputDevice();
    dev->owner = input;
    dev->kind = kind;
    _SysInputDevices.push_back(dev);
    input->devices++;
    return dev;
}

int32_t SysInputCreateKeyboard(SysInput* input, SysInputDevice** out)
{
    if (!input || !out) return SYSIN_ERR_INVALIDPARAM;
    *out = _SysInputNewDevice(input, SYSDEV_KEYBOARD);
    return SYSIN_OK;
}

void SysInputDeviceRelease(SysInputDevice* dev)
{
    auto it = std::find(_SysInputDevices.begin(), _SysInputDevices.end(), dev);
    if (it == _SysInputDevices.end()) return; // not ours, or released before
    _SysInputDevices.erase(it);
    dev->owner->devices--;
    if (dev->kind == SYSDEV_CONTROLLER) _SysJoystickClose(dev);
    delete dev;
}

int32_t SysInputDeviceSetCooperativeLevel(SysInputDevice* dev, SysWindow* window, uint32_t flags)
{
    if (!dev) return SYSIN_ERR_INVALIDPARAM;
    uint32_t use = flags & (SYSIN_COOP_EXCLUSIVE | SYSIN_COOP_NONEXCLUSIVE);
    uint32_t when = flags & (SYSIN_COOP_FOREGROUND | SYSIN_COOP_BACKGROUND);
    // Exactly one of each pair, as DirectInput wants; foreground needs its window.
    if (use == 0 || use == (SYSIN_COOP_EXCLUSIVE | SYSIN_COOP_NONEXCLUSIVE))
        return SYSIN_ERR_INVALIDPARAM;
    if (when == 0 || when == (SYSIN_COOP_FOREGROUND | SYSIN_COOP_BACKGROUND))
        return SYSIN_ERR_INVALIDPARAM;
    SDL_Window* sdl = window ? (SDL_Window*)SysWindowNative(window) : nullptr;
    if ((when & SYSIN_COOP_FOREGROUND) && !sdl) return SYSIN_ERR_INVALIDPARAM;
    if (dev->acquired) return SYSIN_ERR_FAIL; // not while acquired
    dev->windowId = sdl ? SDL_GetWindowID(sdl) : 0;
    dev->coop = flags;
    return SYSIN_OK;
}

bool _SysInputMayAcquire(const SysInputDevice* dev)
{
    if (!(dev->coop & SYSIN_COOP_FOREGROUND)) return true;
    return dev->windowId != 0 && dev->windowId == _SysFocusWindow;
}

// Every change of hands starts with an empty buffer.
static void _SysInputSetAcquired(SysInputDevice* dev, bool acquired, bool lost)
{
    dev->acquired = acquired;
    dev->lost = lost;
    dev->events.clear();
    dev->overflow = false;
    if (dev->kind == SYSDEV_CONTROLLER) _SysJoystickForget(dev);
}

int32_t SysInputDeviceAcquire(SysInputDevice* dev)
{
    if (!dev) return SYSIN_ERR_INVALIDPARAM;
    if (!dev->coop) return SYSIN_ERR_INVALIDPARAM;
    if (dev->acquired) return SYSIN_FALSE;
    if (!_SysInputMayAcquire(dev)) return SYSIN_ERR_OTHERAPPHASPRIO;
    if (dev->kind == SYSDEV_CONTROLLER && !SDL_JoystickGetAttached(dev->joystick))
        return SYSIN_ERR_INPUTLOST;
    _SysInputSetAcquired(dev, true, false);
    return SYSIN_OK;
}

int32_t SysInputDeviceUnacquire(SysInputDevice* dev)
{
    if (!dev) return SYSIN_ERR_INVALIDPARAM;
    if (!dev->acquired) return SYSIN_FALSE;
    _SysInputSetAcquired(dev, false, false);
    return SYSIN_OK;
}

// Taken away (focus lost, controller unplugged): the next read reports input lost.
void _SysInputLose(SysInputDevice* dev)
{
    if (dev->acquired) _SysInputSetAcquired(dev, false, true);
}

static void _SysInputFocusLost(uint32_t windowId)
{
    if (_SysFocusWindow == windowId) _SysFocusWindow = 0;
    // No key-ups will come while the window is behind: nothing stays held.
    memset(_SysKeyState, 0, sizeof _SysKeyState);
    for (SysInputDevice* d : _SysInputDevices)
        if ((d->coop & SYSIN_COOP_FOREGROUND) && d->windowId == windowId) _SysInputLose(d);
}

static void _SysInputKey(int code, bool pressed)
{
    if (!code) return;
    uint8_t now = pressed ? SYSIN_KEY_PRESSED : 0;
    // Only changes are events: SDL may repeat a release the keyboard already had.
    if (_SysKeyState[code] == now) return;
    _SysKeyState[code] = now;
    for (SysInputDevice* d : _SysInputDevices)
    {
        if (d->kind != SYSDEV_KEYBOARD || !d->acquired) continue;
        if (d->events.size() >= d->bufferSize)
        {
            d->overflow = true; // the newest events are the ones lost
            continue;
        }
        d->events.push_back({(uint32_t)code, now});
    }
}

void _SysInputOnEvent(const void* sdlEvent)
{
    const SDL_Event* e = (const SDL_Event*)sdlEvent;
    switch (e->type)
    {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e->key.repeat) return; // the keyboard reports changes, never repeats
            _SysInputKey(SysKeyCodeFromScancode(e->key.keysym.scancode), e->type == SDL_KEYDOWN);
            return;
        case SDL_WINDOWEVENT:
            if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                _SysFocusWindow = e->window.windowID;
            else if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                _SysInputFocusLost(e->window.windowID);
            return;
        default: return;
    }
}
