// The effect list: creation, lifetime (duration, kill, switching off) and the
// once-a-frame update and drawing of every effect.
#include <new>

#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx_local.h"

static const FXFunc s_types[FX_TYPECOUNT] = {
    fxTrailFunc,  fxExpandFunc, fxBurstFunc,  fxPulseFunc,     fxCloudFunc,
    fxDebrisFunc, fxStreamFunc, fxGatherFunc, fxLightningFunc,
};

static std::vector<FX*> s_effects; // in creation order

FX* _FXResolve(FXHandle h)
{
    // The handle pool is shared with entities and instances: only a live effect of
    // the list resolves, so no other object is ever taken for one.
    void* p = IDPoolGetObject(&h.id);
    if (!p) return nullptr;
    for (FX* fx : s_effects)
        if (fx == p) return fx;
    return nullptr;
}

static void _FXFree(FX* fx)
{
    fx->handler(fx, FX_DESTROY, 0);
    delete fx->data;
    IDPoolFree(&fx->id);
    delete fx;
}

FXHandle FXCreate(int type, const void* params, double durationMs, ModelInstance* follow, int joint,
                  FXCollideFunc collide)
{
    if (type < 0 || type >= FX_TYPECOUNT || !params) return FX_NOHANDLE;
    FX* fx = new (std::nothrow) FX();
    if (!fx) return FX_NOHANDLE;
    fx->type = type;
    fx->collide = collide;
    if (follow) _FXAttach(fx, follow);
    fx->joint = joint;
    fx->handler = s_types[type];
    if (durationMs == -1.0)
        fx->flags |= FXF_ENDLESS;
    else
        TimerInit(&fx->duration, durationMs);
    if (fx->handler(fx, FX_INIT, (intptr_t)params) != 1)
    {
        // Whatever the type made before it failed goes with the record.
        delete fx->data;
        delete fx;
        return FX_NOHANDLE;
    }
    IDPoolAlloc(fx, &fx->id);
    s_effects.push_back(fx);
    return {fx->id};
}

void FXKill(FXHandle h)
{
    if (FX* fx = _FXResolve(h)) fx->flags |= FXF_KILL;
}

void FXEnable(FXHandle h, bool on)
{
    FX* fx = _FXResolve(h);
    if (!fx) return;
    if (on)
        fx->flags &= ~(FXF_KEEP | FXF_DORMANT);
    else
        fx->flags |= FXF_KEEP;
}

bool FXIsActive(FXHandle h)
{
    FX* fx = _FXResolve(h);
    if (!fx) return false;
    return (fx->flags & (FXF_KEEP | FXF_DORMANT)) != (FXF_KEEP | FXF_DORMANT);
}

bool FXExists(FXHandle h)
{
    return _FXResolve(h) != nullptr;
}

bool FXCallUser(FX* fx, const float start[3], const float end[3], float* fraction, float normal[3])
{
    if (!fx->collide) return false;
    return fx->collide(start, end, fraction, normal);
}

int FXUpdateAll()
{
    for (size_t i = 0; i < s_effects.size();)
    {
        FX* fx = s_effects[i];
        bool over = false;
        if (fx->flags & FXF_DORMANT)
        {
            // A dormant effect has already finished: once its owner kills it or its
            // instance is gone it can never run again, so it ends instead of lingering.
            over = (fx->flags & FXF_KILL) || _FXInstanceGone(fx);
        }
        else
        {
            if (!(fx->flags & FXF_ENDLESS) && TimerExpired(&fx->duration)) fx->flags |= FXF_KILL;
            if (_FXInstanceGone(fx)) fx->flags |= FXF_KILL;
            int finishing = (fx->flags & (FXF_KILL | FXF_KEEP)) ? 1 : 0;
            if (fx->handler(fx, FX_UPDATE, finishing) == -1)
            {
                if (fx->flags & FXF_KEEP)
                    fx->flags |= FXF_DORMANT;
                else
                    over = true;
            }
        }
        if (over)
        {
            s_effects.erase(s_effects.begin() + (ptrdiff_t)i);
            _FXFree(fx);
        }
        else
            ++i;
    }
    return 1;
}

int FXRenderAll()
{
    _FXBlendBegin();
    for (size_t i = 0; i < s_effects.size(); ++i)
        if (!(s_effects[i]->flags & FXF_DORMANT)) s_effects[i]->handler(s_effects[i], FX_RENDER, 0);
    _FXBlendEnd();
    return 1;
}

void FXDestroyAll()
{
    while (!s_effects.empty())
    {
        FX* fx = s_effects.back();
        s_effects.pop_back();
        _FXFree(fx);
    }
}

int FXCount()
{
    return (int)s_effects.size();
}

// Graphics shutdown ends every effect, dormant ones too, before instances and textures go.
static const GFXResourceHooks s_effectHooks = {nullptr, nullptr, FXDestroyAll};
static const bool s_effectHooksJoined = GFXRegisterResourceHooks(GFX_RES_EFFECTS, &s_effectHooks);
