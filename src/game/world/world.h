// The running game world. For now the one thing of it that the entities and
// the camera reach: the level being played.
#pragma once

struct QBSP;

// The level of the running world, null when none is loaded. Entities move and hide their
// brush models in it, WorldTraceRay traces through it and the blob shadows are drawn while
// there is one. The world sets it as it loads and clears levels; until it does, tests do.
QBSP* WorldGetLevel();
void WorldSetLevel(QBSP* level);
