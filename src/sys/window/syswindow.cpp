#include "sys/window/syswindow.h"

#include <SDL2/SDL.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

struct SysWindow
{
    SDL_Window* sdl;
    std::string title;
    uint32_t style;
    SysWndProc proc;
    bool visible;
};

static std::deque<SysMsg> s_queue;
static bool s_quitPosted;
static int s_quitCode;
static volatile sig_atomic_t s_signalled;
static SysWindow* s_windows[8];
static SysMessageBoxHook s_boxHook;
static SysEventHook s_eventHook;
static bool s_videoUp;

int SysVideoInit()
{
    if (s_videoUp) return 1;
    // The game handles SIGINT and SIGTERM itself, through the quit message.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Mesa's GL runs its own work on a thread of its own, so that the game's thread only
    // hands it the calls; read when the display's GL is set up, hence before any window.
    // A player's own setting ("mesa_glthread=false") stands. Mesa tells of an option set
    // from outside on every context unless asked to be silent; a MESA_DEBUG set stands too.
    setenv("mesa_glthread", "true", 0);
    setenv("MESA_DEBUG", "silent", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        fprintf(stderr, "video: %s\n", SDL_GetError());
        return 0;
    }
    s_videoUp = true;
    return 1;
}

void SysVideoShutdown()
{
    if (!s_videoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s_videoUp = false;
}

static SysWindow* _SysFindWindow(uint32_t sdlId)
{
    for (SysWindow* w : s_windows)
        if (w && SDL_GetWindowID(w->sdl) == sdlId) return w;
    return nullptr;
}

static SysWindow* _SysFirstWindow()
{
    for (SysWindow* w : s_windows)
        if (w) return w;
    return nullptr;
}

static intptr_t _SysPackPoint(int x, int y)
{
    return (intptr_t)(((uint32_t)(uint16_t)y << 16) | (uint16_t)x);
}

SysWindow* SysWindowCreate(const char* title, uint32_t style, int x, int y, int w, int h,
                           SysWndProc proc)
{
    if (!SysVideoInit()) return nullptr;
    int slot = -1;
    for (int i = 0; i < 8; ++i)
        if (!s_windows[i])
        {
            slot = i;
            break;
        }
    if (slot < 0) return nullptr;
    bool popup = (style & SYSWS_POPUP) != 0;
    int cw = popup ? w : w - SYS_FRAME_WIDTH;
    int ch = popup ? h : h - SYS_FRAME_HEIGHT;
    if (cw < 1) cw = 1;
    if (ch < 1) ch = 1;
    Uint32 flags = SDL_WINDOW_HIDDEN | (popup ? SDL_WINDOW_BORDERLESS : 0);
    SDL_Window* sdl = SDL_CreateWindow(title, x, y, cw, ch, flags | SDL_WINDOW_OPENGL);
    if (!sdl) sdl = SDL_CreateWindow(title, x, y, cw, ch, flags); // a video driver without GL
    if (!sdl)
    {
        fprintf(stderr, "window: %s\n", SDL_GetError());
        return nullptr;
    }
    SysWindow* win = new SysWindow{sdl, title ? title : "", style, proc, false};
    s_windows[slot] = win;
    if (proc) proc(win, SYSMSG_CREATE, 0, 0);
    // SDL reports no move for the first placement; Windows does.
    int l, t, r, b;
    SysWindowClientRect(win, &l, &t, &r, &b);
    SysPostMessage(win, SYSMSG_MOVE, 0, _SysPackPoint(l, t));
    return win;
}

void SysWindowDestroy(SysWindow* window)
{
    if (!window) return;
    if (window->proc) window->proc(window, SYSMSG_DESTROY, 0, 0);
    for (SysWindow*& w : s_windows)
        if (w == window) w = nullptr;
    for (auto it = s_queue.begin(); it != s_queue.end();)
        it = it->window == window ? s_queue.erase(it) : it + 1;
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void SysWindowShow(SysWindow* window, int show)
{
    if (!window) return;
    if (show)
        SDL_ShowWindow(window->sdl);
    else
        SDL_HideWindow(window->sdl);
    window->visible = show != 0;
}

int SysWindowIsVisible(SysWindow* window)
{
    return window && window->visible ? 1 : 0;
}

const char* SysWindowTitle(SysWindow* window)
{
    return window ? window->title.c_str() : "";
}

uint32_t SysWindowStyle(SysWindow* window)
{
    return window ? window->style : 0;
}

int SysWindowClientRect(SysWindow* window, int* left, int* top, int* right, int* bottom)
{
    if (!window) return 0;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    *left = x;
    *top = y;
    *right = x + w;
    *bottom = y + h;
    return 1;
}

void* SysWindowNative(SysWindow* window)
{
    return window ? window->sdl : nullptr;
}

void SysPostMessage(SysWindow* window, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    s_queue.push_back({window, msg, wParam, lParam});
}

void SysPostQuitMessage(int code)
{
    s_quitPosted = true;
    s_quitCode = code;
}

static void _SysOnSignal(int)
{
    s_signalled = 1;
}

int SysQuitSignalPending()
{
    return s_signalled ? 1 : 0;
}

void SysInstallQuitSignals()
{
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = _SysOnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// Turns the SDL events waiting now into window messages.
static void _SysTranslateEvents()
{
    if (!s_videoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        if (s_eventHook) s_eventHook(&e);
        switch (e.type)
        {
            case SDL_QUIT:
                // The system asked the program to end: as if the close box was used.
                if (SysWindow* w = _SysFirstWindow())
                    SysPostMessage(w, SYSMSG_CLOSE, 0, 0);
                else
                    SysPostQuitMessage(0);
                break;
            case SDL_WINDOWEVENT:
            {
                SysWindow* w = _SysFindWindow(e.window.windowID);
                if (!w) break;
                switch (e.window.event)
                {
                    case SDL_WINDOWEVENT_CLOSE: SysPostMessage(w, SYSMSG_CLOSE, 0, 0); break;
                    case SDL_WINDOWEVENT_MOVED:
                        SysPostMessage(w, SYSMSG_MOVE, 0,
                                       _SysPackPoint(e.window.data1, e.window.data2));
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        SysPostMessage(w, SYSMSG_SIZE, 0,
                                       _SysPackPoint(e.window.data1, e.window.data2));
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        SysPostMessage(w, SYSMSG_ACTIVATE, 1, 0);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        SysPostMessage(w, SYSMSG_ACTIVATE, 0, 0);
                        break;
                    default: break;
                }
                break;
            }
            default: break;
        }
    }
}

int SysPeekMessage(SysMsg* out)
{
    if (s_signalled)
    {
        s_signalled = 0;
        SysPostQuitMessage(0);
    }
    _SysTranslateEvents();
    if (!s_queue.empty())
    {
        *out = s_queue.front();
        s_queue.pop_front();
        return 1;
    }
    // As on Windows, the quit message comes once nothing else is waiting.
    if (s_quitPosted)
    {
        s_quitPosted = false;
        *out = {nullptr, SYSMSG_QUIT, (uintptr_t)s_quitCode, 0};
        return 1;
    }
    return 0;
}

void SysDispatchMessage(const SysMsg* msg)
{
    if (!msg || !msg->window) return;
    if (msg->window->proc)
        msg->window->proc(msg->window, msg->message, msg->wParam, msg->lParam);
    else
        SysDefWindowProc(msg->window, msg->message, msg->wParam, msg->lParam);
}

intptr_t SysDefWindowProc(SysWindow* window, uint32_t msg, uintptr_t, intptr_t)
{
    // A close left to the default procedure destroys the window, as on Windows.
    if (msg == SYSMSG_CLOSE) SysWindowDestroy(window);
    return 0;
}

void SysMessageBoxSetHook(SysMessageBoxHook hook)
{
    s_boxHook = hook;
}

int SysHeadlessDialogs()
{
    const char* v = getenv("KK_HEADLESS_DIALOGS");
    return v && strcmp(v, "1") == 0 ? 1 : 0;
}

static void _SysShowBox(const char* text, const char* caption)
{
    if (!SysHeadlessDialogs() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0)
        return;
    if (!SysHeadlessDialogs()) fprintf(stderr, "message box: %s\n", SDL_GetError());
    fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
}

// The box's own event loop cannot be told to stop, and it retries every wait a
// signal interrupts. So it runs in a child process, in a process group of its
// own together with any helper it starts, which a quit signal takes down.
static void _SysShowBoxInChild(const char* text, const char* caption)
{
    pid_t child = fork();
    if (child < 0)
    {
        _SysShowBox(text, caption);
        return;
    }
    if (child == 0)
    {
        setpgid(0, 0);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        _SysShowBox(text, caption);
        fflush(stderr);
        _exit(0);
    }
    setpgid(child, child); // also here: the child may not have run yet
    for (;;)
    {
        int status;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) return;
        if (s_signalled)
        {
            kill(-child, SIGTERM);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
            return;
        }
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

void SysMessageBox(const char* text, const char* caption)
{
    if (s_boxHook)
    {
        s_boxHook(text, caption);
        return;
    }
    if (s_signalled) return; // the game is ending: no one is left to read it
    // A child must not share the connection of windows that are up.
    if (!s_videoUp && !SysHeadlessDialogs())
        _SysShowBoxInChild(text, caption);
    else
        _SysShowBox(text, caption);
}

void SysShowCursor(int show)
{
    if (s_videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SysWindowSetEventHook(SysEventHook hook)
{
    s_eventHook = hook;
}
