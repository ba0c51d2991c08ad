// The world's camera: the glide of its two points, the wall clip and the 3D
// listener.
#include "game/world/view.h"
#include "gfx/level/camera.h"
#include "platform/core/config.h"
#include "platform/core/errorlog.h"
#include "sys/audio/sysaudio.h"

#include <cmath>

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

// The eye's way from the look-at point cut short where its box meets a textured wall; walls
// whose texture did not load (invisible clip brushes) let it through.
vec3 _ClipEye(QBSP* level, const vec3& from, const vec3& to)
{
    const vec3 mins = {-VIEW_EYE_RADIUS, -VIEW_EYE_RADIUS, -VIEW_EYE_RADIUS};
    const vec3 maxs = {VIEW_EYE_RADIUS, VIEW_EYE_RADIUS, VIEW_EYE_RADIUS};
    HitRecord h;
    QBSPTrace(level, &mins, &maxs, &from, &to, &h, 1.0f);
    if (!(h.fraction < 1.0f) || !QBSPGetTexture(level, h.surface)) return to;
    // A point already cut short is left as it is: traced again it may come a hair short of
    // itself, and the eye would never rest.
    const vec3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
    if ((1.0f - h.fraction) * sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) < 0.01f) return to;
    return _Toward(from, to, h.fraction);
}

// The eye for the look-at point from: out of the walls and, with a box to keep out of, lifted
// over it when it would fall in it (against a wall behind the creature, or under it when
// orbiting), then kept under the ceiling.
vec3 _PlaceEye(QBSP* level, const vec3& from, const vec3& to, const vec3* min, const vec3* max)
{
    vec3 eye = _ClipEye(level, from, to);
    if (!min || !max) return eye;
    const float r = VIEW_EYE_RADIUS;
    bool inside = eye.x > min->x - r && eye.x < max->x + r && eye.y > min->y - r &&
                  eye.y < max->y + r && eye.z > min->z - r && eye.z < max->z + r;
    if (!inside) return eye;
    // A creature's height over its top: far enough to see it whole, looking down on it.
    const vec3 over = {eye.x, max->y + (max->y - min->y) + r, eye.z};
    return _ClipEye(level, from, over);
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

void View::ClipToMap(QBSP* level, const vec3* keepOutMin, const vec3* keepOutMax)
{
    if (!level) return;
    eyeDest = _PlaceEye(level, targetDest, eyeDest, keepOutMin, keepOutMax);
    // The eye on its glide too, as it is drawn this frame: the straight way between two good
    // places may cut through a corner or the creature.
    const vec3 drawn = _PlaceEye(level, target, eye, keepOutMin, keepOutMax);
    if (!_Equal(drawn, eye))
    {
        eye = drawn;
        if (camera) CameraSetPosition(camera, &eye);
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
