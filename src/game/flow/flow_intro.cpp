// The logo intro: a fading background of six tiles, a sprite walking in and
// acting out its states, the company logo, then the maker's logo over a black
// screen, and a white fade into the game. Any key held skips to the end.
#include <algorithm>

#include "game/entity/playerinput.h"
#include "game/flow/flow.h"
#include "game/flow/flow_local.h"
#include "game/world/world.h"
#include "gfx/2d/sprite.h"
#include "gfx/2d/texture.h"
#include "gfx/2d/transition.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/timer.h"

namespace
{

// Indexes into IntroState::alpha. The sprite has no entry, as its draw uses none of these alphas.
#define INTRO_LAYER_BACKGROUND 0
#define INTRO_LAYER_COMPANY 1
#define INTRO_LAYER_BLACK 2
#define INTRO_LAYER_MAKER 3

struct IntroState
{
    Texture* tiles[6];
    Texture* company;
    Texture* black;
    Texture* maker;
    Sprite* sprite;
    // Fractions of the screen, turned into pixels only when drawn, so the walk does not depend on
    // the resolution.
    float spriteStart[2], spriteDest[2], spritePos[2];
    int alpha[4];    // by layer
    int spriteState; // the state last selected
    // 0 to 11. Steps 0 to 10 each have a row in kStepEnds; 11 is the closing fade and has none.
    int step;
    Timer timer;
};

// Reset on enter and on leave, so the accessors at the end of the file read zeros once the intro
// is left.
IntroState s_intro;

// Top left corners as fractions of the screen. At 640 x 480 the tiles stand 256 pixels apart both
// ways: 0.4 * 640 and 0.5333334 * 480.
const float kTilePos[6][2] = {{0, 0},          {0.4f, 0},          {0.8f, 0},
                              {0, 0.5333334f}, {0.4f, 0.5333334f}, {0.8f, 0.5333334f}};

// What a step does when it ends: the sprite state it selects (-1 none) and the next period.
struct IntroStepEnd
{
    int spriteState;
    double nextPeriod;
};
// Row n is applied when step n ends, so its period is that of step n + 1. Row 1 gives the walk of
// step 2 its 3000 ms, and row 2 then selects sprite state 1 for step 3. Row 0 gives step 1 a
// period of 0, so that step lasts a single update. The first period comes from _IntroEnter
// instead.
const IntroStepEnd kStepEnds[11] = {{-1, 0},    {-1, 3000}, {1, 1000}, {2, 1000},
                                    {3, 1000},  {4, 3000},  {1, 1000}, {5, 1500},
                                    {-1, 2000}, {-1, 1000}, {-1, 2000}};

Texture* _IntroTexture(const char* name)
{
    return TextureCreate(0, (std::string("Main\\logo_scene\\") + name).c_str(), false, 0);
}

D9Color _IntroColor(int alpha)
{
    // The alpha goes into the top byte over white, so only the opacity changes: 128 gives
    // 0x80FFFFFF.
    return ((D9Color)(alpha & 0xFF) << 24) | 0x00FFFFFF;
}

// Sizes are authored for 640 x 480.
void _IntroBlt(Texture* t, float x, float y, int alpha)
{
    if (!t) return;
    GFXSize screen = GFXGetScreenSize();
    D9Color c = _IntroColor(alpha);
    // x and y are already pixels; only the size is scaled here. A texture 128 wide covers 256
    // pixels on a screen 1280 wide.
    TextureBltStretch(t, x, y, TextureGetWidth(t) * (screen.width / 640.0f),
                      TextureGetHeight(t) * (screen.height / 480.0f), nullptr, &c, 0);
}

int _IntroEnter()
{
    s_intro = IntroState{};
    for (int i = 0; i < 6; ++i)
    {
        char name[32];
        snprintf(name, sizeof name, "bk_%d.tga", i + 1);
        s_intro.tiles[i] = _IntroTexture(name);
    }
    s_intro.company = _IntroTexture("brindlecrest.tga");
    s_intro.black = _IntroTexture("black.jpg");
    s_intro.maker = _IntroTexture("qv_prod.tga");
    if (Texture* sheet = _IntroTexture("zelno.tga"))
    {
        s_intro.sprite = SpriteLoad(sheet, -1, nullptr, "Main\\logo_scene\\zelno.spr");
        TextureRelease(&sheet); // the sprite holds its own reference
    }
    // The walk starts just past the right edge, at x 641 of 640, and ends at 286.
    s_intro.spriteStart[0] = s_intro.spritePos[0] = 1.0015625f;
    s_intro.spriteStart[1] = s_intro.spritePos[1] = 0.7316667f;
    s_intro.spriteDest[0] = 0.446875f;
    s_intro.spriteDest[1] = 0.7416667f;
    // The period of step 0, the background's fade in.
    TimerInit(&s_intro.timer, 1000);
    return 1;
}

int _IntroUpdate()
{
    double t;
    if (WorldReadInput().anyKeyHeld)
    {
        // Jumping to the last step with t at 1 ends the intro in this same update, whatever step
        // was running.
        s_intro.step = 11;
        t = 1;
    }
    else
    {
        // A step of no time ends at once.
        double period = s_intro.timer.period;
        t = period > 0 ? std::min(1.0, TimerElapsed(&s_intro.timer) / period) : 1;
    }
    if (s_intro.sprite) SpriteUpdate(s_intro.sprite);
    // t never exceeds 1, and the update that ends a step has it at exactly 1, so a fade finishes
    // on 255 even after a long frame.
    int a = (int)(t * 255);
    switch (s_intro.step)
    {
        case 0: s_intro.alpha[INTRO_LAYER_BACKGROUND] = a; break;
        case 2:
            for (int i = 0; i < 2; ++i)
                s_intro.spritePos[i] = s_intro.spriteStart[i] +
                                       (s_intro.spriteDest[i] - s_intro.spriteStart[i]) * (float)t;
            break;
        case 6: s_intro.alpha[INTRO_LAYER_COMPANY] = a; break;
        // The black screen and the logo above it rise together, so the scene behind is hidden by
        // the time the logo is fully shown.
        case 9: s_intro.alpha[INTRO_LAYER_BLACK] = s_intro.alpha[INTRO_LAYER_MAKER] = a; break;
        case 11: s_intro.alpha[INTRO_LAYER_MAKER] = 255 - a; break;
        default: break;
    }
    if (t < 1) return 1;
    // Must come before the table lookup below, since kStepEnds stops at row 10.
    if (s_intro.step == 11)
    {
        TransitionParams params = {};
        params.color[0] = params.color[1] = params.color[2] = 255;
        params.duration = 1000;
        TransitionSet(TransitionCreate(TRANSITION_FADEOUTSCREEN, &params));
        GameStateSet(GS_GAME); // leaves the intro: nothing of it may be touched after this
        return 1;
    }
    const IntroStepEnd& end = kStepEnds[s_intro.step];
    if (end.spriteState >= 0)
    {
        s_intro.spriteState = end.spriteState;
        if (s_intro.sprite) SpriteSetState(s_intro.sprite, end.spriteState);
    }
    s_intro.step++;
    s_intro.timer.period = end.nextPeriod;
    // The next step counts from this update; time run over the old period is not carried on.
    TimerReset(&s_intro.timer);
    return 1;
}

int _IntroDraw()
{
    GFXSize screen = GFXGetScreenSize();
    float w = (float)screen.width, h = (float)screen.height;
    GFXBeginSprite();
    // Draw order is the layering: tiles, sprite, company logo, black screen, then the maker's logo
    // on top.
    for (int i = 0; i < 6; ++i)
        _IntroBlt(s_intro.tiles[i], kTilePos[i][0] * w, kTilePos[i][1] * h,
                  s_intro.alpha[INTRO_LAYER_BACKGROUND]);
    if (s_intro.sprite)
    {
        // The frame size comes packed, width in the low 32 bits and height in the high 32.
        uint64_t size = SpriteGetFrameSize(s_intro.sprite);
        const float pos[2] = {s_intro.spritePos[0] * w, s_intro.spritePos[1] * h};
        SpriteDraw(s_intro.sprite, pos, (float)(uint32_t)size * (w / 640.0f),
                   (float)(uint32_t)(size >> 32) * (h / 480.0f), nullptr, 0);
    }
    _IntroBlt(s_intro.company, 0.1f * w, 0.08958333f * h, s_intro.alpha[INTRO_LAYER_COMPANY]);
    if (s_intro.black)
    {
        D9Color c = _IntroColor(s_intro.alpha[INTRO_LAYER_BLACK]);
        // Stretched over the whole screen whatever the texture's own size, which _IntroBlt would
        // keep to.
        TextureBltStretch(s_intro.black, 0, 0, w, h, nullptr, &c, 0);
    }
    if (Texture* m = s_intro.maker)
    {
        // The scaled size is needed here only for centring; _IntroBlt works out the same scale
        // again from the texture.
        float mw = TextureGetWidth(m) * (w / 640.0f), mh = TextureGetHeight(m) * (h / 480.0f);
        _IntroBlt(m, (float)(screen.width / 2) - mw / 2, (float)(screen.height / 2) - mh / 2,
                  s_intro.alpha[INTRO_LAYER_MAKER]);
    }
    GFXEndSprite();
    return 1;
}

int _IntroLeave()
{
    for (Texture*& t : s_intro.tiles)
        if (t) TextureRelease(&t);
    for (Texture** t : {&s_intro.company, &s_intro.black, &s_intro.maker})
        if (*t) TextureRelease(t);
    if (s_intro.sprite) SpriteDestroy(&s_intro.sprite);
    s_intro = IntroState{};
    return 1;
}

} // namespace

int IntroProc(int msg, int, int)
{
    switch (msg)
    {
        case GS_ENTER: return _IntroEnter();
        case GS_UPDATE: return _IntroUpdate();
        case GS_DRAW: return _IntroDraw();
        case GS_LEAVE: return _IntroLeave();
        default: return 1;
    }
}

// Test access: the step, a layer's alpha and the sprite's position as fractions of the screen.
int IntroGetStep()
{
    return s_intro.step;
}

int IntroGetAlpha(int layer)
{
    return layer >= 0 && layer < 4 ? s_intro.alpha[layer] : 0;
}

int IntroGetSpriteState()
{
    return s_intro.spriteState;
}

void IntroGetSpritePos(float out[2])
{
    out[0] = s_intro.spritePos[0];
    out[1] = s_intro.spritePos[1];
}
