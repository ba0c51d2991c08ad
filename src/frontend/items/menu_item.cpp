// What every menu item shares: the keys of its section, its links and press
// sound, the fly's clock; the item types by name.
#include "frontend/items/items_local.h"
#include "frontend/items/menufile.h"
#include "frontend/items/menuitem.h"
#include "frontend/items/menusound.h"
#include "sys/audio/sysaudio.h"
#include "sys/files/files.h"

#include <cmath>

// Holds the groundwork the item types build on: clamping, the shared keys, the fly arithmetic, the
// link to the fonts and creation by type name. A 2D fly reads its ends in pixels and starts its
// clock; each step then asks for the elapsed fraction and blends place and alpha by it, while the
// model button asks for that fraction itself. The font source is one pointer shared by all items,
// and until it is set no item finds a font.
float _ItemClamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

uint8_t _ItemAlphaByte(float alpha)
{
    // The clamp must come before the cast, since converting a float outside the byte's range is
    // undefined. So 127.9 gives 127, -1 gives 0 and 300 gives 255.
    return (uint8_t)_ItemClamp(std::trunc(alpha), 0.0f, 255.0f);
}

void MenuFly2D::Read(const IniFile* ini, const char* section, float w, float h)
{
    float v[2];
    // A start of 0.5 across a screen 800 wide becomes 400. A bad pair leaves the place at (0, 0).
    if (MenuFileGetFloats(ini, section, "sLoc", v, 2)) start[0] = v[0] * w, start[1] = v[1] * h;
    if (MenuFileGetFloats(ini, section, "eLoc", v, 2)) end[0] = v[0] * w, end[1] = v[1] * h;
    startAlpha = MenuFileGetFloat(ini, section, "sAlpha");
    endAlpha = MenuFileGetFloat(ini, section, "eAlpha");
    delay = MenuFileGetFloat(ini, section, "delay");
    TimerInit(&timer, delay);
}

uint8_t MenuFly2D::Step(int direction, bool* complete)
{
    float t = MenuItemFlyFraction(&timer, delay, complete);
    // A direction other than 1 counts as out, so callers sort out idle updates before they call.
    // Halfway from alpha 0 to 255 the blend is 127.5, and the byte returned is 127.
    const float* from = direction == 1 ? start : end;
    const float* to = direction == 1 ? end : start;
    float fromAlpha = direction == 1 ? startAlpha : endAlpha;
    float toAlpha = direction == 1 ? endAlpha : startAlpha;
    place[0] = from[0] + t * (to[0] - from[0]);
    place[1] = from[1] + t * (to[1] - from[1]);
    return _ItemAlphaByte(fromAlpha + t * (toAlpha - fromAlpha));
}

MenuItem::MenuItem(const ObjectID& owner_, int type_, const IniFile* ini, const char* section)
    : owner(owner_), type(type_)
{
    int id = MenuFileGetInt(ini, section, "ID");
    // A missing, garbled or negative ID leaves the item at 0, so items without one share that
    // number.
    if (id >= 0) itemId = id;
    float ofs[3];
    // Stored as read; the picture and text buttons multiply x and y by the screen size afterwards
    // in their own constructors.
    if (MenuFileGetFloats(ini, section, "cursorOfs", ofs, 3)) cursorOfs = {ofs[0], ofs[1], ofs[2]};
    // The list counts as a whole: with three numbers instead of four, all the links stay at -1.
    MenuFileGetInts(ini, section, "links", links, 4);
    std::string sound;
    // The item owns this sample and frees it in its destructor.
    if (MenuFileGetPath(ini, section, "actionSnd", sound)) actionSnd = MenuSampleLoad(sound);
}

MenuItem::~MenuItem()
{
    if (actionSnd) SysAudioSampleFree(actionSnd);
}

void MenuItem::GetCursorPos(vec3& out)
{
    out = cursorOfs;
}

intptr_t MenuItem::OnMessage(int, intptr_t, intptr_t)
{
    return 1;
}

int MenuItem::GetLink(int direction)
{
    return direction >= 0 && direction < 4 ? links[direction] : -1;
}

bool MenuItem::PlayActionSound()
{
    return actionSnd && MenuSamplePlay(actionSnd) != 0;
}

float MenuItemFlyFraction(const Timer* timer, float delay, bool* complete)
{
    // A fly of no time is over at once, rather than 0 / 0.
    double t = delay > 0 ? TimerElapsed(timer) / delay : 1.0;
    // The negated test also ends the fly if the fraction is a NaN.
    if (!(t < 1.0))
    {
        *complete = true;
        // Exactly 1, however late the step comes, so the item does not overshoot its end.
        return 1.0f;
    }
    *complete = false;
    // A clock reading below zero holds the item at its start.
    return t > 0 ? (float)t : 0.0f;
}

static MenuItemFontSource s_fontSource;

void MenuItemSetFontSource(MenuItemFontSource source)
{
    s_fontSource = source;
}

Font* MenuItemGetFont(const ObjectID& owner, int index)
{
    return s_fontSource ? s_fontSource(owner, index) : nullptr;
}

int MenuItemTypeFromName(const char* name)
{
    // The position in this table is the answer, so the order must match the MENUITEM_ values 0, 1
    // and 2.
    static const char* const kNames[] = {"Button3D", "Button2D", "ButtonText"};
    if (!name) return -1;
    for (int i = 0; i < 3; ++i)
        if (SysStrICmp(name, kNames[i]) == 0) return i;
    return -1;
}

MenuItem* MenuItemCreate(const ObjectID& owner, const char* typeName, const IniFile* ini,
                         const char* section)
{
    switch (MenuItemTypeFromName(typeName))
    {
        // If memory runs out this gives null, the same answer as an unknown type name, so a caller
        // cannot tell the two apart.
        case MENUITEM_BUTTON3D: return new (std::nothrow) Button3D(owner, ini, section);
        case MENUITEM_BUTTON2D: return new (std::nothrow) Button2D(owner, ini, section);
        case MENUITEM_BUTTONTEXT: return new (std::nothrow) ButtonText(owner, ini, section);
        default: return nullptr;
    }
}
