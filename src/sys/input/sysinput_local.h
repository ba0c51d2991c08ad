// The records shared by the keyboard and controller halves of the input stand-in.
#pragma once
#include "sys/input/sysinput.h"

#include <SDL2/SDL.h>
#include <deque>

enum SysDeviceKind
{
    SYSDEV_KEYBOARD,
    SYSDEV_CONTROLLER
};

struct SysAxisRange
{
    int32_t min, max;
};

struct SysInputDevice
{
    SysInput* owner;
    SysDeviceKind kind;
    uint32_t windowId; // 0 until a cooperative level names a window
    uint32_t coop;     // 0 until a cooperative level is set
    bool acquired;
    bool lost; // taken away by a focus loss or an unplugging, until acquired again
    // keyboard
    std::deque<SysKeyEvent> events;
    uint32_t bufferSize;
    bool overflow;
    // controller
    SDL_Joystick* joystick;
    int32_t instance;
    SysAxisRange ranges[SYSIN_MAX_AXES];
    // Pressed since the last state read, or an axis at one of its ends: kept until read once,
    // so that a press shorter than a frame is still seen.
    bool pressedSince[SYSIN_MAX_BUTTONS];
    int16_t axisEnd[SYSIN_MAX_AXES]; // the end reached (-32768 or 32767), 0 for none
};

struct SysInput
{
    int devices; // devices made and not yet released
};

extern std::vector<SysInputDevice*> _SysInputDevices; // every device of every input system
extern uint8_t _SysKeyState[256];                     // the keys held, as the pump has seen them
extern uint32_t _SysFocusWindow;                      // SDL id of the focused window, 0 for none

void _SysInputOnEvent(const void* sdlEvent); // the pump's hook
bool _SysInputMayAcquire(const SysInputDevice* dev);
void _SysInputLose(SysInputDevice* dev);
void _SysJoystickClose(SysInputDevice* dev);
int _SysJoystickWatch(void* unused, SDL_Event* e); // the presses of every open controller
void _SysJoystickForget(SysInputDevice* dev);      // nothing kept of what came before
