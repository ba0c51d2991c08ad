// The Turret's keys and loader. Until the class is there a block is read into
// its settings and reported as not loaded.
#include "game/entities/turret.h"

void WorldEntityReadTurret(World*, const EntityDef* def, TurretSettings* out)
{
    *out = TurretSettings();
    int active = 1;
    out->inactive = EntityKeyInt(def, "bActive", &active) && active == 0;
    EntityKeyPath(def, "ProjModel", &out->shotModel);
    EntityKeyPath(def, "TextureFX", &out->trailTexture);
    EntityKeyColor(def, "clrFX", ',', 3, out->trailColor);
    EntityKeyFloat(def, "spd", &out->shotSpeed);
    EntityKeyDouble(def, "delay", &out->delay);
}

// The class, when it comes, is constructed here, takes the common keys (WorldEntityLoadCommon)
// and then its settings, and the loader returns 1.
int WorldEntityLoadTurret(World* world, QBSP*, const EntityDef* def)
{
    TurretSettings settings;
    WorldEntityReadTurret(world, def, &settings);
    return 0;
}
