// The title card over a freshly loaded level: its title and description on
// backdrops with "Press Any Button To Start" while the level's start scene
// plays; the first button ends both and play begins.
#include <string>

#include "frontend/items/menufile.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"
#include "game/world/world.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/ini.h"
#include "platform/input/input.h"

// Keeps the card's fonts, colours and layout in one shared state, filled on MENUMSG_LOAD and freed
// on MENUMSG_UNLOAD. Loading turns screen fractions into pixels and sets WF_NOINPUT on the world.
// Drawing reads the title and description from the current world, so these have to be in place
// there by then. Buttons, item activation and two keys all end in _Leave, which clears the flag,
// closes the menu and stops the scene.
#define KEY_ESCAPE 1
#define KEY_ENTER 28

namespace
{

LevelStartState s;

const char* const kSection = "level_start";
const char* const kPrompt = "Press Any Button To Start";

// The size in the file is a fraction of the screen width: 0.03 on a screen 800 wide asks for 24.
// Without a face name the result is null, and drawing skips that text.
Font* _Font(const IniFile* ini, const char* faceKey, const char* sizeKey, float width)
{
    std::string face;
    if (!IniGetString(ini, kSection, faceKey, face)) return nullptr;
    float size = MenuFileGetFloat(ini, kSection, sizeKey, 0);
    return FontCreate(face.c_str(), (int)(size * width), 0);
}

// The file lists red, green, blue, alpha, while the packed colour has alpha on top. A missing key
// gives opaque white, and values are clamped so that 300 becomes 255 and cannot spill into the
// next channel.
D9Color _Color(const IniFile* ini, const char* key)
{
    int c[4];
    if (!MenuFileGetInts(ini, kSection, key, c, 4)) return 0xFFFFFFFF;
    auto byte = [](int v) { return (D9Color)(v < 0 ? 0 : v > 255 ? 255 : v); };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

void _Free()
{
    if (s.titleFont) FontDestroy(&s.titleFont);
    if (s.descFont) FontDestroy(&s.descFont);
    if (s.backdrop) TextureRelease(&s.backdrop);
    s.titleFont = s.descFont = nullptr;
    s.backdrop = nullptr;
}

void _Load(const IniFile* ini)
{
    // The state outlives the menu, so a second load would leak the earlier fonts and backdrop
    // without this.
    _Free();
    GFXSize screen = GFXGetScreenSize();
    float w = (float)screen.width, h = (float)screen.height;
    s.titleFont = _Font(ini, "titleFnt", "titleFntSize", w);
    s.descFont = _Font(ini, "descFnt", "descFntSize", w);
    s.titleColor = _Color(ini, "titleFntClr");
    s.descColor = _Color(ini, "descFntClr");
    std::string path;
    if (MenuFileGetPath(ini, kSection, "bkImg", path))
        s.backdrop = TextureCreate(0, path.c_str(), false, 0);
    s.margin = MenuFileGetFloat(ini, kSection, "bkOfs", 0) * w;
    s.titleTop = MenuFileGetFloat(ini, kSection, "titleY", 0) * h;
    float start[2] = {0, 0}, end[2] = {0, 0};
    MenuFileGetFloats(ini, kSection, "descSLoc", start, 2);
    MenuFileGetFloats(ini, kSection, "descELoc", end, 2);
    s.descPos[0] = start[0] * w;
    s.descPos[1] = start[1] * h;
    // The file gives two corners: x from 0.2 to 0.8 on a width of 800 becomes a size of 480.
    s.descSize[0] = (end[0] - start[0]) * w;
    s.descSize[1] = (end[1] - start[1]) * h;
    // Reset for each card; left set from the last one, it would make _Leave return at once and the
    // card could not be closed.
    s.left = false;
    if (CurrentWorld) CurrentWorld->flags |= WF_NOINPUT;
}

// Play begins: the card goes and the start scene ends. Once only, however many buttons went
// up in the frame.
void _Leave(bool clearInput)
{
    if (s.left) return;
    s.left = true;
    if (CurrentWorld) CurrentWorld->flags &= ~WF_NOINPUT;
    MenuPopTop();
    if (CurrentWorld) CurrentWorld->SceneStop();
    if (clearInput) InputClear();
}

void _Backdrop(float x, float y, float w, float h)
{
    if (!s.backdrop) return;
    GFXBeginSprite();
    // The margin goes on both sides: x 100, width 200 and margin 10 draw from 90 with width 220.
    TextureBltStretch(s.backdrop, x - s.margin, y - s.margin, w + 2 * s.margin, h + 2 * s.margin,
                      nullptr, nullptr, 0);
    GFXEndSprite();
}

// What a missing font or description would show is left out.
void _Draw()
{
    World* world = CurrentWorld;
    if (!world) return;
    GFXSize screen = GFXGetScreenSize();
    int size[2];
    if (s.titleFont && FontGetExtent(s.titleFont, world->levelTitle.c_str(), size) == D9_OK)
    {
        float x = (float)(screen.width / 2 - size[0] / 2);
        _Backdrop(x, s.titleTop, (float)size[0], (float)size[1]);
        FontPrint(s.titleFont, x, s.titleTop, s.titleColor, "%s", world->levelTitle.c_str());
    }
    // The prompt uses this font too, so without it neither the description nor the prompt appears.
    if (!s.descFont) return;
    if (const char* description = world->GetDescription())
    {
        _Backdrop(s.descPos[0], s.descPos[1], s.descSize[0], s.descSize[1]);
        FontPrintWrapped(s.descFont, s.descPos[0], s.descPos[1], s.descPos[0] + s.descSize[0],
                         s.descPos[1] + s.descSize[1], s.descColor, description);
    }
    if (FontGetExtent(s.descFont, kPrompt, size) == D9_OK)
        FontPrint(s.descFont, (float)(screen.width / 2 - size[0] / 2),
                  (float)(screen.height - size[1]), 0xFFFFFFFF, "%s", kPrompt);
}

} // namespace

int MenuLevelStartProc(Menu*, int message, intptr_t a, intptr_t b)
{
    switch (message)
    {
        case MENUMSG_LOAD: _Load((const IniFile*)a); return 1;
        case MENUMSG_BUTTON:
            if (b == 2 &&
                (a == INPUT_A || a == INPUT_B || a == INPUT_C || a == INPUT_D || a == INPUT_START))
                _Leave(true);
            return 1;
        case MENUMSG_ACTIVATE: _Leave(true); return 1;
        case MENUMSG_UPDATE:
            // Both transition phases report done at once, so the card has no opening or closing
            // animation.
            if (a == 1 || a == 2) return -1;
            // These keys are read directly, apart from the button messages, and leave without
            // clearing the input.
            if (INPXKeyReleased(KEY_ESCAPE) || INPXKeyReleased(KEY_ENTER)) _Leave(false);
            return 1;
        case MENUMSG_DRAW: _Draw(); return 1;
        case MENUMSG_UNLOAD: _Free(); return 1;
        default: return 1;
    }
}
