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
const float kDegree = kPi / 180;
// The frame's height at a distance of 1 with the game's 45 degree field of view: 2 tan 22.5.
const float kViewHeight = 0.82842712f;
// How close a wall lets the eye come when the usual margin leaves it no room out of the
// creature: still clear of the near plane (1 unit).
const float kTightRadius = 1.1f;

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
float _Clear(const _Solids& s, const vec3& from, const vec3& to, float r = VIEW_EYE_RADIUS)
{
    const vec3 mins = {-r, -r, -r}, maxs = {r, r, r};
    HitRecord h;
    float f = 1.0f;
    const float way = _Length(_Sub(to, from));
    // A wall that is not drawn (a clip brush) is passed through, and the trace goes on a unit
    // inside it: a drawn wall behind it still stops the eye.
    float start = 0;
    for (int pass = 0; pass < 8 && start < 1; ++pass)
    {
        const vec3 at = _Toward(from, to, start);
        QBSPTrace(s.level, &mins, &maxs, &at, &to, &h, 1.0f);
        if (!(h.fraction < 1.0f)) break;
        const float hit = start + (1 - start) * h.fraction;
        if (QBSPGetTexture(s.level, h.surface))
        {
            f = hit;
            break;
        }
        start = hit + (way > 0 ? 1.0f / way : 1.0f);
    }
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
        // another) is tried against the box grown by the near plane's margin, then the box
        // itself, and one that starts in that is let go.
        for (float grow : {r, std::min(r, kTightRadius), 0.0f})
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

// The eye for the look-at point from, asked at to: out of everything solid.
vec3 _PlaceEye(const _Solids& s, const vec3& from, const vec3& to)
{
    return _OutOfBoxes(s, from, _ClipEye(s, from, to));
}

// The player's camera. The arm turns with the creature at once and takes up the rest of any turn
// (an orbit let go, a swing for room) at most this fast, and at most this much a frame, so that
// the view never flips; it grows back out this smoothly after something made it shorter.
const float kCatchUp = 0.1f;               // seconds: a turn still to take up, down to 1/e
const float kCatchUpSpeed = 240 * kDegree; // radians a second at most
const float kCatchUpFrame = 9 * kDegree;   // and a frame
const float kGrowBack = 0.3f;              // seconds: an arm cut short, back out to 1/e
// Its pitch: no lower than a view from under the creature that still sees over the floor, no
// steeper than a view that still shows which way the creature faces.
const float kLowest = -35 * kDegree, kSteepest = 55 * kDegree;
// The turns and rises tried for room when the arm is cut short (the turn both ways), and what
// each costs against the length it gains, as a share of a good length for a degree. An arm
// this share of the one asked for is as good as that: no turn or rise is worth more length.
const float kRoomYaws[] = {0, 12, 24};
const float kRoomPitches[] = {0, 10, 20, 30, 40};
const float kRoomStep = 10;
const float kGoodLength = 0.6f;
const float kRoomYawCost = 1.0f / 150, kRoomPitchCost = 1.0f / 200;
const float kRoomKeep = 0.08f; // what the turn already taken is worth: no swaying between two
// A short arm rises a little more, up to this at no length, to look over the creature.
const float kShortRise = 12 * kDegree;
// The share of the frame's height the creature may take before it is drawn see-through.
const float kCloseShare = 0.45f;
// The margin round the creature's box that the eye keeps out of, and the pitch it may rise to
// when that is the only way out of it.
const float kOutOfCreature = 1.05f;
const float kSqueezed = 59 * kDegree;
// A move of the creature in one frame past which the camera does not follow but cuts.
const float kLeap = 48;

vec3 _Way(float yaw, float pitch)
{
    return {sinf(yaw) * cosf(pitch), sinf(pitch), cosf(yaw) * cosf(pitch)};
}

float _Wrap(float a)
{
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// How far from `from` the eye may stand along the unit way, up to `length`.
float _Room(const _Solids& s, const vec3& from, const vec3& way, float length,
            float radius = VIEW_EYE_RADIUS)
{
    if (!s.level) return length;
    return length * _Clear(s, from, _Add(from, way, length), radius);
}

// How far along the unit way from the middle of the box the eye has left it with a margin.
float _OutOf(const ViewBox& c, const vec3& middle, const vec3& way, float margin)
{
    float out = 1e30f;
    const float at[3] = {middle.x, middle.y, middle.z}, d[3] = {way.x, way.y, way.z};
    const float p[3] = {c.at.x, c.at.y, c.at.z};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(d[i]) > 1e-6f)
        {
            const float side = d[i] > 0 ? p[i] + c.max[i] + margin : p[i] + c.min[i] - margin;
            out = std::min(out, (side - at[i]) / d[i]);
        }
    return out < 1e30f ? out : 0;
}

// The share of the frame's height that the box takes seen from the eye looking at `at`, 2 when
// a corner reaches behind the near plane.
float _Share(const ViewBox& c, const vec3& eye, const vec3& at)
{
    vec3 f = _Sub(at, eye);
    const float fl = _Length(f);
    if (fl < 1e-3f) return 2;
    f = {f.x / fl, f.y / fl, f.z / fl};
    // The camera's right and up for the world's up (y).
    vec3 r = {-f.z, 0, f.x};
    const float rl = _Length(r);
    if (rl < 1e-4f) return 2;
    r = {r.x / rl, 0, r.z / rl};
    const vec3 u = {r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
    float lo = 1e30f, hi = -1e30f;
    for (int k = 0; k < 8; ++k)
    {
        const vec3 q = {c.at.x + (k & 1 ? c.max[0] : c.min[0]) - eye.x,
                        c.at.y + (k & 2 ? c.max[1] : c.min[1]) - eye.y,
                        c.at.z + (k & 4 ? c.max[2] : c.min[2]) - eye.z};
        const float depth = q.x * f.x + q.y * f.y + q.z * f.z;
        if (depth < 1) return 2;
        const float y = (q.x * u.x + q.y * u.y + q.z * u.z) / depth;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    return (hi - lo) / kViewHeight;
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

void View::ClipToMap(QBSP* level, const std::vector<ViewBox>& boxes)
{
    if (!level) return;
    const _Solids solids = {level, QBSPModelCount(level), boxes};
    // The destination is placed afresh from the place asked for, so that it follows what moves
    // in the way (a gate, a platform) and comes back out when it has gone.
    eyeDest = _PlaceEye(solids, targetDest, eyeAsked);
    // The eye on its glide too, as it is drawn this frame: the straight way between two good
    // places may cut through a corner.
    const vec3 drawn = _PlaceEye(solids, target, eye);
    if (!_Equal(drawn, eye))
    {
        eye = drawn;
        if (camera) CameraSetPosition(camera, &eye);
    }
}

void View::Follow(QBSP* level, const std::vector<ViewBox>& boxes, const ViewFollow& f)
{
    const _Solids solids = {level, level ? QBSPModelCount(level) : 0, boxes};
    const ViewBox& c = f.creature;
    const vec3 middle = {c.at.x + (c.min[0] + c.max[0]) / 2, c.at.y + (c.min[1] + c.max[1]) / 2,
                         c.at.z + (c.min[2] + c.max[2]) / 2};
    const float dt = (float)std::max(0.0, f.ms) / 1000;
    const float length = std::max(0.0f, f.distance);
    const float wayYaw = atan2f(f.way.x, f.way.z);
    const float wayPitch = std::clamp(asinf(std::clamp(f.way.y, -1.0f, 1.0f)), kLowest, kSteepest);
    const float facing = atan2f(f.facing.x, f.facing.z);
    // Nothing walks or falls this far in a frame: the creature was teleported or set down.
    const bool leap = following && !f.glide && _Length(_Sub(c.at, followedAt)) > kLeap;
    const bool cut = f.cut || f.glide || !following || leap;
    const vec3 drawnEye = eye;
    followedAt = c.at;

    // The turn and rise that give the arm room, when the way asked for is cut short: the one
    // that gains the most for what it turns, the one taken already kept unless another is
    // clearly better.
    float roomLength = _Room(solids, middle, _Way(wayYaw, wayPitch), length);
    float wantYaw = 0, wantPitch = 0;
    if (length > 0 && roomLength < kGoodLength * length)
    {
        float best = -1e30f;
        for (float pitch : kRoomPitches)
            for (float yaw : kRoomYaws)
                for (float side : {1.0f, -1.0f})
                {
                    if (yaw == 0 && side < 0) continue;
                    const float oy = side * yaw * kDegree, op = pitch * kDegree;
                    // Rises past the steepest are tried once, at the steepest.
                    if (pitch > 0 && wayPitch + op - kRoomStep * kDegree >= kSteepest) continue;
                    const float got =
                        yaw == 0 && pitch == 0
                            ? roomLength
                            : _Room(solids, middle,
                                    _Way(wayYaw + oy, std::min(wayPitch + op, kSteepest)), length);
                    float score = std::min(got / (kGoodLength * length), 1.0f) -
                                  yaw * kRoomYawCost - pitch * kRoomPitchCost;
                    if (!cut && std::fabs(oy - roomYaw) < 1e-3f &&
                        std::fabs(op - roomPitch) < 1e-3f)
                        score += kRoomKeep;
                    if (score > best)
                    {
                        best = score;
                        wantYaw = oy;
                        wantPitch = op;
                        roomLength = got;
                    }
                }
    }
    roomYaw = wantYaw;
    roomPitch = wantPitch;
    const float shortRise =
        length > 0 ? kShortRise * (1 - std::min(roomLength / (kGoodLength * length), 1.0f)) : 0;
    const float yawTo = wayYaw + wantYaw;
    const float pitchTo = std::clamp(wayPitch + wantPitch + shortRise, kLowest, kSteepest);

    if (cut)
    {
        armYaw = yawTo;
        armPitch = pitchTo;
    }
    else
    {
        // The creature's own turn at once, then the rest taken up smoothly.
        armYaw = _Wrap(armYaw + _Wrap(facing - facingYaw));
        const float keep = dt > 0 ? 1 - expf(-dt / kCatchUp) : 0;
        const float most = std::min(kCatchUpSpeed * dt, kCatchUpFrame);
        armYaw = _Wrap(armYaw + std::clamp(_Wrap(yawTo - armYaw) * keep, -most, most));
        armPitch += std::clamp((pitchTo - armPitch) * keep, -most, most);
    }
    facingYaw = facing;

    // The arm as long as the way it now points has room for: cut short at once, grown back
    // smoothly. Where the usual margin from the walls leaves the eye in the creature, it comes
    // as close to the walls as the near plane lets it.
    auto roomAt = [&](float pitch, float* out)
    {
        const vec3 way = _Way(armYaw, pitch);
        float room = _Room(solids, middle, way, length);
        *out = _OutOf(c, middle, way, kOutOfCreature);
        if (room < *out) room = std::max(room, _Room(solids, middle, way, length, kTightRadius));
        return room;
    };
    float out = 0;
    float room = roomAt(armPitch, &out);
    // Backed up against a wall the eye has no room behind the creature at any length: it goes
    // up over the back of its head, as little as lets it out.
    const float squeezedFrom = armPitch;
    for (int step = 1; room < out && squeezedFrom < kSqueezed && step <= 8; ++step)
    {
        const float pitch = squeezedFrom + (kSqueezed - squeezedFrom) * step / 8;
        float o = 0;
        const float r = roomAt(pitch, &o);
        if (r >= o)
        {
            armPitch = pitch;
            room = r;
            out = o;
        }
    }
    const vec3 way = _Way(armYaw, armPitch);
    if (cut || room < armLength)
        armLength = room;
    else
        armLength += (room - armLength) * (dt > 0 ? 1 - expf(-dt / kGrowBack) : 0);
    // Growing back, never inside the creature where there is room out of it.
    if (armLength < out && out <= room) armLength = out;

    eye = eyeDest = eyeAsked = _Add(middle, way, armLength);
    target = targetDest = middle;
    // Over to another creature, the eye from where it was, easing in and out.
    if (f.glide && following && !leap && glideTimer.period > 0)
    {
        gliding = true;
        glideEye = drawnEye;
        TimerInit(&glideOver, glideTimer.period);
    }
    if (cut && !f.glide) gliding = false;
    if (gliding)
    {
        const double t = TimerElapsed(&glideOver) / glideOver.period;
        if (t >= 1)
            gliding = false;
        else
        {
            // The eye glides over looking at the creature all the way, nothing solid between.
            const float e = (float)(t * t * (3 - 2 * t));
            const vec3 on = _PlaceEye(solids, target, _Toward(glideEye, eyeDest, e));
            // A way over that something close by cuts short into the creature is not taken.
            const vec3 d = _Sub(on, target);
            const float l = _Length(d);
            if (l > 1e-3f && l >= _OutOf(c, middle, {d.x / l, d.y / l, d.z / l}, kOutOfCreature))
                eye = on;
            else
                gliding = false;
        }
    }
    closeUp = _Share(c, eye, middle) > kCloseShare;
    following = true;
    if (camera)
    {
        CameraSetPosition(camera, &eye);
        CameraSetTarget(camera, &target);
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
