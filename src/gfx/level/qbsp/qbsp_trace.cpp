// Traces: a point or an axis-aligned box swept along a segment, clipped
// against brush planes with a margin that keeps it 1/32 unit short of the
// surface it meets. The world is walked through the tree, passing over the
// brushes whose own texture slot is neither solid nor player clip (water, fog,
// hint, nodrop, triggers); a brush model's brushes are clipped one by one where
// the model stands, whatever they are made of (map objects find their volumes).
//
// Clipping starts the entering fraction at -1, so a box resting within the
// margin of a floor reports that floor (at fraction 0), not some other side of
// its brush; a move that starts inside a brush sets start-solid, and one that
// stays inside it all-solid with fraction 0.
#include "gfx/level/qbsp/qbsp_local.h"

#include <cmath>
#include <cstring>

namespace
{

// The trace under way, on the caller's stack and handed down the walk. A level's
// brush-tested marks are shared, so one level is traced by one trace at a time.
struct _QBSPTraceState
{
    QBSP* level;
    HitRecord* out;
    float maxFraction;
    float start[3], disp[3];
    float mins[3], maxs[3], extents[3];
    float sweptMins[3], sweptMaxs[3]; // all the box covers on its way, with room to spare
    bool point;
};

// Clamped to 0..1 (a NaN gives 0); plain comparisons, cheaper than the library's fmin and fmax.
inline float _Clamp01(float v)
{
    return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
}

inline float _Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void _Components(const vec3& v, float out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void _Begin(_QBSPTraceState& t, QBSP* level, const vec3* mins, const vec3* maxs, const vec3* start,
            const vec3* end, HitRecord* out, float maxFraction)
{
    memset(out, 0, sizeof *out);
    out->surface = -1;
    out->brush = -1;
    out->fraction = maxFraction;
    t.level = level;
    t.out = out;
    t.maxFraction = maxFraction;
    t.start[0] = start->x;
    t.start[1] = start->y;
    t.start[2] = start->z;
    t.disp[0] = end->x - start->x;
    t.disp[1] = end->y - start->y;
    t.disp[2] = end->z - start->z;
    t.point = !(mins && maxs);
    float boxMins[3] = {0, 0, 0}, boxMaxs[3] = {0, 0, 0};
    if (!t.point)
    {
        _Components(*mins, boxMins);
        _Components(*maxs, boxMaxs);
    }
    for (int k = 0; k < 3; k++)
    {
        t.mins[k] = boxMins[k];
        t.maxs[k] = boxMaxs[k];
        t.extents[k] = std::fmax(-t.mins[k], t.maxs[k]);
        // Beyond the margin and a unit more, no side can stop the move.
        float a = t.start[k], b = a + t.disp[k];
        t.sweptMins[k] = std::fmin(a, b) + t.mins[k] - QBSP_MARGIN - 1;
        t.sweptMaxs[k] = std::fmax(a, b) + t.maxs[k] + QBSP_MARGIN + 1;
    }
}

// Clips the trace against one convex brush; side(s, normal, dist, texture) gives
// each of its planes as normal . p = dist, the normal as three floats.
template <class Side> void _QBSPClip(const _QBSPTraceState& t, int sideCount, Side side, int brush)
{
    HitRecord* out = t.out;
    float enter = -1, leave = 1;
    float bestNormal[3] = {0, 0, 0}, bestDist = 0;
    int bestTexture = -1;
    bool startOut = false, endOut = false;
    for (int s = 0; s < sideCount; s++)
    {
        float n[3];
        float dist;
        int texture;
        side(s, n, &dist, &texture);
        float d1;
        if (t.point)
            d1 = _Dot(n, t.start) - dist;
        else
        {
            // The corner of the box that meets the plane first.
            float p[3];
            for (int k = 0; k < 3; k++) p[k] = t.start[k] + (n[k] < 0 ? t.maxs[k] : t.mins[k]);
            d1 = _Dot(n, p) - dist;
        }
        float d2 = d1 + _Dot(n, t.disp);
        if (d1 > 0) startOut = true;
        if (d2 > 0) endOut = true;
        // In front of this side for the whole move: the brush is missed.
        if (d1 > 0 && (d2 >= QBSP_MARGIN || d2 >= d1)) return;
        // Behind it for the whole move: it does not bound the move.
        if (d1 <= 0 && d2 <= 0) continue;
        if (d1 > d2)
        {
            float f = (d1 - QBSP_MARGIN) / (d1 - d2);
            if (f > enter)
            {
                enter = f;
                memcpy(bestNormal, n, sizeof bestNormal);
                bestDist = dist;
                bestTexture = texture;
            }
        }
        else
        {
            float f = (d1 + QBSP_MARGIN) / (d1 - d2);
            if (f < leave) leave = f;
        }
    }
    if (!startOut)
    {
        out->startSolid = 1;
        if (!endOut)
        {
            out->allSolid = 1;
            out->fraction = 0;
            out->brush = brush;
        }
        return;
    }
    if (enter < leave && enter > -1 && enter < out->fraction)
    {
        out->fraction = enter < 0 ? 0 : enter;
        out->normal = {bestNormal[0], bestNormal[1], bestNormal[2]};
        out->distance = bestDist;
        out->surface = bestTexture;
        out->brush = brush;
    }
}

void _QBSPTraceLeafBrush(const _QBSPTraceState& t, QBSP* level, int b)
{
    if (BitArrayTest(level->brushTested, b)) return;
    BitArraySet(level->brushTested, b);
    // Far from all the move covers, or a brush that stops nothing (an empty box); written
    // so that a move with a NaN in it is passed over too.
    const QBSPBox& box = level->brushBoxes[b];
    for (int k = 0; k < 3; k++)
        if (!(t.sweptMins[k] <= box.maxs[k] && t.sweptMaxs[k] >= box.mins[k])) return;
    const BSPFileBrush& brush = level->brushes[b];
    const BSPFileBrushSide* sides = level->brushSides + brush.firstSide;
    _QBSPClip(
        t, brush.sideCount,
        [&](int s, float n[3], float* dist, int* texture)
        {
            const QBSPPlane& p = level->planes[sides[s].plane];
            _Components(p.normal, n);
            *dist = p.dist;
            *texture = sides[s].texture;
        },
        b);
}

void _QBSPTraceBrush(const _QBSPTraceState& t, const QBSPBrushCopy& copy)
{
    // World planes are kept as normal . p + d = 0.
    _QBSPClip(
        t, copy.sideCount,
        [&](int s, float n[3], float* dist, int* texture)
        {
            _Components(copy.worldPlanes[s].normal, n);
            *dist = -copy.worldPlanes[s].dist;
            *texture = copy.textures[s];
        },
        -1);
}

void _QBSPTraceLeaf(const _QBSPTraceState& t, QBSP* level, int leafIndex)
{
    const QBSPLeaf& leaf = level->leaves[leafIndex];
    // Where the moving point can be while its box touches one of the leaf's brushes:
    // the box all of them fill, grown by the box's far sides (its maximum below, its
    // minimum above), by the margin the clipping keeps, and by one unit to spare.
    // Each brush keeps its own box test; this one passes over the whole list.
    const QBSPBox& box = level->leafBrushBoxes[leafIndex];
    float l[3], h[3];
    for (int k = 0; k < 3; k++)
    {
        l[k] = box.mins[k] - t.maxs[k] - 1 - 2 * QBSP_MARGIN;
        h[k] = box.maxs[k] - t.mins[k] + 1 + 2 * QBSP_MARGIN;
    }
    vec3 lo = {l[0], l[1], l[2]}, hi = {h[0], h[1], h[2]};
    vec3 s = {t.start[0], t.start[1], t.start[2]}, d = {t.disp[0], t.disp[1], t.disp[2]};
    float f = 1.0f;
    RayBoxIntersect(&s, &d, &lo, &hi, &f, nullptr);
    if (f == 1.0f) return;
    for (int k = leaf.leafBrushCount - 1; k >= 0; k--)
        _QBSPTraceLeafBrush(t, level, level->leafBrushes[leaf.firstLeafBrush + k]);
}

void _QBSPTraceNode(const _QBSPTraceState& t, QBSP* level, int node, float f0, float f1,
                    const float* p0in, const float* p1in)
{
    float p0[3] = {p0in[0], p0in[1], p0in[2]}, p1[3] = {p1in[0], p1in[1], p1in[2]};
    for (;;)
    {
        if (t.out->fraction <= f0) return;
        if (node < 0)
        {
            _QBSPTraceLeaf(t, level, -(node + 1));
            return;
        }
        const QBSPTraceNode& n = level->traceNodes[node];
        const float* normal = n.normal;
        float t1 = _Dot(normal, p0) - n.dist, t2 = _Dot(normal, p1) - n.dist;
        float offset = 0;
        if (!t.point)
            offset = std::fabs(t.extents[0] * normal[0]) + std::fabs(t.extents[1] * normal[1]) +
                     std::fabs(t.extents[2] * normal[2]);
        // A side is left out only when the move stays beyond the margin from it.
        if (t1 >= offset + QBSP_MARGIN && t2 >= offset + QBSP_MARGIN)
        {
            node = n.children[0];
            continue;
        }
        if (t1 < -offset - QBSP_MARGIN && t2 < -offset - QBSP_MARGIN)
        {
            node = n.children[1];
            continue;
        }
        int side;
        float frac, frac2;
        if (t1 < t2)
        {
            float idist = 1.0f / (t1 - t2);
            side = 1;
            frac2 = (t1 + offset + QBSP_MARGIN) * idist;
            frac = (t1 - offset + QBSP_MARGIN) * idist;
        }
        else if (t1 > t2)
        {
            float idist = 1.0f / (t1 - t2);
            side = 0;
            frac2 = (t1 - offset - QBSP_MARGIN) * idist;
            frac = (t1 + offset + QBSP_MARGIN) * idist;
        }
        else
        {
            side = 0;
            frac = 1;
            frac2 = 0;
        }
        frac = _Clamp01(frac);
        frac2 = _Clamp01(frac2);
        float mid[3];
        for (int k = 0; k < 3; k++) mid[k] = p0[k] + frac * (p1[k] - p0[k]);
        _QBSPTraceNode(t, level, n.children[side], f0, f0 + frac * (f1 - f0), p0, mid);
        for (int k = 0; k < 3; k++) p0[k] = p0[k] + frac2 * (p1[k] - p0[k]);
        f0 = f0 + frac2 * (f1 - f0);
        node = n.children[side ^ 1];
    }
}

} // namespace

void QBSPTrace(QBSP* level, const vec3* mins, const vec3* maxs, const vec3* start, const vec3* end,
               HitRecord* out, float maxFraction)
{
    if (!out || !start || !end) return;
    _QBSPTraceState t;
    _Begin(t, level, mins, maxs, start, end, out, maxFraction);
    if (!level) return;
    BitArrayClear(level->brushTested, level->brushTestedWords);
    float p0[3] = {start->x, start->y, start->z}, p1[3] = {end->x, end->y, end->z};
    _QBSPTraceNode(t, level, 0, 0.0f, maxFraction, p0, p1);
}

int QBSPTraceModel(QBSP* level, int model, const vec3* mins, const vec3* maxs, const vec3* start,
                   const vec3* end, HitRecord* out, float maxFraction)
{
    if (!out || !start || !end) return 0;
    _QBSPTraceState t;
    _Begin(t, level, mins, maxs, start, end, out, maxFraction);
    if (!level || model < 1 || model >= level->modelCount) return 0;
    const QBSPBrushModel& m = level->models[model];
    if (m.flags & QBSP_MODEL_HIDDEN) return 0;
    // The model's box as its grown brushes fill it, grown by the moving box as for a leaf.
    float pos[3], l[3], h[3];
    _Components(m.position, pos);
    for (int k = 0; k < 3; k++)
    {
        l[k] = pos[k] + m.mins[k] / QBSP_MODEL_SHRINK - t.maxs[k] - 2 * QBSP_MARGIN;
        h[k] = pos[k] + m.maxs[k] / QBSP_MODEL_SHRINK - t.mins[k] + 2 * QBSP_MARGIN;
    }
    vec3 lo = {l[0], l[1], l[2]}, hi = {h[0], h[1], h[2]};
    vec3 d = {t.disp[0], t.disp[1], t.disp[2]};
    float f = 1.0f;
    if (RayBoxIntersect(start, &d, &lo, &hi, &f, nullptr) && f < 1.0f)
        for (int b = 0; b < m.brushCount; b++) _QBSPTraceBrush(t, m.brushes[b]);
    return out->fraction < maxFraction;
}

int RayBoxIntersect(const vec3* start, const vec3* d, const vec3* boxMin, const vec3* boxMax,
                    float* t, vec3* normal)
{
    static const vec3 faceNormals[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                        {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    float S[3], D[3], lo[3], hi[3];
    _Components(*start, S);
    _Components(*d, D);
    _Components(*boxMin, lo);
    _Components(*boxMax, hi);
    float tmin = 0, tmax = 1;
    int face = 0;
    for (int k = 0; k < 3; k++)
    {
        float farT, nearT;
        int nearFace;
        if (D[k] < -1e-10f)
        {
            farT = (lo[k] - S[k]) / D[k];
            nearT = (hi[k] - S[k]) / D[k];
            nearFace = k * 2 + 1;
        }
        else if (D[k] > 1e-10f)
        {
            farT = (hi[k] - S[k]) / D[k];
            nearT = (lo[k] - S[k]) / D[k];
            nearFace = k * 2;
        }
        else
        {
            if (S[k] < lo[k] || S[k] > hi[k]) return 0;
            continue;
        }
        if (k == 0)
        {
            if (farT < 0) return 0;
            tmax = farT < 1.0f ? farT : 1.0f;
            if (nearT >= 0)
            {
                if (nearT > tmax) return 0;
                tmin = nearT;
                face = nearFace;
            }
            continue;
        }
        if (farT < tmin) return 0;
        if (farT <= tmax - 1e-6f) tmax = farT;
        if (nearT >= tmin + 1e-6f)
        {
            if (nearT > tmax) return 0;
            tmin = nearT;
            face = nearFace;
        }
    }
    if (tmax < 1e-6f) return 0;
    *t = tmin;
    if (normal) *normal = faceNormals[face];
    return 1;
}
