// Screen transitions: the three fades and their dispatch.
#include "gfx/2d/transition.h"
#include "gfx/2d/capture.h"

#include "gfx/2d/2d_local.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "platform/core/timer.h"

#include <algorithm>

// Runs a screen fade as a small state machine: creation picks a handler by type, and from then on
// each call only forwards a message to it. At init a handler allocates its state and captures the
// screen, updates turn elapsed time into alpha and colour, and draws use the values of the last
// update. Step should therefore come before draw in a frame. The two in-and-out fades share a ramp
// that runs the period twice, while the screen fade runs it once. The table's order must match the
// TRANSITION_ codes.
static const TransitionFunc kTransitions[] = {bkFadeInOutFunc, bkFadeInOutImageFunc,
                                              bkFadeOutScreenFunc};

ScreenTransition* TransitionCreate(int type, const TransitionParams* params)
{
    if (type < 0 || type > 2 || !params) return nullptr;
    ScreenTransition* t = new ScreenTransition{};
    t->type = type;
    t->func = kTransitions[type];
    if (t->func(t, TRANSMSG_INIT, params, 0) != 1)
    {
        // A handler stores its state in the record before anything can fail, so the destroy
        // message can free a half-built one.
        TransitionDestroy(&t);
        return nullptr;
    }
    return t;
}

int TransitionStep(ScreenTransition* t)
{
    // A missing transition reports -1, the same as a finished one.
    return t ? t->func(t, TRANSMSG_UPDATE, nullptr, 0) : -1;
}

int TransitionDraw(ScreenTransition* t)
{
    return t ? t->func(t, TRANSMSG_DRAW, nullptr, 0) : 0;
}

void TransitionDestroy(ScreenTransition** t)
{
    if (!t || !*t) return;
    // Each handler frees its own state record on this message.
    (*t)->func(*t, TRANSMSG_DESTROY, nullptr, 0);
    delete *t;
}

// The fraction of the period gone; a period of 0 is over at once.
static double _TransitionProgress(const Timer* timer, double duration)
{
    // Not capped: a late frame gives more than 1, for instance 1.3 at 1300 ms of 1000, so callers
    // clamp what they derive from it.
    return duration > 0 ? TimerElapsed(timer) / duration : 1.0;
}

// The alpha ramp of the two fade-in-and-out kinds; -1 once faded out.
struct _FadeRamp
{
    int alpha;
    bool fadingIn;
    double duration;
    Timer timer;

    void Init(double ms)
    {
        alpha = 0;
        fadingIn = true;
        duration = ms;
        TimerInit(&timer, ms);
    }

    // With 1000 ms, 250 ms into the first half gives alpha 63, and 250 ms into the second gives
    // 191. When a half ends the timer restarts; the first ends at 255 and clears fadingIn, the
    // second ends at 0 and returns -1, so the whole fade lasts twice the duration. With duration 0
    // the first step gives 255 and the second ends it.
    int Step()
    {
        double p = _TransitionProgress(&timer, duration);
        alpha = std::clamp(fadingIn ? (int)(p * 255) : (int)(255 - p * 255), 0, 255);
        // This comes before the test for 0, because alpha is also 0 on the first frames of the
        // fade-in and may truncate to 0 just before the end.
        if (p < 1) return 1;
        TimerReset(&timer);
        if (alpha == 255) fadingIn = false;
        return alpha == 0 ? -1 : 1;
    }
};

struct _FadeColor
{
    uint8_t color[3];
    _FadeRamp ramp;
    D9VertexBuffer* quad; // pre-transformed, coloured, the whole screen
};

struct _QuadVertex
{
    float x, y, z, rhw;
    D9Color color;
};

// Rewrites only the colours; the corner positions written at init stay in the buffer. If the lock
// fails, the quad keeps its previous colour. The quad must exist.
static void _FadeColorWrite(_FadeColor* s)
{
    _QuadVertex* v = nullptr;
    if (s->quad->Lock(0, 0, (void**)&v, 0) != D9_OK) return;
    for (int i = 0; i < 4; i++)
        v[i].color = D9COLOR_ARGB(s->ramp.alpha, s->color[0], s->color[1], s->color[2]);
    s->quad->Unlock();
}

int bkFadeInOutFunc(ScreenTransition* t, int msg, const void* params, int)
{
    _FadeColor* s = (_FadeColor*)t->state;
    D9Device* dev = GFXDevice();
    switch (msg)
    {
        case TRANSMSG_INIT:
        {
            const TransitionParams* p = (const TransitionParams*)params;
            s = new _FadeColor{};
            // Stored before the buffer is made, so that a return of 0 leaves the destroy message
            // something to free; quad is still null then.
            t->state = s;
            std::copy(p->color, p->color + 3, s->color);
            s->ramp.Init(p->duration);
            if (!dev ||
                GFXCheckError(dev->CreateVertexBuffer(4 * sizeof(_QuadVertex), D9USAGE_WRITEONLY,
                                                      D9FVF_XYZRHW | D9FVF_DIFFUSE, D9POOL_MANAGED,
                                                      &s->quad, nullptr),
                              1, "bkFadeInOutFunc") ||
                !s->quad)
                return 0;
            GFXSize screen = GFXGetScreenSize();
            float w = (float)screen.width, h = (float)screen.height;
            _QuadVertex* v = nullptr;
            if (s->quad->Lock(0, 0, (void**)&v, 0) == D9_OK)
            {
                // Corners run round the screen from the top left, so a fan of two triangles covers
                // it.
                const float corners[4][2] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
                for (int i = 0; i < 4; i++) v[i] = {corners[i][0], corners[i][1], 0, 1, 0};
                s->quad->Unlock();
            }
            _FadeColorWrite(s);
            GFX_ScreenCapture();
            return 1;
        }
        case TRANSMSG_UPDATE:
        {
            int r = s->ramp.Step();
            _FadeColorWrite(s);
            return r;
        }
        case TRANSMSG_DRAW:
        {
            // The capture is drawn only while the colour is still rising over it. The update that
            // reaches alpha 255 clears fadingIn, so the change from frozen to live picture happens
            // behind an opaque quad.
            if (s->ramp.fadingIn)
            {
                D9Color white = 0xFFFFFFFF;
                GFXBeginSprite();
                GFX_ScreenCaptureDraw(&white, 0);
                // The batch is closed before the quad is drawn, which puts the capture beneath the
                // colour.
                GFXEndSprite();
            }
            if (!dev) return 0;
            _GFX2DPlainDraw plain(dev);
            dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE);
            dev->SetStreamSource(0, s->quad, 0, sizeof(_QuadVertex));
            dev->DrawPrimitive(D9PT_TRIANGLEFAN, 0, 2);
            // Unbinding drops the device's reference to the buffer, so the release at destroy can
            // free it.
            dev->SetStreamSource(0, nullptr, 0, 0);
            return 1;
        }
        case TRANSMSG_DESTROY:
            if (s && s->quad) s->quad->Release();
            delete s;
            t->state = nullptr;
            return 1;
    }
    return 0;
}

struct _FadeImage
{
    Texture* texture;
    _FadeRamp ramp;
};

int bkFadeInOutImageFunc(ScreenTransition* t, int msg, const void* params, int)
{
    _FadeImage* s = (_FadeImage*)t->state;
    switch (msg)
    {
        case TRANSMSG_INIT:
        {
            const TransitionParams* p = (const TransitionParams*)params;
            s = new _FadeImage{};
            t->state = s;
            // Takes its own reference, so the caller may release the image while the fade runs;
            // the destroy message gives it back.
            s->texture = TextureAddRef(p->texture);
            s->ramp.Init(p->duration);
            GFX_ScreenCapture();
            return 1;
        }
        case TRANSMSG_UPDATE: return s->ramp.Step();
        case TRANSMSG_DRAW:
        {
            GFXSize screen = GFXGetScreenSize();
            // The ramp sits in the top byte over white, so only opacity changes: alpha 128 gives
            // 0x80FFFFFF.
            D9Color white = 0xFFFFFFFF, color = (uint32_t)s->ramp.alpha << 24 | 0xFFFFFF;
            GFXBeginSprite();
            // Drawn first in the same batch, so the image lies over it.
            if (s->ramp.fadingIn) GFX_ScreenCaptureDraw(&white, 0);
            TextureBltStretch(s->texture, 0, 0, (float)screen.width, (float)screen.height, nullptr,
                              &color, 0);
            GFXEndSprite();
            return 1;
        }
        case TRANSMSG_DESTROY:
            if (s) TextureRelease(&s->texture);
            delete s;
            t->state = nullptr;
            return 1;
    }
    return 0;
}

struct _FadeScreen
{
    int start[3], target[3], current[3];
    int alpha;
    double duration;
    Timer timer;
};

int bkFadeOutScreenFunc(ScreenTransition* t, int msg, const void* params, int)
{
    _FadeScreen* s = (_FadeScreen*)t->state;
    switch (msg)
    {
        case TRANSMSG_INIT:
        {
            const TransitionParams* p = (const TransitionParams*)params;
            s = new _FadeScreen{};
            t->state = s;
            for (int i = 0; i < 3; i++)
            {
                // White is no tint, so the capture starts out looking exactly like the frozen
                // frame.
                s->start[i] = s->current[i] = 255;
                s->target[i] = p->color[i];
            }
            s->alpha = 255;
            s->duration = p->duration;
            GFX_ScreenCapture();
            TimerInit(&s->timer, p->duration);
            return 1;
        }
        case TRANSMSG_UPDATE:
        {
            double p = _TransitionProgress(&s->timer, s->duration);
            // Opacity falls while the tint moves to the target. Halfway, alpha is 127 and a
            // channel with target 55 stands at 155. The max keeps a late frame from going
            // negative.
            s->alpha = std::max(0, (int)(255 - p * 255));
            // Past the end the tint stays at the target (that frame is not drawn anyway).
            double q = std::min(p, 1.0);
            for (int i = 0; i < 3; i++)
                s->current[i] = (int)(q * (s->target[i] - s->start[i]) + s->start[i]);
            if (p < 1) return 1;
            TimerReset(&s->timer);
            // Once p reaches 1 alpha is 0, so the fade ends after a single period.
            return s->alpha == 0 ? -1 : 1;
        }
        case TRANSMSG_DRAW:
        {
            D9Color color = D9COLOR_ARGB(s->alpha, s->current[0], s->current[1], s->current[2]);
            GFXBeginSprite();
            GFX_ScreenCaptureDraw(&color, 0);
            GFXEndSprite();
            return 1;
        }
        case TRANSMSG_DESTROY:
            delete s;
            t->state = nullptr;
            return 1;
    }
    return 0;
}
