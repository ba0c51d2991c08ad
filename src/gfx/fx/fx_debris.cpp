// Debris: pieces of a model thrown out, falling and bouncing off the level
// through the game's collision test, fading out; a breaking block. Motion is
// per update: each piece keeps its speed along its direction, while the
// velocity carries the acceleration (gravity) and is reset at every bounce.
#include <stdexcept>

#include "gfx/fx/fx_local.h"

FXDebrisData::~FXDebrisData()
{
    for (_FXDebrisPiece& p : pieces)
    {
        ModelInstance* inst = InstanceFromHandle(&p.inst);
        if (inst) InstanceRelease(&inst);
    }
}

static int _fxDebrisInit(FX* fx, FXDebrisData* d, const FXDebrisParams* p)
{
    if (!p->model) return 0;
    D9Vector3 origin = _fxVec(p->origin);
    _FXFollowPoint(fx, &origin);
    d->speed = p->speed;
    d->velocity = _fxVec(p->velocity);
    d->accel = _fxVec(p->accel);
    TimerInit(&d->timer, p->duration);
    size_t count = p->count > 0 ? (size_t)p->count : 0;
    if (count > FX_MAX_PARTICLES) return 0;
    d->pieces.reserve(count);
    D9Vector3 boxMin = _fxVec(p->boxMin), boxMax = _fxVec(p->boxMax);
    for (size_t i = 0; i < count; ++i)
    {
        _FXDebrisPiece piece;
        D9Vector3 off = _fxRandInBox(boxMin, boxMax);
        piece.spawn = {origin.x + off.x, origin.y + off.y, origin.z + off.z};
        ModelInstance* inst =
            InstanceCreate(0, p->model, piece.spawn.x, piece.spawn.y, piece.spawn.z, 0, nullptr);
        if (!inst) return 0;       // the pieces made so far go with the data
        InstanceShow(inst, false); // the effect draws its pieces itself
        InstanceGetHandle(&piece.inst, inst);
        piece.dir.x = RandRangeF(-1.0f, 1.0f);
        piece.dir.y = RandRangeF(-1.0f, 1.0f);
        piece.dir.z = RandRangeF(-1.0f, 1.0f);
        D9XVec3Normalize(&piece.dir, &piece.dir);
        piece.velocity = d->velocity;
        d->pieces.push_back(piece);
    }
    return 1;
}

static void _fxDebrisMove(FX* fx, FXDebrisData* d, _FXDebrisPiece& p, ModelInstance* inst,
                          float* fraction)
{
    p.velocity.x += d->accel.x;
    p.velocity.y += d->accel.y;
    p.velocity.z += d->accel.z;
    D9Vector3 move = {p.dir.x * d->speed + p.velocity.x, p.dir.y * d->speed + p.velocity.y,
                      p.dir.z * d->speed + p.velocity.z};
    InstanceSetPosition(inst, &move.x, true);
    D9Vector3 at;
    InstanceGetWorldPos(inst, &at.x);
    D9Vector3 normal = {0, 0, 0};
    // The test runs from where the piece was born to where it is now.
    if (!FXCallUser(fx, &p.spawn.x, &at.x, fraction, &normal.x)) return;
    float k = 2.0f * D9XVec3Dot(&move, &normal);
    D9Vector3 bounced = {move.x - k * normal.x, move.y - k * normal.y, move.z - k * normal.z};
    D9XVec3Normalize(&p.dir, &bounced);
    D9Vector3 back = {p.spawn.x + (at.x - p.spawn.x) * *fraction,
                      p.spawn.y + (at.y - p.spawn.y) * *fraction,
                      p.spawn.z + (at.z - p.spawn.z) * *fraction};
    InstanceSetPosition(inst, &back.x, false);
    p.velocity = d->velocity;
}

static int _fxDebrisUpdate(FX* fx, FXDebrisData* d, bool)
{
    double f = _fxProgress(&d->timer);
    if (f > 1.0) return -1; // killed or not, the pieces fly to the end
    float alpha = (float)(1.0 - f);
    float fraction = 1.0f; // a hit of an earlier piece stays in it for the later ones
    for (_FXDebrisPiece& p : d->pieces)
    {
        ModelInstance* inst = InstanceFromHandle(&p.inst);
        if (!inst) continue;
        InstanceSetAlpha(inst, alpha);
        _fxDebrisMove(fx, d, p, inst, &fraction);
    }
    return 1;
}

static int _fxDebrisRender(FX*, FXDebrisData* d)
{
    _fxDebrisDraw(d);
    return 1;
}

int fxDebrisFunc(FX* fx, int msg, intptr_t param)
{
    return _fxHandle(fx, msg, param, _fxDebrisInit, _fxDebrisUpdate, _fxDebrisRender);
}
