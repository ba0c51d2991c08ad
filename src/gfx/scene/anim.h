// Animation states of an instance, read from the game's ".anm" files:
// an optional "delay=%d" line, "numStates=%d", then "s=%d e=%d d=%f" per state.
#pragma once
#include <cstdint>

struct AnimState
{
    int32_t first;  // first frame
    int32_t last;   // last frame
    double delay;   // ms per frame; 0 for a still state
    float duration; // ms, as read
};

#define ANIM_MAXSTATES 4096      // more states than any model has: the file is taken as corrupt
#define ANIM_MAXFRAMES (1 << 24) // frame numbers of a model without frames stay below this
