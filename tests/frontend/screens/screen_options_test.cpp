// The options screens on the demo data, headless: the volumes held up and down
// and put back by cancel, a display mode and the lighting undone by cancel
// after the menus reloaded, the key and controller set-up, the controller
// choice, and "game.cfg" written by apply and read by the next start.
#include "frontend/screens/screen_options_testing.h"

#include <sys/stat.h>

#include <filesystem>

namespace
{

TEST_F(OptionsScreens, HeldKeysStepTheVolumesWithinTheirBoundsAndCancelPutsThemBack)
{
    Start();
    struct Case
    {
        bool music; // the music bar, else the sound bar
        int key, frames;
        std::vector<int> volumes; // music, sample, stream after the hold
    };
    const Case cases[] = {
        {true, OKEY_RIGHT, 60, {100, 50, 100}}, // the stream stops at 100, the music with it
        {true, OKEY_LEFT, 20, {30, 50, 30}},
        {false, OKEY_LEFT, 60, {50, 0, 50}}, // at 0 it stays
        {false, OKEY_RIGHT, 7, {50, 57, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frames);
        OpenHub();
        Choose(2000);
        ASSERT_EQ("menu_options_audio", Top());
        if (c.music) Press(OKEY_DOWN);
        Hold(c.key, c.frames);
        EXPECT_EQ(c.volumes, Volumes());
        // The bars stand at the volumes, from their left edges.
        MenuItem* sound = MenuStackGet(0)->FindItemById(1002);
        MenuItem* music = MenuStackGet(0)->FindItemById(2002);
        ASSERT_TRUE(sound && music);
        EXPECT_FLOAT_EQ(c.volumes[1] * 0.01f, sound->scale.x);
        EXPECT_FLOAT_EQ(c.volumes[2] * 0.01f, music->scale.x);
        Choose(666);
        Choose(5000); // cancel
        ASSERT_EQ("menu_main", Top());
        EXPECT_EQ((std::vector<int>{50, 50, 50}), Volumes());
    }
}

TEST_F(OptionsScreens, CancelAfterAModeChangeUndoesEverythingTheHubFound)
{
    Start();
    OpenHub();
    ObjectID hubId = MenuStackGet(0)->id;
    Choose(2000);
    Hold(OKEY_RIGHT, 10); // the sound at 60, before the mode changes
    Choose(666);
    Choose(1000);
    ASSERT_EQ("menu_options_gfx", Top());
    EXPECT_EQ("640x480x32", Text(1002));
    Choose(3, OKEY_LEFT);
    EXPECT_EQ("Vertex Lighting", Text(3002));
    EXPECT_TRUE(QBSPUsesVertexColors(CurrentWorld->level));
    Choose(1, OKEY_RIGHT);
    EXPECT_EQ("800x600x16", Text(1002));
    Choose(2); // apply the mode: every menu reloads
    EXPECT_EQ(800, Mode().width);
    EXPECT_EQ(2, Mode().format);
    EXPECT_EQ(800, GFXGetScreenSize().width);
    ASSERT_EQ("menu_options_gfx", Top());
    // The screens still show what was chosen before the reload.
    EXPECT_EQ("800x600x16", Text(1002));
    EXPECT_EQ("Vertex Lighting", Text(3002));
    EXPECT_TRUE(QBSPUsesVertexColors(CurrentWorld->level));
    EXPECT_FALSE(NoLightmaps) << "stored only by apply";
    EXPECT_EQ(60, Volumes()[1]);
    Choose(666);
    ASSERT_EQ("menu_options", Top());
    ASSERT_TRUE(ObjectIDEqual(hubId, MenuStackGet(0)->id)) << "the same hub, reloaded";
    Choose(5000);
    EXPECT_EQ((std::vector<std::string>{"menu_main"}), Stack());
    EXPECT_EQ(640, Mode().width);
    EXPECT_EQ(480, Mode().height);
    EXPECT_EQ(0, Mode().format);
    EXPECT_FALSE(QBSPUsesVertexColors(CurrentWorld->level));
    EXPECT_FALSE(NoLightmaps);
    EXPECT_EQ((std::vector<int>{50, 50, 50}), Volumes());
    // The next visit finds the mode and the lighting in force.
    OpenHub();
    Choose(1000);
    EXPECT_EQ("640x480x32", Text(1002));
    EXPECT_EQ("Lightmap (best)", Text(3002));
}

TEST_F(OptionsScreens, TheKeySetUpSwapsTakenKeysAndEscKeepsThem)
{
    Start();
    OpenHub();
    Choose(3000);
    Choose(2);
    ASSERT_EQ("menu_kb_cfg", Top());
    EXPECT_EQ("Z", Text(5001));
    EXPECT_EQ("X", Text(6001));
    // Enter starts the wait; its own release is not taken as the new key.
    Choose(5, OKEY_ENTER);
    EXPECT_EQ("press any key", Text(5001));
    EXPECT_EQ(OKEY_Z, InputBindingGet(true, INPUT_A));
    EXPECT_TRUE(MenuStackGet(0)->flags & MF_NONAV);
    Press(OKEY_X); // B's key: the two swap
    EXPECT_EQ(OKEY_X, InputBindingGet(true, INPUT_A));
    EXPECT_EQ(OKEY_Z, InputBindingGet(true, INPUT_B));
    EXPECT_EQ("X", Text(5001));
    EXPECT_EQ("Z", Text(6001));
    EXPECT_FALSE(MenuStackGet(0)->flags & MF_NONAV);
    // Esc while waiting keeps every key.
    int before[INPUT_ACTIONS];
    for (int a = 0; a < INPUT_ACTIONS; ++a) before[a] = InputBindingGet(true, a);
    Press(OKEY_ENTER);
    EXPECT_EQ("press any key", Text(5001));
    Press(OKEY_ESC);
    for (int a = 0; a < INPUT_ACTIONS; ++a) EXPECT_EQ(before[a], InputBindingGet(true, a)) << a;
    EXPECT_EQ("X", Text(5001));
    ASSERT_EQ("menu_kb_cfg", Top());
    // Cancel on the hub puts the keys back as the hub found them.
    Choose(11, OKEY_ENTER);
    Choose(666, OKEY_ENTER);
    Choose(5000, OKEY_ENTER);
    EXPECT_EQ(OKEY_Z, InputBindingGet(true, INPUT_A));
    EXPECT_EQ(OKEY_X, InputBindingGet(true, INPUT_B));
}

TEST_F(OptionsScreens, TwoControllerButtonsInOneFrameBindTheHigher)
{
    Attach("Kiv Pad");
    Start();
    ASSERT_NE(nullptr, InputGetJoystick());
    OpenHub();
    Choose(3000);
    Choose(3);
    ASSERT_EQ("menu_jstick_cfg", Top());
    EXPECT_EQ("button 0", Text(1001));
    Choose(1); // A waits
    EXPECT_EQ("press any btn", Text(1001));
    SysInputVirtualSetButton(pads[0], 2, 1);
    SysInputVirtualSetButton(pads[0], 4, 1);
    shell->Frame();
    SysInputVirtualSetButton(pads[0], 2, 0);
    SysInputVirtualSetButton(pads[0], 4, 0);
    shell->Frame();
    // Button 2 was C's and 4 was E's: A ends on 4, C took A's 0 and E took 2 in turn.
    EXPECT_EQ(4, InputBindingGet(false, INPUT_A));
    EXPECT_EQ(0, InputBindingGet(false, INPUT_C));
    EXPECT_EQ(2, InputBindingGet(false, INPUT_E));
    EXPECT_EQ("button 4", Text(1001));
    // A direction cancels the wait and binds nothing.
    Choose(2, OKEY_ENTER);
    EXPECT_EQ("press any btn", Text(2001));
    SysInputVirtualSetAxis(pads[0], 0, 32767);
    shell->Frame();
    SysInputVirtualSetAxis(pads[0], 0, 0);
    shell->Frame();
    EXPECT_EQ(1, InputBindingGet(false, INPUT_B));
    EXPECT_EQ("button 1", Text(2001));
}

TEST_F(OptionsScreens, TheControllerChoiceWrapsBothWays)
{
    Attach("Kiv Pad");
    Attach("Quorbel Stick");
    Start();
    int first = INPXJoystickFind("Kiv Pad"), count = INPXJoystickCount();
    ASSERT_EQ(0, first) << "no other controller is attached";
    OpenHub();
    Choose(3000);
    ASSERT_EQ("menu_options_input", Top());
    EXPECT_EQ("Kiv Pad", Text(1002));
    Press(OKEY_LEFT); // from the first to the last
    EXPECT_EQ(count - 1, InputJoystickIndex());
    EXPECT_EQ("Quorbel Stick", Text(1002));
    Press(OKEY_RIGHT); // and round again
    EXPECT_EQ(0, InputJoystickIndex());
    EXPECT_EQ("Kiv Pad", Text(1002));
}

TEST_F(OptionsScreens, WithNoControllerOpenTheChoiceGoesBelowNoneAndCancelLetsGoOfOne)
{
    Start();
    // Attached after the start: listed, none open.
    Attach("Kiv Pad");
    Attach("Quorbel Stick");
    ASSERT_EQ(1, INPXJoystickEnum());
    ASSERT_EQ(-1, InputJoystickIndex());
    OpenHub();
    Choose(3000);
    EXPECT_EQ("none", Text(1002));
    Choose(3); // the controller buttons need an open controller
    EXPECT_EQ("menu_options_input", Top());
    Choose(1);
    Press(OKEY_LEFT);
    EXPECT_EQ(-2, OptionsGetState()->joystick);
    EXPECT_EQ("", Text(1002));
    EXPECT_EQ(-1, InputJoystickIndex()) << "nothing opened";
    Press(OKEY_RIGHT);
    EXPECT_EQ(-1, OptionsGetState()->joystick);
    EXPECT_EQ("none", Text(1002));
    Press(OKEY_RIGHT);
    EXPECT_EQ(0, InputJoystickIndex());
    EXPECT_EQ("Kiv Pad", Text(1002));
    Choose(666);
    Choose(5000); // cancel: no controller, as the hub found it
    EXPECT_EQ(-1, InputJoystickIndex());
    EXPECT_EQ(nullptr, InputGetJoystick());
}

TEST_F(OptionsScreens, ApplyWritesGameCfgAndTheNextStartReadsItBack)
{
    Start();
    const std::string path = shell->Dir() / "game.cfg";
    const std::string before = ReadFile(path);
    OpenHub();
    Choose(2000);
    Hold(OKEY_LEFT, 10); // sound 40
    Press(OKEY_DOWN);
    Hold(OKEY_RIGHT, 25); // music 75
    Choose(666);
    Choose(1000);
    Choose(3, OKEY_RIGHT); // vertex lighting, then the mode: apply stores both
    Choose(1, OKEY_RIGHT); // 800x600x16
    Choose(2);
    Choose(666);
    Choose(3000);
    Choose(2);
    Choose(5); // A on Q
    Press(OKEY_Q);
    Choose(11, OKEY_ENTER);
    Choose(666, OKEY_ENTER);
    Choose(4000, OKEY_ENTER);
    ASSERT_EQ("menu_main", Top());
    EXPECT_TRUE(NoLightmaps);
    // The choices replace their lines; every other line stays, in its order.
    std::string expected = before;
    auto set = [&](const std::string& from, const std::string& to)
    {
        size_t at = expected.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        expected.replace(at, from.size(), to);
    };
    set("width=640", "width=800");
    set("height=480", "height=600");
    set("bpp=0", "bpp=2");
    set("lightmap=1", "lightmap=0");
    set("musicvol=50", "musicvol=75");
    set("soundvol=50", "soundvol=40");
    set("tapDelay=150\n", "tapDelay=150\nkb_UP=200\nkb_DOWN=208\nkb_LEFT=203\nkb_RIGHT=205\n"
                          "kb_A=16\nkb_B=45\nkb_C=30\nkb_D=31\nkb_E=46\nkb_START=57\njy_A=0\n"
                          "jy_B=1\njy_C=2\njy_D=3\njy_E=4\njy_START=5\n");
    const std::string saved = ReadFile(path);
    EXPECT_EQ(expected, saved);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A fresh start on what was saved.
    Stop();
    NoLightmaps = false;
    Start(saved);
    EXPECT_EQ(800, Mode().width);
    EXPECT_EQ(600, Mode().height);
    EXPECT_EQ(2, Mode().format);
    EXPECT_TRUE(NoLightmaps);
    EXPECT_TRUE(QBSPUsesVertexColors(CurrentWorld->level));
    EXPECT_EQ(40, Volumes()[1]);
    EXPECT_EQ(75, Volumes()[2]);
    EXPECT_EQ(OKEY_Q, InputBindingGet(true, INPUT_A));
}

TEST_F(OptionsScreens, InAWindowTheModeChosenIsStoredForFullScreenAndTheWindowKeepsItsSize)
{
    Start(OptionsConfig(false));
    OpenHub();
    Choose(1000);
    // The window's own format (32-bit at a first start) picks the row.
    const int format = Mode().format;
    EXPECT_EQ(format == 2 ? "640x480x16" : "640x480x32", Text(1002));
    Press(OKEY_RIGHT);
    Press(OKEY_RIGHT); // 800x600 of the same format
    const std::string chosen = Text(1002);
    ASSERT_EQ("800x600", chosen.substr(0, 7));
    Choose(2);
    EXPECT_EQ(640, GFXGetScreenSize().width);
    EXPECT_EQ(480, GFXGetScreenSize().height);
    Choose(666);
    Choose(1000); // the screen shows the mode kept for full screen
    EXPECT_EQ(chosen, Text(1002));
    Choose(666);
    Choose(4000);
    const std::string saved = ReadFile(shell->Dir() / "game.cfg");
    EXPECT_NE(std::string::npos, saved.find("fullscreen=0\nwidth=800\nheight=600\nbpp=" +
                                            std::to_string(format) + "\n"))
        << saved;
    EXPECT_EQ(640, GFXGetScreenSize().width);
}

TEST_F(OptionsScreens, AFailedSaveIsLoggedAndLeavesTheOldFileAndTheChoices)
{
    Start();
    const std::string path = shell->Dir() / "game.cfg";
    const std::string before = ReadFile(path);
    // The folder takes no new file: read-only, and (for a test run as root) the save's
    // temporary name already taken by a folder.
    ASSERT_TRUE(std::filesystem::create_directory(path + ".tmp"));
    ASSERT_TRUE(WriteFile(path + ".tmp/blocker", ""));
    ASSERT_EQ(0, chmod(shell->Dir().path().c_str(), 0555));
    OpenHub();
    Choose(1000);
    Choose(3, OKEY_RIGHT);
    Choose(666);
    Choose(4000);
    chmod(shell->Dir().path().c_str(), 0755);
    ASSERT_EQ("menu_main", Top());
    EXPECT_TRUE(Logged("ConfigSaveOptions: Unable to save")) << ErrorLogCount();
    EXPECT_EQ(before, ReadFile(path));
    EXPECT_TRUE(NoLightmaps) << "the lighting chosen stays in force";
    EXPECT_TRUE(QBSPUsesVertexColors(CurrentWorld->level));
    std::filesystem::remove_all(path + ".tmp");
}

TEST_F(OptionsScreens, APlayerRebindsAThroughTheOptionsAndTheNewKeyActs)
{
    Start();
    PlayThrough([](const char*) {});
    EXPECT_NE(std::string::npos, ReadFile(shell->Dir() / "game.cfg").find("kb_A=16\n"));
    // On the title, Z chooses nothing any more and Q opens the new profile.
    Press(OKEY_Z);
    Settle();
    EXPECT_EQ("menu_main", Top());
    Choose(1, OKEY_Q);
    EXPECT_EQ("menu_new", Top());
}

} // namespace
