// Screen images: the fade between transparent black and the base colour, and
// the stretched draw over the screen rectangle.
#include "frontend/screens/screenimage.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"

// Keeps an image's tint and steps it through fades. SetStatus picks the end points and restarts
// the timer, Update blends between them and packs the result into the colour, and Draw passes that
// colour to the texture draw. ShowByHandle finds an image by its id and starts a fade only from a
// settled state. A fade moves on and ends only through calls to Update.
static D9Color _ImagePack(const float c[4])
{
    auto byte = [](float v) -> uint32_t
    {
        // The negated test also sends NaN to 0, since casting it to an integer would be undefined.
        if (!(v > 0)) return 0;
        return v >= 255 ? 255u : (uint32_t)v;
    };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

ScreenImage::ScreenImage(Texture* tex, float l, float t, float r, float b, uint8_t cr, uint8_t cg,
                         uint8_t cb, uint8_t ca)
    : texture(tex ? TextureAddRef(tex) : nullptr), left(l), top(t), width(r - l), height(b - t),
      red(cr), green(cg), blue(cb), alpha(ca)
{
    colour = (D9Color)alpha << 24 | (D9Color)red << 16 | (D9Color)green << 8 | blue;
    TimerInit(&fadeTimer, SCREENIMAGE_FADE_MS);
}

ScreenImage::~ScreenImage()
{
    if (texture) TextureRelease(&texture);
}

void ScreenImage::SetStatus(int s)
{
    // Setting the current status again must not restart a fade that is running.
    if (s == status || s < SCREENIMAGE_SHOWN || s > SCREENIMAGE_HIDDEN) return;
    status = s;
    const float base[4] = {(float)red, (float)green, (float)blue, (float)alpha};
    switch (s)
    {
        case SCREENIMAGE_SHOWN: colour = _ImagePack(base); break;
        case SCREENIMAGE_FADEIN:
            // The fade starts from zero whatever colour is showing, so turning round a half-done
            // fade-out jumps to transparent first.
            for (int i = 0; i < 4; ++i) from[i] = 0, to[i] = base[i];
            TimerInit(&fadeTimer, SCREENIMAGE_FADE_MS);
            break;
        case SCREENIMAGE_FADEOUT:
            for (int i = 0; i < 4; ++i) from[i] = base[i], to[i] = 0;
            TimerInit(&fadeTimer, SCREENIMAGE_FADE_MS);
            break;
        default: break;
    }
}

void ScreenImage::Update()
{
    if (status != SCREENIMAGE_FADEIN && status != SCREENIMAGE_FADEOUT) return;
    double f = TimerElapsed(&fadeTimer) / fadeTimer.period;
    if (f >= 1)
    {
        // Held at 1 so a late frame lands exactly on the target instead of past it.
        f = 1;
        status = status == SCREENIMAGE_FADEIN ? SCREENIMAGE_SHOWN : SCREENIMAGE_HIDDEN;
    }
    float c[4];
    // With red 200 fading in, f = 0.25 gives 50.
    for (int i = 0; i < 4; ++i) c[i] = (float)(from[i] + f * (to[i] - from[i]));
    colour = _ImagePack(c);
}

void ScreenImage::Draw()
{
    if (status == SCREENIMAGE_HIDDEN || !texture) return;
    GFXSize screen = GFXGetScreenSize();
    float w = (float)screen.width, h = (float)screen.height;
    TextureBltStretch(texture, w * left, h * top, w * width, h * height, nullptr, &colour, 0);
}

void ScreenImage::ShowByHandle(const ObjectID& id, bool show)
{
    ScreenImage* image = IDPoolGet<ScreenImage>(id);
    if (!image) return;
    if (show && image->status == SCREENIMAGE_HIDDEN)
        image->SetStatus(SCREENIMAGE_FADEIN);
    else if (!show && image->status == SCREENIMAGE_SHOWN)
        image->SetStatus(SCREENIMAGE_FADEOUT);
}
