// The picture button: a picture flying across the screen in pixels.
#include "frontend/items/items_local.h"
#include "frontend/items/menufile.h"
#include "frontend/items/menuitem.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"

// Moves a picture between two screen places and fades it on the way. The constructor turns the
// section's screen fractions into pixels once, with the screen size of that moment. An update of 1
// or 2 lets the fly set its place and return an alpha, which goes into the colour; the draw then
// reads both. A restart belongs before each new direction, because the fly's clock otherwise runs
// on from its last start.
Button2D::Button2D(const ObjectID& owner_, const IniFile* ini, const char* section)
    : MenuItem(owner_, MENUITEM_BUTTON2D, ini, section)
{
    GFXSize screen = GFXGetScreenSize();
    float w = (float)screen.width, h = (float)screen.height;
    cursorOfs.x *= w;
    cursorOfs.y *= h;
    std::string image;
    if (MenuFileGetPath(ini, section, "image", image))
        texture = TextureCreate(0, image.c_str(), false, 0);
    fly.Read(ini, section, w, h);
    float v[2];
    if (MenuFileGetFloats(ini, section, "size", v, 2)) size[0] = v[0] * w, size[1] = v[1] * h;
    // A picture stands at its start place until its first fly.
    fly.place[0] = fly.start[0];
    fly.place[1] = fly.start[1];
}

Button2D::~Button2D()
{
    if (texture) TextureRelease(&texture);
}

void Button2D::GetCursorPos(vec3& out)
{
    // The end place counts even in mid-fly, so a cursor sent here heads for where the picture will
    // stand.
    out = {fly.end[0] + cursorOfs.x, fly.end[1] + cursorOfs.y, 0};
}

intptr_t Button2D::OnMessage(int message, intptr_t a, intptr_t)
{
    switch (message)
    {
        case ITEMMSG_UPDATE:
        {
            if (a != 1 && a != 2) return 1;
            bool complete;
            uint8_t alpha = fly.Step((int)a, &complete);
            // The cast comes before the shift because a plain int would overflow from alpha 128
            // on. Alpha 128 gives 0x80FFFFFF.
            color = (D9Color)alpha << 24 | 0xFFFFFF;
            return complete ? -1 : 1;
        }
        case ITEMMSG_DRAW:
            if (texture)
            {
                GFXBeginSprite();
                TextureBltStretch(texture, fly.place[0], fly.place[1], size[0] * scale.x,
                                  size[1] * scale.y, nullptr, &color, 0);
                GFXEndSprite();
            }
            return 1;
        case ITEMMSG_RESTART: TimerReset(&fly.timer); return 1;
        default: return 1;
    }
}
