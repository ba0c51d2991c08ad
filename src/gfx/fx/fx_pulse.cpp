// Pulse: one glow that fades in while its size goes from A to B and fades out
// while it goes back; the stars over a stunned creature.
#include "gfx/fx/fx_local.h"

static int _fxPulseInit(FX*, FXPulseData* d, const FXPulseParams* p)
{
    d->texture.Set(p->texture);
    _fxColour(d->colour, p->r, p->g, p->b, 0.0f);
    d->sizeA = p->sizeA;
    d->sizeB = p->sizeB;
    d->size = p->sizeA;
    d->position = _fxVec(p->position);
    d->repeat = p->repeat != 0;
    d->from = 0.0f;
    d->to = 1.0f;
    TimerInit(&d->timer, p->duration);
    return 1;
}

static int _fxPulseUpdate(FX* fx, FXPulseData* d, bool finishing)
{
    D9Vector3 at;
    if (_FXFollowPoint(fx, &at)) d->position = at;
    double f = _fxProgress(&d->timer);
    if (f <= 1.0)
    {
        d->colour[3] = (float)(d->from + f * (d->to - d->from));
        d->size = (float)(d->sizeA + f * (d->sizeB - d->sizeA));
        return 1;
    }
    TimerReset(&d->timer);
    float a = d->sizeA;
    d->sizeA = d->sizeB;
    d->sizeB = a;
    if (d->to == 1.0f)
    {
        d->from = 1.0f; // faded in: fade out next
        d->to = 0.0f;
    }
    else
    {
        // A whole cycle is done; a killed pulse ends here.
        if (!d->repeat || finishing) return -1;
        d->from = 0.0f;
        d->to = 1.0f;
    }
    return 1;
}

static int _fxPulseDraw(FX*, FXPulseData* d)
{
    _fxBillboard(d->texture.tex, d->position, d->size, d->colour);
    return 1;
}

int fxPulseFunc(FX* fx, int msg, intptr_t param)
{
    return _fxHandle(fx, msg, param, _fxPulseInit, _fxPulseUpdate, _fxPulseDraw);
}
