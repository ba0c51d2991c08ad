// Lightning: a bolt drawn as a dense row of billboards along a Catmull-Rom
// spline through control points that wander inside a box; it fades in when
// switched on and out when it finishes. The Lightning map object.
#include <algorithm>
#include <stdexcept>

#include "gfx/fx/fx_local.h"

// A new place for point i: anywhere across the box, at the point's own height.
static D9Vector3 _fxBoltSpot(const FXLightningData* d, size_t i)
{
    float n = (float)d->points.size();
    float h = d->boxMin.y + ((float)i / n) * (d->boxMax.y - d->boxMin.y);
    D9Vector3 v;
    v.x = d->origin.x + RandRangeF(d->boxMin.x, d->boxMax.x);
    v.y = d->origin.y + h;
    v.z = d->origin.z + RandRangeF(d->boxMin.z, d->boxMax.z);
    return v;
}

static int _fxLightningInit(FX* fx, FXLightningData* d, const FXLightningParams* p)
{
    d->texture.Set(p->texture);
    _fxColour(d->colour, p->r, p->g, p->b, 0.0f);
    d->size = p->size;
    d->boxMin = _fxVec(p->boxMin);
    d->boxMax = _fxVec(p->boxMax);
    d->moveTime = p->moveTime;
    d->level = 0.0f;
    TimerInit(&d->fade, p->fadeTime);
    d->origin = {0, 0, 0};
    _FXFollowPoint(fx, &d->origin);
    if (p->pointCount > FX_MAX_PARTICLES) return 0;
    d->points.resize(p->pointCount);
    for (size_t i = 0; i < d->points.size(); ++i)
    {
        _FXBoltPoint& pt = d->points[i];
        pt.current = _fxBoltSpot(d, i);
        pt.drawn = pt.current;
        pt.target = _fxBoltSpot(d, i);
        TimerInit(&pt.move, d->moveTime);
    }
    return 1;
}

static int _fxLightningUpdate(FX* fx, FXLightningData* d, bool finishing)
{
    // Woken from dormancy: the fade-in starts now, not from a timer that ran on while it slept.
    if (!finishing && d->wasFinishing && d->level == 0.0f) TimerReset(&d->fade);
    d->wasFinishing = finishing;
    double f = _fxProgress(&d->fade);
    if (f > 1.0)
    {
        f = 1.0;
        TimerReset(&d->fade);
    }
    // The fade timer keeps running between fades: a fade-out starts wherever it stands.
    if (!finishing && d->level < 1.0f)
    {
        d->level = (float)f;
        if (f == 1.0) TimerReset(&d->fade);
    }
    else if (finishing && d->level > 0.0f)
    {
        d->level = (float)(1.0 - f);
        if (d->level == 0.0f) TimerReset(&d->fade);
    }
    // A bolt whose instance has gone keeps wandering where it last was while it fades.
    _FXFollowPoint(fx, &d->origin);
    for (size_t i = 0; i < d->points.size(); ++i)
    {
        _FXBoltPoint& pt = d->points[i];
        double g = std::min(_fxProgress(&pt.move), 1.0);
        pt.drawn.x = (float)(pt.current.x + g * (pt.target.x - pt.current.x));
        pt.drawn.z = (float)(pt.current.z + g * (pt.target.z - pt.current.z));
        if (g == 1.0)
        {
            TimerReset(&pt.move);
            pt.current = pt.drawn;
            pt.target = _fxBoltSpot(d, i);
        }
    }
    d->colour[3] = d->level;
    return (finishing && d->level == 0.0f) ? -1 : 1;
}

void _fxLightningPath(const FXLightningData* d, std::vector<D9Vector3>& out)
{
    out.clear();
    size_t n = d->points.size();
    const float step = 1.0f / FX_LIGHTNING_STEPS;
    for (size_t k = 1; k <= n; ++k)
    {
        const D9Vector3& p0 = d->points[k >= 2 ? k - 2 : 0].drawn;
        const D9Vector3& p1 = d->points[k - 1].drawn;
        const D9Vector3& p2 = d->points[std::min(k, n - 1)].drawn;
        const D9Vector3& p3 = d->points[std::min(k + 1, n - 1)].drawn;
        // Counted, so that every segment gets the same number whatever the rounding.
        for (int i = 0; i < FX_LIGHTNING_STEPS; ++i)
        {
            D9Vector3 v;
            D9XVec3CatmullRom(&v, &p0, &p1, &p2, &p3, (float)i * step);
            out.push_back(v);
        }
    }
}

static int _fxLightningDraw(FX*, FXLightningData* d)
{
    if (!_fxBoxVisible(d->boxMin, d->boxMax)) return 1;
    _fxLightningPath(d, d->path); // kept between frames: no allocation
    for (const D9Vector3& v : d->path) _fxBillboard(d->texture.tex, v, d->size, d->colour);
    return 1;
}

int fxLightningFunc(FX* fx, int msg, intptr_t param)
{
    return _fxHandle(fx, msg, param, _fxLightningInit, _fxLightningUpdate, _fxLightningDraw);
}
