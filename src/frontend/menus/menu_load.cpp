// A menu's life: made from its file, unloaded and loaded again, deleted.
#include "frontend/items/menucursor.h"
#include "frontend/items/menufile.h"
#include "frontend/items/menuitem.h"
#include "frontend/items/menusound.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/menus_local.h"
#include "gfx/2d/font.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "platform/core/paths.h"
#include "sys/audio/sysaudio.h"
#include "sys/files/files.h"

#include <algorithm>
#include <cstring>

namespace
{

// [fonts] font_n: a face between double quotes, a comma, the height as a fraction of the
// screen width. False for a value of another form.
bool _ParseFont(const std::string& value, std::string& face, float* fraction)
{
    const char* s = value.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    if (*s != '"') return false;
    const char* close = strchr(s + 1, '"');
    if (!close) return false;
    face.assign(s + 1, std::min<size_t>(close - (s + 1), 254));
    const char* comma = strchr(close + 1, ',');
    return comma && MenuFileParseFloat(comma + 1, fraction);
}

void _LoadFonts(Menu* m, const IniFile* ini)
{
    int width = GFXGetScreenSize().width;
    for (int n = 0;; ++n)
    {
        char key[32];
        snprintf(key, sizeof key, "font_%d", n);
        std::string value, face;
        if (!IniGetString(ini, "fonts", key, value)) break;
        float fraction;
        // A font that cannot be made is left out: the later ones move down by one.
        if (!_ParseFont(value, face, &fraction)) continue;
        double height = (double)width * fraction;
        if (!(height >= 1.0 && height <= (double)width)) continue;
        if (Font* f = FontCreate(face.c_str(), (int)height, 0)) m->fonts.push_back(f);
    }
}

void _ReadColour(const IniFile* ini, const char* key, D9ColorValue* out)
{
    float v[4];
    if (MenuFileGetFloats(ini, "main", key, v, 4)) *out = {v[0], v[1], v[2], v[3]};
}

bool _MenuFileHasText(const char* path)
{
    std::string bytes;
    return SysFileReadPlain(path, bytes, nullptr) && !bytes.empty();
}

Font* _MenuFontOf(const ObjectID& owner, int index)
{
    Menu* menu = IDPoolGet<Menu>(owner);
    if (!menu || index < 0 || index >= (int)menu->fonts.size()) return nullptr;
    return menu->fonts[index];
}

} // namespace

Menu::Menu(const char* path_, MenuHandler handler_) : handler(handler_)
{
    memset(&light, 0, sizeof light);
    Load(path_, handler_);
    flags |= MF_HIDDEN;
}

Menu::~Menu()
{
    Unload();
}

void Menu::Load(const char* path_, MenuHandler handler_)
{
    path = path_ ? path_ : "";
    handler = handler_;
    samples[0] = samples[1] = 0;
    // The title is the screen's own name whatever the file's spelling on disk, so that the
    // checks made by name find it.
    char base[256];
    PathGetBaseName(path.c_str(), base, 254);
    int index = MenuGetIndex(base);
    title = index >= 0 ? MenuGetName(index) : base;

    IniFile* ini = IniOpen(path.c_str());
    if (!ini) return;
    if (!SysFileExists(path.c_str()))
    {
        if (ini->sections.empty() && _MenuLogMissingOnce(path.c_str()))
            ErrorLogAdd("Menu", ("Unable to open menu file " + path).c_str());
    }
    // A file with text in it that gives neither its [main] nor a first item (garbled, cut short
    // before its first section, not a menu at all) leaves the screen bare: said once, by name.
    // An empty file is a menu of defaults.
    else if (!IniHasSection(ini, "main") && !IniHasSection(ini, "itm_0") &&
             _MenuFileHasText(path.c_str()) && _MenuLogMissingOnce(("unread " + path).c_str()))
        ErrorLogAdd("Menu", ("Unable to read menu file " + path).c_str());

    switch (MenuFileGetInt(ini, "main", "cursorType"))
    {
        case 0: cursor = new (std::nothrow) MenuCursor3D(MENUCURSOR_GLIDE_MS, ini); break;
        case 1: cursor = new (std::nothrow) MenuCursor2D(MENUCURSOR_GLIDE_MS, ini); break;
        default: break;
    }

    float v[3];
    if (MenuFileGetFloats(ini, "main", "cameraLoc", v, 3)) camera.SetLoc({v[0], v[1], v[2]});
    if (MenuFileGetFloats(ini, "main", "cameraTarget", v, 3))
        camera.target = camera.targetDest = {v[0], v[1], v[2]};

    memset(&light, 0, sizeof light);
    light.Type = D9LIGHT_DIRECTIONAL;
    light.Attenuation0 = 1.0f;
    _ReadColour(ini, "lightDiffuse", &light.Diffuse);
    _ReadColour(ini, "lightSpecular", &light.Specular);
    _ReadColour(ini, "lightAmbient", &light.Ambient);
    if (MenuFileGetFloats(ini, "main", "lightDir", v, 3))
    {
        light.Direction = {v[0], v[1], v[2]};
        flags &= ~MF_NOLIGHT;
    }
    else
        flags |= MF_NOLIGHT;

    selected = MenuFileGetInt(ini, "main", "startItmInd");

    _LoadFonts(this, ini);
    MenuItemSetFontSource(_MenuFontOf); // the text buttons find their fonts in their menu

    std::string sound;
    if (MenuFileGetPath(ini, "sound", "action", sound)) samples[0] = MenuSampleLoad(sound);
    if (MenuFileGetPath(ini, "sound", "move", sound)) samples[1] = MenuSampleLoad(sound);

    for (int n = 0;; ++n)
    {
        char section[32];
        snprintf(section, sizeof section, "itm_%d", n);
        if (!IniHasSection(ini, section)) break;
        std::string type;
        if (!IniGetString(ini, section, "type", type)) continue;
        if (MenuItem* item = MenuItemCreate(id, type.c_str(), ini, section))
            items.push_back(item->id);
    }

    if (selected >= 0 && selected < (int)items.size())
        if (MenuItem* item = IDPoolGet<MenuItem>(items[selected]))
        {
            if (cursor)
            {
                vec3 p;
                item->GetCursorPos(p);
                cursor->SetPosition(p);
            }
            item->OnMessage(ITEMMSG_SELECT, 1, 0);
        }

    if (handler) handler(this, MENUMSG_LOAD, (intptr_t)ini, 0);
    IniClose(&ini);
}

void Menu::Unload()
{
    if (handler) handler(this, MENUMSG_UNLOAD, 0, 0);
    DestroyItems();
    FreeFonts();
    for (uint32_t& s : samples)
    {
        if (s) SysAudioSampleFree(s);
        s = 0;
    }
    delete cursor;
    cursor = nullptr;
}

void Menu::DestroyItems()
{
    // Taken off the menu first: an item's end cannot reach a half-emptied list.
    std::vector<ObjectID> gone;
    gone.swap(items);
    for (const ObjectID& i : gone) delete IDPoolGet<MenuItem>(i);
}

void Menu::FreeFonts()
{
    std::vector<Font*> gone;
    gone.swap(fonts);
    for (Font* f : gone) FontDestroy(&f);
}
