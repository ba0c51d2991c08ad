// The FungaSpy: its map keys, the sweep of its gaze, its beam and the spikes
// of its alarms.
#include "game/entities/enemies/entities_fungus_local.h"
#include "game/entities/enemies/fungaspy.h"
#include "game/entities/projectiles/beams.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"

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

Enemy* WorldEntityMakeFungaSpy(const EntityDef* def)
{
    FungaSpySettings keys;
    if (def) WorldEntityReadFungaSpy(def, &keys);
    return new FungaSpy(keys);
}

FungaSpy::FungaSpy(const FungaSpySettings& keys) : Enemy(ENEMY_FUNGASPY)
{
    // Placed without scanDelay it turns back at once.
    TimerInit(&pauseTimer, 0);
    if (keys.hasScanAngle) SetScanAngle(keys.scanAngle);
    if (keys.hasScanLength) SetScanLength(keys.scanLength);
    if (keys.hasScanDelay) SetScanDelay(keys.scanDelay);
    if (keys.hasScanSpeed) rotspd = keys.scanSpeed;
}

FungaSpy::~FungaSpy()
{
    if (spikeModel) ModelRelease(&spikeModel);
    spikeModel = nullptr;
}

void FungaSpy::SetScanAngle(float radians)
{
    scanAngle = radians;
}

void FungaSpy::SetScanLength(float length)
{
    scanLength = length;
}

void FungaSpy::SetScanDelay(double ms)
{
    TimerInit(&pauseTimer, ms);
}

int FungaSpy::OnMessage(int msg, intptr_t a, intptr_t)
{
    if (msg == MSG_LOADDATA)
        LoadData((IniFile*)a);
    else if (msg == MSG_UPDATE && GetModel())
        Watch();
    return 1;
}

void FungaSpy::LoadData(IniFile* ini)
{
    if (spikeModel) ModelRelease(&spikeModel);
    spikeModel = CreatureDefModel(ini, "special", "spikeModel");
    spikeSpeed = IniGetFloat(ini, "special", "spikeSpd");
    MakeBeam();
    // The model stays drawn while its beam reaches out of its box.
    if (ModelInstance* inst = GetModel())
    {
        float lo[3], hi[3];
        for (int i = 0; i < 3; ++i)
            lo[i] = box.min[i] - scanLength, hi[i] = box.max[i] + scanLength;
        InstanceSetBounds(inst, lo, hi);
    }
}

void FungaSpy::MakeBeam()
{
    ModelInstance* inst = GetModel();
    int eyeB = inst ? InstanceFindJoint(inst, "eye_b") : -1;
    int eyeE = inst ? InstanceFindJoint(inst, "eye_e") : -1;
    ScanBeam* b = new ScanBeam(GetHandle(), eyeB, eyeE, scanLength);
    beam = b->GetHandle();
}

void FungaSpy::Watch()
{
    if (!started)
    {
        sweepMin = -scanAngle;
        sweepMax = scanAngle;
        baseFacing = direction;
        started = true;
    }
    // A beam cut loose or destroyed is made again: a spy is never blind for good.
    if (!IDPoolGet<ScanBeam>(beam)) MakeBeam();

    int s = GetState();
    if (s != FUNGASPY_STATE_WATCH)
    {
        if (InstanceIsStateEnd(GetModel())) SetState(FUNGASPY_STATE_WATCH);
        return;
    }
    if (!pausing)
    {
        sweepAngle += (float)ScaleByFrameTime(rotspd) * sweepSign;
        SetDirection(_FungusRotateY(baseFacing, sweepAngle));
        // Not clamped: the angle may pass the end by one frame's turn.
        if ((sweepSign < 0 && sweepAngle <= sweepMin) || (sweepSign > 0 && sweepAngle >= sweepMax))
        {
            pausing = true;
            sweepSign = -sweepSign;
            TimerReset(&pauseTimer);
        }
    }
    else if (TimerExpired(&pauseTimer))
        pausing = false;

    // The last entity the beam met, in this frame's physics step or an earlier one: a creature
    // stays the target after it leaves the beam until the beam meets something else.
    Entity* b = IDPoolGet<Entity>(beam);
    if (!b) return;
    Creature* c = IDPoolGet<Creature>(b->hitEntity);
    if (c && c->type == ENTITY_KIVKIV && c->GetEffectType() == CREATURE_EFFECT_NONE) Alarm(c);
}

void FungaSpy::Alarm(Creature* c)
{
    SetState(FUNGASPY_STATE_ALARM);
    if (!spikeModel) return;
    ModelBounds mb;
    ModelGetBounds(&mb, spikeModel);
    vec3 p = c->GetPosition();
    vec3 start = {p.x, p.y - (c->box.max[1] + mb.radius), p.z};
    new Spike(GetHandle(), spikeModel, start, p.y, spikeSpeed);
}
