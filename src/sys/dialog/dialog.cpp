/*
 * Runs a modal dialog on a model of control states that the procedure, a test driver and the view
 * all reach through the same functions. SysDialogBox builds the model from the template, sends the
 * init message, then hands over to one source of user actions. Those actions change the model
 * before they notify the procedure, while the procedure's own setters change it without any
 * message.
 */
#include "sys/dialog/dialog_local.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

static SysDialogDriver s_driver;
static int s_driverWithView;

// The first control wins when ids repeat. Negative ids are refused, so texts with id -1 are never
// found.
_SysDlgControlState* _SysDlgFind(SysDialog* dlg, int id)
{
    if (!dlg || id < 0) return nullptr;
    for (_SysDlgControlState& c : dlg->controls)
        if (c.control->id == id) return &c;
    return nullptr;
}

static const _SysDlgControlState* _SysDlgFind(const SysDialog* dlg, int id)
{
    return _SysDlgFind(const_cast<SysDialog*>(dlg), id);
}

// Null for a control of another kind too, so list calls on a button or text do nothing or give -1.
static _SysDlgControlState* _SysDlgList(SysDialog* dlg, int id)
{
    _SysDlgControlState* c = _SysDlgFind(dlg, id);
    return c && c->control->kind == SYSCTL_LISTBOX ? c : nullptr;
}

static const _SysDlgControlState* _SysDlgList(const SysDialog* dlg, int id)
{
    return _SysDlgList(const_cast<SysDialog*>(dlg), id);
}

static bool _SysDlgValid(const _SysDlgControlState* c, int index)
{
    return c && index >= 0 && index < (int)c->items.size();
}

void _SysDlgQuit(SysDialog* dlg)
{
    // As the close box; a procedure that keeps its dialog open on a close still
    // cannot keep the game from ending.
    SysDlgUserClose(dlg);
    // The close message came first, so a result the procedure chose there stands; 0 is used only
    // if it left the dialog open.
    if (!dlg->ended) SysDialogEnd(dlg, 0);
}

intptr_t SysDialogBox(const SysDlgTemplate* tpl, SysDlgProc proc, intptr_t param)
{
    if (!tpl || !proc) return -1;
    SysDialog dlg{tpl, proc, {}, false, 0, nullptr};
    // The states point into the template's controls, so the template must outlive the call.
    for (int i = 0; i < tpl->count; ++i) dlg.controls.push_back({&tpl->controls[i], 0, -1, {}});
    proc(&dlg, SYSMSG_INITDIALOG, 0, param);
    if (!dlg.ended && SysQuitSignalPending()) _SysDlgQuit(&dlg);
    if (!dlg.ended)
    {
        // A driver without a view comes before the headless check; one that wants the view is not
        // called in headless mode.
        if (s_driver && !s_driverWithView)
            s_driver(&dlg);
        else if (SysHeadlessDialogs())
            SysDlgUserClick(&dlg, tpl->headlessCommand);
        else if (!_SysDialogRunView(&dlg, s_driverWithView ? s_driver : nullptr))
        {
            fprintf(stderr, "[%s] no display: answered by itself\n", tpl->caption);
            SysDlgUserClick(&dlg, tpl->headlessCommand);
        }
    }
    if (!dlg.ended && SysQuitSignalPending()) _SysDlgQuit(&dlg);
    return dlg.ended ? dlg.result : 0;
}

void SysDialogEnd(SysDialog* dlg, intptr_t result)
{
    // The first result stands; later calls change nothing.
    if (!dlg || dlg->ended) return;
    dlg->ended = true;
    dlg->result = result;
}

int SysDialogEnded(const SysDialog* dlg)
{
    return dlg && dlg->ended ? 1 : 0;
}

int SysDlgListAdd(SysDialog* dlg, int id, const char* text)
{
    _SysDlgControlState* c = _SysDlgList(dlg, id);
    if (!c) return -1;
    c->items.push_back({text ? text : "", 0});
    return (int)c->items.size() - 1;
}

void SysDlgListSetData(SysDialog* dlg, int id, int index, intptr_t data)
{
    _SysDlgControlState* c = _SysDlgList(dlg, id);
    if (_SysDlgValid(c, index)) c->items[index].data = data;
}

intptr_t SysDlgListGetData(const SysDialog* dlg, int id, int index)
{
    const _SysDlgControlState* c = _SysDlgList(dlg, id);
    return _SysDlgValid(c, index) ? c->items[index].data : -1;
}

int SysDlgListCount(const SysDialog* dlg, int id)
{
    const _SysDlgControlState* c = _SysDlgList(dlg, id);
    return c ? (int)c->items.size() : -1;
}

const char* SysDlgListText(const SysDialog* dlg, int id, int index)
{
    const _SysDlgControlState* c = _SysDlgList(dlg, id);
    // The pointer belongs to the item, so adding to the list may invalidate it.
    return _SysDlgValid(c, index) ? c->items[index].text.c_str() : nullptr;
}

int SysDlgListSelectString(SysDialog* dlg, int id, int after, const char* prefix)
{
    _SysDlgControlState* c = _SysDlgList(dlg, id);
    if (!c || !prefix || c->items.empty()) return -1;
    int n = (int)c->items.size();
    if (after < -1 || after >= n) after = -1;
    size_t len = strlen(prefix);
    for (int k = 1; k <= n; ++k)
    {
        // With 3 items and after 1 this tries 2, 0, 1, so the starting item comes last; after -1
        // gives 0, 1, 2. The empty list returned above keeps the modulo from dividing by zero.
        int i = (after + k) % n;
        if (strncasecmp(c->items[i].text.c_str(), prefix, len) == 0)
        {
            c->selected = i;
            return i;
        }
    }
    return -1;
}

int SysDlgListGetSel(const SysDialog* dlg, int id)
{
    const _SysDlgControlState* c = _SysDlgList(dlg, id);
    return c ? c->selected : -1;
}

void SysDlgSetCheck(SysDialog* dlg, int id, int checked)
{
    if (_SysDlgControlState* c = _SysDlgFind(dlg, id)) c->checked = checked ? 1 : 0;
}

int SysDlgGetCheck(const SysDialog* dlg, int id)
{
    const _SysDlgControlState* c = _SysDlgFind(dlg, id);
    return c ? c->checked : 0;
}

// Packs as Win32 does: code 1 with id 5 gives 0x10005, which SYS_HIWORD and SYS_LOWORD split
// again.
static void _SysDlgCommand(SysDialog* dlg, int id, int code)
{
    dlg->proc(dlg, SYSMSG_COMMAND, ((uintptr_t)code << 16) | (uintptr_t)(id & 0xFFFF), 0);
}

void SysDlgUserSelect(SysDialog* dlg, int id, int index)
{
    _SysDlgControlState* c = _SysDlgList(dlg, id);
    // Picking the selected item again sends nothing, so the procedure hears only of changes.
    if (!c || dlg->ended || !_SysDlgValid(c, index) || c->selected == index) return;
    c->selected = index;
    _SysDlgCommand(dlg, id, SYSLBN_SELCHANGE);
}

void SysDlgUserClick(SysDialog* dlg, int id)
{
    _SysDlgControlState* c = _SysDlgFind(dlg, id);
    if (!c || dlg->ended) return;
    SysControlKind kind = c->control->kind;
    // Toggled before the message, so the procedure reads the new state.
    if (kind == SYSCTL_CHECKBOX) c->checked = !c->checked;
    if (kind == SYSCTL_CHECKBOX || kind == SYSCTL_BUTTON || kind == SYSCTL_DEFBUTTON)
        _SysDlgCommand(dlg, id, SYSBN_CLICKED);
}

void SysDlgUserClose(SysDialog* dlg)
{
    if (dlg && !dlg->ended) dlg->proc(dlg, SYSMSG_CLOSE, 0, 0);
}

// The driver stays set for every later dialog; null brings back the plain view.
void SysDialogSetDriver(SysDialogDriver driver, int withView)
{
    s_driver = driver;
    s_driverWithView = withView;
}
