// The Block's keys and loader. Until the class is there a block is read into
// its settings and reported as not loaded.
#include "game/entities/block.h"

void WorldEntityReadBlock(World*, const EntityDef* def, BlockSettings* out)
{
    *out = BlockSettings();
    EntityKeyPath(def, "debrisModel", &out->debrisModel);
    out->pushable = EntityKeyFlag(def, "bPushable");
}

// The class, when it comes, is constructed here, takes the common keys (WorldEntityLoadCommon)
// and then its settings, and the loader returns 1.
int WorldEntityLoadBlock(World* world, QBSP*, const EntityDef* def)
{
    BlockSettings settings;
    WorldEntityReadBlock(world, def, &settings);
    return 0;
}
