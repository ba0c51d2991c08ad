// Expand: one flat textured quad across a facing direction that grows and
// fades out, once or over and over; teleports and rings.
#include <cmath>

#include "gfx/fx/fx_local.h"

// 0, 1 or 2: the axis along which the direction is longest (ties go to the later axis).
static int _fxMajorAxis(const D9Vector3& d)
{
    float ax = fabsf(d.x), ay = fabsf(d.y), az = fabsf(d.z);
    if (ax > ay && ax > az) return 0;
    if (ax <= ay && ay > az) return 1;
    return 2;
}

void _fxExpandQuad(const D9Vector3& d, D9Vector3 corners[4])
{
    int axis = _fxMajorAxis(d);
    D9Vector3 e = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
    D9Vector3 r, o;
    if (d.x != e.x || d.y != e.y || d.z != e.z)
        D9XVec3Cross(&r, &e, &d);
    else
        r = axis == 1 ? D9Vector3{1, 0, 0} : D9Vector3{0, 1, 0};
    D9XVec3Cross(&o, &d, &r);
    // A direction along an axis but not of unit length gives no quad at all.
    D9XVec3Normalize(&r, &r);
    D9XVec3Normalize(&o, &o);
    corners[0] = {-(o.x + r.x), -(o.y + r.y), -(o.z + r.z)};
    corners[1] = {r.x - o.x, r.y - o.y, r.z - o.z};
    corners[2] = {o.x + r.x, o.y + r.y, o.z + r.z};
    corners[3] = {o.x - r.x, o.y - r.y, o.z - r.z};
}

static int _fxExpandUpdate(FX* fx, FXExpandData* d, bool finishing)
{
    D9Vector3 at;
    if (_FXFollowPoint(fx, &at)) d->position = at;
    double f = _fxProgress(&d->timer);
    double alpha = 255.0 - f * 255.0;
    d->size = (float)(d->startSize + f * (d->endSize - d->startSize));
    if (alpha > 0.0 && d->size > 0.0f)
    {
        uint32_t a = (uint32_t)(alpha < 255.0 ? alpha : 255.0);
        d->colour = (a << 24) | ((uint32_t)d->r << 16) | ((uint32_t)d->g << 8) | d->b;
        _fxExpandSetColour(d);
        return 1;
    }
    // One expansion is over; a killed one still runs to its end first.
    if (!d->repeat || finishing) return -1;
    TimerReset(&d->timer);
    return 1;
}

static int _fxExpandInit(FX*, FXExpandData* d, const FXExpandParams* p)
{
    d->texture.Set(p->texture);
    d->r = p->r;
    d->g = p->g;
    d->b = p->b;
    d->position = _fxVec(p->position);
    _fxExpandQuad(_fxVec(p->facing), d->corners);
    d->startSize = p->startSize;
    d->endSize = p->endSize;
    d->size = p->startSize;
    d->duration = p->duration;
    d->repeat = p->repeat != 0;
    d->colour = 0xFF000000u | ((uint32_t)p->r << 16) | ((uint32_t)p->g << 8) | p->b;
    if (!_fxExpandMakeQuad(d)) return 0;
    TimerInit(&d->timer, p->duration);
    return 1;
}

static int _fxExpandRender(FX*, FXExpandData* d)
{
    return _fxExpandDraw(d);
}

int fxExpandFunc(FX* fx, int msg, intptr_t param)
{
    return _fxHandle(fx, msg, param, _fxExpandInit, _fxExpandUpdate, _fxExpandRender);
}
