// Start-up and shutdown of the shell as the configuration drives them: audio,
// the sound list and input; the main loop's input step.
#include "game/flow/flow.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/2d/transition.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/light.h"
#include "platform/app/app.h"
#include "platform/audio/audio.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "platform/core/parse.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"
#include "platform/input/input.h"
#include "support/record_device.h"
#include "support/testing.h"
#include "sys/d3d/d3d.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/files/files.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{

// Each case is a whole start and shutdown in one process, so the global state a start reads or
// changes is put back before the next one.
TEST(KivkivInit, AudioFollowsTheConfiguration)
{
    // OpenAL Soft's null driver needs no sound hardware. The last argument 0 keeps a driver
    // already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    TempDir dir(true);
    ASSERT_TRUE(WriteSineWav(dir / "Main/Sounds/click.wav", 0.1));
    ASSERT_TRUE(WriteFile(dir / "Main/sounds.cfg", "[sound_0]\nfile=Sounds\\click.wav\nb3D=0\n"
                                                   "[sound_1]\nfile=Sounds\\click.wav\n"));
    struct Case
    {
        const char* name;
        const char* config; // null: no file at all
        bool audio;
        int sounds;
        int soundVol, musicVol;
    };
    // Volumes count only with audio on: the first case asks for soundvol=30 but stays at 100. A
    // missing key also leaves 100, as soundvol does in the third case, whose list is found
    // although "Sounds.CFG" differs in case from the file.
    const Case cases[] = {
        {"enable=0: no device and no sounds",
         "[audio]\nenable=0\n3DAlgo=3DALG_OFF\nsoundvol=30\n[game]\nsoundList=sounds.cfg\n", false,
         0, 100, 100},
        {"enabled with volumes and a sound list",
         "[audio]\nenable=1\n3DAlgo=3dalg_full\nfrequency=44100\nsoundvol=30\nmusicvol=60\n"
         "[game]\nsoundList=sounds.cfg\n",
         true, 2, 30, 60},
        {"no enable key: audio on", "[audio]\nmusicvol=10\n[game]\nsoundList=Sounds.CFG\n", true, 2,
         100, 10},
        {"no configuration file: audio on, no sounds", nullptr, true, 0, 100, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string cfg = dir / "game.cfg";
        if (c.config)
            ASSERT_TRUE(WriteFile(cfg, c.config));
        else
            SysRemove(cfg.c_str());
        ErrorLogClear();
        // A known start of 100, so a volume that was never applied shows up as 100 in the checks
        // below.
        SysAudioSetGlobalVolumes(100, 100, 100);
        StartupFlags = 0;
        SysWindow* win = nullptr;
        ASSERT_EQ(KivkivInit(cfg.c_str(), &win, nullptr), 1);
        EXPECT_EQ((StartupFlags & FLAG_NOAUDIO) != 0, !c.audio);
        EXPECT_EQ(SysAudioGetDevice(), c.audio ? SYSAUDIO_DEVICE_DEFAULT : 0);
        EXPECT_EQ(KivKivSoundCount(), c.sounds);
        int music = 0, sample = 0, stream = 0;
        SysAudioGetGlobalVolumes(&music, &sample, &stream);
        EXPECT_EQ(sample, c.soundVol);
        // musicvol sets both the stream and the music volume, while soundvol sets the samples
        // alone.
        EXPECT_EQ(stream, c.musicVol);
        EXPECT_EQ(music, c.musicVol);
        if (c.sounds)
        {
            // Index 1 is the last of the two entries in the list; a started sound gives a handle
            // other than 0.
            EXPECT_NE(KivKivSoundPlay(1, nullptr, nullptr, nullptr), 0u);
        }
        EXPECT_EQ(ErrorLogCount(), 0); // nothing to report in any of these

        AppFreeScreens();
        AppShutdown();
        EXPECT_EQ(SysAudioGetDevice(), 0);
        EXPECT_EQ(KivKivSoundCount(), 0);
    }
    StartupFlags = 0;
    // The cases choose 3D algorithms through 3DAlgo, and that choice is global to the audio
    // library.
    SysAudioSet3DAlgorithm(SYSAUDIO_3DALG_DEFAULT);
}

// Start-up with a configuration, then frames of the main loop's input step.
TEST(Shell, StartUpReadsTheBindingsAndReleasingF12TogglesTheFrameRate)
{
    TempDir dir(true);
    ASSERT_TRUE(WriteFile(dir / "game.cfg", "[input]\nkb_A=57\nkb_START=28\ntapDelay=150\n"));
    SysWindow* window = nullptr;
    ASSERT_EQ(KivkivInit((dir / "game.cfg").c_str(), &window, nullptr), 1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, MainWindow);
    EXPECT_EQ(InputBindingGet(true, INPUT_A), 57);
    // The window gets its focus by injection, delivered by the pump before the first key is sent.
    SysInputInjectFocus(window, 1);
    WindowPumpMessages();

    ShowFPS = false;
    // F12 down, held, released; then a quick press and release.
    const struct
    {
        int f12; // +1 press, -1 release, 0 nothing
        bool shown;
    } frames[] = {{0, false}, {1, false}, {0, false}, {0, false},
                  {-1, true}, {0, true},  {1, true},  {-1, false}};
    // The toggle belongs to the release. The press in the second frame and the two held frames
    // change nothing, the release in the fifth turns the display on, and the second press leaves
    // it on until its own release in the eighth.
    for (const auto& f : frames)
    {
        if (f.f12) SysInputInjectKey(INPX_KEY_F12, f.f12 > 0);
        // The order matters: the pump delivers the injected key, and only then can AppUpdateInput
        // see it in this frame.
        WindowPumpMessages();
        AppUpdateInput();
        EXPECT_EQ(ShowFPS, f.shown);
    }
    // 0x39 is 57, the value kb_A was given in the file above.
    SysInputInjectKey(0x39, 1); // Space is A in this configuration
    WindowPumpMessages();
    AppUpdateInput();
    EXPECT_TRUE(InputIsDown(INPUT_A));
    EXPECT_FALSE(InputIsDown(INPUT_START));

    AppFreeScreens();
    AppShutdown();
    EXPECT_EQ(MainWindow, nullptr);
    EXPECT_EQ(InputGetJoystick(), nullptr);
    AppUpdateInput(); // nothing left to read, and nothing breaks
    // The bindings read from this test's file are global and must not reach later tests.
    InputBindingsReset();
}

std::string g_box;
// Keeps only the last box, as caption, colon and text.
void CatchBox(const char* text, const char* caption)
{
    g_box = std::string(caption) + ": " + text;
}

// One start-up: the configuration, then the window kind, mode and lightmap setting it must lead
// to.
struct GraphicsCase
{
    const char* name;
    const char* config;
    bool fullscreen;
    int width, height, format;
    bool noLightmaps;
};

// The windowed case asks for 1024x768 but gets 640x480, because the mode follows the client area
// there. The last case leaves out every key but fullscreen and so shows the fallbacks: 640, 480,
// format code 2 and no lightmaps.
TEST(KivkivInit, GraphicsStartOnTheConfiguredMode)
{
    D9SetBackend(D9BACKEND_RECORD);
    TempDir dir(true);
    // Windowed first: its mode keeps the format code there was, 0 at start-up.
    const GraphicsCase cases[] = {
        {"windowed: the client area",
         "[graphics]\nfullscreen=0\nwidth=1024\nheight=768\nlightmap=0\n", false, 640, 480, 0,
         true},
        {"full screen: a pop-up and the mode",
         "[graphics]\nfullscreen=1\nwidth=800\nheight=600\nbpp=0\nlightmap=1\n", true, 800, 600, 0,
         false},
        {"full screen with the fallbacks", "[graphics]\nfullscreen=1\n", true, 640, 480, 2, true},
    };
    for (const GraphicsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(dir / "game.cfg", c.config));
        ErrorLogClear();
        SysWindow* win = nullptr;
        ASSERT_EQ(KivkivInit((dir / "game.cfg").c_str(), &win, nullptr), 1);
        ASSERT_NE(GFXDevice(), nullptr);
        EXPECT_EQ((SysWindowStyle(win) & SYSWS_POPUP) != 0, c.fullscreen);
        EXPECT_EQ((GFXFlags & GFXF_FULLSCREEN) != 0, c.fullscreen);
        GFXMode m;
        GFXGetMode(&m);
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.format, c.format);
        EXPECT_TRUE(GFXGetLighting());
        EXPECT_EQ(LightGetMax(), 3);
        EXPECT_EQ(NoLightmaps, c.noLightmaps);
        EXPECT_EQ(ErrorLogCount(), 0);
        AppFreeScreens();
        AppShutdown();
        // With the device gone, the next case has to create its own.
        EXPECT_EQ(GFXDevice(), nullptr);
    }
}

TEST(KivkivInit, AGraphicsFailureIsShownAndLogged)
{
    D9SetBackend(D9BACKEND_RECORD);
    // The same size as in the configuration below, so creating the device fails and start-up with
    // it.
    D9DebugRejectBackBuffer(800, 600);
    SysMessageBoxSetHook(CatchBox);
    TempDir dir(true);
    ASSERT_TRUE(
        WriteFile(dir / "game.cfg", "[graphics]\nfullscreen=1\nwidth=800\nheight=600\nbpp=0\n"));
    ErrorLogClear();
    g_box.clear();
    SysWindow* win = nullptr;
    EXPECT_EQ(KivkivInit((dir / "game.cfg").c_str(), &win, nullptr), 0);
    // The player's box and the log carry different texts, and both are checked to the letter.
    EXPECT_EQ(
        g_box,
        "Graphics Initialization Failed: Make sure you have DirectX 9 INSTALLED and that your "
        "GRAPHICS CARD supports 3D ACCELERATION");
    ASSERT_EQ(ErrorLogCount(), 1);
    EXPECT_STREQ(ErrorLogContext(0), "KivkivInit");
    EXPECT_STREQ(ErrorLogMessage(0),
                 "Error Initializing Graphics, makes sure that you installed Direct X 9");
    // Called twice on purpose: freeing must stand being repeated, also after a start that stopped
    // part way.
    AppFreeScreens();
    AppFreeScreens();
    AppShutdown(); // the same shutdown runs after the failure
    EXPECT_EQ(GFXDevice(), nullptr);
    SysMessageBoxSetHook(nullptr);
    // A size of 0 by 0 matches no mode used here, so later tests can have 800x600 again.
    D9DebugRejectBackBuffer(0, 0);
    ErrorLogClear();
}

// The device's record as one string of words parted by blanks. It reads the current device, so
// call it before AppShutdown.
std::string Events()
{
    return RecordedEvents(GFXDevice());
}

TEST(KivkivInit, TheLoadingImageAndTheMainFontComeFromTheConfiguration)
{
    D9SetBackend(D9BACKEND_RECORD);
    setenv("ALSOFT_DRIVERS", "null", 0);
    TempDir dir(true);
    D9XImage image;
    image.width = 200; // rounded up to 256 x 128 as the texture loads
    image.height = 100;
    // The pixel count has to match width times height, here 20000.
    image.pixels.assign(200 * 100, 0xFF336699);
    std::filesystem::create_directories(dir / "Main/Textures/Misc");
    ASSERT_EQ(D9XImageSaveFile((dir / "Main/Textures/Misc/loading.tga").c_str(), image, D9XIFF_TGA),
              1);
    ASSERT_TRUE(WriteSineWav(dir / "Main/Sounds/click.wav", 0.1));
    ASSERT_TRUE(WriteFile(dir / "Main/sounds.cfg", "[sound_0]\nfile=Sounds\\click.wav\n"));
    const char* imageKey = "loadImg=textures\\misc\\LOADING.tga\n"; // found whatever its case
    struct Case
    {
        const char* name;
        std::string config;
        bool image;
        int fontHeight;
        const char* events; // what start-up drew
    } cases[] = {
        {"sounds: the image twice, black twice, then the line",
         std::string("[game]\nsoundList=sounds.cfg\n") + imageKey, true, 12,
         "clear begin draw end present clear begin draw end present clear present clear present "
         "clear begin draw end present"},
        {"no sound list: the image alone", std::string("[game]\n") + imageKey, true, 12,
         "clear begin draw end present clear begin draw end present"},
        {"audio off: nothing drawn, the image kept for later",
         std::string("[audio]\nenable=0\n[game]\nsoundList=sounds.cfg\n") + imageKey, true, 12, ""},
        {"no image: no loading screen",
         "[graphics]\nfullscreen=1\nwidth=800\nheight=600\nbpp=0\n[game]\nsoundList=sounds.cfg\n",
         false, 15, "clear present clear present clear begin draw end present"},
        {"an image that is not there", "[game]\nloadImg=Textures\\none.tga\n", false, 12, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(dir / "game.cfg", c.config));
        // FLAG_NOAUDIO from the audio-off case must not carry over into the next one, which
        // expects its sounds to load.
        StartupFlags = 0;
        ErrorLogClear();
        SysWindow* win = nullptr;
        ASSERT_EQ(KivkivInit((dir / "game.cfg").c_str(), &win, nullptr), 1);
        // Compared first, before anything else could add to the record of the start.
        EXPECT_EQ(Events(), c.events);
        ASSERT_EQ(LoadingScreenGetImage() != nullptr, c.image);
        if (c.image)
        {
            EXPECT_EQ(TextureGetWidth(LoadingScreenGetImage()), 256u);
            EXPECT_EQ(TextureGetHeight(LoadingScreenGetImage()), 128u);
        }
        ASSERT_NE(MainFont, nullptr);
        EXPECT_STREQ(MainFont->face, "Arial");
        EXPECT_EQ(MainFont->height, c.fontHeight);
        EXPECT_EQ(MainFont->flags, 0);
        // The shadow texture is there in every case, whatever the configuration says.
        // AppFreeScreens lets go of the font and the loading image, and the shadow texture is gone
        // after AppShutdown.
        ASSERT_NE(ShadowTextureGet(), nullptr);
        EXPECT_EQ(TextureGetWidth(ShadowTextureGet()), 64u);
        AppFreeScreens();
        EXPECT_EQ(MainFont, nullptr);
        EXPECT_EQ(LoadingScreenGetImage(), nullptr);
        AppShutdown();
        EXPECT_EQ(ShadowTextureGet(), nullptr);
    }
    StartupFlags = 0;
    ErrorLogClear();
}

// Steps a fake transition: answers 1 for ever, counting its draws.
int g_fadeDraws;
int CountingFade(ScreenTransition*, int msg, const void*, int)
{
    if (msg == TRANSMSG_DRAW) ++g_fadeDraws;
    return 1;
}

int g_stateDraws;
// Takes the place of a game state. It counts its draw messages but draws nothing, so it adds no
// "draw" to the recorded frame.
int DrawingState(int msg, int, int)
{
    if (msg == GS_DRAW) ++g_stateDraws;
    return 1;
}

// Both fakes only count, which leaves the frame rate as the sole source of a "draw" event: the
// frame without it records begin and end with nothing between.
TEST(Shell, AFrameDrawsTheStateThenTheTransitionThenTheFrameRate)
{
    D9SetBackend(D9BACKEND_RECORD);
    TempDir dir(true);
    ASSERT_TRUE(WriteFile(dir / "game.cfg", "[audio]\nenable=0\n"));
    SysWindow* win = nullptr;
    ASSERT_EQ(KivkivInit((dir / "game.cfg").c_str(), &win, nullptr), 1);
    // The table is global, so the real entry is kept and put back at the end.
    GameStateProc saved = GameStateTable[GS_INTRO];
    GameStateTable[GS_INTRO] = DrawingState;
    GameStateSet(GS_INTRO);
    // Made with new and handed to TransitionSet. The test does not delete it; after AppFreeScreens
    // no transition is set.
    ScreenTransition* fade = new ScreenTransition{};
    fade->func = CountingFade;
    TransitionSet(fade);
    // Zeroed after the state and the transition are set, so that only the frames drawn below are
    // counted.
    g_stateDraws = g_fadeDraws = 0;
    struct Case
    {
        bool showFPS;
        const char* events;
    } cases[] = {{false, "clear begin end present"}, {true, "clear begin draw end present"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.showFPS ? "fps shown" : "fps hidden");
        ShowFPS = c.showFPS;
        // Drops the events of start-up or of the case before, leaving one frame in the record.
        D9RecordClear(GFXDevice());
        AppDrawFrame(60);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(D9RecordEvents(GFXDevice())[0].clearFlags, (uint32_t)D9CLEAR_ZBUFFER)
            << "the colour of the last frame stays";
        if (c.showFPS)
        {
            // The last draw of the frame is the text, as nothing is drawn after it.
            const D9DrawRecord& line = D9RecordDraws(GFXDevice()).back();
            // The text has 7 characters; the blank gives no glyph, so 6 glyphs of two triangles
            // each make 12.
            EXPECT_EQ(line.primitiveCount, 2u * 6) << "\"fps: 60\" without its space";
            // Lock is not const, hence the cast; the buffer is only read.
            D9VertexBuffer* vb = const_cast<D9VertexBuffer*>(line.stream0);
            float* v = nullptr;
            vb->Lock(0, 0, (void**)&v, D9LOCK_READONLY);
            // A vertex takes 7 floats, so index 8 is the y of the second one. The half pixel is
            // the usual Direct3D 9 shift that lines texels up with pixels, which puts row 0 at
            // -0.5. The colour sits at index 4 as a packed integer, so it is read through a
            // uint32_t pointer.
            EXPECT_NEAR(v[1 * 7 + 1], -0.5f, 1e-3) << "at the top";
            EXPECT_EQ(((uint32_t*)v)[4], 0xFFFFFFFFu) << "in opaque white";
            vb->Unlock();
        }
    }
    // One draw message for each of the two frames.
    EXPECT_EQ(g_stateDraws, 2);
    EXPECT_EQ(g_fadeDraws, 2);
    ShowFPS = false;
    // Left while the fake is still in the table, so that the real intro state is not involved in
    // leaving a state it never entered.
    GameStateLeave();
    GameStateTable[GS_INTRO] = saved;
    CurrentGameState = 0;
    AppFreeScreens();
    EXPECT_EQ(TransitionGet(), nullptr);
    AppShutdown();
}

} // namespace
