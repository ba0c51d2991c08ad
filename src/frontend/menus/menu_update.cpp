// A menu's frame: its transitions, the navigation between its items, the
// press, and its drawing over the scene.
#include "frontend/items/menucursor.h"
#include "frontend/items/menuitem.h"
#include "frontend/items/menusound.h"
#include "frontend/menus/menu.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/light.h"
#include "platform/input/input.h"

#define KEY_ENTER 28

namespace
{

int _Call(Menu* m, int message, intptr_t a, intptr_t b)
{
    return m->handler ? m->handler(m, message, a, b) : 1;
}

// Every item a message, each resolved at its turn: a handler or an item may change the list.
// The number of items that answered -1 or are gone.
size_t _SendAll(Menu* m, int message, intptr_t a)
{
    const std::vector<ObjectID> turn = m->items;
    size_t done = 0;
    for (const ObjectID& i : turn)
    {
        MenuItem* item = IDPoolGet<MenuItem>(i);
        if (!item || item->OnMessage(message, a, 0) == -1) ++done;
    }
    return done;
}

MenuItem* _Selected(Menu* m)
{
    if (m->selected < 0 || m->selected >= (int)m->items.size()) return nullptr;
    return IDPoolGet<MenuItem>(m->items[m->selected]);
}

void _Navigate(Menu* m)
{
    MenuItem* item = _Selected(m);
    if (!item) return;
    int target = -1;
    if (InputIsReleased(INPUT_UP))
        target = item->GetLink(MENULINK_UP);
    else if (InputIsReleased(INPUT_DOWN))
        target = item->GetLink(MENULINK_DOWN);
    // Left and right win over up and down in the same frame.
    if (InputIsReleased(INPUT_LEFT))
        target = item->GetLink(MENULINK_LEFT);
    else if (InputIsReleased(INPUT_RIGHT))
        target = item->GetLink(MENULINK_RIGHT);
    if (target == -1) return;
    m->PlaySound(1);
    item->OnMessage(ITEMMSG_SELECT, 0, 0);
    m->SelectItemById(target);
    m->MoveCursorToItem(target);
    if (MenuItem* now = _Selected(m)) now->OnMessage(ITEMMSG_SELECT, 1, 0);
}

void _Press(Menu* m)
{
    if (!InputAnyButtonReleased() && !INPXKeyReleased(KEY_ENTER)) return;
    if (MenuItem* item = _Selected(m))
    {
        if (!item->PlayActionSound()) m->PlaySound(0);
        int id = item->itemId;
        item->OnMessage(ITEMMSG_PRESS, 0, 0);
        _Call(m, MENUMSG_ACTIVATE, id, 0);
    }
    // No other reader sees the releases that pressed (or met no item).
    InputClear();
}

} // namespace

int Menu::Update()
{
    if (flags & MF_HIDDEN) return 1;
    camera.Update();
    if (!(flags & MF_NONAV) && cursor) cursor->Update();
    if (state == MENU_OPENING)
    {
        int r = _Call(this, MENUMSG_UPDATE, 1, 0);
        size_t count = items.size();
        size_t done = _SendAll(this, ITEMMSG_UPDATE, 1);
        if (done == count && r == -1 && state == MENU_OPENING)
        {
            state = MENU_IDLE;
            flags &= ~MF_HIDDEN;
        }
        return 1;
    }
    if (state == MENU_CLOSING)
    {
        int r = _Call(this, MENUMSG_UPDATE, 2, 0);
        size_t count = items.size();
        // An item that is gone counts as done, as in the opening: a closing always ends.
        size_t done = _SendAll(this, ITEMMSG_UPDATE, 2);
        if (done == count && r == -1 && state == MENU_CLOSING)
        {
            state = MENU_IDLE;
            if (!(flags & MF_KEEPONCLOSE)) return -1;
            flags &= ~MF_KEEPONCLOSE;
            flags |= MF_HIDDEN;
        }
        return 1;
    }
    for (int i = 0; i < INPUT_ACTIONS; ++i)
    {
        if (InputIsDown(i))
            _Call(this, MENUMSG_BUTTON, i, 1);
        else if (InputIsReleased(i))
            _Call(this, MENUMSG_BUTTON, i, 2);
    }
    if (!items.empty() && !(flags & MF_NONAV))
    {
        _Navigate(this);
        _Press(this);
    }
    _Call(this, MENUMSG_UPDATE, 0, 0);
    _SendAll(this, ITEMMSG_UPDATE, 0);
    return 1;
}

int Menu::Draw()
{
    if (flags & MF_HIDDEN) return 1;
    if (state == MENU_IDLE && !(flags & MF_NODARKEN))
    {
        GFXSize s = GFXGetScreenSize();
        D9WinRect all = {0, 0, s.width, s.height};
        GFXFillRect(&all, 0x80000000);
    }
    if (!(flags & MF_NOLIGHT)) LightSet(0, &light, true);
    GFXClearDepth();
    camera.Apply();
    _Call(this, MENUMSG_DRAW, 0, 0);
    _SendAll(this, ITEMMSG_DRAW, 0);
    if (cursor && !(flags & MF_NONAV) && state == MENU_IDLE) cursor->Draw();
    return 1;
}

void Menu::StartTransition(bool open)
{
    if (open)
    {
        state = MENU_OPENING;
        flags &= ~(MF_HIDDEN | MF_KEEPONCLOSE);
        // A screen acts only on presses that begin while it is shown: a key held from the
        // screen before (the one that skipped the intro, a walk into a portal) comes up unseen.
        InputClear();
    }
    else
    {
        // Closing a hidden menu changes nothing.
        if (flags & MF_HIDDEN) return;
        state = MENU_CLOSING;
        flags |= MF_KEEPONCLOSE;
    }
    _Call(this, MENUMSG_TRANSITION, open ? 1 : 0, 0);
    RestartItems();
}

void Menu::PlaySound(int index)
{
    if (index >= 0 && index < 2 && samples[index]) MenuSamplePlay(samples[index]);
}

void Menu::EnableNavigation(bool on)
{
    if (on)
        flags &= ~MF_NONAV;
    else
        flags |= MF_NONAV;
}

void Menu::SelectItemById(int itemId)
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        MenuItem* item = IDPoolGet<MenuItem>(items[i]);
        if (item && item->itemId == itemId)
        {
            selected = (int)i;
            return;
        }
    }
}

int Menu::GetSelectedItemId()
{
    MenuItem* item = _Selected(this);
    return item ? item->itemId : -1;
}

MenuItem* Menu::FindItemById(int itemId)
{
    for (const ObjectID& i : items)
    {
        MenuItem* item = IDPoolGet<MenuItem>(i);
        if (item && item->itemId == itemId) return item;
    }
    return nullptr;
}

void Menu::MoveCursorToItem(int itemId)
{
    if (cursor) cursor->MoveToItem(FindItemById(itemId));
}

void Menu::RestartItems()
{
    _SendAll(this, ITEMMSG_RESTART, 0);
}

intptr_t Menu::SendItemMessage(int itemId, int message, intptr_t a, intptr_t b)
{
    MenuItem* item = FindItemById(itemId);
    return item ? item->OnMessage(message, a, b) : 0;
}
