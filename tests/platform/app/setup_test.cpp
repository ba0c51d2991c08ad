/*
 * Plays the setup dialog without a player and checks what it shows and what it writes to
 * "game.cfg". Each test stores its clicks in g_player; the fixture installs Play as the dialog
 * driver, and SetupDialogRun reaches the clicks through it. The control numbers are those of the
 * dialog: 1000 plays without saving, 1005 saves and plays, 1001 is the fullscreen box and 1002 the
 * mode list.
 */
#include "platform/app/app.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"
#include "platform/core/parse.h"
#include "platform/core/paths.h"
#include "support/testing.h"
#include "sys/dialog/dialog.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// What the player does in the dialog, played by the test.
std::function<void(SysDialog*)> g_player;
// g_player must be assigned before the dialog runs, since calling an empty std::function throws.
void Play(SysDialog* dlg)
{
    g_player(dlg);
}

const char* SelectedLabel(SysDialog* dlg)
{
    return SysDlgListText(dlg, 1002, SysDlgListGetSel(dlg, 1002));
}

// A fresh Documents folder, so "game.cfg" is the test's own.
class SetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserFolderCreate();
        cfg = home / "Documents/KivKivQuorbel/game.cfg";
        StartupFlags = 0;
        SysDialogSetDriver(Play, 0);
    }
    void TearDown() override
    {
        // Play must not stay installed: g_player may hold references to locals of a finished test.
        SysDialogSetDriver(nullptr, 0);
        StartupFlags = 0;
    }
    TempDir home;
    // Declared after home, because members are built in order and this one reads its path.
    FakeHome fake{home.path()};
    std::string cfg;
};
} // namespace

// Width and format code pick the row, not height: width=1024, height=1 and bpp=0 still select
// 1024x768x32. Code 2 is shown as 16 bits and 0 as 32. Only fullscreen=1 ticks the box; 2 leaves
// it clear.
TEST_F(SetupTest, TheConfiguredModeAndBoxAreShown)
{
    struct
    {
        const char* text;
        const char* selected; // null: no row
        int fullscreen;
    } cases[] = {
        {"[graphics]\nwidth=800\nbpp=2\nfullscreen=0\n", "800x600x16", 0},
        {"[graphics]\nwidth=800\nheight=600\nbpp=16\n", nullptr, 0}, // 16 is not a format code
        {"[graphics]\nwidth=1280\nbpp=0\nfullscreen=1\n", nullptr, 1},
        {"[graphics]\nwidth=1024\nheight=1\nbpp=0\nfullscreen=2\n", "1024x768x32", 0},
        {"[graphics]\nfullscreen=1\n", "640x480x16", 1}, // missing keys: 640 and 16-bit
        {"[audio]\nenable=1\n", "640x480x16", 0},
    };
    for (const auto& c : cases)
    {
        WriteFile(cfg, c.text);
        g_player = [&](SysDialog* dlg)
        {
            EXPECT_EQ(SysDlgListCount(dlg, 1002), 8);
            const char* sel = SelectedLabel(dlg);
            if (c.selected)
                EXPECT_STREQ(sel, c.selected) << c.text;
            else
                EXPECT_EQ(sel, nullptr) << c.text;
            EXPECT_EQ(SysDlgGetCheck(dlg, 1001), c.fullscreen) << c.text;
            SysDlgUserClick(dlg, 1000);
        };
        EXPECT_EQ(SetupDialogRun(), 1);
        EXPECT_EQ(ReadFile(cfg), c.text); // "Play without Save" leaves the file as it was
    }
}

TEST_F(SetupTest, SaveAndPlayWritesTheChosenModeAndBox)
{
    WriteFile(cfg, "[graphics]\nfullscreen=1\nwidth=640\nheight=480\nbpp=0\nrefreshrate=75\n"
                   "lightmap=1\n[game]\nrunScale=2\n");
    g_player = [](SysDialog* dlg)
    {
        EXPECT_STREQ(SelectedLabel(dlg), "640x480x32");
        SysDlgUserSelect(dlg, 1002, 0); // "320x240x16"
        SysDlgUserClick(dlg, 1001);     // untick "Fullscreen"
        SysDlgUserClick(dlg, 1005);
    };
    EXPECT_EQ(SetupDialogRun(), 1);
    // The refresh rate of 75 goes back to 0 with the new mode, while lightmap and runScale keep
    // their values and places.
    EXPECT_EQ(ReadFile(cfg), "[graphics]\nfullscreen=0\nwidth=320\nheight=240\nbpp=2\n"
                             "refreshrate=0\nlightmap=1\n[game]\nrunScale=2\n");
    EXPECT_EQ(StartupFlags & FLAG_QUIT, 0u);
}

TEST_F(SetupTest, SaveAndPlayWithNoRowKeepsTheConfiguredMode)
{
    // No row offers 1280 wide, so nothing is selected and only fullscreen may change.
    WriteFile(cfg, "[graphics]\nfullscreen=0\nwidth=1280\nheight=1024\nbpp=0\n");
    g_player = [](SysDialog* dlg)
    {
        SysDlgUserClick(dlg, 1001);
        SysDlgUserClick(dlg, 1005);
    };
    SetupDialogRun();
    EXPECT_EQ(ReadFile(cfg), "[graphics]\nfullscreen=1\nwidth=1280\nheight=1024\nbpp=0\n");
}

TEST_F(SetupTest, TheCloseBoxEndsTheGameAndWritesNothing)
{
    WriteFile(cfg, "[graphics]\nwidth=800\nbpp=2\n");
    g_player = [](SysDialog* dlg)
    {
        // A row is chosen first, to show that closing drops the choice.
        SysDlgUserSelect(dlg, 1002, 7);
        SysDlgUserClose(dlg);
    };
    // The result is 1 here as after a save; only FLAG_QUIT tells the two apart.
    EXPECT_EQ(SetupDialogRun(), 1);
    EXPECT_NE(StartupFlags & FLAG_QUIT, 0u);
    EXPECT_EQ(ReadFile(cfg), "[graphics]\nwidth=800\nbpp=2\n");
}

TEST_F(SetupTest, WithoutAConfigurationTheDefaultIsWrittenFirst)
{
    g_player = [](SysDialog* dlg)
    {
        EXPECT_STREQ(SelectedLabel(dlg), "640x480x32");
        EXPECT_EQ(SysDlgGetCheck(dlg, 1001), 1);
        SysDlgUserClick(dlg, 1000);
    };
    SetupDialogRun();
    EXPECT_EQ(ReadFile(cfg), ConfigDefaultText);
}
