// The input options: the controller chosen among those attached
// (menu_options_input), and the key and controller-button set-up of the
// actions (menu_kb_cfg, menu_jstick_cfg), where a chosen action waits for the
// next key or button released and takes it from the action that had it.
#include <cstdio>

#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screen_options_local.h"
#include "platform/input/input.h"

// Turns menu messages into changes of the chosen controller and of the bindings. On the two set-up
// screens an activated item stores its action number in the shared OptionsState and switches
// navigation off; the updates that follow look for a release, swap the bindings through _Bind,
// then end the wait and write the item texts. A wait number of -1 means that nothing waits. Each
// set-up screen backs the bindings up on load, so that its restore item can undo what was changed
// since.
#define KEY_ESC 1
#define INPUT_ITEM_JOYSTICK 1
#define INPUT_ITEM_KEYS 2
#define INPUT_ITEM_BUTTONS 3
#define INPUT_ITEM_BACK 666
#define INPUT_TEXT_JOYSTICK 1002
#define KB_ITEM_BACK 11
#define KB_ITEM_DEFAULTS 12
#define KB_ITEM_RESTORE 13
#define JOY_ACTIONS 6 // A, B, C, D, E and START
#define JOY_ITEM_BACK 7
#define JOY_ITEM_DEFAULTS 8
#define JOY_ITEM_RESTORE 9
#define JOY_BUTTONS 32

namespace
{

// Steps through the controllers and wraps at both ends. With three attached, left from 0 starts at
// 3 and gives 2, and right from 2 would reach 3, the count, so it gives 0.
void _ChooseJoystick(int action)
{
    OptionsState& o = _OptionsState();
    if (action == INPUT_LEFT)
    {
        int i = o.joystick == 0 ? INPXJoystickCount() : o.joystick;
        o.joystick = i - 1;
    }
    else if (action == INPUT_RIGHT)
        o.joystick = o.joystick + 1 == INPXJoystickCount() ? 0 : o.joystick + 1;
    // Runs for other actions too, which select the same index again.
    InputJoystickSelect(o.joystick);
}

// The text of each action's item: its key or button, or the prompt while it waits.
void _BindingTexts(Menu* menu, int count, int waiting, bool keyboard)
{
    // Item ids go up by 1000 for each action: action 0 writes to 1001, action 3 to 4001.
    // Controller rows start at INPUT_A, so their row 0 is that action and not action 0.
    for (int i = 0; i < count; ++i)
    {
        char text[256];
        int action = keyboard ? i : INPUT_A + i;
        int code = InputBindingGet(keyboard, action);
        if (i == waiting)
            snprintf(text, sizeof text, "%s", keyboard ? "press any key" : "press any btn");
        else if (keyboard)
            INPXKeyName(code, text, sizeof text);
        else
            snprintf(text, sizeof text, "button %d", code);
        menu->SendItemMessage(1001 + 1000 * i, ITEMMSG_SETTEXT, (intptr_t)text, 0);
    }
}

// The waiting action takes the code; the first action of [first, last) that had it gets the
// waiting action's old code.
void _Bind(bool keyboard, int waiting, int first, int last, int code)
{
    // Read before anything is written, as the swap needs it. If the waiting action has key 30 and
    // another has 31, a release of 31 gives 30 to the other and 31 to the waiting one. Releasing
    // the key it already has changes nothing.
    int old = InputBindingGet(keyboard, waiting);
    for (int j = first; j < last; ++j)
        if (InputBindingGet(keyboard, j) == code)
        {
            InputBindingSet(keyboard, j, old);
            break;
        }
    InputBindingSet(keyboard, waiting, code);
}

// Ends the wait on the first update with a key released, whether it binds or cancels. If several
// keys are released at once, the lowest code is taken.
void _KeyWait(Menu* menu)
{
    OptionsState& o = _OptionsState();
    if (o.waitingKey < 0 || !INPXKeyboardAnyReleased()) return;
    // Esc cancels the wait.
    if (!INPXKeyReleased(KEY_ESC))
        for (int k = 0; k < 256; ++k)
            if (INPXKeyReleased(k))
            {
                _Bind(true, o.waitingKey, 0, INPUT_ACTIONS, k);
                break;
            }
    // Reached after Esc as well, since navigation was switched off when the wait began.
    menu->EnableNavigation(true);
    o.waitingKey = -1;
}

void _ButtonWait(Menu* menu)
{
    OptionsState& o = _OptionsState();
    const INPXJoystick* j = InputGetJoystick();
    if (o.waitingButton < 0) return;
    // A released direction or Esc wins over a button released in the same frame, so nothing is
    // bound then.
    bool cancel = INPXJoystickAnyDirReleased(j) || INPXKeyReleased(KEY_ESC);
    if (!cancel && !INPXJoystickAnyButtonReleased(j)) return;
    // Every button released is taken in turn: of two in one frame the higher ends bound.
    if (!cancel)
        for (int b = 0; b < JOY_BUTTONS; ++b)
            if (INPXJoystickButtonReleased(j, b))
                _Bind(false, INPUT_A + o.waitingButton, INPUT_A, INPUT_ACTIONS, b);
    menu->EnableNavigation(true);
    o.waitingButton = -1;
}

} // namespace

int MenuOptionsInputProc(Menu* menu, int message, intptr_t a, intptr_t b)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    const OptionsState& o = _OptionsState();
    switch (message)
    {
        case MENUMSG_BUTTON:
            // The message carries an input action and not an item, so the selected item decides
            // whether the press is meant for the controller row.
            if (b == 2 && menu->GetSelectedItemId() == INPUT_ITEM_JOYSTICK) _ChooseJoystick((int)a);
            return 1;
        case MENUMSG_ACTIVATE:
            if (a == INPUT_ITEM_KEYS) _ScreenForward(MENU_KB_CFG);
            if (a == INPUT_ITEM_BUTTONS && InputGetJoystick()) _ScreenForward(MENU_JSTICK_CFG);
            if (a == INPUT_ITEM_BACK) _ScreenBack();
            return 1;
        case MENUMSG_UPDATE:
        {
            // Stays "none" unless a controller is both chosen and attached.
            char name[SYSIN_NAME_SIZE] = "none";
            if (o.joystick != -1 && INPXJoystickCount() > 0)
                INPXJoystickGetName(o.joystick, name, sizeof name);
            menu->SendItemMessage(INPUT_TEXT_JOYSTICK, ITEMMSG_SETTEXT, (intptr_t)name, 0);
            return 1;
        }
        default: return 1;
    }
}

int MenuKbCfgProc(Menu* menu, int message, intptr_t a, intptr_t)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    OptionsState& o = _OptionsState();
    switch (message)
    {
        case MENUMSG_LOAD:
            InputBindingsBackup();
            o.waitingKey = -1;
            return 1;
        case MENUMSG_ACTIVATE:
            // Items count from 1 and actions from 0: item 5 makes action 4 wait. While one action
            // waits, activating another does not replace it.
            if (a >= 1 && a <= INPUT_ACTIONS && o.waitingKey < 0)
            {
                o.waitingKey = (int)a - 1;
                menu->EnableNavigation(false);
            }
            if (a == KB_ITEM_BACK) _ScreenBack();
            if (a == KB_ITEM_DEFAULTS) InputBindingsReset();
            if (a == KB_ITEM_RESTORE)
            {
                InputBindingsRestore();
                _ScreenBack();
            }
            return 1;
        case MENUMSG_UPDATE:
            // Before the texts, so a key just bound shows in the same update instead of the
            // prompt.
            _KeyWait(menu);
            _BindingTexts(menu, INPUT_ACTIONS, o.waitingKey, true);
            return 1;
        default: return 1;
    }
}

int MenuJstickCfgProc(Menu* menu, int message, intptr_t a, intptr_t)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    OptionsState& o = _OptionsState();
    switch (message)
    {
        case MENUMSG_LOAD:
            InputBindingsBackup();
            o.waitingButton = -1;
            return 1;
        case MENUMSG_ACTIVATE:
            // The wait number counts from INPUT_A here: item 1 stores 0, and _ButtonWait adds
            // INPUT_A again when it binds.
            if (a >= 1 && a <= JOY_ACTIONS && o.waitingButton < 0)
            {
                o.waitingButton = (int)a - 1;
                menu->EnableNavigation(false);
            }
            if (a == JOY_ITEM_BACK) _ScreenBack();
            if (a == JOY_ITEM_DEFAULTS) InputBindingsReset();
            // Puts back the bindings saved on load and leaves, while the back item leaves with the
            // changes kept.
            if (a == JOY_ITEM_RESTORE)
            {
                InputBindingsRestore();
                _ScreenBack();
            }
            return 1;
        case MENUMSG_UPDATE:
            // _ButtonWait passes the controller on without checking it, so this test has to come
            // first.
            if (!InputGetJoystick()) return 1;
            _ButtonWait(menu);
            _BindingTexts(menu, JOY_ACTIONS, o.waitingButton, false);
            return 1;
        default: return 1;
    }
}
