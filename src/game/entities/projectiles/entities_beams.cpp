// The beams and the whip: each frame they are laid anew along their owner's
// joints or facing, and the physics step's hits tell them what they met.
#include <algorithm>
#include <cmath>

#include "game/entities/creatures/creature.h"
#include "game/entities/projectiles/beams.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/audio/audio.h"
#include "platform/core/timer.h"

namespace
{

// A box centred on the projectile with the half extents.
void _BeamBox(Entity* e, const vec3& h)
{
    const float half[3] = {h.x, h.y, h.z};
    for (int i = 0; i < 3; ++i)
    {
        e->box.min[i] = -half[i];
        e->box.max[i] = half[i];
    }
    e->box.radius = sqrtf(h.x * h.x + h.y * h.y + h.z * h.z);
    e->box.BuildPlanes();
}

// Whether the model has the joint; a beam whose joint is missing stays where it was made.
bool _HasJoint(const ModelInstance* inst, int joint)
{
    return inst && inst->poses && joint >= 0 && (uint32_t)joint < inst->model->jointCount;
}

vec3 _JointPos(ModelInstance* inst, int joint)
{
    float p[3];
    InstanceGetJointPos(inst, joint, p);
    return {p[0], p[1], p[2]};
}

// The owner's model instance; null when the owner or its model is gone.
ModelInstance* _OwnerModel(const Projectile* p)
{
    Entity* o = p->GetOwnerEntity();
    return o ? o->GetModel() : nullptr;
}

// Sound n at the entity, facing its way (audio space); nothing for n below 0.
void _PlayAt(int n, const Entity* e)
{
    if (n < 0) return;
    SysAudioVector pos = {e->position.x, e->position.y, -e->position.z};
    SysAudioVector front = {e->direction.x, e->direction.y, -e->direction.z};
    KivKivSoundPlay(n, &pos, &front, nullptr);
}

} // namespace

FrostBeam::FrostBeam(const ObjectID& owner, const vec3& half, int a, int b, Texture* particles_,
                     Model* debris_, Texture* frozen_, uint8_t r, uint8_t g, uint8_t bl)
    : Projectile(PROJECTILE_FROSTBEAM, owner), jointA(a), jointB(b), color{r, g, bl}
{
    particles = particles_ ? TextureAddRef(particles_) : nullptr;
    debris = debris_ ? ModelAddRef(debris_) : nullptr;
    frozen = frozen_ ? TextureAddRef(frozen_) : nullptr;
    flags |= EF_PASS;
    ModelInstance* inst = _OwnerModel(this);
    if (!GetOwnerEntity()) return;
    _BeamBox(this, half);
    if (!inst) return;
    // The particles stream from joint a to joint b, following the owner's model.
    FXStreamParams p = {};
    p.texture = particles;
    p.r = r, p.g = g, p.b = bl;
    p.spawnInterval = 100.0;
    p.travelTime = 1000.0;
    p.fadeTime = 250.0;
    p.size = 5.0f;
    const float h[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i)
    {
        p.boxMin[i] = -h[i];
        p.boxMax[i] = h[i];
    }
    p.destJoint = b;
    p.maxParticles = 25;
    p.followAxis = 1;
    p.spawning = 1;
    stream = FXCreate(FX_STREAM, &p, -1, inst, a, nullptr);
}

FrostBeam::~FrostBeam()
{
    FXKill(stream);
    if (particles) TextureRelease(&particles);
    if (frozen) TextureRelease(&frozen);
    if (debris) ModelRelease(&debris);
}

int FrostBeam::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_UPDATE:
        {
            ModelInstance* inst = _OwnerModel(this);
            if (!_HasJoint(inst, jointA) || !_HasJoint(inst, jointB)) return 1;
            const vec3 from = _JointPos(inst, jointA), to = _JointPos(inst, jointB);
            SetPosition(from);
            velocity = {to.x - from.x, to.y - from.y, to.z - from.z};
            return 1;
        }
        case MSG_COLLIDE:
        {
            Entity* e = (Entity*)a;
            if (!IsFoe(e)) return 1;
            if (Creature* c = IDPoolGet<Creature>(e->GetHandle()))
                c->FreezeIntoBlock(frozen, debris);
            return 1;
        }
        default: return Projectile::OnMessage(msg, a, b);
    }
}

PullBeam::PullBeam(const ObjectID& owner, const vec3& half, float reach_, float pullSpeed_)
    : Projectile(PROJECTILE_PULLBEAM, owner), reach(reach_), pullSpeed(pullSpeed_)
{
    if (!GetOwnerEntity()) return;
    // It passes through walls and also meets what others pass through, such as items.
    flags |= EF_NOMAPCOLLIDE | EF_PASS | EF_TOUCHNONSOLID;
    _BeamBox(this, half);
}

int PullBeam::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_UPDATE:
        {
            Entity* o = GetOwnerEntity();
            if (!o) return 1;
            const vec3 f = o->direction, p = o->position;
            SetPosition({p.x + reach * f.x, p.y + reach * f.y, p.z + reach * f.z});
            SetDirection({-f.x, -f.y, -f.z});
            velocity = {-reach * f.x, -reach * f.y, -reach * f.z};
            return 1;
        }
        case MSG_COLLIDE:
        {
            Entity* e = (Entity*)a;
            if (!e || !(e->flags & EF_PULLABLE)) return 1;
            const float step = (float)ScaleByFrameTime(pullSpeed);
            const vec3 v = e->velocity;
            e->SetPosition(e->position);
            e->SetVelocity(
                {v.x + direction.x * step, v.y + direction.y * step, v.z + direction.z * step});
            return 1;
        }
        default: return Projectile::OnMessage(msg, a, b);
    }
}

ScanBeam::ScanBeam(const ObjectID& owner, int a, int b, float range_)
    : Projectile(PROJECTILE_SCANBEAM, owner), jointA(a), jointB(b), range(range_)
{
    flags |= EF_PASS;
    if (ModelInstance* inst = _OwnerModel(this))
    {
        float pa[3], pb[3];
        InstanceGetJointLocalPos(inst, a, pa);
        InstanceGetJointLocalPos(inst, b, pb);
        vec3 d = {pa[0] - pb[0], 0, pa[2] - pb[2]};
        const float len = sqrtf(d.x * d.x + d.z * d.z);
        // Joints on one vertical leave the beam without a direction of its own.
        if (len > 0) beamDirection = {d.x / len, 0, d.z / len};
    }
    _BeamBox(this, {1, 1, 1});
    box.radius = 1;
}

int ScanBeam::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_UPDATE:
        {
            Entity* o = GetOwnerEntity();
            ModelInstance* inst = o ? o->GetModel() : nullptr;
            if (!_HasJoint(inst, jointA)) return 1;
            SetPosition(_JointPos(inst, jointA));
            velocity = {o->direction.x * range, o->direction.y * range, o->direction.z * range};
            // The visible end stops where the last sweep met its first obstacle.
            float pa[3];
            InstanceGetJointLocalPos(inst, jointA, pa);
            const float reach = range * fraction;
            const float end[3] = {pa[0] + beamDirection.x * reach, 0,
                                  pa[2] + beamDirection.z * reach};
            InstanceSetJointOffset(inst, jointB, end, false);
            fraction = 1.0f;
            return 1;
        }
        case MSG_COLLIDE:
        {
            const HitRecord* hit = (const HitRecord*)b;
            if (!hit) return 1;
            if (hit->fraction > 0 && hit->fraction < fraction)
                fraction = hit->fraction;
            else if (fraction == 1.0f)
                fraction = hit->fraction;
            return 1;
        }
        case MSG_HITMAP:
        {
            const HitRecord* hit = (const HitRecord*)b;
            if (hit && fraction == 1.0f) fraction = hit->fraction;
            return 1;
        }
        default: return Projectile::OnMessage(msg, a, b);
    }
}

Whip::Whip(const ObjectID& owner, int joint_, float whipLength_, float whipSpd_, double stunMs,
           int grappleState_)
    : Projectile(PROJECTILE_WHIP, owner), grappleState(grappleState_), joint(joint_),
      whipLength(whipLength_), stunTime(stunMs), whipSpd(0)
{
    flags |= EF_PASS;
    Entity* o = GetOwnerEntity();
    if (o) SetDirection(o->direction);
    _BeamBox(this, {1, 1, 1});
    box.radius = 1;
    // Without a model there is no end joint to move: the whip does not move.
    if (o && o->GetModel()) whipSpd = whipSpd_;
}

Whip::~Whip()
{
    if (ModelInstance* inst = _OwnerModel(this))
    {
        const float zero[3] = {0, 0, 0};
        InstanceSetJointOffset(inst, joint, zero, false);
    }
}

int Whip::OnMessage(int msg, intptr_t a, intptr_t b)
{
    Entity* o = GetOwnerEntity();
    ModelInstance* inst = o ? o->GetModel() : nullptr;
    const bool grappling = inst && InstanceGetState(inst) == grappleState;
    switch (msg)
    {
        case MSG_UPDATE:
        {
            // A whip that cannot move would never reach its length and would hold its owner
            // in the lash for good.
            if (!(whipSpd > 0))
            {
                flags |= EF_DEAD;
                return 1;
            }
            if (!inst) return 1;
            float step = (float)ScaleByFrameTime(whipSpd);
            const vec3& d = extensionDirection;
            if (grappling)
            {
                // The end stays on the anchor while the owner travels toward it, the last step
                // no farther than the whip still reaches: the swing is as long at any frame rate.
                if (extension > 0) step = std::min(step, extension);
                extension -= step;
                const float back[3] = {-d.x * step, -d.y * step, -d.z * step};
                InstanceSetJointOffset(inst, joint, back, true);
                const vec3 f = o->direction;
                o->SetVelocity({f.x * step, f.y * step, f.z * step});
                if (extension <= 0)
                {
                    o->SetVelocity({0, 0, 0});
                    flags |= EF_DEAD;
                }
                return 1;
            }
            // Out at its whole length since the last step, whose sweep met no anchor: it ends.
            // Ended on the step that reached the length, a post met by that step's sweep would
            // set the pull going with no whip left to pull, the more often the longer the step.
            if (extension >= whipLength)
            {
                flags |= EF_DEAD;
                velocity = {0, 0, 0};
                return 1;
            }
            // The last step reaches the length and no farther, however long the frame.
            step = std::min(step, whipLength - extension);
            extension += step;
            if (!_HasJoint(inst, joint)) return 1;
            const float out[3] = {d.x * step, d.y * step, d.z * step};
            InstanceSetJointOffset(inst, joint, out, true);
            // The box sweeps from the owner to the tip, at the tip's height.
            const vec3 tip = _JointPos(inst, joint), p = o->position;
            SetPosition({p.x, tip.y, p.z});
            velocity = {tip.x - p.x, 0, tip.z - p.z};
            return 1;
        }
        case MSG_HITMAP:
            if (!grappling) flags |= EF_DEAD; // it ends on a wall
            return 1;
        case MSG_COLLIDE:
        {
            Entity* e = (Entity*)a;
            if (!o || !e) return 1;
            if (e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_STEAK)
            {
                if (inst && !grappling)
                {
                    InstanceSetState(inst, grappleState);
                    _PlayAt(TellOwner(SHOTDONE_ANCHORED), e);
                }
                return 1;
            }
            flags |= EF_DEAD;
            if (e->type == o->type) return 1;
            if (Creature* c = IDPoolGet<Creature>(e->GetHandle()))
            {
                // A creature that cannot be stunned (a boss, or one blinking after a hit) is
                // no stun to report.
                const bool stunned = c->Stun(stunTime);
                _PlayAt(TellOwner(stunned ? SHOTDONE_HIT : SHOTDONE_MISSED), e);
            }
            return 1;
        }
        default: return Projectile::OnMessage(msg, a, b);
    }
}
