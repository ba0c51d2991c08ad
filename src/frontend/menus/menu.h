// The menus: every screen of the front end is a Menu laid over the running
// scene, loaded from a menu file of the data-file registry and driven by a
// handler chosen by its name. Menus live on one stack whose top alone reads
// input; each opens and closes with its items flying in or out, and a closed
// menu is kept hidden or deleted. Menus are held by ObjectID: a handler may
// change the stack (open, close, reload) while its own menu updates.
#pragma once
#include "gfx/level/view.h"
#include "platform/core/idpool.h"
#include "sys/d3d/d3d.h"

#include <cstdint>
#include <string>
#include <vector>

class Menu;
class MenuCursor;
class MenuItem;
struct Font;

// Flags.
#define MF_HIDDEN 0x1      // neither updated nor drawn
#define MF_KEEPONCLOSE 0x2 // kept hidden when its closing ends, instead of deleted
#define MF_NONAV 0x4       // no navigation, no press, no cursor
#define MF_NODARKEN 0x8    // no half-dark quad over the scene while idle
#define MF_NOLIGHT 0x10    // the file gives no lightDir: the menu sets no light

// States.
#define MENU_IDLE 0
#define MENU_OPENING 1
#define MENU_CLOSING 2

// Handler messages: a and b as listed.
#define MENUMSG_LOAD 0     // a: the open menu file (IniFile*); the handler reads its own sections
#define MENUMSG_BUTTON 1   // a: action 0-9; b: 1 held, 2 released this frame (idle frames)
#define MENUMSG_ACTIVATE 2 // a: the pressed item's ID
#define MENUMSG_UPDATE                                                                             \
    3                  // a: 0 idle, 1 opening, 2 closing; -1 when its part of a transition is done
#define MENUMSG_DRAW 4 // after camera and light, before the items
#define MENUMSG_TRANSITION 5 // a: 1 opening, 0 closing, when a transition starts
#define MENUMSG_UNLOAD 6     // at the start of Menu::Unload: free what MENUMSG_LOAD made

// A screen's handler. Only MENUMSG_UPDATE's answer during a transition is looked at.
typedef int (*MenuHandler)(Menu* menu, int message, intptr_t a, intptr_t b);

// A screen: its name (also its menu file's name in the data files) and its handler; a null
// handler stands for a screen without graphics of its own (MenuPlainProc).
struct MenuScreen
{
    const char* name;
    MenuHandler handler;
};

class Menu : public IDObject
{
public:
    Menu(const char* path, MenuHandler handler); // loaded, hidden and idle
    ~Menu() override;

    // Reads the menu file: cursor, camera, light, start item, fonts, sounds, items; then
    // MENUMSG_LOAD. A missing file gives a menu of defaults without items.
    virtual void Load(const char* path, MenuHandler handler);
    virtual void Unload(); // MENUMSG_UNLOAD; items, fonts, samples and cursor freed
    virtual int Update();  // one frame; -1 when the menu is to be deleted, else 1
    virtual int Draw();    // 1

    void StartTransition(bool open); // open, or close to be kept (nothing on a hidden menu)
    void PlaySound(int index);       // 0 action, 1 move, when loaded
    void EnableNavigation(bool on);  // false sets MF_NONAV
    void SelectItemById(int id);     // the first item of that ID; unchanged when none
    int GetSelectedItemId();         // -1 when none is selected or it is gone
    MenuItem* FindItemById(int id);  // the first item of that ID, or null
    void MoveCursorToItem(int id);   // the cursor glides there; stays for an unknown ID
    void RestartItems();             // every item's fly starts again
    // The answer of the item of that ID; 0 when none. (id, ITEMMSG_SETTEXT, text) sets a text.
    intptr_t SendItemMessage(int id, int message, intptr_t a, intptr_t b);
    void DestroyItems();
    void FreeFonts();

    std::string title;           // the screen's name from the name table, else the file's base name
    uint32_t flags = 0;          // MF_*
    View camera;                 // the menu's own camera
    std::vector<ObjectID> items; // in file order, owned
    int selected = -1;           // index into items; -1 or out of range: none
    std::string path;            // the menu file, kept for reloading
    int state = MENU_IDLE;       // MENU_*
    MenuCursor* cursor = nullptr; // owned; null: no cursor
    D9Light light;                // one directional light
    std::vector<Font*> fonts;     // the [fonts] list that items refer to by index; owned
    uint32_t samples[2] = {0, 0}; // 0 action, 1 move; 0 when not loaded
    MenuHandler handler = nullptr;
    int running = 0;     // handler calls of this menu under way: it is not freed before they end
    bool doomed = false; // deleted once its running calls end (already off the stack)
};

// The screens the stack opens by index: the front end's table, handed over at start-up and
// kept (not copied). Without one no screen is known.
void MenuSetScreens(const MenuScreen* screens, int count); // null: none
const char* MenuGetName(int index);    // "menu_main" ...; null outside the table
int MenuGetIndex(const char* name);    // index of the name without regard to case; -1 when none
MenuHandler MenuGetHandler(int index); // the screen's handler, the plain one when it has none
// The handler of a screen without graphics: -1 for a transition's update, 1 otherwise.
int MenuPlainProc(Menu* menu, int message, intptr_t a, intptr_t b);

// The stack, top first.
int MenuActivate(
    int index); // the screen's menu pushed, hidden; 0 when it has no file (logged once)
int MenuCreate(const char* path, MenuHandler handler); // a menu pushed on top, hidden and idle; 1
void MenuShowTop(bool open); // the first idle menu from the top opens (or closes to be kept)
void MenuPopTop();           // the top menu closes without being kept
void MenuCloseAll();         // hidden menus go at once; the others close to be deleted
void MenuUpdateAll();        // the top menu, and the menus below while in a transition
void MenuDrawAll();          // lights off, then every menu from the top down
void MenuDestroyAll();       // every menu deleted; the stack empty
bool MenuIsAvailable(const char* title); // a menu of exactly that title (case counts) is there
void MenuReloadAll(); // every menu unloaded and loaded again (after a mode change); the top opens
int MenuStackCount();
Menu* MenuStackGet(int index); // 0 is the top; null outside the stack

// Start-up: the game's table of menu calls installed; each missing file is reported once from
// here. The screens come with MenuSetScreens.
void MenuInit();
void MenuShutdown(); // the menus deleted, the game's table and the screens removed
