// Stream: particles that travel in straight lines from around a source to a
// destination, fading in on the way and out on arrival; projectiles, beams.
#include "gfx/fx/fx_local.h"

// Emits particles from random points of a box around the source and moves each along a line
// settled at its birth, then fades it out in place. The endpoints are copied into the particle, so
// later movement of the followed instance bends no flight already begun. The update step spawns
// first and then advances the list; once finishing, it reports the end when the list is empty.
static int _fxStreamInit(FX*, FXStreamData* d, const FXStreamParams* p)
{
    d->texture.Set(p->texture);
    _fxColour(d->colour, p->r, p->g, p->b, 1.0f);
    d->travelTime = p->travelTime;
    d->fadeTime = p->fadeTime;
    d->size = p->size;
    d->boxMin = _fxVec(p->boxMin);
    d->boxMax = _fxVec(p->boxMax);
    d->source = _fxVec(p->source);
    d->dest = _fxVec(p->dest);
    d->destJoint = p->destJoint;
    d->maxParticles = p->maxParticles;
    d->followAxis = p->followAxis;
    d->spawning = p->spawning != 0;
    TimerInit(&d->spawnTimer, p->spawnInterval);
    return 1;
}

static void _fxStreamSpawn(FX* fx, FXStreamData* d)
{
    D9Vector3 s = d->source, e = d->dest;
    // A failed follow leaves s at the fixed source and skips the joint, so e keeps the fixed
    // destination. The joint is used only along with a followed source.
    if (_FXFollowPoint(fx, &s) && d->destJoint != -1) _FXJointPoint(fx, d->destJoint, &e);
    D9Vector3 off = _fxRandInBox(d->boxMin, d->boxMax);
    _FXStreamParticle p;
    p.start = {s.x + off.x, s.y + off.y, s.z + off.z};
    p.end = e;
    // The follow axis keeps the particle at its spawn value along it (a level beam).
    if (d->followAxis == 0) p.end.x = p.start.x;
    // With axis 1, a start y of 12 and a destination y of 5, the end y becomes 12; a value other
    // than 0, 1 or 2 leaves the end alone.
    if (d->followAxis == 1) p.end.y = p.start.y;
    if (d->followAxis == 2) p.end.z = p.start.z;
    p.pos = p.start;
    _fxTint(p.colour, d->colour, 1.0f);
    p.phase = FX_PHASE_TRAVEL;
    TimerInit(&p.timer, d->travelTime);
    d->particles.push_back(p);
}

static bool _fxStreamParticleUpdate(const FXStreamData* d, _FXStreamParticle& p)
{
    return _fxTwoPhase(
        p.phase, p.timer, p.colour[3],
        [&](double f)
        {
            // Position and alpha share f: at 0.25 the particle is a quarter of the way along and a
            // quarter opaque.
            D9XVec3Lerp(&p.pos, &p.start, &p.end, (float)f);
            p.colour[3] = (float)f; // fades in as it travels
        },
        [&] { return d->fadeTime; });
}

static int _fxStreamUpdate(FX* fx, FXStreamData* d, bool finishing)
{
    if (_fxMaySpawn(d->particles.size(), d->maxParticles, d->spawning, finishing, &d->spawnTimer))
        _fxStreamSpawn(fx, d);
    _fxUpdateList(d->particles,
                  [d](_FXStreamParticle& p) { return _fxStreamParticleUpdate(d, p); });
    return _fxEmitterResult(finishing, d->particles.empty());
}

static int _fxStreamDraw(FX*, FXStreamData* d)
{
    for (const _FXStreamParticle& p : d->particles)
        _fxBillboard(d->texture.tex, p.pos, d->size, p.colour);
    return 1;
}

int fxStreamFunc(FX* fx, int msg, intptr_t param)
{
    return _fxHandle(fx, msg, param, _fxStreamInit, _fxStreamUpdate, _fxStreamDraw);
}
