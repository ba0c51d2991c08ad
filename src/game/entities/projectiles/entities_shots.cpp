// Shots, model shots, fireballs, spikes and gas clouds.
#include "game/entities/projectiles/shots.h"

#include <cmath>

#include "game/entities/creatures/creature.h"
#include "game/entity/sounds.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/model.h"
#include "platform/audio/audio.h"

namespace
{

// Drives projectiles through messages: MSG_UPDATE sets the coming motion, and the physics step
// reports back with MSG_HITMAP for the level or MSG_COLLIDE for an entity. Shot holds the flight,
// bounce and damage rules; ModelShot and Fireball inherit them and add a model, a box and a
// particle effect. Spike climbs and sinks by itself and GasCloud stays with its owner, so both set
// their position instead of a velocity. A projectile ends by setting EF_DEAD on itself, and the
// destructors stop the sound or effect and release the texture it held.
SysAudioVector _Audio(const vec3& v)
{
    // The audio space has z negated.
    return {v.x, v.y, -v.z};
}

// The entity's box from a model instance's bounds: corners, and the radius when asked.
void _BoxFromInstance(Entity* e, ModelInstance* inst, bool radius)
{
    ModelBounds b;
    // Without bounds from the instance the entity keeps the box it had.
    if (InstanceGetBoxes(inst, &b, 1, true) < 1) return;
    for (int k = 0; k < 3; k++)
    {
        e->box.min[k] = b.min[k];
        e->box.max[k] = b.max[k];
    }
    if (radius) e->box.radius = b.radius;
    e->box.BuildPlanes();
}

// The radius is the caller's choice and need not be the length of h: GasCloud passes that length,
// Fireball its own smaller radius.
void _CentredBox(Entity* e, const vec3& h, float radius)
{
    const float half[3] = {h.x, h.y, h.z};
    for (int k = 0; k < 3; k++)
    {
        e->box.min[k] = -half[k];
        e->box.max[k] = half[k];
    }
    e->box.radius = radius;
    e->box.BuildPlanes();
}

} // namespace

// Starts no sound. ModelShot and Fireball build on this constructor and call StartSound
// themselves, after they have placed and turned the shot.
Shot::Shot(const ObjectID& owner, float speed, bool bounce, int bouncesAllowed)
    : Projectile(PROJECTILE_SHOT, owner), speed(speed), bounce(bounce),
      bouncesAllowed(bouncesAllowed)
{
    // A shot that does not bounce is taken in by the map objects it meets.
    if (bounce)
        flags |= EF_PASS;
    else
        flags &= ~EF_PASS;
}

Shot::Shot(const ObjectID& owner, float speed, bool bounce, int bouncesAllowed, int sound)
    : Shot(owner, speed, bounce, bouncesAllowed)
{
    StartSound(sound);
}

Shot::~Shot()
{
    if (channel) SysAudioChannelStop(channel);
}

void Shot::StartSound(int sound)
{
    // A negative number means silence and leaves channel untouched; the update and the destructor
    // both test channel before using it.
    if (sound >= 0) channel = PlaySound(sound);
}

// Places the shot even when no instance can be made, so it still flies, only unseen. The result
// tells the caller whether there is a model to take a box from or hang an effect on.
bool Shot::TakeModel(Model* model, const vec3& at)
{
    Entity* o = GetOwnerEntity();
    ModelInstance* inst = model ? InstanceCreate(0, model, 0, 0, 0, 0, nullptr) : nullptr;
    if (inst) SetModel(inst);
    SetPosition(at);
    if (o) SetDirection(o->direction);
    return inst != nullptr;
}

bool Shot::MayBounce() const
{
    // The test is for inequality and the count only goes up, so a negative bouncesAllowed sets no
    // limit. With bouncesAllowed 2, a shot whose bounces stands at 2 ends at its next contact.
    return bounce && bounces != bouncesAllowed;
}

// Callers ask MayBounce first and must pass a hit record, since its normal is read at once. Only
// the direction is turned here; the next MSG_UPDATE makes a velocity of it.
void Shot::Reflect(const HitRecord* hit)
{
    const vec3 n = hit->normal, f = direction;
    // Mirrors the facing about the surface, for a normal of unit length. Facing (0.6, -0.8, 0)
    // onto a floor with normal (0, 1, 0) gives d = -1.6 and the new facing (0.6, 0.8, 0).
    const float d = 2 * (n.x * f.x + n.y * f.y + n.z * f.z);
    SetDirection({f.x - d * n.x, f.y - d * n.y, f.z - d * n.z});
    bounces++;
}

int Shot::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_UPDATE:
        {
            // Rebuilt from speed and direction every frame, so the distance flown follows the
            // frame's length and a bounce in the last step takes effect here.
            const float step = (float)ScaleByFrameTime(speed);
            velocity = {direction.x * step, direction.y * step, direction.z * step};
            if (channel)
            {
                // The library wants units a second, the entity's velocity is a frame's.
                SysAudioVector pos = _Audio(position), front = _Audio(direction);
                SysAudioVector vel =
                    _Audio({direction.x * speed, direction.y * speed, direction.z * speed});
                SysAudioChannelSet3DPosition(channel, &pos, &front,
                                             FrameDelta > 0 ? &vel : nullptr);
            }
            return 1;
        }
        case MSG_HITMAP:
            // One physics step can report several contacts. A shot that an earlier one ended must
            // not turn or count another bounce.
            if (flags & EF_DEAD) return 1;
            if (MayBounce())
                Reflect((const HitRecord*)b);
            else
                flags |= EF_DEAD;
            return 1;
        case MSG_COLLIDE:
        {
            // Ended already in this physics step: the first foe was the only one.
            if (flags & EF_DEAD) return 1;
            Entity* e = (Entity*)a;
            if (IsFoe(e) && !(e->flags & EF_INACTIVE))
            {
                if (Creature* foe = IDPoolGet<Creature>(e->id); foe && foe->Damage(1))
                {
                    // The owner answers with the number of the sound to play, negative for none.
                    // It is told only of damage that was really dealt.
                    const int sound = TellOwner(SHOTDONE_HIT);
                    // At the foe, not at the shot.
                    if (sound >= 0) foe->PlaySound(sound);
                }
                // An active foe ends the shot even when Damage refuses the hit, and even a
                // bouncing shot does not rebound from it.
                flags |= EF_DEAD;
                return 1;
            }
            // A wall-like entity, a team mate or an inactive creature: bounced off as a wall.
            if (MayBounce())
                Reflect((const HitRecord*)b);
            else
                flags |= EF_DEAD;
            return 1;
        }
    }
    return Projectile::OnMessage(msg, a, b);
}

ModelShot::ModelShot(const ObjectID& owner, const vec3& at, float speed, Model* model,
                     Texture* trail, uint8_t r, uint8_t g, uint8_t b, bool bounce,
                     int bouncesAllowed, int sound)
    : Shot(owner, speed, bounce, bouncesAllowed), colour{r, g, b}
{
    if (GetOwnerEntity())
    {
        const bool modelled = TakeModel(model, at);
        // This reference is held for the shot's whole life, with or without a model, and the
        // destructor gives it back.
        if (trail) trailTexture = TextureAddRef(trail);
        ModelInstance* inst = GetModel();
        // Must come before the cloud is set up, because the cloud's spawn box is copied from the
        // entity's box.
        if (modelled) _BoxFromInstance(this, inst, true);
        if (modelled && trail)
        {
            ModelBounds mb;
            FXCloudParams p = {};
            p.texture = trail;
            p.r = r, p.g = g, p.b = b;
            p.spawnInterval = 100.0;
            for (int k = 0; k < 3; k++) p.boxMin[k] = box.min[k], p.boxMax[k] = box.max[k];
            p.maxParticles = 20;
            // The particles grow to the size of the model itself; model cannot be null here, as
            // modelled is true.
            p.fullSize = ModelGetBounds(&mb, model)->radius;
            p.growMin = 250, p.growMax = 500;
            p.fadeMin = 250, p.fadeMax = 500;
            p.spawning = 1;
            // Attached: it ends with the shot's model.
            FXCreate(FX_CLOUD, &p, -1, inst, -1, nullptr);
        }
        flags |= EF_PUSHABLE;
    }
    StartSound(sound);
}

ModelShot::~ModelShot()
{
    if (trailTexture) TextureRelease(&trailTexture);
}

Fireball::Fireball(const ObjectID& owner, const vec3& at, float speed, Model* model,
                   Texture* trailTexture, float radius, uint8_t r, uint8_t g, uint8_t b,
                   bool bounce, int bouncesAllowed, int sound)
    : Shot(owner, speed, bounce, bouncesAllowed)
{
    if (GetOwnerEntity())
    {
        const bool modelled = TakeModel(model, at);
        // The box is a cube somewhat smaller than the ball: radius 8 gives corners at -6 and +6,
        // while box.radius stays 8. The trail below starts at size 8 and narrows to 2.
        const float h = 0.75f * radius;
        _CentredBox(this, {h, h, h}, radius);
        if (modelled)
        {
            FXTrailParams p = {};
            p.texture = trailTexture;
            p.r = r, p.g = g, p.b = b;
            p.maxParticles = 100;
            p.startSize = radius;
            p.endSize = radius / 4;
            p.life = 800.0;
            // The handle is kept because the destructor ends this trail itself.
            trail = FXCreate(FX_TRAIL, &p, -1, GetModel(), -1, nullptr);
        }
        flags |= EF_PUSHABLE;
    }
    StartSound(sound);
}

Fireball::~Fireball()
{
    FXKill(trail);
}

// Remembers at.y as the height to sink back to; top is a height in the world, not a distance above
// at.
Spike::Spike(const ObjectID& owner, Model* model, const vec3& at, float top, float speed)
    : Projectile(PROJECTILE_SPIKE, owner), speed(speed), top(top), start(at.y)
{
    ModelInstance* inst = model ? InstanceCreate(0, model, 0, 0, 0, 0, nullptr) : nullptr;
    if (inst) SetModel(inst);
    SetPosition(at);
    if (inst) _BoxFromInstance(this, inst, false);
    // With level collision off, floors and ceilings do not stop the climb; only the heights turn
    // or end it.
    flags |= EF_NOMAPCOLLIDE | EF_PASS;
    SysAudioVector pos = _Audio(at), up = {0, 1, 0};
    KivKivSoundPlay(SOUND_SPIKE, &pos, &up, nullptr);
}

int Spike::OnMessage(int msg, intptr_t a, intptr_t b)
{
    if (msg == MSG_UPDATE)
    {
        // Without a speed it would never reach its top, nor come down again.
        if (!(speed > 0))
        {
            flags |= EF_DEAD;
            return 1;
        }
        // heading is the sign of the movement. From start 0 to top 64, a step that lands on 66
        // flips it to -1, and the spike then sinks until y is 0 or less and ends. Neither end is
        // clamped, so it may overshoot by part of a step.
        const float y = position.y + (float)ScaleByFrameTime(speed * heading);
        SetPosition({position.x, y, position.z});
        if (heading > 0 && y >= top)
            heading = -1;
        else if (heading < 0 && y <= start)
            flags |= EF_DEAD;
        return 1;
    }
    if (msg == MSG_COLLIDE)
    {
        Entity* e = (Entity*)a;
        // It hurts only while rising and is harmless on its way down. A hit does not end it, so
        // one spike can hurt several foes.
        if (heading > 0 && IsFoe(e))
            if (Creature* foe = IDPoolGet<Creature>(e->id); foe && foe->Damage(1))
                foe->PlaySound(SOUND_FOE_HURT);
        return 1;
    }
    return Projectile::OnMessage(msg, a, b);
}

GasCloud::GasCloud(const ObjectID& owner, const vec3& at, const vec3& half, const vec3& drift,
                   Texture* texture, float size, uint8_t r, uint8_t g, uint8_t b, double lifeMs)
    : Projectile(PROJECTILE_GASCLOUD, owner)
{
    flags |= EF_NOMAPCOLLIDE | EF_PASS;
    Entity* o = GetOwnerEntity();
    // The box has to be set before the effect below, which copies its corners as the spawn area.
    if (o) _CentredBox(this, half, sqrtf(half.x * half.x + half.y * half.y + half.z * half.z));
    SetPosition(at);
    // For a negative lifetime the timer is never started, so MSG_UPDATE has to test endless before
    // it looks at the timer.
    if (lifeMs < 0)
        endless = true;
    else
        TimerInit(&life, lifeMs);
    ModelInstance* on = o ? o->GetModel() : nullptr;
    // Only the visible effect is skipped here: without a texture the gas still follows its owner
    // and hurts foes.
    if (!texture || !on) return;
    FXCloudParams p = {};
    p.texture = texture;
    p.r = r, p.g = g, p.b = b;
    p.driftDir[0] = drift.x, p.driftDir[1] = drift.y, p.driftDir[2] = drift.z;
    p.driftSpeed = 5.0f;
    p.spawnInterval = 50.0;
    for (int k = 0; k < 3; k++) p.boxMin[k] = box.min[k], p.boxMax[k] = box.max[k];
    p.maxParticles = 200;
    p.fullSize = size;
    p.growMin = 500, p.growMax = 1000;
    p.fadeMin = 500, p.fadeMax = 1000;
    p.spawning = 1;
    cloud = FXCreate(FX_CLOUD, &p, -1, on, -1, nullptr);
}

GasCloud::~GasCloud()
{
    // The effect hangs on the owner's model, which can outlast the gas, so it has to be ended by
    // its handle.
    FXKill(cloud);
}

int GasCloud::OnMessage(int msg, intptr_t a, intptr_t b)
{
    if (msg == MSG_UPDATE)
    {
        if (!endless && TimerExpired(&life))
        {
            flags |= EF_DEAD;
            return 1;
        }
        // Follows the owner from the first update on, so the position given at creation holds only
        // until then. Once the owner is gone the gas stays where it last was.
        if (Entity* o = GetOwnerEntity()) SetPosition(o->position);
        return 1;
    }
    if (msg == MSG_COLLIDE)
    {
        // The foe's blink after a hit keeps the rate down.
        Entity* e = (Entity*)a;
        // Contact does not use the gas up: it goes on hurting whatever foes it touches until its
        // time runs out.
        if (IsFoe(e))
            if (Creature* foe = IDPoolGet<Creature>(e->id)) foe->Damage(1);
        return 1;
    }
    return Projectile::OnMessage(msg, a, b);
}
