// The real GTK view of a dialog, on a display.
#include "sys/dialog/dialog.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
const SysDlgControl kControls[] = {
    {1, SYSCTL_CHECKBOX, "Fullscreen", 7, 7, 49, 10},
    {2, SYSCTL_LISTBOX, "", 63, 7, 112, 48},
    {3, SYSCTL_DEFBUTTON, "Save and Play", 70, 64, 56, 14},
    {-1, SYSCTL_STATIC, "Controls:", 7, 100, 60, 8},
};
const SysDlgTemplate kTemplate = {"View test", 199, 120, kControls, 4, 3};

intptr_t Proc(SysDialog* dlg, uint32_t msg, uintptr_t wParam, intptr_t)
{
    if (msg == SYSMSG_INITDIALOG)
    {
        SysDlgListAdd(dlg, 2, "640x480x16");
        SysDlgListAdd(dlg, 2, "800x600x32");
        SysDlgListSelectString(dlg, 2, -1, "800");
        SysDlgSetCheck(dlg, 1, 1);
    }
    if (msg == SYSMSG_COMMAND && SYS_LOWORD(wParam) == 3) SysDialogEnd(dlg, 5);
    return 0;
}

bool g_shown;
void PressOnceShown(SysDialog* dlg)
{
    g_shown = true;
    // Showing the view did not disturb what the procedure set up.
    EXPECT_EQ(SysDlgListGetSel(dlg, 2), 1);
    EXPECT_EQ(SysDlgGetCheck(dlg, 1), 1);
    SysDlgUserClick(dlg, 3);
}
} // namespace

TEST(DialogView, RunsModallyAndKeepsTheNumericLocale)
{
    setenv("LANG", "C.UTF-8", 1); // the toolkit would take this over for numbers
    SysDialogSetDriver(PressOnceShown, 1);
    EXPECT_EQ(SysDialogBox(&kTemplate, Proc, 0), 5);
    SysDialogSetDriver(nullptr, 0);
    EXPECT_TRUE(g_shown);
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_DOUBLE_EQ(strtod("0.5", nullptr), 0.5);
}
