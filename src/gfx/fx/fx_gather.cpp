// Gather: particles appearing on a sphere around a point and drawn into it,
// growing as they come; a charging creature and a boss.
#include "gfx/fx/fx_local.h"

// Emits particles one at a time onto a sphere, moves each inward while its size and alpha rise,
// then fades it out. The spawn step comes before the list update, so a newborn has its size 0 and
// alpha 1 replaced by travel values before the draw step sees it. Killing the effect stops the
// spawning, and the particles left finish their run.
static int _fxGatherInit(FX*, FXGatherData* d, const FXGatherParams* p)
{
    d->texture.Set(p->texture);
    _fxColour(d->colour, p->r, p->g, p->b, 1.0f);
    d->size = p->size;
    d->source = _fxVec(p->source);
    d->radius = p->radius;
    d->maxParticles = p->maxParticles;
    d->travelTime = p->travelTime;
    d->fadeTime = p->fadeTime;
    TimerInit(&d->spawnTimer, p->spawnInterval);
    return 1;
}

static void _fxGatherSpawn(FX* fx, FXGatherData* d)
{
    // The centre is fixed per particle at birth; d->source serves when nothing is followed. Centre
    // (10, 0, 0), radius 4 and direction (0, 1, 0) give a start of (10, 4, 0).
    D9Vector3 c = d->source;
    _FXFollowPoint(fx, &c);
    D9Vector3 v = _fxRandDir();
    _FXGatherParticle p;
    p.start = {c.x + v.x * d->radius, c.y + v.y * d->radius, c.z + v.z * d->radius};
    p.end = c;
    p.pos = p.start;
    p.size = 0.0f;
    _fxTint(p.colour, d->colour, 1.0f);
    p.phase = FX_PHASE_TRAVEL;
    TimerInit(&p.timer, d->travelTime);
    d->particles.push_back(p);
}

static bool _fxGatherParticleUpdate(const FXGatherData* d, _FXGatherParticle& p)
{
    // A particle fades where it arrived, even if the source has moved on.
    return _fxTwoPhase(
        p.phase, p.timer, p.colour[3],
        [&](double f)
        {
            D9XVec3Lerp(&p.pos, &p.start, &p.end, (float)f);
            p.colour[3] = (float)f;
            p.size = (float)(f * d->size);
        },
        [&] { return d->fadeTime; });
}

static int _fxGatherUpdate(FX* fx, FXGatherData* d, bool finishing)
{
    // The timer is tested last, so a full list leaves it unrestarted and an expired one fills the
    // next free slot.
    if (_fxMaySpawn(d->particles.size(), d->maxParticles, true, finishing, &d->spawnTimer))
        _fxGatherSpawn(fx, d);
    _fxUpdateList(d->particles,
                  [d](_FXGatherParticle& p) { return _fxGatherParticleUpdate(d, p); });
    return _fxEmitterResult(finishing, d->particles.empty());
}

static int _fxGatherDraw(FX*, FXGatherData* d)
{
    for (const _FXGatherParticle& p : d->particles)
        _fxBillboard(d->texture.tex, p.pos, p.size, p.colour);
    return 1;
}

int fxGatherFunc(FX* fx, int msg, intptr_t param)
{
    return _fxHandle(fx, msg, param, _fxGatherInit, _fxGatherUpdate, _fxGatherDraw);
}
