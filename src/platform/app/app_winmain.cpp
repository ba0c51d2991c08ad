#include "frontend/menus/menu.h"
#include "frontend/screens/screens.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/flow/flow.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/light.h"
#include "platform/app/app.h"
#include "platform/audio/audio.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/helpers.h"
#include "platform/core/idpool.h"
#include "platform/core/ini.h"
#include "platform/core/parse.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"
#include "platform/input/input.h"
#include "script/script.h"
#include "sys/files/files.h"
#include "sys/shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

SysWindow* MainWindow;
bool ShowFPS;

static std::string s_configPath;
static int s_shellFPS;

void AppTrace(const char* step)
{
    static int enabled = -1;
    if (enabled < 0)
    {
        const char* v = getenv("KK_TRACE");
        enabled = v && v[0] == '1';
    }
    if (enabled) fprintf(stderr, "kivkiv: %s\n", step);
}

// Black, twice, so that neither buffer keeps what was there before.
static void _ClearAndPresentTwice()
{
    for (int i = 0; i < 2; ++i)
    {
        GFXClear(0, nullptr, 0);
        GFXUpdate(nullptr, nullptr, nullptr);
    }
}

static int _IniInt(const IniFile* ini, const char* section, const char* key, int fallback)
{
    return IniHasKey(ini, section, key) ? IniGetInt(ini, section, key) : fallback;
}

// "Main\" and the value of a [game] path key, only when the key is there.
static void _IniGamePath(const IniFile* ini, const char* key, std::string& out)
{
    std::string value;
    if (IniGetString(ini, "game", key, value)) out = "Main\\" + value;
}

// Audio from [audio]: the 3D algorithm (chosen even with audio off), then,
// unless enable is 0, the device with its fallbacks and the global volumes.
static void _KivkivInitAudio(const IniFile* ini)
{
    int enable = IniGetInt(ini, "audio", "enable"); // missing: -1, audio on
    std::string algorithm;
    if (IniGetString(ini, "audio", "3DAlgo", algorithm))
        KivKivAudioSelectAlgorithm(algorithm.c_str());
    FlagsSet(&StartupFlags, FLAG_NOAUDIO, enable == 0);
    if (StartupFlags & FLAG_NOAUDIO) return;
    int freq = _IniInt(ini, "audio", "frequency", 22050);
    // No fallbacks for the volumes: -1 leaves the library's own.
    int soundVol = IniGetInt(ini, "audio", "soundvol");
    int musicVol = IniGetInt(ini, "audio", "musicvol");
    KivKivAudioStart(MainWindow, (uint32_t)freq, soundVol, musicVol);
}

// The display mode the options screens save; none before the device has one.
static int _ConfigMode(GFXMode* out)
{
    GFXGetMode(out);
    return out->width > 0 && out->height > 0;
}

// The volumes the options screens save; without audio the file keeps its own.
static int _ConfigVolumes(int* sound, int* music)
{
    if (StartupFlags & FLAG_NOAUDIO) return 0;
    int tracker;
    return SysAudioGetGlobalVolumes(&tracker, sound, music);
}

static int _KivkivInitWithConfig(const IniFile* ini, SysWindow** outWindow, void* instance)
{
    GFXMode mode;
    mode.width = _IniInt(ini, "graphics", "width", 640);
    mode.height = _IniInt(ini, "graphics", "height", 480);
    mode.format = _IniInt(ini, "graphics", "bpp", 2);
    mode.refresh = _IniInt(ini, "graphics", "refreshrate", 0);
    bool fullscreen = IniGetInt(ini, "graphics", "fullscreen") == 1;
    SysWindow* win;
    if (fullscreen)
        win = WindowCreatePopup("Kiv-Kiv Quorbel", WndProc, instance, nullptr, nullptr, 0, 0, 800,
                                600, 103);
    else
        win = WindowCreate("Kiv-Kiv Quorbel", nullptr, 0, WndProc, instance, nullptr, nullptr, 0, 0,
                           648, 507, 103);
    *outWindow = win;
    MainWindow = win;
    if (!win) return 0;
    int gfx = GFXInit(win, fullscreen ? &mode : nullptr);
    if (gfx != 1)
    {
        SysMessageBox("Make sure you have DirectX 9 INSTALLED and that your GRAPHICS CARD supports "
                      "3D ACCELERATION",
                      "Graphics Initialization Failed");
        ErrorLogAdd("KivkivInit",
                    "Error Initializing Graphics, makes sure that you installed Direct X 9");
        if (!SysHeadlessDialogs()) SysOpenWebPage(GRAPHICS_HELP_PAGE);
        return gfx;
    }
    AppTrace("startup: graphics");
    GFXSetLighting(true);
    LightSetMax(3);
    NoLightmaps = IniGetInt(ini, "graphics", "lightmap") != 1;
    _KivkivInitAudio(ini);
    if (INPXInit(MainWindow, instance, SYSIN_COOP_EXCLUSIVE | SYSIN_COOP_FOREGROUND) != 1)
    {
        ErrorLogAdd("KivkivInit", "Error initializing input!!!");
        return 0;
    }
    if (INPXKeyboardInit(MainWindow) != 1)
    {
        ErrorLogAdd("KivkivInit", "Error initializing keyboard!!!");
        return 0;
    }
    InputInit(ini);
    _IniGamePath(ini, "cloudLevel", CloudLevelPath);
    _IniGamePath(ini, "creditsLevel", CreditsLevelPath);
    _IniGamePath(ini, "creditsScene", CreditsScenePath);
    _IniGamePath(ini, "levelList", LevelListPath);
    UserSavePath(ProfileFolderPath);
    UserScriptPath(ScriptFolderPath);
    std::string loadImg;
    if (IniGetString(ini, "game", "loadImg", loadImg))
        LoadingScreenSetImage(TextureCreate(0, ("Main\\" + loadImg).c_str(), false, 0));
    // Text heights follow the screen width: 12 pixels at 640.
    MainFont = FontCreate("Arial", (int)(GFXGetScreenSize().width * 0.01875), 0);
    if (!(StartupFlags & FLAG_NOAUDIO))
    {
        LoadingScreenDraw();
        std::string soundList;
        if (IniGetString(ini, "game", "soundList", soundList))
        {
            _ClearAndPresentTwice();
            LoadingScreenText("Loading Sounds...");
            AppTrace("startup: loading sounds");
            KivKivSoundLoad(("Main\\" + soundList).c_str());
        }
    }
    RunScale = IniGetFloat(ini, "game", "runScale");
    return 1;
}

int KivkivInit(const char* configPath, SysWindow** outWindow, void* instance)
{
    IniFile* ini = IniOpen(configPath);
    if (!ini)
    {
        ErrorLogAdd("KivkivInit", "Unable to load config file!!!");
        return 0;
    }
    int result = _KivkivInitWithConfig(ini, outWindow, instance);
    IniClose(&ini);
    // What the options screens save into "game.cfg".
    ConfigSources sources{_ConfigMode, _ConfigVolumes, InputSaveBindings};
    ConfigSetSources(&sources);
    ShadowTextureCreate(); // also after a failure above: without a device it stays empty
    return result;
}

void AppUpdateInput()
{
    INPXKeyboardUpdate();
    InputUpdate();
    if (INPXKeyReleased(INPX_KEY_F12)) ShowFPS = !ShowFPS;
}

void AppDrawFrame(int fps)
{
    // Only the depth buffer: the colour of the last frame stays under the new one.
    GFXClearDepth();
    GFXBeginScene();
    GameStateDraw();
    TransitionUpdate();
    if (ShowFPS) FontPrint(MainFont, 0, 0, 0xFFFFFFFF, "fps: %d", fps);
    GFXEndScene();
    GFXUpdate(nullptr, nullptr, nullptr);
}

void AppFreeScreens()
{
    if (MainFont) FontDestroy(&MainFont);
    MainFont = nullptr;
    LoadingScreenSetImage(nullptr);
    TransitionSet(nullptr);
}

void AppShutdown()
{
    AppTrace("shutdown: engine");
    ShadowTextureFree();
    IDPoolClear();
    GFXShutdown();
    KivKivSoundFree();
    KivKivAudioStop(); // also when audio never started
    InputJoystickRelease();
    INPXShutdown();
    if (MainWindow)
    {
        SysWindowDestroy(MainWindow);
        MainWindow = nullptr;
    }
    SysVideoShutdown();
}

int AppStart(const char* configPath, void* instance)
{
    ConfigSetPath(configPath);
    int result = KivkivInit(configPath, &MainWindow, instance);
    if (result != 1) return result;
    AppTrace("startup: window and devices up");
    _ClearAndPresentTwice();
    GFXHideCursor();
    LoadingScreenText("Initializing Script Engine...");
    if (ScriptInit() != 1) return 0;
    AppTrace("startup: script engine");
    LoadingScreenText("Initializing Script Functions...");
    GameScriptFunctionsInit();
    LoadingScreenText("Initializing Data File Stuff...");
    AppTrace("startup: data files");
    const int registered = DataFileCount();
    DataFileRegisterAll("Main\\Data", "*.ini");
    // Without its data the game still comes up, on what it has; the log says why it is bare.
    if (DataFileCount() == registered) ErrorLogAdd("AppStart", "No data files in Main\\Data");
    MenuInit(); // the game reaches the menus through the calls this hands it
    ScreensInstall();
    return 1;
}

static void _AppShutdownAll()
{
    AppTrace("shutdown: begin");
    GFXShowCursor();
    AppFreeScreens();
    GameStateLeave(); // the current state deletes the World and the menus
    AppShutdown();
    ScriptShutdown();
    ErrorLogWrite("error.txt");
    AppTrace("shutdown: done");
}

bool AppRunFrame(int* exitCode)
{
    if (WindowPumpMessages() == SYSMSG_QUIT)
    {
        *exitCode = 0; // every quit message of the game is posted with 0
        return false;
    }
    GFXCheckDevice(); // a lost device is reset when it can be; the frame runs on either way
    if (StartupFlags & FLAG_QUIT) return false;
    TickUpdate();
    FrameTimerUpdate();
    AppUpdateInput();
    GameStateUpdate();
    // Music streams are topped up once a frame, after the state's update
    // (which starts and stops the music) and before the drawing, whose
    // present may wait for the display.
    SysAudioUpdate();
    AppDrawFrame(s_shellFPS);
    s_shellFPS = FPSUpdate();
    return true;
}

static void _AppMainLoop(int* exitCode)
{
    while (AppRunFrame(exitCode))
    {
    }
}

int WinMain(void* instance, void*, const char* cmdLine, int showCmd)
{
    SysInstallQuitSignals();
    SysSrand((unsigned)time(nullptr));
    UserFolderCreate();
    UserConfigPath(s_configPath);
    ConfigSetPath(s_configPath.c_str());
    CmdLineParse(cmdLine);
    AppTrace("startup: command line read");
    if (StartupFlags & FLAG_SETUP)
    {
        AppTrace("startup: setup dialog");
        SetupDialogRun();
    }
    else if (FILE* f = SysFileOpen(s_configPath.c_str(), "r"))
        fclose(f);
    else
    {
        AppTrace("startup: setup prompt");
        SysMessageBox("Looks like you're gonna have to set the game up before playing...Don't "
                      "worry, this won't take long",
                      "Kiv-Kiv Quorbel Setup");
        // Stopped while the prompt was up: the game ends as from the dialog's close
        // box, and the next start asks again.
        if (SysQuitSignalPending())
            StartupFlags |= FLAG_QUIT;
        else
        {
            ConfigWriteDefault(s_configPath.c_str());
            AppTrace("startup: setup dialog");
            SetupDialogRun();
        }
    }
    int exitCode = 1; // a failed start-up received no quit message
    if (StartupFlags & FLAG_QUIT)
    {
        _AppShutdownAll();
        return 0;
    }
    if (AppStart(s_configPath.c_str(), instance) != 1)
    {
        _AppShutdownAll();
        return exitCode;
    }
    FrameTimerUpdate();
    SysWindowShow(MainWindow, showCmd);
    // The game when skipintro or map was given, else the logo intro.
    GameStateSet(StartupFlags & FLAG_SKIPINTRO ? GS_GAME : GS_INTRO);
    AppTrace("startup: main loop");
    _AppMainLoop(&exitCode);
    _AppShutdownAll();
    return exitCode;
}
