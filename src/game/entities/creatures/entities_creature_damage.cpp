// What happens to a creature: hits and death, teleports, freezing and stuns.
#include <algorithm>

#include "game/entities/creatures/creature.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/mapobjects/block.h"
#include "game/entities/projectiles/boxes.h"
#include "game/world/world.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"

// The carried baby of a dying carrier is put down as a new baby where the copy was, keeping
// the first baby's home.
static void _DropCarried(Creature* carrier)
{
    KivKiv* k = IDPoolGet<KivKiv>(carrier->GetHandle());
    if (!k || !k->IsCarrying()) return;
    vec3 spawn = {0, 0, 0};
    ModelInstance* copy = k->DetachCarried(&spawn);
    float at[3];
    InstanceGetWorldOrigin(copy, at);
    InstanceDetach(copy);
    const vec3 where = {at[0], at[1], at[2]};
    Creature* baby = CurrentWorld->SpawnKivKiv("BabyKivKiv", where, nullptr);
    if (!baby)
    {
        InstanceRelease(&copy);
        return;
    }
    baby->SetModel(copy);
    baby->SetPosition(where);
    baby->SetDirection(baby->GetDirection());
    // The copy was playing the hug: a baby on its own stands.
    baby->SetState(CREATURE_STATE_IDLE);
    baby->home = spawn;
}

bool Creature::Damage(int n)
{
    if (flags & EF_INVULNERABLE) return false;
    // A second hit in the frame of death would make a second corpse of the same creature.
    if (flags & EF_DEAD) return false;
    SetEffect(nullptr);
    if (ModelInstance* inst = GetModel()) InstanceSetPlayOnce(inst, false);
    // A script's hit of a negative amount heals, no further than the most a creature holds.
    hp = (int32_t)std::clamp<int64_t>((int64_t)hp - n, 0, CREATURE_HP_MAX);
    if (hp > 0)
    {
        SetEffect(new HurtBlinkEffect(id, HurtInvulDelay));
        SetState(GetHurtAnim());
        OnMessage(MSG_HURT, n, 0);
        return true;
    }
    if (!CurrentWorld) return true;
    OnKilled();
    return true;
}

void Creature::OnKilled()
{
    _DropCarried(this);
    CurrentWorld->AddCorpse(this, GetDeathAnim());
    flags |= EF_DEAD;
}

// The effect before a teleport: a running teleport refuses another, anything else ends.
static bool _TeleportAllowed(Creature* c)
{
    if (!c->effect) return true;
    if (c->effect->type == CREATURE_EFFECT_TELEPORT) return false;
    c->SetEffect(nullptr);
    return true;
}

// The jump itself: a probe tries the creature's box at the destination and starts the waiting
// fade one physics step later, or cancels it when something solid stands there.
static void _TeleportBegin(Creature* c, const vec3& destination)
{
    new TeleportProbe(c->id, destination);
}

void Creature::Teleport(const vec3& destination)
{
    if (!_TeleportAllowed(this)) return;
    _TeleportBegin(this, destination);
}

void Creature::TeleportToTarget(const char* target)
{
    if (!_TeleportAllowed(this)) return;
    vec3 at;
    if (!CurrentWorld || !CurrentWorld->GetTarget(target, &at)) return;
    _TeleportBegin(this, at);
}

void Creature::FreezeIntoBlock(Texture* ice, Model* debris)
{
    if (flags & (EF_INVULNERABLE | EF_PUSHABLE)) return;
    SetEffect(nullptr);
    // The block of ice takes the creature's model, its textures iced and its animation
    // stopped, and breaks into the debris.
    ModelInstance* inst = GetModel();
    if (inst)
    {
        InstanceAddRef(inst);
        InstanceSetAnimStop(inst, true);
        for (uint32_t i = 0; i < InstanceGetMaterialCount(inst); ++i)
            InstanceSetTexture(inst, (int)i, ice);
    }
    Block* block = new Block();
    block->SetModel(inst);
    if (debris) block->SetDebrisModel(ModelAddRef(debris));
    block->SetPosition(position);
    for (int i = 0; i < 3; ++i)
    {
        block->box.min[i] = box.min[i];
        block->box.max[i] = box.max[i];
    }
    block->box.radius = 0;
    block->box.BuildPlanes();
    if (!CurrentWorld) return;
    flags |= EF_DEAD;
    PlaySound(SOUND_FROZEN);
}

bool Creature::Stun(double ms)
{
    if (flags & (EF_ONCE | EF_INVULNERABLE)) return false;
    SetEffect(nullptr);
    SetEffect(new StunEffect(id, ms));
    return true;
}
