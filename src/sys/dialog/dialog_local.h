// The dialog model shared by the model operations and the GTK view.
#pragma once
#include "sys/dialog/dialog.h"

#include <string>
#include <vector>

struct _SysDlgItem
{
    std::string text;
    intptr_t data;
};

struct _SysDlgControlState
{
    const SysDlgControl* control;
    int checked;
    int selected;
    std::vector<_SysDlgItem> items;
};

struct SysDialog
{
    const SysDlgTemplate* tpl;
    SysDlgProc proc;
    std::vector<_SysDlgControlState> controls;
    bool ended;
    intptr_t result;
    void* view; // the view's own record while it is shown
};

_SysDlgControlState* _SysDlgFind(SysDialog* dlg, int id);
// A quit signal arrived: the dialog is closed as by its close box, and ends.
void _SysDlgQuit(SysDialog* dlg);
// Shows the view and runs until the dialog ends; 0 when there is no display.
int _SysDialogRunView(SysDialog* dlg, SysDialogDriver driver);
