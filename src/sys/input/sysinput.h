// DirectInput 8 stand-in over SDL2: the system keyboard in buffered mode and
// game controllers, with DirectInput's key codes, cooperative levels and results.
// Key codes are PC scan-code set 1 with the extended (E0) keys at code | 0x80:
// the key bindings stored in "game.cfg" are such codes.
// The keyboard is fed by the message pump of sys/window (key repeats are dropped).
// A foreground device is lost when its window loses the focus; what was held is released.
// Left out: mice, force feedback, hats (POV) and sliders beyond eight axes.
// Left out: event time stamps and sequence numbers, device property pages.
// Left out: exclusive use against other programs (one process is all there is here).
// Left out: data formats (a keyboard reads key codes, a controller the joystick state).
// Left out: a controller unplugged and plugged back in is a new device, to be listed and opened
// again.
#pragma once
#include <cstdint>
#include <vector>

struct SysWindow;
struct SysInput;
struct SysInputDevice;

// Results, with DirectInput's values, since the game tests them by value.
#define SYSIN_OK 0
#define SYSIN_FALSE 1 // informational: the buffer overflowed, or the call had no effect
#define SYSIN_ERR_NOTIMPL ((int32_t)0x80004001u)
#define SYSIN_ERR_FAIL ((int32_t)0x80004005u)
#define SYSIN_ERR_DEVICENOTREG ((int32_t)0x80040154u)
#define SYSIN_ERR_OBJECTNOTFOUND ((int32_t)0x80070002u)
#define SYSIN_ERR_OTHERAPPHASPRIO ((int32_t)0x80070005u)
#define SYSIN_ERR_NOTACQUIRED ((int32_t)0x8007000Cu)
#define SYSIN_ERR_NOTINITIALIZED ((int32_t)0x80070015u)
#define SYSIN_ERR_INPUTLOST ((int32_t)0x8007001Eu)
#define SYSIN_ERR_INVALIDPARAM ((int32_t)0x80070057u)

// Cooperative levels.
#define SYSIN_COOP_EXCLUSIVE 0x1
#define SYSIN_COOP_NONEXCLUSIVE 0x2
#define SYSIN_COOP_FOREGROUND 0x4
#define SYSIN_COOP_BACKGROUND 0x8

#define SYSIN_KEY_PRESSED 0x80 // bit 7 of an event's data and of a key in the keyboard state
#define SYSIN_MAX_AXES 8       // x, y, z, rx, ry, rz, two sliders
#define SYSIN_MAX_BUTTONS 32
#define SYSIN_NAME_SIZE 260

struct SysKeyEvent
{
    uint32_t code; // key code
    uint32_t data; // SYSIN_KEY_PRESSED when pressed, 0 when released
};

struct SysJoyState
{
    int32_t axes[SYSIN_MAX_AXES];       // scaled to each axis's range; 0 for an absent axis
    uint8_t buttons[SYSIN_MAX_BUTTONS]; // SYSIN_KEY_PRESSED when held
};

struct SysControllerInfo
{
    int32_t instance;                  // identifies the attached controller
    char productName[SYSIN_NAME_SIZE]; // control characters become blanks
};

int32_t SysInputCreate(SysInput** out); // the input system; no controllers is no failure
void SysInputRelease(SysInput* input);  // releases every device it made
// The attached game controllers, in the system's order.
int32_t SysInputEnumControllers(SysInput* input, std::vector<SysControllerInfo>& out);
int32_t SysInputCreateKeyboard(SysInput* input, SysInputDevice** out);
int32_t SysInputCreateController(SysInput* input, int32_t instance, SysInputDevice** out);

void SysInputDeviceRelease(SysInputDevice* dev); // unacquires and frees
int32_t SysInputDeviceSetCooperativeLevel(SysInputDevice* dev, SysWindow* window, uint32_t flags);
int32_t SysInputDeviceAcquire(SysInputDevice* dev);   // SYSIN_FALSE when already acquired
int32_t SysInputDeviceUnacquire(SysInputDevice* dev); // SYSIN_FALSE when not acquired
// Keyboard: the event buffer (0 events until set) and its reading.
int32_t SysInputDeviceSetBufferSize(SysInputDevice* dev, uint32_t events);
// Takes up to *count events, oldest first; SYSIN_FALSE when events were lost since the last read.
int32_t SysInputDeviceGetEvents(SysInputDevice* dev, SysKeyEvent* out, uint32_t* count);
int32_t SysInputDeviceGetKeys(SysInputDevice* dev, uint8_t keys[256]); // the keys held now
// The display name of a key (ASCII; as the keyboard layout labels it where it can).
int32_t SysInputDeviceKeyName(SysInputDevice* dev, int code, char* out, int size);
// Controller: axes, polling and the state.
int SysInputDeviceAxisCount(SysInputDevice* dev);
int32_t SysInputDeviceSetAxisRange(SysInputDevice* dev, int axis, int32_t min, int32_t max);
int32_t SysInputDevicePoll(SysInputDevice* dev);
int32_t SysInputDeviceGetJoyState(SysInputDevice* dev, SysJoyState* out);

int SysKeyCodeFromScancode(int scancode); // the key code of an SDL scancode, 0 for none
int SysScancodeFromKeyCode(int code);     // the SDL scancode of a key code, 0 for none

// Test seam: key and focus events go onto the event queue and come in through the pump.
void SysInputInjectKey(int code, int pressed);
void SysInputInjectFocus(SysWindow* window, int focused);
// Test seam: virtual controllers (instance, or -1), driven by the test.
int32_t SysInputVirtualAttach(const char* name, int axes, int buttons);
int SysInputVirtualSetAxis(int32_t instance, int axis, int16_t value);
int SysInputVirtualSetButton(int32_t instance, int button, int pressed);
int SysInputVirtualDetach(int32_t instance);
