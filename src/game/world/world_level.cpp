// The level of the running world.
#include "game/world/world.h"

namespace
{
QBSP* s_level = nullptr;
}

QBSP* WorldGetLevel()
{
    return s_level;
}

void WorldSetLevel(QBSP* level)
{
    s_level = level;
}
