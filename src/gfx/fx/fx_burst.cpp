// Burst: particles flying out from a centre to random points of a sphere,
// fading as they go; enemies and items. Runs for its own duration.
#include <stdexcept>

#include "gfx/fx/fx_local.h"

static int _fxBurstInit(FX* fx, FXBurstData* d, const FXBurstParams* p)
{
    d->texture.Set(p->texture);
    _fxColour(d->colour, p->r, p->g, p->b, 1.0f);
    d->size = p->size;
    d->centre = _fxVec(p->centre);
    _FXFollowPoint(fx, &d->centre); // read once, here only
    size_t count = p->count > 0 ? (size_t)p->count : 0;
    if (count > FX_MAX_PARTICLES) return 0;
    d->particles.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        D9Vector3 v = _fxRandDir();
        _FXBurstParticle b;
        b.pos = d->centre;
        b.target = {d->centre.x + v.x * p->radius, d->centre.y + v.y * p->radius,
                    d->centre.z + v.z * p->radius};
        d->particles.push_back(b);
    }
    TimerInit(&d->timer, p->duration);
    return 1;
}

static int _fxBurstUpdate(FX*, FXBurstData* d, bool)
{
    double f = _fxProgress(&d->timer);
    if (f > 1.0) return -1; // killed or not, a burst flies to its end
    d->colour[3] = (float)(1.0 - f);
    for (_FXBurstParticle& b : d->particles) D9XVec3Lerp(&b.pos, &d->centre, &b.target, (float)f);
    return 1;
}

static int _fxBurstDraw(FX*, FXBurstData* d)
{
    for (const _FXBurstParticle& b : d->particles)
        _fxBillboard(d->texture.tex, b.pos, d->size, d->colour);
    return 1;
}

int fxBurstFunc(FX* fx, int msg, intptr_t param)
{
    return _fxHandle(fx, msg, param, _fxBurstInit, _fxBurstUpdate, _fxBurstDraw);
}
