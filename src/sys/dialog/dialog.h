// Win32 dialog stand-in: a modal dialog built from a template of controls and
// run by a dialog procedure, shown with GTK 3. Every control's state lives in
// a model that the procedure, the view and tests share; the view only mirrors
// what the user does into it. Message codes keep their Win32 values.
// The numeric locale stays "C" while and after the toolkit runs.
// Left out: focus and tab order, mnemonics, the template's exact font (the
// toolkit's sans face is used), control kinds other than the four below.
#pragma once
#include <cstdint>

#include "sys/window/syswindow.h"

#define SYSMSG_INITDIALOG 0x0110
#define SYSMSG_COMMAND 0x0111
#define SYSBN_CLICKED 0
#define SYSLBN_SELCHANGE 1
#define SYS_LOWORD(w) ((int)((uintptr_t)(w)&0xFFFF))
#define SYS_HIWORD(w) ((int)(((uintptr_t)(w) >> 16) & 0xFFFF))

enum SysControlKind
{
    SYSCTL_CHECKBOX,  // automatic check box: a click toggles it
    SYSCTL_LISTBOX,   // single-selection list with a vertical scroll bar
    SYSCTL_BUTTON,    // push button
    SYSCTL_DEFBUTTON, // default push button (Enter presses the first one)
    SYSCTL_STATIC,    // left-aligned text
};

struct SysDlgControl
{
    int id; // -1 for texts nobody addresses
    SysControlKind kind;
    const char* text;
    int x, y, w, h; // dialog units
};

struct SysDlgTemplate
{
    const char* caption;
    int width, height; // dialog units
    const SysDlgControl* controls;
    int count;
    int headlessCommand; // the button pressed when no one can answer (no display,
                         // KK_HEADLESS_DIALOGS=1)
};

struct SysDialog;
typedef intptr_t (*SysDlgProc)(SysDialog* dlg, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Runs the dialog modally; the result is what the procedure handed to SysDialogEnd.
intptr_t SysDialogBox(const SysDlgTemplate* tpl, SysDlgProc proc, intptr_t param);
void SysDialogEnd(SysDialog* dlg, intptr_t result); // closes the dialog once the message is handled
int SysDialogEnded(const SysDialog* dlg);           // 1 once SysDialogEnd was called

// Operations of the procedure on its controls (a bad id or index does nothing, or gives -1).
int SysDlgListAdd(SysDialog* dlg, int id, const char* text); // appends; its index
void SysDlgListSetData(SysDialog* dlg, int id, int index, intptr_t data);
intptr_t SysDlgListGetData(const SysDialog* dlg, int id, int index); // -1 for a bad index
int SysDlgListCount(const SysDialog* dlg, int id);
const char* SysDlgListText(const SysDialog* dlg, int id, int index); // null for a bad index
// Selects the first item after index after (wrapping) that begins with prefix, case-blind; its
// index or -1.
int SysDlgListSelectString(SysDialog* dlg, int id, int after, const char* prefix);
int SysDlgListGetSel(const SysDialog* dlg, int id); // -1 when nothing is selected
void SysDlgSetCheck(SysDialog* dlg, int id, int checked);
int SysDlgGetCheck(const SysDialog* dlg, int id);

// What a user does; the view calls these, and so do tests through a driver.
void SysDlgUserSelect(SysDialog* dlg, int id, int index); // picks a list item (notifies)
void SysDlgUserClick(SysDialog* dlg, int id);             // toggles a check box, presses a button
void SysDlgUserClose(SysDialog* dlg);                     // the close box

// Test seam: the driver plays the user on the initialised dialog. withView
// shows the real view too and calls the driver once it is on screen.
typedef void (*SysDialogDriver)(SysDialog* dlg);
void SysDialogSetDriver(SysDialogDriver driver, int withView);
