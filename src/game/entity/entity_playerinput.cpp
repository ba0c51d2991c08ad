// The record of the player's actions this frame that the World fills and the game reads.
#include "game/entity/playerinput.h"

// Keeps one shared record of actions that PlayerInputSet replaces whole and the queries read by
// action number; a number out of range answers false instead of indexing past the arrays.
static PlayerInput s_input;

static bool _Valid(int action)
{
    return action >= 0 && action < INPUT_ACTIONS;
}

bool PlayerInput::IsDown(int action) const
{
    return _Valid(action) && held[action];
}

bool PlayerInput::IsPressed(int action) const
{
    return _Valid(action) && pressed[action];
}

bool PlayerInput::IsReleased(int action) const
{
    return _Valid(action) && released[action];
}

bool PlayerInput::IsDoubleTapped(int action) const
{
    return _Valid(action) && doubleTapped[action];
}

bool PlayerInput::AnyButtonReleased() const
{
    // Starts at INPUT_A, so the release of an action numbered below it does not count.
    for (int a = INPUT_A; a < INPUT_ACTIONS; ++a)
        if (released[a]) return true;
    return false;
}

const PlayerInput& PlayerInputGet()
{
    return s_input;
}

void PlayerInputSet(const PlayerInput& in)
{
    s_input = in;
}
