// The menu stack. Handlers run inside these walks and change the stack under
// them (a menu opened, every menu closed, a reload, a map load), so every walk
// goes over a copy of the handles, resolves each at its turn, and a menu whose
// handler is running is freed only once it returns; a reload asked for inside
// a menu's frame is done once the frame's walk is over.
#include "frontend/menus/menu.h"
#include "frontend/menus/menus_local.h"
#include "gfx/scene/light.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

std::vector<ObjectID> _menuStack;

namespace
{

int s_held;           // holds under way, over every menu
bool s_reloadPending; // asked for while a menu was held
bool s_reloading;     // a reload under way: further requests are covered by it
std::set<std::string> s_missing;

void _Erase(const ObjectID& id)
{
    std::erase_if(_menuStack, [&](const ObjectID& e) { return ObjectIDEqual(e, id); });
}

void _ReloadNow()
{
    s_reloadPending = false;
    s_reloading = true;
    const std::vector<ObjectID> turn = _menuStack;
    for (const ObjectID& id : turn)
    {
        Menu* m = IDPoolGet<Menu>(id);
        if (!m || m->doomed) continue;
        _MenuHold hold(m);
        std::string path = m->path;
        MenuHandler handler = m->handler;
        m->Unload();
        m->Load(path.c_str(), handler);
    }
    s_reloading = false;
    MenuShowTop(true);
}

// What a handler asked for inside a walk, done once nothing is held.
void _FinishDeferred()
{
    if (s_held == 0 && s_reloadPending) _ReloadNow();
}

} // namespace

_MenuHold::_MenuHold(Menu* menu) : m_menu(menu)
{
    ++m_menu->running;
    ++s_held;
}

_MenuHold::~_MenuHold()
{
    --s_held;
    if (--m_menu->running == 0 && m_menu->doomed) delete m_menu;
}

void _MenuDelete(Menu* menu)
{
    _Erase(menu->id);
    if (menu->running > 0)
        menu->doomed = true;
    else
        delete menu;
}

bool _MenuLogMissingOnce(const char* key)
{
    return s_missing.insert(key ? key : "").second;
}

void _MenuForgetMissing()
{
    s_missing.clear();
}

int MenuActivate(int index)
{
    const char* name = MenuGetName(index);
    if (!name) return 0;
    const char* path = DataFileFind(name);
    if (!path)
    {
        // The game asks again (a game over is checked every frame): one line is enough.
        if (_MenuLogMissingOnce(name))
            ErrorLogAdd("Menu", (std::string("No menu file for ") + name).c_str());
        return 0;
    }
    return MenuCreate(path, MenuGetHandler(index));
}

int MenuCreate(const char* path, MenuHandler handler)
{
    Menu* m = new (std::nothrow) Menu(path, handler);
    if (!m) return 0;
    _menuStack.insert(_menuStack.begin(), m->id);
    return 1;
}

void MenuShowTop(bool open)
{
    const std::vector<ObjectID> turn = _menuStack;
    for (const ObjectID& id : turn)
    {
        Menu* m = IDPoolGet<Menu>(id);
        if (!m || m->doomed || m->state != MENU_IDLE) continue;
        _MenuHold hold(m);
        m->StartTransition(open);
        break;
    }
    _FinishDeferred();
}

void MenuPopTop()
{
    if (_menuStack.empty()) return;
    Menu* m = IDPoolGet<Menu>(_menuStack.front());
    if (!m || m->doomed) return;
    m->state = MENU_CLOSING;
    m->RestartItems();
}

void MenuCloseAll()
{
    const std::vector<ObjectID> turn = _menuStack;
    for (const ObjectID& id : turn)
    {
        Menu* m = IDPoolGet<Menu>(id);
        if (!m || m->doomed) continue;
        if (m->flags & MF_HIDDEN)
            _MenuDelete(m);
        else
        {
            m->state = MENU_CLOSING;
            m->RestartItems();
        }
    }
}

void MenuUpdateAll()
{
    std::erase_if(_menuStack, [](const ObjectID& id) { return !IDPoolGetObject(&id); });
    if (_menuStack.empty()) return;
    const std::vector<ObjectID> turn = _menuStack;
    for (size_t i = 0; i < turn.size(); ++i)
    {
        Menu* m = IDPoolGet<Menu>(turn[i]);
        if (!m || m->doomed) continue;
        // Below the top only menus in a transition move: the top alone reads input.
        if (i > 0 && m->state == MENU_IDLE) continue;
        _MenuHold hold(m);
        if (m->Update() == -1 && !m->doomed) _MenuDelete(m);
    }
    _FinishDeferred();
}

void MenuDrawAll()
{
    LightDisableAll();
    const std::vector<ObjectID> turn = _menuStack;
    for (const ObjectID& id : turn)
    {
        Menu* m = IDPoolGet<Menu>(id);
        if (!m || m->doomed) continue;
        _MenuHold hold(m);
        m->Draw();
    }
    _FinishDeferred();
}

void MenuDestroyAll()
{
    std::vector<ObjectID> turn;
    turn.swap(_menuStack);
    for (const ObjectID& id : turn)
        if (Menu* m = IDPoolGet<Menu>(id))
            if (!m->doomed) _MenuDelete(m);
    s_reloadPending = false;
}

bool MenuIsAvailable(const char* title)
{
    if (!title) return false;
    for (const ObjectID& id : _menuStack)
    {
        Menu* m = IDPoolGet<Menu>(id);
        if (m && !m->doomed && m->title == title) return true;
    }
    return false;
}

void MenuReloadAll()
{
    if (s_reloading) return;
    if (s_held > 0)
        s_reloadPending = true;
    else
        _ReloadNow();
}

int MenuStackCount()
{
    return (int)_menuStack.size();
}

Menu* MenuStackGet(int index)
{
    if (index < 0 || index >= (int)_menuStack.size()) return nullptr;
    return IDPoolGet<Menu>(_menuStack[index]);
}
