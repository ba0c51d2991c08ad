// The menus' own records: the stack, the hold that keeps a menu alive while
// its handler runs, and the menu files already reported missing.
#pragma once
#include "frontend/menus/menu.h"

#include <vector>

extern std::vector<ObjectID> _menuStack; // top first

// Holds a menu while it updates, draws or starts a transition: a menu its own handler
// deletes (directly or by closing or destroying the stack) is freed once the hold ends.
class _MenuHold
{
public:
    explicit _MenuHold(Menu* menu);
    ~_MenuHold();
    _MenuHold(const _MenuHold&) = delete;
    _MenuHold& operator=(const _MenuHold&) = delete;

private:
    Menu* m_menu;
};

void _MenuDelete(Menu* menu); // off the stack at once; freed now, or when its hold ends
bool _MenuLogMissingOnce(const char* key); // true the first time for that key since MenuInit
void _MenuForgetMissing();
