// The player's actions read from the input device into the record the game acts on: the World
// is the game's one reader of the device.
#include <algorithm>

#include "game/entity/playerinput.h"
#include "game/world/world.h"
#include "game/world/world_local.h"
#include "platform/input/input.h"

#define KEY_ESCAPE 1
#define KEY_ENTER 28

// Held at the World's last frame: what a press is told against.
static bool s_heldBefore[INPUT_ACTIONS];

// A clear of the device (a menu that opens, a change of game state) reaches the record at once:
// for the rest of the frame nothing reads held or released, as on the device, whose double taps
// stay as they were.
static void _WorldInputCleared()
{
    PlayerInput in = PlayerInputGet();
    std::fill(std::begin(in.held), std::end(in.held), false);
    std::fill(std::begin(in.pressed), std::end(in.pressed), false);
    std::fill(std::begin(in.released), std::end(in.released), false);
    in.escapeReleased = in.enterReleased = in.anyKeyHeld = false;
    PlayerInputSet(in);
}

const PlayerInput& WorldReadInput()
{
    InputSetClearHook(_WorldInputCleared);
    PlayerInput in = {};
    for (int a = 0; a < INPUT_ACTIONS; ++a)
    {
        in.held[a] = InputIsDown(a);
        in.pressed[a] = in.held[a] && !s_heldBefore[a];
        in.released[a] = InputIsReleased(a);
        in.doubleTapped[a] = InputIsDoubleTapped(a);
    }
    in.escapeReleased = INPXKeyReleased(KEY_ESCAPE);
    in.enterReleased = INPXKeyReleased(KEY_ENTER);
    in.anyKeyHeld = INPXKeyboardAnyDown();
    PlayerInputSet(in);
    return PlayerInputGet();
}

void _WorldReadFrameInput()
{
    const PlayerInput& in = WorldReadInput();
    std::copy(std::begin(in.held), std::end(in.held), s_heldBefore);
}

void _WorldResetInput()
{
    std::fill(std::begin(s_heldBefore), std::end(s_heldBefore), false);
    PlayerInputSet(PlayerInput{});
}
