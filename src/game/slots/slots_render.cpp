// What the shell and the game draw in common: the running screen transition,
// the loading image with its text line, and the blob-shadow texture.
#include <cstdarg>
#include <cstdio>

#include "game/slots/renderslots.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/2d/transition.h"
#include "gfx/core/gfx_device.h"

Font* MainFont;

static ScreenTransition* s_transition;
static Texture* s_loadingImage;
static Texture* s_shadow;

void TransitionSet(ScreenTransition* transition)
{
    if (s_transition) TransitionDestroy(&s_transition);
    s_transition = transition;
}

ScreenTransition* TransitionGet()
{
    return s_transition;
}

void TransitionUpdate()
{
    if (!s_transition) return;
    if (TransitionStep(s_transition) == -1)
    {
        TransitionDestroy(&s_transition);
        s_transition = nullptr;
        return;
    }
    TransitionDraw(s_transition);
}

void LoadingScreenSetImage(Texture* image)
{
    if (s_loadingImage) TextureRelease(&s_loadingImage);
    s_loadingImage = image;
}

Texture* LoadingScreenGetImage()
{
    return s_loadingImage;
}

void LoadingScreenDraw()
{
    if (!s_loadingImage) return;
    GFXSize screen = GFXGetScreenSize();
    // Centred on whole pixels; an image larger than the screen hangs over every edge alike.
    float x = (float)(screen.width / 2 - (int)(TextureGetWidth(s_loadingImage) / 2));
    float y = (float)(screen.height / 2 - (int)(TextureGetHeight(s_loadingImage) / 2));
    const D9Color white = 0xFFFFFFFF;
    // Both buffers get the image, so that it stays whatever the next present shows; each on a
    // cleared screen, so that nothing of the screen before (a dialog's line, a menu's texts)
    // stays round it and fades over the next screen with the transition that captures it.
    for (int frame = 0; frame < 2; ++frame)
    {
        GFXClear(0, nullptr, 0);
        GFXBeginScene();
        GFXBeginSprite();
        TextureBlt(s_loadingImage, x, y, nullptr, &white, 0);
        GFXEndSprite();
        GFXEndScene();
        GFXUpdate(nullptr, nullptr, nullptr);
    }
}

void LoadingScreenText(const char* format, ...)
{
    if (!MainFont) return;
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    int size[2] = {0, 0};
    FontGetExtent(MainFont, text, size);
    GFXSize screen = GFXGetScreenSize();
    int top = screen.height - size[1];
    // Only the strip of the line is cleared: the loading image above it stays.
    D9Rect strip = {0, top, screen.width, screen.height};
    GFXClear(1, &strip, 0);
    GFXBeginScene();
    FontPrint(MainFont, 0, (float)top, 0xFFFFFFFF, "%s", text); // as composed: a "%" stays a "%"
    GFXEndScene();
    GFXUpdate(nullptr, nullptr, nullptr);
}

void ShadowTextureCreate()
{
    ShadowTextureFree();
    s_shadow = TextureCreateRadial("shadow", 0, 0, 0, 0, 64);
}

void ShadowTextureFree()
{
    if (s_shadow) TextureRelease(&s_shadow);
    s_shadow = nullptr;
}

Texture* ShadowTextureGet()
{
    return s_shadow;
}
