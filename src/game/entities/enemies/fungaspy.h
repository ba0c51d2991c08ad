// The FungaSpy: an enemy that sweeps a scan beam to and fro and calls the
// others when the beam finds a creature.
#pragma once
#include "game/entities/enemies/enemy.h"
#include "game/entity/entitydef.h"
#include "platform/core/timer.h"

struct Model;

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
// The kind's row of the enemies' table: a FungaSpy with the block's own keys (def null: none).
Enemy* WorldEntityMakeFungaSpy(const EntityDef* def);

// Animation states of its model.
#define FUNGASPY_STATE_WATCH 0 // the sweep runs only in it
#define FUNGASPY_STATE_HURT 1
#define FUNGASPY_STATE_DEATH 2
#define FUNGASPY_STATE_ALARM 3

// Sweeps its facing by the scan half-angle to either side of the way it was placed, at its
// turn speed, resting at each end; a Spike rises under a creature its beam falls on.
class FungaSpy : public Enemy
{
public:
    // The map's keys that are given set the scan; without them the sweep has width 0, the
    // beam length 0 and the ends no rest. The scan speed is the turn speed until the
    // definition file names one.
    explicit FungaSpy(const FungaSpySettings& keys = FungaSpySettings());
    ~FungaSpy() override; // the spike model; the beam ends with its owner
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_FUNGASPY;
    }

    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    void SetScanAngle(float radians);
    void SetScanLength(float length);
    void SetScanDelay(double ms);

    float scanAngle = 0;  // half the sweep, radians
    float scanLength = 0; // the beam's length
    bool started = false;
    float sweepMin = 0, sweepMax = 0;
    float sweepAngle = 0; // from the base facing, radians
    vec3 baseFacing = {0, 0, -1};
    float sweepSign = 1.0f;
    Model* spikeModel = nullptr; // owned
    float spikeSpeed = 0;
    bool pausing = false;
    Timer pauseTimer;
    ObjectID beam = NULL_OBJECTID; // its ScanBeam

private:
    void LoadData(IniFile* ini);
    void MakeBeam();
    void Watch();
    void Alarm(Creature* c);
};
