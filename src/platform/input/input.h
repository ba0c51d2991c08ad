// Input: the keyboard and game controllers as per-frame key, button and
// direction states (idle, held, released this frame). The game acts on releases.
#pragma once
#include <cstdint>

#include "sys/input/sysinput.h"

struct IniFile;

#define INPX_HELD 0x80    // a key, button or direction held
#define INPX_RELEASED 1   // released this frame (for exactly one frame)
#define INPX_KEY_F12 0x58 // the frame-rate display key

// An open game controller; two controllers of one product share one record.
struct INPXJoystick
{
    int index; // position in the controller list when opened
    SysInputDevice* device;
    SysJoyState state;     // the last state read
    int axisMin, axisMax;  // the range set on every axis
    uint8_t directions[4]; // 0 left, 1 right, 2 up, 3 down
    uint8_t buttons[32];
    uint8_t staleDirections[4]; // 1: held through a clear, idle until let go
    uint8_t staleButtons[32];
    int refCount;               // holders beyond the first
    char name[SYSIN_NAME_SIZE]; // product name
};

// Set-up and shutdown.
int INPXInit(SysWindow* window, void* instance, uint32_t coopFlags); // 1: input system up
SysWindow* INPXWindow();                                             // the window given to INPXInit
int INPXKeyboardInit(SysWindow* window); // (re)creates the buffered system keyboard; 1/0
void INPXKeyboardRelease();
void INPXShutdown(); // keyboard, joysticks, the input system and the list

// Keyboard (codes 0..255: PC scan-code set 1, extended keys at code | 0x80).
int INPXKeyboardUpdate(); // reads this frame's key events; once per frame
bool INPXKeyDown(int code);
bool INPXKeyReleased(int code);
bool INPXKeyboardAnyDown();
bool INPXKeyboardAnyReleased();
// Every key idle; a key held now stays idle until it is let go (no release is seen then)
// and pressed again, so that what was held for one screen does not act on the next.
void INPXKeyboardClear();
void INPXKeyName(int code, char* out, int size); // display name, "" when there is none

// Game controllers.
int INPXJoystickEnum(); // lists the attached controllers; 1/0
int INPXJoystickCount();
void INPXJoystickGetName(int index, char* out, int size); // "" outside the list
int INPXJoystickFind(const char* name); // first index of exactly that product name, or -1
// Opens controller index with every axis set to [min, max]; null when that fails.
INPXJoystick* INPXJoystickInit(SysWindow* window, int index, int axisMin, int axisMax);
void INPXJoystickRelease(INPXJoystick** joystick); // drops one holder; the pointer is kept
void INPXJoystickReleaseAll();
int INPXJoystickUpdate(INPXJoystick* joystick); // polls; once per frame
bool INPXJoystickButtonDown(const INPXJoystick* joystick, int n);
bool INPXJoystickButtonReleased(const INPXJoystick* joystick, int n);
bool INPXJoystickDirDown(const INPXJoystick* joystick, int n);
bool INPXJoystickDirReleased(const INPXJoystick* joystick, int n);
bool INPXJoystickAnyButtonReleased(const INPXJoystick* joystick);
bool INPXJoystickAnyDirReleased(const INPXJoystick* joystick);
void INPXJoystickClear(INPXJoystick* joystick); // every button and direction idle, as above

// The ten actions the game asks for; the names are those of the "game.cfg" keys.
enum InputAction
{
    INPUT_UP,    // "UP"
    INPUT_DOWN,  // "DOWN"
    INPUT_LEFT,  // "LEFT"
    INPUT_RIGHT, // "RIGHT"
    INPUT_A,     // "A": use / ok
    INPUT_B,     // "B": look / cancel
    INPUT_C,     // "C": previous Kiv-Kiv
    INPUT_D,     // "D": next Kiv-Kiv
    INPUT_E,     // "E"
    INPUT_START, // "START": pause
    INPUT_ACTIONS
};

// Actions: each bound to one key and one joystick direction (UP..RIGHT, fixed) or button.
int InputInit(const IniFile* config); // controller, bindings and tapDelay from [input]; 1
void InputUpdate();                   // once per frame after the keyboard read
bool InputIsDown(int action);
bool InputIsReleased(int action);     // released this frame
bool InputIsDoubleTapped(int action); // pressed again within tapDelay ms of its release
bool InputAnyButtonReleased();        // any of A..START released this frame
void InputClear(); // every key and the controller idle; what is held stays so until let go
// Called at the end of each InputClear, so that what the game keeps of this frame's actions
// reads the clear as the device does; null for none.
void InputSetClearHook(void (*hook)());
INPXJoystick* InputGetJoystick();   // the bindings' controller, or null
int InputJoystickIndex();           // its index in the controller list, -1 when none is open
int InputJoystickSelect(int index); // opens another controller for the bindings; 1
void InputJoystickRelease();        // releases the bindings' controller (shutdown)
int InputBindingGet(bool keyboard, int action); // key code or joystick number; -1 for no action
void InputBindingSet(bool keyboard, int action, int code); // directions never change
void InputBindingsBackup();                                // both tables into the backup
void InputBindingsRestore();                               // both tables from the backup
void InputBindingsReset();                                 // both tables from the built-in defaults
int InputSaveBindings(IniFile* config); // [input] controller name and bindings, then saves; 1/0
