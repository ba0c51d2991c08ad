// The setup dialog shown before the window exists: display mode, full screen,
// and a reminder of the default keys.
#include "platform/app/app.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"
#include "platform/core/parse.h"
#include "sys/dialog/dialog.h"
#include "sys/files/files.h"

// These numbers tie the controls in the table to the calls and commands below; the plain texts
// share -1.
#define IDC_FULLSCREEN 1001
#define IDC_MODELIST 1002
#define IDC_SAVEPLAY 1005
#define IDC_PLAY 1000

// The texts describe the default keys only; they are not linked to the bindings.
static const SysDlgControl s_setupControls[] = {
    {IDC_FULLSCREEN, SYSCTL_CHECKBOX, "Fullscreen", 7, 7, 49, 10},
    {IDC_MODELIST, SYSCTL_LISTBOX, "", 63, 7, 112, 48},
    {IDC_SAVEPLAY, SYSCTL_DEFBUTTON, "Save and Play", 70, 64, 56, 14},
    {IDC_PLAY, SYSCTL_DEFBUTTON, "Play without Save", 63, 81, 69, 14},
    {-1, SYSCTL_STATIC, "Controls:", 7, 100, 120, 8},
    {-1, SYSCTL_STATIC, "Forward:", 7, 115, 120, 8},
    {-1, SYSCTL_STATIC, "Backward:", 7, 126, 120, 8},
    {-1, SYSCTL_STATIC, "Rotate Left:", 7, 137, 120, 8},
    {-1, SYSCTL_STATIC, "Rotate Right:", 7, 149, 120, 8},
    {-1, SYSCTL_STATIC, "A - button (use/ok):", 7, 160, 120, 8},
    {-1, SYSCTL_STATIC, "B - button (look/cancel):", 7, 171, 120, 8},
    {-1, SYSCTL_STATIC, "C - button (Select prev. Kiv-Kiv):", 7, 182, 124, 8},
    {-1, SYSCTL_STATIC, "D - button (Select next Kiv-Kiv):", 7, 193, 124, 8},
    {-1, SYSCTL_STATIC, "Pause:", 7, 204, 120, 8},
    {-1, SYSCTL_STATIC, "UP arrow key", 134, 114, 60, 8},
    {-1, SYSCTL_STATIC, "DOWN arrow key", 134, 126, 60, 8},
    {-1, SYSCTL_STATIC, "LEFT arrow key", 134, 136, 60, 8},
    {-1, SYSCTL_STATIC, "RIGHT arrow key", 134, 146, 60, 8},
    {-1, SYSCTL_STATIC, "Z", 134, 158, 60, 8},
    {-1, SYSCTL_STATIC, "X", 134, 170, 60, 8},
    {-1, SYSCTL_STATIC, "A", 133, 182, 60, 8},
    {-1, SYSCTL_STATIC, "S", 133, 192, 60, 8},
    {-1, SYSCTL_STATIC, "SPACE", 133, 202, 60, 8},
};

static const SysDlgTemplate s_setupDialog = {
    "Kiv-Kiv Quorbel Setup",
    199,
    236,
    s_setupControls,
    (int)(sizeof s_setupControls / sizeof s_setupControls[0]),
    IDC_PLAY,
};

// The configuration is open from the dialog's start to its end.
static IniFile* s_setupIni;

// IniGetInt answers -1 for a missing key, so the key is looked for first; otherwise a missing
// width would be compared as -1 instead of 640.
static int _SetupIniInt(const char* section, const char* key, int fallback)
{
    return IniHasKey(s_setupIni, section, key) ? IniGetInt(s_setupIni, section, key) : fallback;
}

// Makes sure a configuration exists, fills the list, then opens the file and shows its settings.
static void _SetupInit(SysDialog* dlg)
{
    std::string path;
    UserConfigPath(path);
    // Opened only to see whether it is there. The default has to be written before IniOpen below,
    // which matters when the setup option is given on a first start: WinMain writes no default on
    // that path.
    if (FILE* f = SysFileOpen(path.c_str(), "r"))
        fclose(f);
    else
        ConfigWriteDefault(path.c_str());
    // Filled before the file is opened, so the modes are listed even when that fails.
    for (const GFXModeEntry& row : GFXModeList)
    {
        int index = SysDlgListAdd(dlg, IDC_MODELIST, row.label);
        // The row's address travels with the list entry, and _SetupSave reads the mode back from
        // it instead of relying on the index.
        SysDlgListSetData(dlg, IDC_MODELIST, index, (intptr_t)&row);
    }
    s_setupIni = IniOpen(path.c_str());
    if (!s_setupIni) return;
    // Only width and format pick the row; height and refresh rate are not compared.
    int width = _SetupIniInt("graphics", "width", 640);
    int bpp = _SetupIniInt("graphics", "bpp", 2);
    // The loop does not stop at a match, so when several rows share width and format the last one
    // decides.
    for (const GFXModeEntry& row : GFXModeList)
        if (row.mode.width == width && row.mode.format == bpp)
            SysDlgListSelectString(dlg, IDC_MODELIST, -1, row.label);
    // Only 1 ticks the box; a missing key reads as -1 and leaves it clear.
    SysDlgSetCheck(dlg, IDC_FULLSCREEN, IniGetInt(s_setupIni, "graphics", "fullscreen") == 1);
}

static void _SetupSave(SysDialog* dlg)
{
    // Without an open configuration nothing is stored, yet the dialog still ends and the game goes
    // on.
    if (!s_setupIni) return;
    int sel = SysDlgListGetSel(dlg, IDC_MODELIST);
    // With no row chosen (a configured mode the list does not offer) that mode stays.
    if (sel >= 0)
    {
        // All four values come from one row, so the saved mode is a combination the list offers.
        const GFXModeEntry* row = (const GFXModeEntry*)SysDlgListGetData(dlg, IDC_MODELIST, sel);
        IniSetInt(s_setupIni, "graphics", "width", row->mode.width);
        IniSetInt(s_setupIni, "graphics", "height", row->mode.height);
        IniSetInt(s_setupIni, "graphics", "bpp", row->mode.format);
        IniSetInt(s_setupIni, "graphics", "refreshrate", row->mode.refresh);
    }
    // Stored even when no row is chosen.
    IniSetInt(s_setupIni, "graphics", "fullscreen", SysDlgGetCheck(dlg, IDC_FULLSCREEN) ? 1 : 0);
    IniSave(s_setupIni);
}

// Owns the life of s_setupIni: opened on the first message, closed and cleared on both ways out.
// Returns 1 for what it handled to the end, 0 otherwise.
intptr_t SetupDlgProc(SysDialog* dlg, uint32_t msg, uintptr_t wParam, intptr_t)
{
    switch (msg)
    {
        case SYSMSG_INITDIALOG: _SetupInit(dlg); return 0;
        case SYSMSG_COMMAND:
            // Saving needs the file still open, so it comes before the IniClose that both buttons
            // share. Other commands, such as a click on the check box, leave the dialog up.
            if (SYS_LOWORD(wParam) == IDC_SAVEPLAY)
                _SetupSave(dlg);
            else if (SYS_LOWORD(wParam) != IDC_PLAY)
                return 0;
            IniClose(&s_setupIni);
            s_setupIni = nullptr;
            SysDialogEnd(dlg, 1);
            return 1;
        case SYSMSG_CLOSE:
            StartupFlags |= FLAG_QUIT; // the game ends without starting
            // Closed without IniSave, so choices made in the dialog are dropped.
            IniClose(&s_setupIni);
            s_setupIni = nullptr;
            SysDialogEnd(dlg, 1);
            return 1;
    }
    return 0;
}

// Both ways out end the dialog with 1, so WinMain tells them apart by FLAG_QUIT and not by this
// result.
intptr_t SetupDialogRun()
{
    return SysDialogBox(&s_setupDialog, SetupDlgProc, 0);
}
