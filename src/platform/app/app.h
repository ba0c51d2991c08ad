// The application shell: the entry point, the window, the command line, the
// per-user folders, start-up, the main loop and the shutdown order.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/config.h"
#include "sys/window/syswindow.h"

// Opened after the graphics failed to start: how to get 3D drivers for Linux.
#define GRAPHICS_HELP_PAGE "https://docs.mesa3d.org/download.html"

extern SysWindow* MainWindow;
extern bool ShowFPS;

// The whole program; the exit code is the parameter of the quit message that ended the loop.
int WinMain(void* instance, void* prevInstance, const char* cmdLine, int showCmd);
// Window, graphics, audio, input and the start-up data; 1 on success.
int KivkivInit(const char* configPath, SysWindow** outWindow, void* instance);
intptr_t WndProc(SysWindow* window, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// An overlapped window (style 0: the standard overlapped-window style), created hidden.
SysWindow* WindowCreate(const char* classAndTitle, const char* menuName, uint32_t style,
                        SysWndProc proc, void* instance, void* menu, void* param, int x, int y,
                        int w, int h, int iconId);
// The plain pop-up window used for full screen, created hidden.
SysWindow* WindowCreatePopup(const char* classAndTitle, SysWndProc proc, void* instance, void* menu,
                             void* param, int x, int y, int w, int h, int iconId);
// Dispatches every waiting message; returns the last one looked at (0: the queue was empty).
uint32_t WindowPumpMessages();
// The start-up the shell and the tests share: the configuration path, KivkivInit, the screen
// cleared twice and the cursor hidden, the script engine with the game's commands, the data
// files of "Main\Data" and the menus with their screens. 1 when the game can run; KivkivInit's
// result when that failed, 0 when the script engine did not start.
int AppStart(const char* configPath, void* instance);
void AppShutdown(); // the engine half of the shutdown order
// One pass of the main loop: messages, device check, clocks, input, the state's update, music,
// drawing. False when the loop ends, with the exit code set.
bool AppRunFrame(int* exitCode);
// The shell's screens: the main font, the loading image and the running transition.
void AppFreeScreens();
// A frame's input: the buffered keys, the controller and the actions; releasing F12 toggles
// ShowFPS.
void AppUpdateInput();
// A frame's drawing: depth cleared, the state and the transition drawn, "fps: %d" when ShowFPS,
// presented.
void AppDrawFrame(int fps);

struct SysDialog;
// The setup dialog: display mode and full screen into "game.cfg"; its close box sets FLAG_QUIT.
intptr_t SetupDialogRun();
intptr_t SetupDlgProc(SysDialog* dlg, uint32_t msg, uintptr_t wParam, intptr_t lParam);

void CmdLineParse(const char* cmdLine); // options into StartupFlags and MapArgPath
void UserFolderCreate();                // "KivKivQuorbel" and its "Save" in Documents
void UserConfigPath(std::string& out);  // the per-user "game.cfg"
void UserSavePath(std::string& out);    // the profiles folder
// The folder beside it that scenes' "file" variables write in; empty without a Documents folder,
// so that no scene ever writes in the game's own.
void UserScriptPath(std::string& out);

// A line of the start-up and shutdown sequence on stderr when KK_TRACE=1.
void AppTrace(const char* step);
