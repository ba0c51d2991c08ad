// What the screens share: the ways forward and back between screens.
#pragma once
#include <cstdint>

void _ScreenForward(int index); // the current screen closes and is kept, the next one opens
void _ScreenBack();             // the current screen closes for good, the one below opens
// The handlers' part of a transition is always done at once.
bool _ScreenTransitionUpdate(int message, intptr_t a);
