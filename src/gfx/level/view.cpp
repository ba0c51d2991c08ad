// The gliding camera: the glide of its two points, the clip against walls and
// solid boxes, and the 3D listener.
#include "gfx/level/view.h"
#include "gfx/level/camera.h"
#include "platform/core/config.h"
#include "platform/core/errorlog.h"
#include "sys/audio/sysaudio.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

bool _Equal(const vec3& a, const vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

vec3 _Toward(const vec3& from, const vec3& to, double t)
{
    // At the end of the glide the point is the destination itself, not a rounding away.
    if (t >= 1.0) return to;
    float f = (float)t;
    return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f,
            from.z + (to.z - from.z) * f};
}

const float kPi = 3.14159265f;
// The frame's height at a distance of 1 with the game's 45 degree field of view: 2 tan 22.5.
const float kViewHeight = 0.82842712f;
// The share of the frame's height a creature followed takes at most where the walls let the
// eye stay far enough.
const float kCreatureShare = 0.25f;
// The ways over the creature that the eye tries, steeper and steeper: a way straight up would
// leave the camera no up, so the last ones come near it only.
const float kRisePitches[] = {10, 20, 30, 40, 50, 60, 70, 80, 85, 88};

vec3 _Add(const vec3& a, const vec3& b, float f = 1)
{
    return {a.x + b.x * f, a.y + b.y * f, a.z + b.z * f};
}

vec3 _Sub(const vec3& a, const vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float _Length(const vec3& v)
{
    return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
}

// What the eye keeps out of this frame: the level, its brush models and the solid boxes.
struct _Solids
{
    QBSP* level;
    int models;
    const std::vector<ViewBox>& boxes;
};

// The fraction of the way from `from` to `to` that the eye's box travels before it meets a drawn
// wall or brush model (walls whose texture did not load, such as invisible clip brushes, let it
// through) or a solid box.
float _Clear(const _Solids& s, const vec3& from, const vec3& to)
{
    const float r = VIEW_EYE_RADIUS;
    const vec3 mins = {-r, -r, -r}, maxs = {r, r, r};
    HitRecord h;
    float f = 1.0f;
    QBSPTrace(s.level, &mins, &maxs, &from, &to, &h, 1.0f);
    if (h.fraction < f && QBSPGetTexture(s.level, h.surface)) f = h.fraction;
    for (int m = 1; m < s.models; ++m)
        if (QBSPTraceModel(s.level, m, &mins, &maxs, &from, &to, &h, f) &&
            QBSPGetTexture(s.level, h.surface))
            f = h.fraction;
    const vec3 d = _Sub(to, from);
    const float length = _Length(d);
    for (const ViewBox& e : s.boxes)
    {
        const vec3 p = e.at;
        // The box grown by the eye's; a way that starts in it (a creature pressed against
        // another) is tried against the box itself, and one that starts in that is let go.
        for (float grow : {r, 0.0f})
        {
            const vec3 lo = {p.x + e.min[0] - grow, p.y + e.min[1] - grow, p.z + e.min[2] - grow};
            const vec3 hi = {p.x + e.max[0] + grow, p.y + e.max[1] + grow, p.z + e.max[2] + grow};
            bool inside = from.x > lo.x && from.x < hi.x && from.y > lo.y && from.y < hi.y &&
                          from.z > lo.z && from.z < hi.z;
            if (inside) continue;
            float t = 1.0f;
            if (RayBoxIntersect(&from, &d, &lo, &hi, &t, nullptr) && t < f)
                f = std::max(0.0f, t - (length > 0 ? 0.03125f / length : 0));
            break;
        }
    }
    return f;
}

// The eye's way from the look-at point to where it is asked cut short where it meets something
// solid.
vec3 _ClipEye(const _Solids& s, const vec3& from, const vec3& to)
{
    const float f = _Clear(s, from, to);
    if (!(f < 1.0f)) return to;
    // A point already cut short is left as it is: traced again it may come a hair short of
    // itself, and the eye would never rest.
    if ((1.0f - f) * _Length(_Sub(to, from)) < 0.01f) return to;
    return _Toward(from, to, f);
}

// A way that starts in a solid box (the look-at point trailing out of the creature followed a
// moment ago) is let through it, so the eye could stop inside: it goes on along its way to the
// box's far side, as far as the walls let it.
vec3 _OutOfBoxes(const _Solids& s, const vec3& from, vec3 eye)
{
    const float r = VIEW_EYE_RADIUS;
    vec3 d = _Sub(eye, from);
    const float length = _Length(d);
    if (length < 1e-3f) return eye;
    d = {d.x / length, d.y / length, d.z / length};
    for (const ViewBox& e : s.boxes)
    {
        const vec3 p = e.at;
        const float lo[3] = {p.x + e.min[0] - r, p.y + e.min[1] - r, p.z + e.min[2] - r};
        const float hi[3] = {p.x + e.max[0] + r, p.y + e.max[1] + r, p.z + e.max[2] + r};
        const float at[3] = {eye.x, eye.y, eye.z}, way[3] = {d.x, d.y, d.z},
                    start[3] = {from.x, from.y, from.z};
        bool inside = true;
        for (int i = 0; i < 3; ++i) inside = inside && at[i] > lo[i] && at[i] < hi[i];
        if (!inside) continue;
        // Where the way from the look-at point leaves the box: the nearest of its far sides.
        float out = 1e30f;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(way[i]) > 1e-6f)
                out = std::min(out, ((way[i] > 0 ? hi[i] : lo[i]) - start[i]) / way[i]);
        if (!(out < 1e30f)) continue;
        const vec3 past = _Add(from, d, out + 0.03125f);
        eye = _Toward(eye, past, _Clear(s, eye, past));
    }
    return eye;
}

// How near the eye may come to the creature followed before walls that pull it in make it
// rise: where the creature's box, seen from any side, takes a quarter of the frame's height.
float _Nearest(const ViewBox* c)
{
    const float h = c->max[1] - c->min[1];
    const float w = std::max(c->max[0] - c->min[0], c->max[2] - c->min[2]);
    return sqrtf(h * h + w * w) / (kViewHeight * kCreatureShare);
}

// The eye for the look-at point from, asked at to: out of everything solid and, with a creature
// followed, at least `nearest` from the look-at point (or as far as it is asked, when nearer):
// when the way is cut shorter, the lowest way over the creature that is clear that far, else
// the clearest; last, lifted out of the creature's box, and kept under the ceiling.
vec3 _PlaceEye(const _Solids& s, const vec3& from, const vec3& to, const ViewBox* followed,
               float nearest)
{
    vec3 eye = _OutOfBoxes(s, from, _ClipEye(s, from, to));
    if (!followed) return eye;
    const vec3 d = _Sub(to, from);
    const float length = _Length(d), flat = sqrtf(d.x * d.x + d.z * d.z);
    const float need = std::min(nearest, length);
    float best = _Length(_Sub(eye, from));
    if (best < need && flat > 1e-3f)
    {
        const float pitch = atan2f(d.y, flat) * 180 / kPi;
        for (float rise : kRisePitches)
        {
            if (rise <= pitch) continue;
            const float a = rise * kPi / 180;
            const vec3 way = {d.x / flat * cosf(a), sinf(a), d.z / flat * cosf(a)};
            const vec3 over = _ClipEye(s, from, _Add(from, way, length));
            const float got = _Length(_Sub(over, from));
            if (got > best + 0.01f)
            {
                best = got;
                eye = over;
            }
            if (got >= need) break;
        }
    }
    const vec3 p = followed->at;
    const vec3 min = {p.x + followed->min[0], p.y + followed->min[1], p.z + followed->min[2]};
    const vec3 max = {p.x + followed->max[0], p.y + followed->max[1], p.z + followed->max[2]};
    const float r = VIEW_EYE_RADIUS;
    bool inside = eye.x > min.x - r && eye.x < max.x + r && eye.y > min.y - r &&
                  eye.y < max.y + r && eye.z > min.z - r && eye.z < max.z + r;
    if (!inside) return eye;
    // A creature's height over its top: far enough to see it whole, looking down on it.
    const vec3 over = {eye.x, max.y + (max.y - min.y) + r, eye.z};
    return _ClipEye(s, from, over);
}

} // namespace

View::View()
{
    TimerInit(&glideTimer, 0);
    camera = CameraCreate(&eye, 0, 0, 0);
    if (camera)
        CameraSetTarget(camera, &target);
    else
        ErrorLogAdd("View", "Unable to create camera");
}

View::~View()
{
    CameraDestroy(&camera);
    camera = nullptr;
}

void View::SetDelay(double ms)
{
    TimerInit(&glideTimer, ms);
}

void View::SetLoc(const vec3& point)
{
    eye = point;
    eyeDest = point;
    eyeAsked = point;
}

void View::SetTarget(const vec3& point)
{
    target = point;
    targetDest = point;
}

void View::MoveLoc(const vec3& point)
{
    // The same place asked again keeps the destination as the walls cut it short: asked every
    // frame near a wall, the glide still runs out and the eye comes to rest.
    if (_Equal(point, eyeAsked)) return;
    eye = _Toward(eye, eyeDest, glideFactor);
    TimerReset(&glideTimer);
    eyeDest = point;
    eyeAsked = point;
}

void View::MoveTarget(const vec3& point)
{
    if (!_Equal(point, targetDest))
    {
        target = _Toward(target, targetDest, glideFactor);
        TimerReset(&glideTimer);
    }
    targetDest = point;
}

bool View::Update()
{
    if (!camera) return false;
    if (!IsDone())
    {
        // A glide of no time (or less) is over at once, instead of 0 / 0.
        double t = glideTimer.period > 0 ? TimerElapsed(&glideTimer) / glideTimer.period : 1.0;
        if (t >= 1.0)
        {
            t = 1.0;
            TimerReset(&glideTimer);
        }
        glideFactor = t;
        eye = _Toward(eye, eyeDest, t);
        target = _Toward(target, targetDest, t);
    }
    CameraSetPosition(camera, &eye);
    CameraSetTarget(camera, &target);
    return true;
}

bool View::IsDone() const
{
    return _Equal(eye, eyeDest) && _Equal(target, targetDest);
}

void View::Apply()
{
    if (camera) CameraApply(camera);
}

void View::ClipToMap(QBSP* level, const std::vector<ViewBox>& boxes, const ViewBox* followed)
{
    if (!level) return;
    const _Solids solids = {level, QBSPModelCount(level), boxes};
    const float nearest = followed ? _Nearest(followed) : 0;
    // The destination is placed afresh from the place asked for, so that it follows what moves
    // in the way (a gate, a platform) and comes back out when it has gone.
    eyeDest = _PlaceEye(solids, targetDest, eyeAsked, followed, nearest);
    vec3 drawnTarget = target, drawn = eye;
    if (followed)
    {
        // The look-at point trails the creature by its height at most, so that a creature
        // that jumps or falls stays in the frame.
        const vec3 p = followed->at;
        const vec3 lag = _Sub(drawnTarget, p);
        const float trail = followed->max[1] - followed->min[1], l = _Length(lag);
        if (l > trail) drawnTarget = _Add(p, lag, trail / l);
        // On its glide the eye keeps as far from the look-at point as its destination is (the
        // straight way between two places round the creature passes close by it, and so does
        // a creature walking or jumping at the camera).
        const vec3 rest = _Sub(eyeDest, targetDest), away = _Sub(drawn, drawnTarget);
        const float need = std::min(nearest, _Length(rest)), a = _Length(away);
        if (a < need)
        {
            if (a > 1e-3f)
                drawn = _Add(drawnTarget, away, need / a);
            else if (_Length(rest) > 1e-3f)
                drawn = _Add(drawnTarget, rest, need / _Length(rest));
        }
    }
    // The eye on its glide too, as it is drawn this frame: the straight way between two good
    // places may cut through a corner or the creature.
    drawn = _PlaceEye(solids, drawnTarget, drawn, followed,
                      followed ? std::min(nearest, _Length(_Sub(eyeDest, targetDest))) : 0);
    if (!_Equal(drawn, eye) || !_Equal(drawnTarget, target))
    {
        eye = drawn;
        target = drawnTarget;
        if (camera)
        {
            CameraSetPosition(camera, &eye);
            CameraSetTarget(camera, &target);
        }
    }
}

void View::SetListener()
{
    if (StartupFlags & FLAG_NOAUDIO) return;
    // The audio space has z negated.
    SysAudioVector pos = {eye.x, eye.y, -eye.z};
    SysAudioVector front = {target.x - eye.x, target.y - eye.y, -(target.z - eye.z)};
    SysAudioVector top = {0, 1, 0};
    SysAudioSet3DPosition(&pos, nullptr, &front, &top);
}
