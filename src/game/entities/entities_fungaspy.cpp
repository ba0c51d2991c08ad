// The FungaSpy's keys of an Enemy block.
#include "game/entities/fungaspy.h"

// Starts from default settings and reads four scan keys, noting for each whether it was read; the
// angle turns from degrees to radians, 90 becoming about 1.571.
void WorldEntityReadFungaSpy(const EntityDef* def, FungaSpySettings* out)
{
    *out = FungaSpySettings();
    float degrees;
    if ((out->hasScanAngle = EntityKeyFloat(def, "scanAngle", &degrees)))
        out->scanAngle = degrees * 0.017453292f;
    out->hasScanLength = EntityKeyFloat(def, "scanLength", &out->scanLength);
    out->hasScanDelay = EntityKeyDouble(def, "scanDelay", &out->scanDelay);
    out->hasScanSpeed = EntityKeyFloat(def, "scanSpd", &out->scanSpeed);
}
