// The text button: a line of text in one of its menu's fonts, flying across
// the screen in pixels; the screens write their changing texts into it.
#include "frontend/items/items_local.h"
#include "frontend/items/menufile.h"
#include "frontend/items/menuitem.h"
#include "gfx/2d/font.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/ini.h"

// Draws one line of text at a flying place, in a font it asks its owner menu for. The red, green
// and blue from the file are kept apart from the packed colour, so that each fly step can rebuild
// that colour with a new alpha. Messages can replace the text between draws.
ButtonText::ButtonText(const ObjectID& owner_, const IniFile* ini, const char* section)
    : MenuItem(owner_, MENUITEM_BUTTONTEXT, ini, section)
{
    GFXSize screen = GFXGetScreenSize();
    float w = (float)screen.width, h = (float)screen.height;
    cursorOfs.x *= w;
    cursorOfs.y *= h;
    fontIndex = MenuFileGetInt(ini, section, "fontInd");
    IniGetString(ini, section, "text", text);
    fly.Read(ini, section, w, h);
    int rgb[3];
    if (MenuFileGetInts(ini, section, "color", rgb, 3))
    {
        // Clamped before narrowing, so 300 becomes 255 instead of wrapping round to 44.
        red = (uint8_t)_ItemClamp((float)rgb[0], 0, 255);
        green = (uint8_t)_ItemClamp((float)rgb[1], 0, 255);
        blue = (uint8_t)_ItemClamp((float)rgb[2], 0, 255);
    }
    centred = MenuFileGetInt(ini, section, "bCenter") == 1;
    // A draw before the first fly step thus uses the start alpha; a missing one is -1 and gives 0.
    color = D9COLOR_ARGB(_ItemAlphaByte(fly.startAlpha), red, green, blue);
}

void ButtonText::GetCursorPos(vec3& out)
{
    out = {fly.end[0] + cursorOfs.x, fly.end[1] + cursorOfs.y, 0};
}

intptr_t ButtonText::OnMessage(int message, intptr_t a, intptr_t)
{
    switch (message)
    {
        case ITEMMSG_UPDATE:
        {
            if (a != 1 && a != 2) return 1;
            bool complete;
            uint8_t alpha = fly.Step((int)a, &complete);
            color = D9COLOR_ARGB(alpha, red, green, blue);
            return complete ? -1 : 1;
        }
        case ITEMMSG_DRAW:
        {
            // Looked up at each draw and not kept, so the item holds no font pointer that could
            // outlive its menu.
            Font* font = MenuItemGetFont(owner, fontIndex);
            if (!font) return 1;
            float x = fly.place[0];
            if (centred)
            {
                int extent[2] = {0, 0};
                FontGetExtent(font, text.c_str(), extent);
                // Integer division keeps the shift in whole pixels: a width of 101 moves the text
                // 50 to the left.
                x -= (float)(extent[0] / 2);
            }
            // The text goes in as an argument, so a percent sign in it is printed and not read as
            // a format.
            FontPrint(font, x, fly.place[1], color, "%s", text.c_str());
            return 1;
        }
        case ITEMMSG_RESTART: TimerReset(&fly.timer); return 1;
        case ITEMMSG_SETTEXT: text = a ? (const char*)a : ""; return 1;
        // This points into the item's own string, so it holds only until the text changes or the
        // item is destroyed.
        case ITEMMSG_GETTEXT: return (intptr_t)text.c_str();
        default: return 1;
    }
}
