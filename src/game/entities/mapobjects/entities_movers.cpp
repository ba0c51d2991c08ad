// The Platform and the Doodad: their path following, the door, showing and
// hiding; their keys and loaders.
#include <cmath>

#include "game/entities/creatures/kinds_reach.h"
#include "game/entities/mapobjects/movers.h"
#include "game/entity/entity.h"
#include "game/entity/entitydef.h"
#include "game/entity/waypoint.h"
#include "platform/core/timer.h"

namespace
{

vec3 _Sub(const vec3& a, const vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float _Length(const vec3& v)
{
    return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The velocity it has plus a step of the given length along the unit vector u.
vec3 _StepAlong(const vec3& velocity, const vec3& u, float step)
{
    return {velocity.x + u.x * step, velocity.y + u.y * step, velocity.z + u.z * step};
}

} // namespace

Platform::Platform() : MapObject(MAPOBJECT_PLATFORM)
{
    flags |= EF_NOMAPCOLLIDE;
}

// On each update the platform heads for the point its follower gives, and as a door it is released
// by the touch of a KIVKIV_KEYKEY. It moves by setting a velocity, not by writing its position.
int Platform::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_UPDATE:
        {
            WaypointFollower* f = path.follower;
            if (!f) return 1;
            vec3 target = position;
            f->GetLerp(&target, nullptr);
            const vec3 d = _Sub(target, position);
            const float dist = _Length(d);
            // speed scaled to this frame is the longest way it may go now. With a step of 4 and
            // the point 10 away it adds 4 units along u; with the point 3 away it takes the whole
            // difference and calls Arrive.
            const float step = (float)ScaleByFrameTime(speed);
            if (dist > step)
            {
                // Being over step also keeps dist from zero here, as long as speed is not
                // negative, so the division holds.
                const vec3 u = {d.x / dist, d.y / dist, d.z / dist};
                SetDirection(u);
                SetVelocity(_StepAlong(velocity, u, step));
            }
            else
            {
                // Exactly onto the point in this frame's physics step.
                SetVelocity(d);
                f->Arrive();
            }
            return 1;
        }
        case MSG_GRAVITY: return 0;
        case MSG_COLLIDE:
        {
            Entity* other = (Entity*)a;
            // Only a door still waiting reacts. Once EF_INACTIVE is cleared further touches do
            // nothing, so the use is played once per opening.
            if (!other || !(flags & EF_DOOR) || !(flags & EF_INACTIVE)) return 1;
            if (other->type != ENTITY_KIVKIV || other->subtype != KIVKIV_KEYKEY) return 1;
            // The door starts along its path, and its opener plays its use.
            flags &= ~EF_INACTIVE;
            // other is known only as an Entity, so the opener is looked up by its handle as a
            // KeyKeyKiv; if that fails, the door still opens without UseDoor.
            if (KeyKeyKiv* opener = IDPoolGet<KeyKeyKiv>(other->GetHandle())) opener->UseDoor();
            return 1;
        }
        case MSG_ENABLE:
            if (a == 0)
                flags |= EF_INACTIVE;
            else
                flags &= ~EF_INACTIVE;
            return 1;
        default: return 1;
    }
}

const char* Platform::GetSubTypeName()
{
    return "platform";
}

Doodad::Doodad() : MapObject(MAPOBJECT_DOODAD)
{
    flags |= EF_NOMAPCOLLIDE;
}

// Works like the platform, but follows GetSpline, which also gives a point to look at, and takes
// its facing from that point instead of from its motion.
int Doodad::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_UPDATE:
        {
            WaypointFollower* f = path.follower;
            if (!f) return 1;
            // Both start at the present position, so a value that GetSpline leaves alone means no
            // move or no turn.
            vec3 target = position, look = position;
            f->GetSpline(&target, &look);
            // Turned before it moves; a look point where it stands leaves its facing.
            const vec3 facing = _Sub(look, position);
            if (_Length(facing) > 0) SetDirection(facing);
            const vec3 d = _Sub(target, position);
            const float dist = _Length(d);
            const float step = (float)ScaleByFrameTime(speed);
            // Standing on the point (dist 0) lands here, which keeps the division below away from
            // zero for any speed that is not negative.
            if (step >= dist)
            {
                SetVelocity(d);
                f->Arrive();
            }
            else
                SetVelocity(_StepAlong(velocity, {d.x / dist, d.y / dist, d.z / dist}, step));
            return 1;
        }
        case MSG_GRAVITY: return 0;
        case MSG_ENABLE:
            // Only seen or not: a hidden doodad keeps moving.
            ShowModel(a == 1);
            return 1;
        default: return 1;
    }
}

const char* Doodad::GetSubTypeName()
{
    return "doodad";
}

// The follower's direction and mode are read only with a path.
template <typename S> static bool _ReadMover(World* world, const EntityDef* def, S* out)
{
    // An unknown waypointID resets path to NULL_OBJECTID and returns before the other keys are
    // read, so backward and pathMode keep the defaults the caller has just set.
    out->path = EntityKeyWaypointPath(world, def, "waypointID");
    if (!IDPoolGet<WaypointPath>(out->path))
    {
        out->path = NULL_OBJECTID;
        return false;
    }
    out->backward = EntityKeyFlag(def, "bBackward");
    const char* mode = EntityKeyGet(def, "mode");
    if (mode) out->pathMode = WaypointModeByName(mode);
    return true;
}

void WorldEntityReadPlatform(World* world, const EntityDef* def, PlatformSettings* out)
{
    *out = PlatformSettings();
    _ReadMover(world, def, out);
    EntityKeyFloat(def, "spdDelay", &out->speed);
    out->door = EntityKeyFlag(def, "bDoor");
}

void WorldEntityReadDoodad(World* world, const EntityDef* def, DoodadSettings* out)
{
    *out = DoodadSettings();
    // bActive is read only for a doodad with a valid path, and only a value of exactly 0 makes it
    // inactive.
    if (_ReadMover(world, def, out))
    {
        int active = 1;
        out->inactive = EntityKeyInt(def, "bActive", &active) && active == 0;
    }
    EntityKeyFloat(def, "spdDelay", &out->speed);
}

// A mover's path, direction and mode on its follower slot.
template <typename S> static void _FollowPath(WaypointSlot* slot, const S& s)
{
    slot->Follow(s.path);
    // Follow may leave the slot without a follower, in which case both update handlers return
    // early.
    if (!slot->follower) return;
    slot->follower->mode = s.pathMode;
    slot->follower->backward = s.backward;
}

int WorldEntityLoadPlatform(World* world, QBSP* level, const EntityDef* def)
{
    Platform* p = new Platform();
    WorldEntityLoadCommon(world, level, def, p);
    PlatformSettings settings;
    WorldEntityReadPlatform(world, def, &settings);
    _FollowPath(&p->path, settings);
    p->speed = settings.speed;
    if (settings.door) p->flags |= EF_DOOR;
    return 1;
}

int WorldEntityLoadDoodad(World* world, QBSP* level, const EntityDef* def)
{
    Doodad* d = new Doodad();
    WorldEntityLoadCommon(world, level, def, d);
    DoodadSettings settings;
    WorldEntityReadDoodad(world, def, &settings);
    _FollowPath(&d->path, settings);
    d->speed = settings.speed;
    if (settings.inactive) d->flags |= EF_INACTIVE;
    return 1;
}
