#include "platform/app/app.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "platform/core/parse.h"
#include "platform/core/timer.h"
#include "support/testing.h"
#include "sys/dialog/dialog.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_boxes;
void RecordBox(const char* text, const char* caption)
{
    g_boxes.push_back(std::string(caption) + ": " + text);
}

int g_dialogs;
void PlayWithoutSave(SysDialog* dlg)
{
    ++g_dialogs;
    SysDlgUserClick(dlg, 1000);
    SysPostQuitMessage(0); // the game then stops at its first frame
}
void CloseBox(SysDialog* dlg)
{
    ++g_dialogs;
    SysDlgUserClose(dlg);
}

// The player stops the game (SIGTERM, SIGINT) while the prompt or the dialog is up.
void BoxThenSignal(const char* text, const char* caption)
{
    RecordBox(text, caption);
    raise(SIGTERM);
}
void DialogThenSignal(SysDialog*)
{
    ++g_dialogs;
    raise(SIGINT);
}

// A working directory with a "Main" folder and a fresh Documents folder.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cfg = work / "home/Documents/KivKivQuorbel/game.cfg";
        SysMessageBoxSetHook(RecordBox);
        g_boxes.clear();
        g_dialogs = 0;
        Reset();
    }
    void TearDown() override
    {
        SysMessageBoxSetHook(nullptr);
        SysDialogSetDriver(nullptr, 0);
        // A signal a test left is taken as the quit message, so it ends nothing later.
        SysMsg m;
        while (SysPeekMessage(&m))
        {
        }
        Reset();
    }
    void Reset()
    {
        StartupFlags = 0;
        DataFileClear();
        ErrorLogClear();
        CloudLevelPath = CreditsLevelPath = CreditsScenePath = LevelListPath = "";
        RunScale = 0;
    }
    TempDir work{true};
    FakeHome fake{work / "home"};
    std::string cfg;
};
} // namespace

TEST_F(StartupTest, AFreshStartSetsUpThenASecondStartReadsTheSettingsBack)
{
    WriteFile(work / "Main/Data/creatures/frog.ini", "[main]\nmaxhp=3\n");
    WriteFile(work / "Main/Data/menus/menu_main.ini", "[main]\n");
    SysDialogSetDriver(PlayWithoutSave, 0);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{
                           "Kiv-Kiv Quorbel Setup: Looks like you're gonna have to set the game up "
                           "before playing...Don't worry, this won't take long"}));
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_EQ(ReadFile(cfg), ConfigDefaultText);
    EXPECT_EQ(CloudLevelPath, "Main\\Maps\\cloud.bsp");
    EXPECT_EQ(CreditsScenePath, "Main\\Maps\\Credits_The_Makers.scn");
    EXPECT_EQ(LevelListPath, "Main\\levels.cfg");
    EXPECT_FLOAT_EQ(RunScale, 2.0f);
    EXPECT_FALSE(NoLightmaps);
    EXPECT_STREQ(DataFileFind("Frog"), "Main\\Data\\creatures\\frog.ini");
    EXPECT_EQ(DataFileCount(), 2);

    // The second start finds "game.cfg": no prompt, no dialog, its settings used.
    Reset();
    WriteFile(cfg, "[graphics]\nfullscreen=0\nlightmap=0\n[audio]\nenable=0\n[game]\n"
                   "cloudLevel=Maps\\hub.bsp\nrunScale=1.5\n");
    g_boxes.clear();
    SysPostQuitMessage(0);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_EQ(CloudLevelPath, "Main\\Maps\\hub.bsp");
    EXPECT_EQ(CreditsLevelPath, ""); // a missing key leaves its path empty
    EXPECT_FLOAT_EQ(RunScale, 1.5f);
    EXPECT_TRUE(NoLightmaps);
    EXPECT_NE(StartupFlags & FLAG_NOAUDIO, 0u);
}

TEST_F(StartupTest, OptionSetupShowsTheDialogAndItsCloseBoxEndsTheGame)
{
    WriteFile(cfg, "[graphics]\nwidth=800\n");
    SysDialogSetDriver(CloseBox, 0);
    EXPECT_EQ(WinMain(nullptr, nullptr, "-setup", 1), 0);
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(MainWindow, nullptr); // the game never started
    EXPECT_EQ(CloudLevelPath, "");
    EXPECT_EQ(ReadFile(cfg), "[graphics]\nwidth=800\n");
}

TEST_F(StartupTest, TheConfigurationPicksTheWindowKind)
{
    struct
    {
        const char* text;
        bool popup;
    } cases[] = {
        {"[graphics]\nfullscreen=1\n", true},
        {"[graphics]\nfullscreen=0\n", false},
        {"[graphics]\nfullscreen= 1\n", true},
        {"[audio]\nenable=1\n", false},
    };
    for (const auto& c : cases)
    {
        WriteFile(work / "t.cfg", c.text);
        SysWindow* win = nullptr;
        ASSERT_EQ(KivkivInit((work / "t.cfg").c_str(), &win, nullptr), 1) << c.text;
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win, MainWindow);
        EXPECT_EQ((SysWindowStyle(win) & SYSWS_POPUP) != 0, c.popup) << c.text;
        EXPECT_EQ(StartupFlags & FLAG_NOAUDIO, 0u) << c.text; // enable missing or 1: audio on
        AppFreeScreens();
        AppShutdown();
    }
}

// A signal during the first start's prompt or dialog, which run their own loops,
// ends the game there, in order, as the dialog's close box does.
TEST_F(StartupTest, AQuitSignalDuringTheFirstStartEndsTheGameThere)
{
    SysMessageBoxSetHook(BoxThenSignal);
    SysDialogSetDriver(PlayWithoutSave, 0);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_dialogs, 0) << "no dialog after the prompt";
    EXPECT_NE(StartupFlags & FLAG_QUIT, 0u);
    EXPECT_EQ(MainWindow, nullptr); // the game never started
    EXPECT_FALSE(FileExists(cfg)) << "the prompt was never answered: the next start asks again";
    SysMsg m;
    while (SysPeekMessage(&m))
    {
    }

    Reset();
    g_boxes.clear();
    SysMessageBoxSetHook(RecordBox);
    SysDialogSetDriver(DialogThenSignal, 0);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_NE(StartupFlags & FLAG_QUIT, 0u);
    EXPECT_EQ(MainWindow, nullptr);
    EXPECT_EQ(ReadFile(cfg), ConfigDefaultText); // written before the dialog, as always
}
