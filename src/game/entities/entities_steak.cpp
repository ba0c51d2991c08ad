// The Steak's loader. Until the class is there a block is reported as not
// loaded.
#include "game/entities/steak.h"

void WorldEntityReadSteak(World*, const EntityDef*, SteakSettings* out)
{
    *out = SteakSettings();
}

// The class, when it comes, is constructed here and takes the common keys
// (WorldEntityLoadCommon), and the loader returns 1.
int WorldEntityLoadSteak(World* world, QBSP*, const EntityDef* def)
{
    SteakSettings settings;
    WorldEntityReadSteak(world, def, &settings);
    return 0;
}
