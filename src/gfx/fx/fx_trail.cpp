// Trail: one particle born per update at the source, drifting, growing and
// fading over its life; the trail behind shots. Motion is per update.
#include "gfx/fx/fx_local.h"

// Adds a particle on each update while below the maximum and not finishing, with no spawn timer
// between births. Position advances by a fixed step per update, while alpha, size and death follow
// the particle's life timer, so the update rate changes a trail's length but not its duration.
static int _fxTrailInit(FX*, FXTrailData* d, const FXTrailParams* p)
{
    d->texture.Set(p->texture);
    _fxColour(d->colour, p->r, p->g, p->b, 1.0f);
    d->source = _fxVec(p->source);
    d->velocity = _fxVec(p->velocity);
    d->maxParticles = p->maxParticles;
    d->startSize = p->startSize;
    d->endSize = p->endSize;
    d->life = p->life;
    return 1;
}

static void _fxTrailSpawn(FX* fx, FXTrailData* d)
{
    D9Vector3 at;
    if (_FXFollowPoint(fx, &at)) d->source = at; // stays the source afterwards
    _FXTrailParticle p;
    p.pos = d->source;
    _fxTint(p.colour, d->colour, 1.0f);
    // The update that follows in the same pass sets the real size, so 0 is not what gets drawn.
    p.size = 0.0f;
    TimerInit(&p.life, d->life);
    d->particles.push_back(p);
}

static bool _fxTrailParticleUpdate(const FXTrailData* d, _FXTrailParticle& p)
{
    double f = _fxProgress(&p.life);
    if (f > 1.0) return false;
    p.colour[3] = (float)(1.0 - f);
    // A newborn takes this step too, so it is first drawn one velocity step from the source.
    p.pos.x += d->velocity.x;
    p.pos.y += d->velocity.y;
    p.pos.z += d->velocity.z;
    // With sizes 2 to 10, f = 0.25 gives size 4 and alpha 0.75.
    p.size = (float)(d->startSize + f * (d->endSize - d->startSize));
    return true;
}

static int _fxTrailUpdate(FX* fx, FXTrailData* d, bool finishing)
{
    if (!finishing && d->particles.size() < d->maxParticles) _fxTrailSpawn(fx, d);
    _fxUpdateList(d->particles, [d](_FXTrailParticle& p) { return _fxTrailParticleUpdate(d, p); });
    return _fxEmitterResult(finishing, d->particles.empty());
}

static int _fxTrailDraw(FX*, FXTrailData* d)
{
    for (const _FXTrailParticle& p : d->particles)
        _fxBillboard(d->texture.tex, p.pos, p.size, p.colour);
    return 1;
}

int fxTrailFunc(FX* fx, int msg, intptr_t param)
{
    return _fxHandle(fx, msg, param, _fxTrailInit, _fxTrailUpdate, _fxTrailDraw);
}
