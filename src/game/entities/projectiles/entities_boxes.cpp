// The owner-bound boxes: push, wrench, hit boxes and the teleport probe.
#include "game/entities/projectiles/boxes.h"

#include <cmath>

#include "game/entities/creatures/creature.h"
#include "gfx/scene/instance.h"
#include "platform/core/timer.h"

namespace
{

// A box centred on its entity: corners -h and +h, radius the length of h.
void _CentredBox(Entity* e, const vec3& h)
{
    const float half[3] = {h.x, h.y, h.z};
    for (int k = 0; k < 3; k++)
    {
        e->box.min[k] = -half[k];
        e->box.max[k] = half[k];
    }
    e->box.radius = sqrtf(h.x * h.x + h.y * h.y + h.z * h.z);
    e->box.BuildPlanes();
}

// Another entity's corners and radius.
void _CopyBox(Entity* e, const Entity* from)
{
    for (int k = 0; k < 3; k++)
    {
        e->box.min[k] = from->box.min[k];
        e->box.max[k] = from->box.max[k];
    }
    e->box.radius = from->box.radius;
    e->box.BuildPlanes();
}

// A box ends with the owner's animation it belongs to (or at once when there is none to wait
// for); true when it ended.
bool _EndedWithAnim(Projectile* box, const Entity* owner)
{
    ModelInstance* inst = owner->GetModel();
    if (inst && !InstanceIsStateEnd(inst)) return false;
    box->flags |= EF_DEAD;
    return true;
}

// A joint of the owner's model in the world; false for an unknown joint or no model.
bool _Joint(const Entity* owner, int joint, vec3* out)
{
    ModelInstance* inst = owner->GetModel();
    if (!inst || joint < 0) return false;
    float p[3];
    InstanceGetJointPos(inst, joint, p);
    *out = {p[0], p[1], p[2]};
    return true;
}

// The owner's attack is cut short: its model back to the first state.
void _CutShort(Entity* owner)
{
    if (ModelInstance* inst = owner->GetModel()) InstanceSetState(inst, 0);
}

} // namespace

PushBox::PushBox(const ObjectID& owner, float speed)
    : Projectile(PROJECTILE_PUSHBOX, owner), speed(speed)
{
    Entity* o = GetOwnerEntity();
    if (!o) return;
    flags |= EF_NOMAPCOLLIDE | EF_PASS;
    _CopyBox(this, o);
    const vec3 f = o->direction;
    const float ahead = 2 * o->box.radius;
    start = {o->position.x + f.x * ahead, o->position.y + f.y * ahead, o->position.z + f.z * ahead};
    SetPosition(start);
    SetDirection(f);
}

int PushBox::OnMessage(int msg, intptr_t a, intptr_t b)
{
    if (msg != MSG_UPDATE) return Projectile::OnMessage(msg, a, b);
    Entity* o = GetOwnerEntity();
    if (_EndedWithAnim(this, o)) return 1;
    // Put back where its own advance has brought it: stopped against a block in the last
    // step, it would fall behind the block it carried and miss it now and then (the more
    // often, the shorter the frames), and the push would end early.
    SetPosition({start.x + direction.x * travelled, start.y + direction.y * travelled,
                 start.z + direction.z * travelled});
    const float step = (float)ScaleByFrameTime(speed);
    velocity = {direction.x * step, direction.y * step, direction.z * step};
    travelled += step;
    return 1;
}

WrenchBox::WrenchBox(const ObjectID& owner, const vec3& half, int jointA, int jointB)
    : Projectile(PROJECTILE_WRENCHBOX, owner), joints{jointA, jointB}
{
    flags |= EF_NOMAPCOLLIDE;
    _CentredBox(this, half);
}

int WrenchBox::OnMessage(int msg, intptr_t a, intptr_t b)
{
    if (msg != MSG_UPDATE) return Projectile::OnMessage(msg, a, b);
    Entity* o = GetOwnerEntity();
    if (_EndedWithAnim(this, o)) return 1;
    // Facing its owner's way, so that what it touches sees where it comes from.
    SetDirection(o->direction);
    vec3 pa, pb;
    if (_Joint(o, joints[0], &pa) && _Joint(o, joints[1], &pb))
    {
        SetPosition(pa);
        velocity = {pb.x - pa.x, pb.y - pa.y, pb.z - pa.z};
    }
    return 1;
}

HitBox::HitBox(const ObjectID& owner, const vec3& half, int joint)
    : Projectile(PROJECTILE_HITBOX, owner), joint(joint)
{
    _CentredBox(this, half);
}

void HitBox::Place(Entity* o)
{
    vec3 p;
    if (!_Joint(o, joint, &p)) return;
    SetPosition(p);
    SetDirection(o->direction);
    velocity = o->direction;
}

int HitBox::OnMessage(int msg, intptr_t a, intptr_t b)
{
    Entity* o = GetOwnerEntity();
    if (msg == MSG_UPDATE)
    {
        if (_EndedWithAnim(this, o))
            spent = true;
        else
            Place(o);
        return 1;
    }
    if (msg != MSG_HITMAP && msg != MSG_COLLIDE) return Projectile::OnMessage(msg, a, b);
    // Ended already (a wall or a first creature in this physics step, or with the attack): it
    // hurts no second one. A box that the thing it touched has just taken out (every map object
    // absorbs it) still tells its owner.
    if (!o || spent) return 1;
    spent = true;
    flags |= EF_DEAD;
    bool hurt = false;
    if (msg == MSG_COLLIDE)
    {
        Entity* e = (Entity*)a;
        Creature* foe = IDPoolGet<Creature>(e->id);
        if (foe && e->type != o->type && !(e->flags & EF_DOOR)) hurt = foe->Damage(1);
    }
    // A miss, a refused hit or anything but a foe cuts the attack short.
    if (!hurt) _CutShort(o);
    PlaySound(TellOwner(hurt ? SHOTDONE_HIT : SHOTDONE_MISSED));
    return 1;
}

SegmentHitBox::SegmentHitBox(const ObjectID& owner, const vec3& half, int jointA, int jointB)
    : HitBox(owner, half, jointA), jointB(jointB)
{
}

void SegmentHitBox::Place(Entity* o)
{
    // Facing its owner's way whatever the weapon's sweep, as the plain hit box does.
    SetDirection(o->direction);
    vec3 pa, pb;
    if (!_Joint(o, joint, &pa) || !_Joint(o, jointB, &pb)) return;
    SetPosition(pa);
    velocity = {pb.x - pa.x, pb.y - pa.y, pb.z - pa.z};
}

TeleportProbe::TeleportProbe(const ObjectID& who, const vec3& to)
    : Projectile(PROJECTILE_TELEPORTPROBE, who), destination(to), creature(who)
{
    Creature* c = IDPoolGet<Creature>(who);
    if (c) _CopyBox(this, c);
    // At the destination from the start: a probe made during the entity walk meets the
    // physics step there, not at the map's origin.
    SetPosition(to);
    if (!c) return;
    TeleportEffect* t = new TeleportEffect(who, to);
    c->SetEffect(t);
    teleport = t;
}

TeleportProbe::~TeleportProbe()
{
    Creature* c = IDPoolGet<Creature>(creature);
    if (!c || c->GetEffectType() != CREATURE_EFFECT_TELEPORT || c->effect != teleport) return;
    if (c->effect->started) return;
    // Left waiting, the creature would stay untouchable and could never teleport again.
    c->SetEffect(nullptr);
}

int TeleportProbe::OnMessage(int msg, intptr_t a, intptr_t b)
{
    if (msg == MSG_COLLIDE)
    {
        if (!(((Entity*)a)->flags & EF_NONSOLID)) state = PROBE_BLOCKED;
        return 1;
    }
    if (msg != MSG_UPDATE) return Projectile::OnMessage(msg, a, b);
    Creature* c = IDPoolGet<Creature>(creature);
    if (!c)
    {
        flags |= EF_DEAD;
        return 1;
    }
    SetPosition(destination);
    const bool waiting = c->GetEffectType() == CREATURE_EFFECT_TELEPORT && c->effect == teleport;
    switch (state)
    {
        case PROBE_NEW:
            state = PROBE_CLEAR; // decided after the next physics step
            return 1;
        case PROBE_BLOCKED:
            if (waiting) c->SetEffect(nullptr);
            break;
        default:
            if (waiting) c->effect->Start();
            break;
    }
    flags |= EF_DEAD;
    return 1;
}
