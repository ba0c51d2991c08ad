// The world's camera: the glide of its two points, the wall clip and the 3D
// listener.
#include "game/world/view.h"
#include "gfx/level/camera.h"
#include "platform/core/config.h"
#include "platform/core/errorlog.h"
#include "sys/audio/sysaudio.h"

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
}

void View::SetTarget(const vec3& point)
{
    target = point;
    targetDest = point;
}

void View::MoveLoc(const vec3& point)
{
    if (!_Equal(point, eyeDest))
    {
        eye = _Toward(eye, eyeDest, glideFactor);
        TimerReset(&glideTimer);
    }
    eyeDest = point;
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

void View::ClipToMap(QBSP* level)
{
    if (!level) return;
    HitRecord h;
    QBSPTrace(level, nullptr, nullptr, &targetDest, &eyeDest, &h, 1.0f);
    // Walls whose texture did not load (invisible clip brushes) do not pull the eye in.
    if (h.fraction < 1.0f && QBSPGetTexture(level, h.surface))
        eyeDest = {targetDest.x + (eyeDest.x - targetDest.x) * h.fraction,
                   targetDest.y + (eyeDest.y - targetDest.y) * h.fraction,
                   targetDest.z + (eyeDest.z - targetDest.z) * h.fraction};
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
