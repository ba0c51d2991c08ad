// Collision boxes: the six planes and the three swept tests (a brush model of
// the level, the planes, and the plain start-inside test).
#include "game/entity/collisionbox.h"

namespace
{

// A mover stops this far short of the face it enters, as it does against the level.
const float kPlaneMargin = 0.03125f;

// The six planes, each through a point with a normal: far and near z, then x, then y.
const float kPlanePoints[6][3] = {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
const float kPlaneNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0},
                                   {1, 0, 0},  {0, 1, 0}, {0, -1, 0}};

// The box at target grown by the mover's box: the places of the mover's origin where the two
// boxes overlap. The mover's highest corner meets this box's lowest one, and its lowest corner
// this box's highest, so that a box that is not centred on its entity (a creature's from its
// feet up, a model's own bounds) is met where its faces are.
void _Grown(const CollisionBox& b, const vec3& target, const CollisionBox& mover, vec3* lo,
            vec3* hi)
{
    *lo = {target.x + b.min[0] - mover.max[0], target.y + b.min[1] - mover.max[1],
           target.z + b.min[2] - mover.max[2]};
    *hi = {target.x + b.max[0] - mover.min[0], target.y + b.max[1] - mover.min[1],
           target.z + b.max[2] - mover.min[2]};
}

} // namespace

void CollisionBox::SetPosition(const vec3& p)
{
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
}

void CollisionBox::BuildPlanes()
{
    FreePlanes();
    planes.reset(new D9Plane[6]);
    worldPlanes.reset(new D9Plane[6]);
    for (int k = 0; k < 6; k++)
    {
        D9Vector3 point = {kPlanePoints[k][0], kPlanePoints[k][1], kPlanePoints[k][2]};
        D9Vector3 normal = {kPlaneNormals[k][0], kPlaneNormals[k][1], kPlaneNormals[k][2]};
        D9XPlaneFromPointNormal(&planes[k], &point, &normal);
        worldPlanes[k] = planes[k];
    }
}

void CollisionBox::FreePlanes()
{
    planes.reset();
    worldPlanes.reset();
}

bool CollisionBox::Overlap(const vec3& target, const CollisionBox& mover,
                           const vec3& moverPos) const
{
    vec3 lo, hi;
    _Grown(*this, target, mover, &lo, &hi);
    const float* l = &lo.x;
    const float* h = &hi.x;
    const float* s = &moverPos.x;
    for (int i = 0; i < 3; i++)
        if (!(l[i] < s[i] && s[i] < h[i])) return false;
    return true;
}

bool CollisionBox::SweepTest(QBSP* level, const vec3& target, const CollisionBox& mover,
                             const vec3& start, const vec3& disp, HitRecord* out, float limit) const
{
    vec3 lo, hi;
    _Grown(*this, target, mover, &lo, &hi);
    if (brushModel != -1 && level)
    {
        vec3 mins = {mover.min[0], mover.min[1], mover.min[2]};
        vec3 maxs = {mover.max[0], mover.max[1], mover.max[2]};
        vec3 end = {start.x + disp.x, start.y + disp.y, start.z + disp.z};
        QBSPTraceModel(level, brushModel, &mins, &maxs, &start, &end, out, limit);
        return out->fraction < limit;
    }
    if (worldPlanes)
    {
        float t = 1.0f;
        if (RayBoxIntersect(&start, &disp, &lo, &hi, &t, nullptr))
        {
            SweepPlanes(mover.min, mover.max, start, disp, out);
            return out->fraction < limit;
        }
    }
    if (Overlap(target, mover, start))
    {
        // Starting inside: stopped at once. All-solid stays as the caller left it.
        out->surface = -1;
        out->startSolid = 1;
        out->fraction = 0;
        out->normal = {0, 0, 0};
        out->distance = 0;
        out->spare = -1;
        out->brush = -1;
        return true;
    }
    return out->fraction < limit;
}

void CollisionBox::SweepPlanes(const float moverMin[3], const float moverMax[3], const vec3& start,
                               const vec3& disp, HitRecord* out) const
{
    if (!worldPlanes) return;
    const bool point =
        moverMin[0] == moverMax[0] && moverMin[1] == moverMax[1] && moverMin[2] == moverMax[2];
    float enter = 0, leave = 1;
    int best = 0;
    for (int k = 0; k < 6 && enter <= leave; k++)
    {
        const D9Plane& pl = worldPlanes[k];
        const float n[3] = {pl.a, pl.b, pl.c};
        float o;
        if (!point)
        {
            // The plane moved out to the face of this box that the mover's face meets.
            int i = n[0] != 0 ? 0 : n[1] != 0 ? 1 : n[2] != 0 ? 2 : -1;
            if (i < 0) continue;
            if (n[i] < 0)
                o = moverMax[i] * n[i] - (position[i] + min[i]) * n[i];
            else
                o = moverMin[i] * n[i] - (position[i] + max[i]) * n[i];
        }
        else
            o = pl.d - (n[0] * position[0] + n[1] * position[1] + n[2] * position[2]);
        float d1 = n[0] * start.x + n[1] * start.y + n[2] * start.z + o;
        float dn = n[0] * disp.x + n[1] * disp.y + n[2] * disp.z;
        if (dn < 0)
        {
            float f = -(d1 - kPlaneMargin) / dn;
            if (f > enter)
            {
                enter = f;
                best = k;
            }
        }
        else if (dn > 0)
        {
            float g = -(d1 + kPlaneMargin) / dn;
            if (g < leave) leave = g;
        }
        else if (d1 > 0)
            enter = leave + 1; // outside and parallel: never enters
    }
    if (enter < leave && enter < out->fraction)
    {
        const D9Plane& pl = worldPlanes[best];
        out->fraction = enter;
        out->normal = {pl.a, pl.b, pl.c};
        // The plane's own d (a x + b y + c z + d = 0), not the level traces' normal . p =
        // distance: hits on entity boxes carry the opposite sign of level hits, and the
        // planes stay where they were built, so this is 1 or 0 for every box.
        out->distance = pl.d;
        out->surface = -1;
        out->brush = -1;
        out->startSolid = 0;
        out->allSolid = 0;
    }
}
