// Cloud: gas particles appearing at random points of a box, growing to full
// size, then fading while they drift; geysers, damage fields, enemies, shots.
#include "gfx/fx/fx_local.h"

// Adds at most one gas particle per update and takes each through a growing and a fading phase.
// fxCloudFunc hands its message and the three handlers to _fxHandle; init copies the parameter
// block, update spawns and then ages the particles, and draw puts out a billboard for each. Each
// particle has its own timer, phase, position and colour, while sizes, drift and time ranges are
// read from the shared effect data.
static int _fxCloudInit(FX*, FXCloudData* d, const FXCloudParams* p)
{
    d->texture.Set(p->texture);
    _fxColour(d->colour, p->r, p->g, p->b, 1.0f);
    d->driftDir = _fxVec(p->driftDir);
    d->driftSpeed = p->driftSpeed;
    d->boxMin = _fxVec(p->boxMin);
    d->boxMax = _fxVec(p->boxMax);
    d->maxParticles = p->maxParticles;
    d->fullSize = p->fullSize;
    d->growMin = p->growMin;
    d->growMax = p->growMax;
    d->fadeMin = p->fadeMin;
    d->fadeMax = p->fadeMax;
    d->spawning = p->spawning != 0;
    TimerInit(&d->spawnTimer, p->spawnInterval);
    return 1;
}

static void _fxCloudSpawn(FX* fx, FXCloudData* d)
{
    D9Vector3 origin = {0, 0, 0};
    // Read at spawning only, so a particle already out does not move with the followed point.
    _FXFollowPoint(fx, &origin);
    D9Vector3 off = _fxRandInBox(d->boxMin, d->boxMax);
    _FXCloudParticle p;
    p.pos = {origin.x + off.x, origin.y + off.y, origin.z + off.z};
    _fxTint(p.colour, d->colour, 1.0f);
    p.size = 0.0f;
    p.phase = FX_PHASE_GROW;
    TimerInit(&p.timer, RandRangeF(d->growMin, d->growMax));
    d->particles.push_back(p);
}

static bool _fxCloudParticleUpdate(const FXCloudData* d, _FXCloudParticle& p)
{
    // While growing, size follows progress: 0.25 of a full size of 8 gives 2. The second callback
    // sets the exact full size and draws this particle's own fading time.
    bool alive = _fxTwoPhase(
        p.phase, p.timer, p.colour[3], [&](double f) { p.size = (float)(f * d->fullSize); },
        [&]
        {
            p.size = d->fullSize;
            return (double)RandRangeF(d->fadeMin, d->fadeMax);
        });
    if (!alive) return false;
    if (d->driftSpeed != 0.0f)
    {
        // Milliseconds to seconds: speed 50 over a 20 ms frame moves 1 unit along driftDir.
        float s = (float)(d->driftSpeed * FrameDelta * 0.001);
        p.pos.x += d->driftDir.x * s;
        p.pos.y += d->driftDir.y * s;
        p.pos.z += d->driftDir.z * s;
    }
    return true;
}

static int _fxCloudUpdate(FX* fx, FXCloudData* d, bool finishing)
{
    if (_fxMaySpawn(d->particles.size(), d->maxParticles, d->spawning, finishing, &d->spawnTimer))
        _fxCloudSpawn(fx, d);
    _fxUpdateList(d->particles, [d](_FXCloudParticle& p) { return _fxCloudParticleUpdate(d, p); });
    // Tested after the list update, so particles that ended in this update no longer count.
    return _fxEmitterResult(finishing, d->particles.empty());
}

static int _fxCloudDraw(FX* fx, FXCloudData* d)
{
    // A cloud of its own box is culled as a whole; one that follows is always drawn.
    if (!(fx->flags & FXF_ATTACHED) && !_fxBoxVisible(d->boxMin, d->boxMax)) return 1;
    for (const _FXCloudParticle& p : d->particles)
        _fxBillboard(d->texture.tex, p.pos, p.size, p.colour);
    return 1;
}

int fxCloudFunc(FX* fx, int msg, intptr_t param)
{
    return _fxHandle(fx, msg, param, _fxCloudInit, _fxCloudUpdate, _fxCloudDraw);
}
