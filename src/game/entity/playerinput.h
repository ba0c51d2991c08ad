// The player's actions of one frame, as the World reads them from the input device first thing
// in its update (WorldReadInput), the way an engine hands its mover one command a frame: the
// creatures and the rest of the game act on this record, never on the device.
#pragma once
#include "platform/input/input.h" // the actions, INPUT_UP ... INPUT_START

struct PlayerInput
{
    bool held[INPUT_ACTIONS];
    bool pressed[INPUT_ACTIONS];      // held now, not at the World's frame before
    bool released[INPUT_ACTIONS];     // let go this frame
    bool doubleTapped[INPUT_ACTIONS]; // pressed again within the tap delay of its release
    // The keyboard's own keys the game states answer beside the actions: Escape and Enter let
    // go this frame, and any key at all held (the intro's skip).
    bool escapeReleased;
    bool enterReleased;
    bool anyKeyHeld;

    // An action outside the list is never held, pressed, released or tapped.
    bool IsDown(int action) const;
    bool IsPressed(int action) const;
    bool IsReleased(int action) const;
    bool IsDoubleTapped(int action) const;
    bool AnyButtonReleased() const; // any of A..START
};

const PlayerInput& PlayerInputGet();        // this frame's record; nothing held before a read
void PlayerInputSet(const PlayerInput& in); // the World's, when it reads the device
