// Debris: pieces of a model thrown out, falling and bouncing off the level
// through the game's collision test, fading out; a breaking block.
#include "gfx/fx/fx_local.h"

// Model instances are not part of the engine yet: debris cannot be made.
int fxDebrisFunc(FX*, int msg, intptr_t)
{
    return msg == FX_INIT ? 0 : 1;
}
