// Test seam: events as the keyboard and the window system would send them,
// and virtual controllers. Everything goes through SDL, so the code under test
// runs its real paths.
#include "sys/input/sysinput_local.h"
#include "sys/window/syswindow.h"

#include <cstring>

// Feeds made-up input to SDL: key and focus changes are pushed onto its event queue, and virtual
// joysticks are attached, driven and detached. Pushed events change nothing until the queue is
// pumped. A virtual controller holds an open handle and one joystick subsystem reference from
// SysInputVirtualAttach until SysInputVirtualDetach gives both back, and the setters find that
// handle again by instance id.
void SysInputInjectKey(int code, int pressed)
{
    SDL_Event e;
    // Also leaves the repeat field 0; _SysInputOnEvent drops key events that have it set.
    memset(&e, 0, sizeof e);
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.windowID = _SysFocusWindow;
    e.key.keysym.scancode = (SDL_Scancode)SysScancodeFromKeyCode(code);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    SDL_PushEvent(&e);
}

void SysInputInjectFocus(SysWindow* window, int focused)
{
    SDL_Window* sdl = (SDL_Window*)SysWindowNative(window);
    if (!sdl) return;
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdl);
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

int32_t SysInputVirtualAttach(const char* name, int axes, int buttons)
{
    // SDL counts these starts, so each failure path below hands its own back.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
    SDL_VirtualJoystickDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = (Uint16)axes;
    desc.nbuttons = (Uint16)buttons;
    desc.name = name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
    {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    // The test's own handle drives the controller until it is detached.
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    if (!joy)
    {
        SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    // The instance id stays with the controller, while device indices shift as others come and go.
    return SDL_JoystickInstanceID(joy);
}

static SDL_Joystick* _SysVirtual(int32_t instance)
{
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return nullptr;
    // Finds only opened joysticks, which is why attaching keeps its handle open.
    return SDL_JoystickFromInstanceID(instance);
}

int SysInputVirtualSetAxis(int32_t instance, int axis, int16_t value)
{
    SDL_Joystick* joy = _SysVirtual(instance);
    // The value reaches readers at SDL's next joystick update, such as the one in
    // SysInputDevicePoll.
    return joy && SDL_JoystickSetVirtualAxis(joy, axis, value) == 0 ? 1 : 0;
}

int SysInputVirtualSetButton(int32_t instance, int button, int pressed)
{
    SDL_Joystick* joy = _SysVirtual(instance);
    return joy && SDL_JoystickSetVirtualButton(joy, button, pressed ? 1 : 0) == 0 ? 1 : 0;
}

int SysInputVirtualDetach(int32_t instance)
{
    SDL_Joystick* joy = _SysVirtual(instance);
    if (!joy) return 0;
    int n = SDL_NumJoysticks();
    int ok = 0;
    // Detaching takes a device index, so the current one is looked up from the id.
    for (int i = 0; i < n; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance)
        {
            ok = SDL_JoystickDetachVirtual(i) == 0;
            break;
        }
    SDL_JoystickClose(joy);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return ok;
}
