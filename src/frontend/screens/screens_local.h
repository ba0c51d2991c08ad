// What the screens share: the way forward to a sub-screen and the answer of a
// screen without graphics of its own to its transitions.
#pragma once
#include <cstdint>

// A screen below the current one: the current one closes and is kept, the next one opens. A
// screen without its file leaves the current one open (the engine logs the missing file).
void _ScreenForward(int index);
// The handlers' part of a transition is always done at once: true for the transition's update.
bool _ScreenTransitionUpdate(int message, intptr_t a);
