// Win32 windowing stand-in over SDL2: windows with a window procedure, the
// message queue and pump, the quit message, message boxes and the cursor.
// Message codes and style bits keep their Win32 values.
// SIGINT and SIGTERM post the quit message, so the game shuts down in order;
// the modal loops (message boxes, dialogs) end early when one arrives.
// Left out: menus, icons from resources, painting, child windows, resizing
// the client area by dragging (the frame is fixed).
#pragma once
#include <cstdint>

struct SysWindow;

#define SYSMSG_NULL 0x0000
#define SYSMSG_CREATE 0x0001
#define SYSMSG_DESTROY 0x0002
#define SYSMSG_MOVE 0x0003
#define SYSMSG_SIZE 0x0005
#define SYSMSG_ACTIVATE 0x0006
#define SYSMSG_CLOSE 0x0010
#define SYSMSG_QUIT 0x0012

#define SYSWS_OVERLAPPEDWINDOW 0x00CF0000u
#define SYSWS_POPUP 0x80000000u

// Frame of an overlapped window: 648x507 outside leaves a 640x480 client area.
#define SYS_FRAME_WIDTH 8
#define SYS_FRAME_HEIGHT 27

typedef intptr_t (*SysWndProc)(SysWindow* window, uint32_t msg, uintptr_t wParam, intptr_t lParam);

struct SysMsg
{
    SysWindow* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

int SysVideoInit(); // 1 when the video system is up (called by SysWindowCreate)
void SysVideoShutdown();
// A hidden window of outer size w x h; the procedure gets SYSMSG_CREATE before this returns.
SysWindow* SysWindowCreate(const char* title, uint32_t style, int x, int y, int w, int h,
                           SysWndProc proc);
void SysWindowDestroy(SysWindow* window);
void SysWindowShow(SysWindow* window, int show);
int SysWindowIsVisible(SysWindow* window);
const char* SysWindowTitle(SysWindow* window);
uint32_t SysWindowStyle(SysWindow* window);
// The client area in screen coordinates.
int SysWindowClientRect(SysWindow* window, int* left, int* top, int* right, int* bottom);
void* SysWindowNative(SysWindow* window); // the SDL window, for the other stand-ins only

int SysPeekMessage(SysMsg* out); // 1 when a message was taken (never waits)
void SysDispatchMessage(const SysMsg* msg);
intptr_t SysDefWindowProc(SysWindow* window, uint32_t msg, uintptr_t wParam, intptr_t lParam);
void SysPostMessage(SysWindow* window, uint32_t msg, uintptr_t wParam, intptr_t lParam);
void SysPostQuitMessage(int code);
void SysInstallQuitSignals(); // SIGINT and SIGTERM post the quit message
// 1 once SIGINT or SIGTERM arrived and the pump has not yet turned it into the quit
// message: modal loops, which the pump does not run, end themselves on it.
int SysQuitSignalPending();

// A modal message box with an OK button and no owner. Before any window exists the
// box runs in a child process, so that a quit signal can take it down and end the
// wait (SysQuitSignalPending then tells the caller); with windows up it is shown
// directly and only the user ends it.
void SysMessageBox(const char* text, const char* caption);
// Tests replace the box; KK_HEADLESS_DIALOGS=1 in the environment writes it to stderr.
typedef void (*SysMessageBoxHook)(const char* text, const char* caption);
void SysMessageBoxSetHook(SysMessageBoxHook hook);
int SysHeadlessDialogs(); // 1 when KK_HEADLESS_DIALOGS=1: modal UI answers by itself

void SysShowCursor(int show);

// The other stand-ins (keyboard, joystick) see every raw event the pump takes.
typedef void (*SysEventHook)(const void* sdlEvent);
void SysWindowSetEventHook(SysEventHook hook);
