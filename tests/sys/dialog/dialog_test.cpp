/*
 * Runs dialogs modally without a display. SysDialogBox sends the procedure its init message, then
 * a driver function plays the user, or the headless switch or a pending quit signal answers
 * instead, and the value given to SysDialogEnd comes back as the result. The procedures log what
 * reaches them in one shared list, so each test checks both the result and the exact order of
 * messages.
 */
#include "sys/dialog/dialog.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
const SysDlgControl kControls[] = {
    {10, SYSCTL_CHECKBOX, "Box", 0, 0, 10, 10},  {20, SYSCTL_LISTBOX, "", 0, 10, 50, 40},
    {30, SYSCTL_DEFBUTTON, "OK", 0, 50, 20, 14}, {40, SYSCTL_BUTTON, "Other", 30, 50, 20, 14},
    {-1, SYSCTL_STATIC, "text", 0, 70, 40, 8},
};
// The last field, 40, names the button a headless run presses. It differs from the DEFBUTTON's 30
// on purpose of the checks: a result of 40 shows the answer came from this field and not from the
// button's style.
const SysDlgTemplate kTemplate = {"Test", 100, 100, kControls, 5, 40};

// Global because the drivers are lambdas without captures and the procedures are plain functions.
// SetUp empties it before each test.
std::vector<std::string> g_events;

intptr_t RecordingProc(SysDialog* dlg, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg)
    {
        case SYSMSG_INITDIALOG:
            g_events.push_back("init " + std::to_string(lParam));
            // The tests depend on this order: indices 0 and 1 share the prefix 640x480, and index
            // 3 is the last valid one.
            for (const char* s : {"640x480x16", "640x480x32", "800x600x16", "1024x768x32"})
                SysDlgListAdd(dlg, 20, s);
            return 0;
        case SYSMSG_COMMAND:
            // The low word is the control's id and the high word the notice code, so a click on
            // the check box logs 10/0 and a new list selection 20/1.
            g_events.push_back("command " + std::to_string(SYS_LOWORD(wParam)) + "/" +
                               std::to_string(SYS_HIWORD(wParam)));
            if (SYS_LOWORD(wParam) == 30 || SYS_LOWORD(wParam) == 40)
                SysDialogEnd(dlg, SYS_LOWORD(wParam));
            return 1;
        case SYSMSG_CLOSE:
            g_events.push_back("close");
            SysDialogEnd(dlg, 99);
            return 1;
    }
    return 0;
}

// Never calls SysDialogEnd, so the dialog has to come down without its help.
intptr_t IgnoresCloseProc(SysDialog*, uint32_t msg, uintptr_t, intptr_t)
{
    if (msg == SYSMSG_CLOSE) g_events.push_back("close ignored");
    return 0;
}

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override { g_events.clear(); }
    void TearDown() override
    {
        // The driver and the environment variable outlive a test, so both are reset here or the
        // next dialog would be answered by them.
        SysDialogSetDriver(nullptr, 0);
        unsetenv("KK_HEADLESS_DIALOGS");
    }
};
} // namespace

TEST_F(DialogTest, ListSelectStringIsACaseBlindPrefixSearchThatWraps)
{
    SysDialogSetDriver(
        [](SysDialog* dlg)
        {
            EXPECT_EQ(SysDlgListGetSel(dlg, 20), -1);
            EXPECT_EQ(SysDlgListSelectString(dlg, 20, -1, "640X480"), 0);
            // The search begins after the given index: from 0 it finds 1, while from 1 it passes 2
            // and 3 and comes back to 0.
            EXPECT_EQ(SysDlgListSelectString(dlg, 20, 0, "640x480"), 1);
            EXPECT_EQ(SysDlgListSelectString(dlg, 20, 1, "640x480"), 0); // wraps round
            EXPECT_EQ(SysDlgListSelectString(dlg, 20, -1, "1280"), -1);
            EXPECT_EQ(SysDlgListGetSel(dlg, 20), 0); // a miss keeps it
            SysDlgListSetData(dlg, 20, 3, 1234);
            EXPECT_EQ(SysDlgListGetData(dlg, 20, 3), 1234);
            // Index 4 is one past the end; like the wrong control type below, it yields -1.
            EXPECT_EQ(SysDlgListGetData(dlg, 20, 4), -1);
            EXPECT_EQ(SysDlgListGetData(dlg, 10, 0), -1); // not a list
            EXPECT_EQ(SysDlgListAdd(dlg, 99, "x"), -1);
            EXPECT_EQ(SysDlgListCount(dlg, 20), 4);
            SysDlgUserClick(dlg, 30);
        },
        0);
    EXPECT_EQ(SysDialogBox(&kTemplate, RecordingProc, 7), 30);
    EXPECT_EQ(g_events, (std::vector<std::string>{"init 7", "command 30/0"}));
}

TEST_F(DialogTest, UserActionsReachTheProcedureUntilTheDialogEnds)
{
    SysDialogSetDriver(
        [](SysDialog* dlg)
        {
            SysDlgUserClick(dlg, 10);
            EXPECT_EQ(SysDlgGetCheck(dlg, 10), 1);
            SysDlgUserSelect(dlg, 20, 2);
            SysDlgUserSelect(dlg, 20, 2); // no change, no notice
            SysDlgUserSelect(dlg, 20, 9); // no such item
            EXPECT_EQ(SysDlgListGetSel(dlg, 20), 2);
            SysDlgUserClose(dlg);
            // Closing already ended the dialog with 99, so this click must neither log 30/0 nor
            // replace the result.
            SysDlgUserClick(dlg, 30); // the dialog has ended
        },
        0);
    EXPECT_EQ(SysDialogBox(&kTemplate, RecordingProc, 0), 99);
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"init 0", "command 10/0", "command 20/1", "close"}));
}

TEST_F(DialogTest, HeadlessDialogsAnswerByThemselves)
{
    setenv("KK_HEADLESS_DIALOGS", "1", 1);
    EXPECT_EQ(SysDialogBox(&kTemplate, RecordingProc, 0), 40);
    EXPECT_EQ(g_events, (std::vector<std::string>{"init 0", "command 40/0"}));
}

// A quit signal reaches no pump while a dialog is up: the dialog itself closes as
// by its close box, before anyone could answer it.
TEST_F(DialogTest, AQuitSignalClosesTheDialogAsItsCloseBox)
{
    SysInstallQuitSignals();
    // raise returns only after the handler has run, so the pending flag can be read straight away.
    raise(SIGTERM);
    ASSERT_EQ(SysQuitSignalPending(), 1);
    setenv("KK_HEADLESS_DIALOGS", "1", 1); // would otherwise press button 40
    EXPECT_EQ(SysDialogBox(&kTemplate, RecordingProc, 0), 99);
    EXPECT_EQ(g_events, (std::vector<std::string>{"init 0", "close"}));
    // A procedure that keeps its dialog open on a close cannot hold the game up.
    g_events.clear();
    // The signal is still pending from the first dialog, so this one is closed too; with no
    // SysDialogEnd call the result is 0.
    EXPECT_EQ(SysDialogBox(&kTemplate, IgnoresCloseProc, 0), 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"close ignored"}));
    // The signal stays for the pump, which turns it into the quit message.
    bool quit = false;
    SysMsg m;
    while (SysPeekMessage(&m)) quit = quit || m.message == SYSMSG_QUIT;
    EXPECT_TRUE(quit);
    // Taking the quit message from the pump is what clears the flag; the two dialogs left it set.
    EXPECT_EQ(SysQuitSignalPending(), 0);
    // Handlers belong to the whole process, so the default action is restored for whatever runs
    // next.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}
