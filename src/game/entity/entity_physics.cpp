// Gravity and the physics step: every entity moved by its velocity, swept
// against the level and its contacts, the parties told, and the motion
// resolved by sliding, backing off or stepping up; then the ground traces
// that place the blob shadows, and their drawing.
#include "game/entity/entity_local.h"
#include "game/entity/projectile.h"
#include "game/slots/renderslots.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/timer.h"

#include <cmath>
#include <cstring>

float DownSpeed = 0;

namespace
{

const vec3 kRest = {0, 0, 0};
const vec3 kDown = {0, -1000, 0}; // the reach of the ground trace
// What a mover is kept short of a hit, as a part of its displacement.
const float kBackOff = 0.003f;
// The least upward part of a surface's normal that makes it ground to walk on (up to 45.6
// degrees of slope); steeper faces are walls, down which a fall slides.
const float kGroundNormalY = 0.7f;

HitRecord _NoHit()
{
    HitRecord h;
    memset(&h, 0, sizeof h);
    h.fraction = 1.0f;
    return h;
}

vec3 _Add(const vec3& a, const vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

vec3 _Scale(const vec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

bool _IsZero(const vec3& v)
{
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// The entity list's resolvable handles, the group the broad phase starts from.
std::vector<ObjectID> _Group()
{
    std::vector<ObjectID> group;
    group.reserve(EntityList.size());
    for (const ObjectID& id : EntityList)
        if (IDPoolGetObject(&id)) group.push_back(id);
    return group;
}

} // namespace

void EntitySetDownSpeed(float unitsPerSecond)
{
    DownSpeed = unitsPerSecond;
}

float EntityGetDownSpeed()
{
    return DownSpeed;
}

double EntityTimerLapse(Timer* t)
{
    const double elapsed = TimerElapsed(t);
    if (!(elapsed > t->period)) return -1;
    double over = elapsed - t->period;
    // A wait longer than a whole period (a pause, a load) starts the cycle afresh.
    if (!(over < t->period)) over = 0;
    TimerResetTo(t, over);
    return over;
}

void EntityGravity()
{
    float g = -(float)ScaleByFrameTime(DownSpeed);
    _EntityWalk(EntityList,
                [g](EntityHandleList::iterator, Entity* e)
                {
                    if (!e->IsAtRest()) return;
                    e->inMotion = false;
                    if (e->OnMessage(MSG_GRAVITY, 0, 0)) e->SetVelocity({0, g, 0});
                });
}

// A rider this mover carried this frame moves with it later in the same step (entities of
// higher types move after it) when nothing in the level stops the rider: the carrier meets it
// where it will stand, or a lift would stop under its own rider every few frames. A rider the
// level holds back is met where it stands.
static bool _MovesWith(QBSP* level, const Entity* mover, const Entity* other)
{
    bool carried = false;
    for (const ObjectID& r : mover->carried)
        if (ObjectIDEqual(r, other->id)) carried = true;
    if (!carried || other->IsAtRest()) return false;
    if ((other->flags & EF_NOMAPCOLLIDE) || !level) return true;
    vec3 mins = {other->box.min[0], other->box.min[1], other->box.min[2]};
    vec3 maxs = {other->box.max[0], other->box.max[1], other->box.max[2]};
    vec3 end = _Add(other->position, other->velocity);
    HitRecord h;
    QBSPTrace(level, &mins, &maxs, &other->position, &end, &h, 1.0f);
    return h.fraction >= 1.0f && !h.startSolid && !h.allSolid;
}

// Does the rider's box rest on the top of the carrier's (within a quarter unit), over it?
static bool _StandsOn(const Entity* rider, const Entity* carrier)
{
    const float kHair = 0.25f;
    const float bottom = rider->position.y + rider->box.min[1];
    const float top = carrier->position.y + carrier->box.max[1];
    if (fabsf(bottom - top) > kHair) return false;
    for (int a : {0, 2})
    {
        const float p = (&rider->position.x)[a], q = (&carrier->position.x)[a];
        if (p + rider->box.max[a] <= q + carrier->box.min[a]) return false;
        if (p + rider->box.min[a] >= q + carrier->box.max[a]) return false;
    }
    return true;
}

void EntityCollidePair(QBSP* level, Entity* mover, Entity* other)
{
    if ((other->flags & EF_NONSOLID) && !(mover->flags & EF_TOUCHNONSOLID)) return;
    if (const Projectile* shot = IDPoolGet<Projectile>(mover->id))
        if (ObjectIDEqual(shot->owner, other->id)) return;
    // Moved back by the rider's motion, the carrier's sweep is the one against the rider's box
    // where it will stand (the form that brush models are traced in too).
    const bool movesWith = _MovesWith(level, mover, other);
    const vec3 start =
        movesWith ? _Add(mover->position, _Scale(other->velocity, -1)) : mover->position;
    HitRecord r = _NoHit();
    bool hit =
        other->box.SweepTest(level, other->position, mover->box, start, mover->velocity, &r, 1.0f);
    // Carried along, it does not touch the carrier in this step; standing on it still, it is
    // carried again in the next frame.
    if (movesWith && !hit && _StandsOn(other, mover)) mover->AddRider(other->id);
    if (hit && r.fraction <= mover->hit.fraction)
    {
        mover->hit = r;
        mover->hitFlag = true;
        mover->hitEntity = other->id;
        other->OnCollide(mover, &r);
        if (mover->flags & EF_NONSOLID) mover->OnCollide(other, &r);
    }
    else
        mover->OnMessage(MSG_NEAR, (intptr_t)other, 0);
}

void EntityCollideContacts(QBSP* level, Entity* e)
{
    // By index and resolved at each step: a callback may add contacts or end entities.
    for (size_t i = 0; i < e->contacts.size(); i++)
    {
        ObjectID id = e->contacts[i];
        if (Entity* other = IDPoolGet<Entity>(id)) EntityCollidePair(level, e, other);
    }
}

void EntitySweepMap(QBSP* level, Entity* e)
{
    if (!e->IsAtRest() && !(e->flags & EF_NOMAPCOLLIDE))
    {
        vec3 mins = {e->box.min[0], e->box.min[1], e->box.min[2]};
        vec3 maxs = {e->box.max[0], e->box.max[1], e->box.max[2]};
        vec3 end = _Add(e->position, e->velocity);
        QBSPTrace(level, &mins, &maxs, &e->position, &end, &e->hit, 1.0f);
        if (e->hit.fraction < 1.0f) e->OnHitMap(level, &e->hit);
    }
    EntityCollideContacts(level, e);
}

void EntityCollisionResponse(QBSP* level, Entity* e)
{
    if (e->IsAtRest()) return;
    vec3 v = e->velocity;
    const vec3 p = e->position;
    HitRecord& h = e->hit;
    const float f0 = h.fraction;
    const vec3 n = h.normal;
    const float r = e->box.radius;
    const bool solid = !(e->flags & EF_NONSOLID);

    if (f0 >= 1.0f)
    {
        // A move that starts in solid is left alone: it keeps its velocity and stays in
        // motion until something places it.
        if (h.startSolid || h.allSolid) return;
        e->SetPosition(_Add(p, v));
        e->OnMoveState(v.y == 0 ? MOVESTATE_WALKING : MOVESTATE_AIR);
        e->velocity = kRest;
        return;
    }

    vec3 slide = kRest;
    bool fallingStraight = v.x == 0 && v.z == 0 && v.y < 0;
    const bool ground = n.y > kGroundNormalY;
    // Ground met at once (standing within the trace's margin of it, as a step up leaves a
    // walker) slides too: else the walk would stop dead for a frame after every step.
    if ((f0 > 0 || ground) && !fallingStraight)
    {
        // On ground it can stand on, a walker's fall only presses it onto the slope: the walk
        // alone slides on, up or down the slope. Slid whole, the fall would pull it down every
        // slope steeper than its walk against the fall speed (a walk of 60 against a fall of
        // 300 stops at 11 degrees), and it could never climb a ramp.
        vec3 m = v;
        if (ground && v.y < 0) m.y = 0;
        float d = n.x * m.x + n.y * m.y + n.z * m.z;
        slide = {m.x - n.x * d, m.y - n.y * d, m.z - n.z * d};
    }
    // Standing already: a straight fall onto ground, stopped within the back-off of where it
    // stands, leaves it exactly there (one that starts inside a brush still steps up out of it).
    // The back-off is a part of this frame's fall, and frames of different lengths would lift and
    // lower a standing creature by a hair every frame (and the camera following it would start its
    // glide again every frame).
    if (fallingStraight && ground && f0 < 2 * kBackOff && !h.startSolid && !h.allSolid)
    {
        e->OnMoveState(1);
        e->velocity = kRest;
        return;
    }
    float f = f0 - kBackOff;

    // Already closer than the back-off: move back out, unless a contact stops that too.
    if (f < 0 && solid)
    {
        HitRecord kept = h;
        e->SetVelocity(_Scale(v, f)); // refused in the second pass
        h.fraction = 1.0f;
        EntityCollideContacts(level, e);
        if (h.fraction < 1.0f)
        {
            v = e->velocity;
            f = h.fraction;
        }
        else
            h = kept;
    }
    const vec3 moved = _Add(p, _Scale(v, f));

    // Step up: lifted by the radius, moved on level, then let down onto ground it can stand on.
    if (solid)
    {
        const vec3 keptVelocity = e->velocity;
        const HitRecord keptHit = h;
        h.fraction = 1.0f;
        e->SetPosition({moved.x, moved.y + r, moved.z});
        e->SetVelocity({v.x, 0, v.z});
        EntitySweepMap(level, e);
        bool stepped = false;
        if (h.fraction >= 1.0f)
        {
            const vec3 q = {moved.x + v.x, moved.y + r, moved.z + v.z};
            e->SetPosition(q);
            e->SetVelocity({0, -r, 0});
            EntitySweepMap(level, e);
            // Level ground (or no plane at all: a box let down inside a brush rises out of it a
            // radius a frame) or a slope it can walk: a ramp is walked as a floor is, at the
            // walk's own pace and on its feet, rather than slid up a frame at a time off the
            // ground.
            const bool level = h.normal.x == 0 && h.normal.z == 0;
            if (h.fraction < 1.0f && (level || h.normal.y > kGroundNormalY))
            {
                e->OnMoveState(MOVESTATE_WALKING);
                e->SetPosition({q.x, q.y - r * h.fraction, q.z});
                e->velocity = kRest;
                stepped = true;
            }
        }
        if (stepped) return;
        e->velocity = keptVelocity; // the position is set just below

        h = keptHit;
    }

    e->SetPosition(moved);
    if (!_IsZero(slide))
    {
        e->velocity = slide; // written directly: the next pass or frame slides on
        return;
    }
    if (v.y < 0) e->OnMoveState(MOVESTATE_LANDED);
    e->velocity = kRest;
}

void EntityGroundTrace(QBSP* level, Entity* e)
{
    if (!(e->flags & EF_SHADOW) || (e->flags & EF_NOMAPCOLLIDE) || !(e->box.radius > 0)) return;
    CollisionBox slab;
    slab.min[0] = e->box.min[0], slab.min[1] = -0.01f, slab.min[2] = e->box.min[2];
    slab.max[0] = e->box.max[0], slab.max[1] = 0.01f, slab.max[2] = e->box.max[2];
    vec3 mins = {slab.min[0], slab.min[1], slab.min[2]};
    vec3 maxs = {slab.max[0], slab.max[1], slab.max[2]};
    vec3 end = _Add(e->position, kDown);
    HitRecord h;
    QBSPTrace(level, &mins, &maxs, &e->position, &end, &h, 1.0f);
    e->groundFraction = h.fraction;
    for (const ObjectID& id : e->contacts)
    {
        Entity* o = IDPoolGet<Entity>(id);
        if (!o || (o->flags & EF_NONSOLID)) continue;
        HitRecord r = _NoHit();
        if (o->box.SweepTest(level, o->position, slab, e->position, kDown, &r, 1.0f) &&
            r.fraction < e->groundFraction)
            e->groundFraction = r.fraction;
    }
    if (e->groundFraction < 1.0f)
        e->groundPoint = _Add(e->position, _Scale(kDown, e->groundFraction));
}

void EntityPhysicsStep(QBSP* level)
{
    // Movers first, by their velocity alone.
    _EntityWalk(EntityMoverList,
                [](EntityHandleList::iterator, Entity* e)
                {
                    e->SetPosition(_Add(e->position, e->velocity));
                    e->SetVelocity(kRest);
                });

    EntityBroadphase(level, _Group(), 1, 2, 3, 0);

    _EntityWalk(EntityList,
                [level](EntityHandleList::iterator, Entity* e)
                {
                    e->groundFraction = 1.0f;
                    for (int pass = 0; pass < 2; pass++)
                    {
                        e->hit = _NoHit();
                        e->hitFlag = false;
                        EntitySweepMap(level, e);
                        if (e->hit.fraction < 1.0f && e->hit.normal.y > 0 && e->velocity.y != 0)
                        {
                            // Standing on something. The box's upper y bound places the point, not
                            // the lower one: creatures' boxes are centred on them.
                            e->groundPoint = {e->position.x,
                                              e->position.y - (e->box.max[1] + 0.01f),
                                              e->position.z};
                            e->groundFraction = 0;
                        }
                        EntityCollisionResponse(level, e);
                        if (e->IsAtRest())
                        {
                            e->inMotion = false;
                            break;
                        }
                        e->inMotion = true;
                    }
                    if (e->groundFraction == 1.0f) EntityGroundTrace(level, e);
                    e->ClearContacts();
                });
}

void EntityDrawShadows()
{
    if (!WorldGetLevel()) return;
    Texture* shadow = ShadowTextureGet();
    if (!shadow) return;
    GFXSetLighting(false);
    for (const ObjectID& id : EntityList)
    {
        Entity* e = IDPoolGet<Entity>(id);
        if (e && e->groundFraction < 1.0f) TextureBltGround(shadow, &e->groundPoint, e->box.radius);
    }
    GFXSetLighting(true);
}

bool WorldTraceRay(const float start[3], const float end[3], float* fraction, float normal[3])
{
    QBSP* level = WorldGetLevel();
    if (!level || !start || !end) return false;
    vec3 s = {start[0], start[1], start[2]}, e = {end[0], end[1], end[2]};
    HitRecord h;
    QBSPTrace(level, nullptr, nullptr, &s, &e, &h, 1.0f);
    if (fraction) *fraction = h.fraction;
    if (normal)
    {
        normal[0] = h.normal.x;
        normal[1] = h.normal.y;
        normal[2] = h.normal.z;
    }
    return h.fraction < 1.0f;
}
