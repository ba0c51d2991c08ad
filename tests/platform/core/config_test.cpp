/*
 * Pins the configuration file from both ends: the default text and the values read back from it,
 * and what saving the options changes in a file that already exists. The save tests point the
 * module at a file in a temporary folder with ConfigSetPath and hand it a ConfigSources table of
 * small fake functions, so the mode and volumes to be stored are known numbers. The path, the
 * table and NoLightmaps outlive a test, so each save test sets all three and resets the path and
 * table at its end.
 */
#include "platform/core/config.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "support/testing.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

// KK_TEST_DATA must be set, because a std::string cannot be built from the null pointer getenv
// returns for an unset variable.
static std::string Golden()
{
    return ReadFile(std::string(getenv("KK_TEST_DATA")) + "/config/default_game.cfg");
}

TEST(Config, TheDefaultTextIsWrittenByteForByte)
{
    TempDir dir;
    // Pins the reference file itself: changing it and ConfigDefaultText together still fails here
    // if the length changes.
    ASSERT_EQ(Golden().size(), 935u);
    EXPECT_EQ(std::string(ConfigDefaultText), Golden());
    ASSERT_EQ(ConfigWriteDefault((dir / "game.cfg").c_str()), 1);
    EXPECT_EQ(ReadFile(dir / "game.cfg"), Golden());
    // The parent folder does not exist and the writer does not create it, so it returns 0.
    EXPECT_EQ(ConfigWriteDefault((dir / "no folder/game.cfg").c_str()), 0);
}

TEST(Config, TheDefaultReadsBackThroughTheIniRules)
{
    TempDir dir;
    ConfigWriteDefault((dir / "game.cfg").c_str());
    IniFile* ini = IniOpen((dir / "game.cfg").c_str());
    std::string s;
    EXPECT_EQ(IniGetInt(ini, "graphics", "fullscreen"), 1);
    EXPECT_EQ(IniGetInt(ini, "graphics", "bpp"), 0);
    EXPECT_TRUE(IniGetString(ini, "audio", "3DAlgo", s));
    EXPECT_EQ(s, "3DALG_DEFAULT");
    EXPECT_TRUE(IniGetString(ini, "game", "loadImg", s));
    EXPECT_EQ(s, "Textures\\Misc\\loading.tga");
    EXPECT_EQ(IniGetInt(ini, "game", "viewrotX"), -20);
    EXPECT_FLOAT_EQ(IniGetFloat(ini, "game", "runScale"), 2.0f);
    EXPECT_TRUE(IniGetString(ini, "HUD", "fntType", s));
    EXPECT_EQ(s, "Comic Sans");
    EXPECT_FLOAT_EQ(IniGetFloat(ini, "HUD", "fntSize"), 0.028125f);
    EXPECT_EQ(IniGetInt(ini, "input", "tapDelay"), 150); // the very last line is read too
    IniClose(&ini);
}

TEST(Config, ModeListLabelsSayWhatTheRowsHold)
{
    for (const GFXModeEntry& row : GFXModeList)
    {
        char label[32];
        snprintf(label, sizeof label, "%dx%dx%d", row.mode.width, row.mode.height,
                 row.mode.format == 0 ? 32 : 16);
        EXPECT_STREQ(row.label, label);
        EXPECT_EQ(row.mode.refresh, 0);
        // The label turns every format but 0 into 16, so a row with format 3 would pass the text
        // comparison; this check leaves only 0 and 2.
        EXPECT_TRUE(row.mode.format == 0 || row.mode.format == 2);
    }
    // The loop passes in any row order, so two rows are pinned by their index as well.
    EXPECT_STREQ(GFXModeList[0].label, "320x240x16");
    EXPECT_STREQ(GFXModeList[7].label, "1024x768x32");
}

static int FakeMode(GFXMode* out)
{
    *out = {1024, 768, 0, 60};
    return 1;
}
static int FakeVolumes(int* sound, int* music)
{
    *sound = 40;
    *music = 70;
    return 1;
}
// Returning 0 reports that there are no volumes; the outputs stay unset and must not be used.
static int NoVolumes(int*, int*)
{
    return 0;
}
static int FakeBindings(IniFile* ini)
{
    IniSetInt(ini, "input", "kb_A", 44);
    // The key goes into the IniFile handed in and is saved from here, with the result passed on as
    // 1 or 0.
    return IniSave(ini) ? 1 : 0;
}

TEST(Config, SaveOptionsKeepsTheRestOfTheFileInOrder)
{
    TempDir dir;
    const std::string path = dir / "game.cfg";
    WriteFile(path, "[graphics]\nfullscreen=1\nwidth=640\nmine=keep\n[custom]\na=1\n[audio]\n"
                    "enable=1\nsoundvol=100\n");
    ConfigSetPath(path.c_str());
    ConfigSources sources{FakeMode, FakeVolumes, FakeBindings};
    ConfigSetSources(&sources);
    NoLightmaps = true;
    ASSERT_EQ(ConfigSaveOptions(), 1);
    // Existing keys change in place, as width does. Missing keys go to the end of their own
    // section, so height lands before [custom], and a missing section such as [input] goes to the
    // end of the file. The format is stored as its raw number, 0 here, and NoLightmaps is stored
    // inverted as lightmap=0.
    EXPECT_EQ(ReadFile(path), "[graphics]\nfullscreen=1\nwidth=1024\nmine=keep\nheight=768\nbpp=0\n"
                              "refreshrate=60\nlightmap=0\n[custom]\na=1\n[audio]\nenable=1\n"
                              "soundvol=40\nmusicvol=70\n[input]\nkb_A=44\n");

    // Without audio the volumes in the file stay as they are.
    sources = {nullptr, NoVolumes, nullptr};
    ConfigSetSources(&sources);
    NoLightmaps = false;
    ASSERT_EQ(ConfigSaveOptions(), 1);
    // Null functions are allowed and leave their keys alone, so lightmap is the one value that
    // differs from the first save.
    EXPECT_EQ(ReadFile(path), "[graphics]\nfullscreen=1\nwidth=1024\nmine=keep\nheight=768\nbpp=0\n"
                              "refreshrate=60\nlightmap=1\n[custom]\na=1\n[audio]\nenable=1\n"
                              "soundvol=40\nmusicvol=70\n[input]\nkb_A=44\n");
    // The table is a local of this test, so it is taken out before it goes out of scope.
    ConfigSetSources(nullptr);
    ConfigSetPath("");
    EXPECT_EQ(ConfigSaveOptions(), 0);
}

// A mode given to the save (one chosen in a window) is stored in place of the one in use; a save
// that cannot be written is logged and leaves the file as it was.
TEST(Config, SaveOptionsStoresAGivenModeAndLogsAFailedSave)
{
    TempDir dir;
    const std::string path = dir / "game.cfg";
    WriteFile(path, "[graphics]\nwidth=640\nheight=480\n");
    ConfigSetPath(path.c_str());
    ConfigSources sources{FakeMode, nullptr, nullptr};
    ConfigSetSources(&sources);
    NoLightmaps = false;
    // Differs from FakeMode in every field, so a number taken from the wrong source would show in
    // the file.
    const GFXMode chosen = {800, 600, 2, 0};
    ASSERT_EQ(ConfigSaveOptions(&chosen), 1);
    EXPECT_EQ(ReadFile(path),
              "[graphics]\nwidth=800\nheight=600\nbpp=2\nrefreshrate=0\nlightmap=1\n");

    ErrorLogClear();
    // This makes game.cfg.tmp a folder with a file in it, which cannot be opened for writing as a
    // file.
    WriteFile(path + ".tmp/blocker", ""); // the save's temporary file cannot be made
    EXPECT_EQ(ConfigSaveOptions(), 0);
    // This save was given no mode, so it would have stored FakeMode's 1024x768; the old 800x600
    // shows that nothing was written.
    EXPECT_EQ(ReadFile(path),
              "[graphics]\nwidth=800\nheight=600\nbpp=2\nrefreshrate=0\nlightmap=1\n");
    ASSERT_EQ(ErrorLogCount(), 1);
    EXPECT_STREQ(ErrorLogContext(0), "ConfigSaveOptions");
    EXPECT_EQ(std::string(ErrorLogMessage(0)), "Unable to save " + path);
    ErrorLogClear();
    ConfigSetSources(nullptr);
    ConfigSetPath("");
}
