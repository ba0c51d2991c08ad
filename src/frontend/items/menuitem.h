// The items of a menu, read from its [itm_n] sections: 3D model buttons,
// picture buttons and text buttons. Each flies from a start to an end place
// and alpha while its menu opens, and back while it closes; it carries the ID
// its screen sees, links to its neighbours in four directions, an optional
// press sound and the offset at which the menu's cursor stands on it. Items are
// owned by their menu and addressed by handle.
#pragma once
#include "gfx/level/view.h"
#include "platform/core/idpool.h"
#include "platform/core/timer.h"
#include "sys/d3d/d3d.h"

#include <cstdint>
#include <string>

struct Font;
struct IniFile;
struct ModelInstance;
struct Texture;

// Item messages (MenuItem::OnMessage); a message a type does not handle answers 1.
#define ITEMMSG_UPDATE 0  // a: 0 idle, 1 fly in, 2 fly out; -1 once the fly is complete, else 1
#define ITEMMSG_DRAW 1    // draws the item
#define ITEMMSG_RESTART 2 // the fly starts again (every transition)
#define ITEMMSG_SELECT 3  // a: 1 selected, 0 not; a 3D button switches its animation
#define ITEMMSG_PRESS 4   // the item was pressed
#define ITEMMSG_SETTEXT 5 // a: const char*; a text button takes a copy
#define ITEMMSG_GETTEXT 6 // a text button answers its text (const char*)

// Item types.
#define MENUITEM_BUTTON3D 0
#define MENUITEM_BUTTON2D 1
#define MENUITEM_BUTTONTEXT 2

// Link directions.
#define MENULINK_UP 0
#define MENULINK_DOWN 1
#define MENULINK_LEFT 2
#define MENULINK_RIGHT 3

class MenuItem : public IDObject
{
public:
    // The keys every type shares; W and H are the screen size when the menu loads.
    MenuItem(const ObjectID& owner, int type, const IniFile* ini, const char* section);
    ~MenuItem() override;
    virtual void GetCursorPos(vec3& out);                            // the base: the cursor offset
    virtual intptr_t OnMessage(int message, intptr_t a, intptr_t b); // the base: 1

    int GetLink(int direction); // the linked ID, -1 for none or a direction outside 0-3
    bool PlayActionSound();     // false when it has no press sound or it did not play

    ObjectID owner;             // the menu it belongs to
    vec3 cursorOfs = {0, 0, 0}; // where the cursor stands, from the end place
    vec3 scale = {1, 1, 1};     // the screens stretch bars by x
    int type;                   // MENUITEM_*
    int itemId = 0;             // the ID the handler sees: 0 or more
    int links[4] = {-1, -1, -1, -1};
    uint32_t actionSnd = 0; // own press sound, 0 when none
};

// One step of a fly on the timer: the fraction 0-1 of the way and whether it is complete. A
// fly of no time (delay 0, missing or negative) is complete at once.
float MenuItemFlyFraction(const Timer* timer, float delay, bool* complete);

// The fly of a picture or text button, in pixels: from its start place and alpha to its end
// place and alpha over its delay while the menu opens, and back while it closes.
struct MenuFly2D
{
    // sLoc, eLoc (screen fractions times W and H), sAlpha, eAlpha and delay; the timer started.
    void Read(const IniFile* ini, const char* section, float w, float h);
    // One step, direction 1 in or 2 out: the place moved; the alpha byte; complete when done.
    uint8_t Step(int direction, bool* complete);

    float start[2] = {0, 0}, end[2] = {0, 0}, place[2] = {0, 0};
    float startAlpha = -1, endAlpha = -1; // 0-255
    float delay = -1;                     // ms
    Timer timer;
};

class Button2D : public MenuItem
{
public:
    Button2D(const ObjectID& owner, const IniFile* ini, const char* section);
    ~Button2D() override;
    void GetCursorPos(vec3& out) override;
    intptr_t OnMessage(int message, intptr_t a, intptr_t b) override;

    Texture* texture = nullptr;
    MenuFly2D fly;
    float size[2] = {0, 0}; // pixels
    D9Color color = 0xFFFFFFFF;
};

class Button3D : public MenuItem
{
public:
    Button3D(const ObjectID& owner, const IniFile* ini, const char* section);
    ~Button3D() override;
    void GetCursorPos(vec3& out) override;
    intptr_t OnMessage(int message, intptr_t a, intptr_t b) override;

    ModelInstance* instance = nullptr; // owned, hidden from the level's own drawing
    vec3 start = {0, 0, 0}, end = {0, 0, 0};
    float startAlpha, endAlpha; // 0-1
    float delay;
    Timer fly;
};

class ButtonText : public MenuItem
{
public:
    ButtonText(const ObjectID& owner, const IniFile* ini, const char* section);
    void GetCursorPos(vec3& out) override;
    intptr_t OnMessage(int message, intptr_t a, intptr_t b) override;

    int fontIndex;    // into the owner menu's fonts
    std::string text; // shown as it is
    MenuFly2D fly;    // its place stays (0, 0) until the first update
    D9Color color;
    uint8_t red = 255, green = 255, blue = 255;
    bool centred = false; // centred across its place
};

// The way from an item to its menu's fonts, handed down by the menu engine: the font at the
// index in the owner menu's [fonts] list; null when the menu is gone or the index is outside it.
typedef Font* (*MenuItemFontSource)(const ObjectID& owner, int index);
void MenuItemSetFontSource(MenuItemFontSource source); // null: no item finds a font
Font* MenuItemGetFont(const ObjectID& owner, int index);

// "Button3D", "Button2D" or "ButtonText" without regard to case; -1 otherwise.
int MenuItemTypeFromName(const char* name);
// The item of that type name read from the section; null for another name.
MenuItem* MenuItemCreate(const ObjectID& owner, const char* typeName, const IniFile* ini,
                         const char* section);
