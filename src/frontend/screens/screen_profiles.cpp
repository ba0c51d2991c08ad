// The profile screens: the saved profiles listed five rows at a time with the
// chosen one in the middle (menu_load), and a new profile's name typed on a
// grid of letter items (menu_new).
#include <strings.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"
#include "game/world/world.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/input/input.h"
#include "sys/files/files.h"

#define KEY_BACKSPACE 14
#define PROFILE_NAME_MAX 254 // longest name the list offers
#define LOAD_ROWS 5
#define LOAD_ROW_ITEM 1000 // the five rows 1000 to 1004; the chosen one is 1002
#define NEW_NAME_ITEM 1030

namespace
{

// (name, full path) of every profile offered, in the order of the scan.
std::vector<std::pair<std::string, std::string>> s_profiles;
int s_scroll = -2; // the entry of the top row; the chosen one, in the middle, is s_scroll + 2

char s_name[NEWPROFILE_NAME_MAX + 1];
int s_pos = 0;

void _Back()
{
    MenuPopTop();
    MenuShowTop(true);
}

void _AddFile(const char* path, void*)
{
    ProfileListAddFile(path);
}

// The chosen profile loaded and play begins on the hub; nothing when there is none or it does
// not load (the loader tells why).
void _LoadChosen()
{
    World* w = CurrentWorld;
    int chosen = s_scroll + 2;
    if (!w || chosen < 0 || chosen >= (int)s_profiles.size()) return;
    const std::string& name = s_profiles[chosen].first;
    if (name.empty() || !w->ProfileLoad(name.c_str())) return;
    w->SpawnTeam();
    w->hud.Show(true);
    w->flags &= ~WF_NOINPUT;
    MenuCloseAll();
    w->SceneStop();
    MenuActivate(MENU_PAUSE_CLOUD);
    InputClear();
}

void _NewDone()
{
    World* w = CurrentWorld;
    if (!w || !s_name[0]) return;
    // A name the profiles refuse keeps the player on this screen.
    if (!w->ProfileNew(s_name)) return;
    MenuCloseAll();
    w->SceneStop();
    w->SpawnTeam();
    MenuActivate(MENU_PLAYTUTORIAL);
    MenuShowTop(true);
}

} // namespace

void ProfileListAddFile(const char* path)
{
    if (!path) return;
    const char* file = path;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/') file = c + 1;
    size_t len = strlen(file);
    // Only "<name>.ini" (a leftover "<name>.ini.tmp" of a save never is); the name is all of the
    // file name before ".ini", so that loading it opens this very file.
    if (len <= 4 || strcasecmp(file + len - 4, ".ini") != 0) return;
    std::string name(file, len - 4);
    if (name.size() > PROFILE_NAME_MAX || !WorldProfileNameIsValid(name.c_str())) return;
    // A pipe or a device of that name is no profile: it is not offered, so nothing waits on it.
    if (!SysIsPlainFile(path)) return;
    s_profiles.emplace_back(name, path);
}

int ProfileListCount()
{
    return (int)s_profiles.size();
}

const char* ProfileListName(int index)
{
    if (index < 0 || index >= (int)s_profiles.size()) return nullptr;
    return s_profiles[index].first.c_str();
}

int MenuLoadProc(Menu* menu, int message, intptr_t a, intptr_t b)
{
    int count = (int)s_profiles.size();
    switch (message)
    {
        case MENUMSG_LOAD:
            s_profiles.clear();
            // No "Save" folder yet (nobody saved a profile): an empty list, not a failure.
            if (SysIsDirectory(ProfileFolderPath.c_str()))
                DirScan(ProfileFolderPath.c_str(), "*.ini", 0, _AddFile, nullptr);
            s_scroll = -2;
            return 1;
        case MENUMSG_BUTTON:
            if (b != 2) return 1;
            if (a == INPUT_UP && --s_scroll + 2 < 0) s_scroll = count - 3;
            if (a == INPUT_DOWN && ++s_scroll + 2 >= count) s_scroll = -2;
            return 1;
        case MENUMSG_UPDATE:
            if (a == 1 || a == 2) return -1;
            if (count == 0) return 1;
            for (int r = 0; r < LOAD_ROWS; ++r)
            {
                const char* row = ProfileListName(s_scroll + r);
                menu->SendItemMessage(LOAD_ROW_ITEM + r, ITEMMSG_SETTEXT,
                                      (intptr_t)(row ? row : " "), 0);
            }
            return 1;
        case MENUMSG_ACTIVATE:
            if (a == 2) _LoadChosen();
            if (a == 3) _Back();
            return 1;
        default: return 1;
    }
}

void NewProfileNameAddChar(char letter)
{
    if (s_pos > NEWPROFILE_NAME_MAX - 1) return;
    s_name[s_pos] = letter;
    if (s_pos < NEWPROFILE_NAME_MAX - 1) ++s_pos;
}

void NewProfileNameErase()
{
    if (s_pos > 0) --s_pos;
    memset(s_name + s_pos, 0, sizeof s_name - s_pos);
}

const char* NewProfileNameGet()
{
    return s_name;
}

int MenuNewProc(Menu* menu, int message, intptr_t a, intptr_t)
{
    switch (message)
    {
        case MENUMSG_LOAD:
            memset(s_name, 0, sizeof s_name);
            s_pos = 0;
            return 1;
        case MENUMSG_UPDATE:
            if (a == 1 || a == 2) return -1;
            if (INPXKeyReleased(KEY_BACKSPACE)) NewProfileNameErase();
            menu->SendItemMessage(NEW_NAME_ITEM, ITEMMSG_SETTEXT, (intptr_t)s_name, 0);
            return 1;
        case MENUMSG_ACTIVATE:
            if (a >= 1001 && a <= 1026) NewProfileNameAddChar((char)('A' + (a - 1001)));
            if (a == 1027) NewProfileNameErase();
            if (a == 1028) _NewDone();
            if (a == 1029) _Back();
            return 1;
        default: return 1;
    }
}
