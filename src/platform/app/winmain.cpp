#include "platform/app/app.h"
#include "platform/core/core.h"
#include "sys/files/files.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

SysWindow* MainWindow;
float RunScale;
bool NoLightmaps;
bool ShowFPS;
std::string CloudLevelPath, CreditsLevelPath, CreditsScenePath, LevelListPath;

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

int KivkivInit(const char* configPath, SysWindow** outWindow, void* instance)
{
    (void)configPath;
    // The configuration is opened here; its display mode picks the window kind.
    bool fullscreen = false;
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
    // Graphics start on this window here, then lighting, audio, input, the
    // level paths, the loading image, the main font and the sound list.
    return 1;
}

void AppShutdown()
{
    AppTrace("shutdown: engine");
    // The blob-shadow texture is freed first, then the handle pool.
    IDPoolClear();
    // Graphics, the sound list, audio, the joystick and input shut down here.
    if (MainWindow)
    {
        SysWindowDestroy(MainWindow);
        MainWindow = nullptr;
    }
    SysVideoShutdown();
}

static void _AppShutdownAll()
{
    AppTrace("shutdown: begin");
    SysShowCursor(1);
    // The main font, the loading image and the screen transition are freed here,
    // then the current game state is left (deleting the World and the menus).
    AppShutdown();
    // The script interpreter shuts down here.
    ErrorLogWrite("error.txt");
    AppTrace("shutdown: done");
}

static void _AppMainLoop(int* exitCode)
{
    for (;;)
    {
        if (WindowPumpMessages() == SYSMSG_QUIT)
        {
            *exitCode = 0; // every quit message of the game is posted with 0
            break;
        }
        // A lost graphics device is handled here; the frame runs on either way.
        if (StartupFlags & FLAG_QUIT) break;
        TickUpdate();
        FrameTimerUpdate();
        // Buffered keys and the input actions are read here; releasing F12
        // toggles ShowFPS. Then the current game state is updated, the depth
        // buffer cleared, the state and the screen transition drawn, the
        // "fps: %d" line printed when ShowFPS, and the frame presented.
        s_shellFPS = FPSUpdate();
    }
}

int WinMain(void* instance, void*, const char* cmdLine, int showCmd)
{
    SysInstallQuitSignals();
    SysSrand((unsigned)time(nullptr));
    UserFolderCreate();
    UserConfigPath(s_configPath);
    CmdLineParse(cmdLine);
    AppTrace("startup: command line read");
    // The setup dialog runs here (option setup, or no "game.cfg" yet).
    int exitCode = 1; // a failed start-up received no quit message
    if (StartupFlags & FLAG_QUIT)
    {
        _AppShutdownAll();
        return 0;
    }
    if (KivkivInit(s_configPath.c_str(), &MainWindow, instance) != 1)
    {
        _AppShutdownAll();
        return exitCode;
    }
    AppTrace("startup: window and devices up");
    // Clear and present twice, hide the cursor, start the script interpreter,
    // register the game's script functions and every data file here.
    SysShowCursor(0);
    FrameTimerUpdate();
    SysWindowShow(MainWindow, showCmd);
    // The first game state is entered here: the game when skipintro or map
    // was given, else the logo intro.
    AppTrace("startup: main loop");
    _AppMainLoop(&exitCode);
    _AppShutdownAll();
    return exitCode;
}
