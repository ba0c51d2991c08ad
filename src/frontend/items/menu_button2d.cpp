// The picture button: a picture flying across the screen in pixels.
#include "frontend/items/items_local.h"
#include "frontend/items/menuitem.h"
#include "frontend/menus/menufile.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"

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
    float v[2];
    if (MenuFileGetFloats(ini, section, "sLoc", v, 2)) start[0] = v[0] * w, start[1] = v[1] * h;
    if (MenuFileGetFloats(ini, section, "eLoc", v, 2)) end[0] = v[0] * w, end[1] = v[1] * h;
    if (MenuFileGetFloats(ini, section, "size", v, 2)) size[0] = v[0] * w, size[1] = v[1] * h;
    place[0] = start[0];
    place[1] = start[1];
    startAlpha = MenuFileGetFloat(ini, section, "sAlpha");
    endAlpha = MenuFileGetFloat(ini, section, "eAlpha");
    delay = MenuFileGetFloat(ini, section, "delay");
    TimerInit(&fly, delay);
}

Button2D::~Button2D()
{
    if (texture) TextureRelease(&texture);
}

void Button2D::GetCursorPos(vec3& out)
{
    out = {end[0] + cursorOfs.x, end[1] + cursorOfs.y, 0};
}

intptr_t Button2D::OnMessage(int message, intptr_t a, intptr_t)
{
    switch (message)
    {
        case ITEMMSG_UPDATE:
        {
            if (a != 1 && a != 2) return 1;
            bool complete;
            uint8_t alpha =
                _ItemFly2D(&fly, delay, (int)a, start, end, startAlpha, endAlpha, place, &complete);
            color = (D9Color)alpha << 24 | 0xFFFFFF;
            return complete ? -1 : 1;
        }
        case ITEMMSG_DRAW:
            if (texture)
            {
                GFXBeginSprite();
                TextureBltStretch(texture, place[0], place[1], size[0] * scale.x, size[1] * scale.y,
                                  nullptr, &color, 0);
                GFXEndSprite();
            }
            return 1;
        case ITEMMSG_RESTART: TimerReset(&fly); return 1;
        default: return 1;
    }
}
