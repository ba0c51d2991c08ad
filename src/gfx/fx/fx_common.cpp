// What the effect types share: random points, phase progress, texture references.
#include "gfx/fx/fx_local.h"

double _fxProgress(const Timer* t)
{
    // A missing time in a definition file reads -1: such a phase is simply over,
    // rather than never ending (negative progress) or giving 0 / 0.
    if (!(t->period > 0.0)) return 2.0;
    return TimerElapsed(t) / t->period;
}

D9Vector3 _fxRandInBox(const D9Vector3& min, const D9Vector3& max)
{
    D9Vector3 v;
    v.x = RandRangeF(min.x, max.x);
    v.y = RandRangeF(min.y, max.y);
    v.z = RandRangeF(min.z, max.z);
    return v;
}

D9Vector3 _fxRandDir()
{
    D9Vector3 v;
    do
    {
        v.x = RandRangeF(-1.0f, 1.0f);
        v.y = RandRangeF(-1.0f, 1.0f);
        v.z = RandRangeF(-1.0f, 1.0f);
    } while (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
    D9XVec3Normalize(&v, &v);
    return v;
}
