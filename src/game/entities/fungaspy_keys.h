// The FungaSpy's own keys of an Enemy block, which the Enemy block's record
// holds.
#pragma once
#include "game/entity/entitydef.h"

// A FungaSpy's own keys of an Enemy block; each unset keeps the kind's own default.
struct FungaSpySettings
{
    bool hasScanAngle = false;
    bool hasScanLength = false;
    bool hasScanDelay = false;
    bool hasScanSpeed = false;
    float scanAngle = 0;  // half the sweep, radians (scanAngle is in degrees)
    float scanLength = 0; // the beam's length
    double scanDelay = 0; // ms the sweep rests at each end
    float scanSpeed = 0;  // the turn speed until the definition file names one
};

// scanAngle, scanLength, scanDelay, scanSpd.
void WorldEntityReadFungaSpy(const EntityDef* def, FungaSpySettings* out);
