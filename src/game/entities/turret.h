// The Turret: fires model shots along its facing at a fixed period.
#pragma once
#include <cstdint>
#include <string>

#include "game/entity/entitydef.h"

class World;

// A turret's block: common keys, then bActive, ProjModel, TextureFX, clrFX, spd, delay.
struct TurretSettings
{
    bool inactive = false;    // bActive 0 sets EF_INACTIVE, as the common keys do
    std::string shotModel;    // ProjModel; empty: it never fires
    std::string trailTexture; // TextureFX; empty: it never fires
    uint8_t trailColor[3] = {255, 255, 255};
    float shotSpeed = 0;
    double delay = 0; // the firing period, ms
};

void WorldEntityReadTurret(World* world, const EntityDef* def, TurretSettings* out);
int WorldEntityLoadTurret(World* world, QBSP* level, const EntityDef* def);
