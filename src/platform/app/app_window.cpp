/*
 * Creates the game's windows and carries their messages. The close box does not destroy the
 * window: WndProc posts a quit message, WindowPumpMessages hands it back, AppRunFrame ends the
 * loop, and AppShutdown destroys the window.
 */
#include "gfx/core/gfx_device.h"
#include "platform/app/app.h"

// The unnamed parameters are accepted and ignored.
SysWindow* WindowCreate(const char* classAndTitle, const char*, uint32_t style, SysWndProc proc,
                        void*, void*, void*, int x, int y, int w, int h, int)
{
    return SysWindowCreate(classAndTitle, style ? style : SYSWS_OVERLAPPEDWINDOW, x, y, w, h, proc);
}

SysWindow* WindowCreatePopup(const char* classAndTitle, SysWndProc proc, void*, void*, void*, int x,
                             int y, int w, int h, int)
{
    return SysWindowCreate(classAndTitle, SYSWS_POPUP, x, y, w, h, proc);
}

// Returns at once on a quit message, leaving the rest of the queue unread.
uint32_t WindowPumpMessages()
{
    SysMsg msg = {nullptr, SYSMSG_NULL, 0, 0};
    while (SysPeekMessage(&msg))
    {
        if (msg.message == SYSMSG_QUIT) return SYSMSG_QUIT; // never dispatched
        SysDispatchMessage(&msg);
    }
    return SYSMSG_NULL;
}

intptr_t WndProc(SysWindow* window, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg)
    {
        case SYSMSG_CREATE: return 0;
        case SYSMSG_MOVE:
        {
            int l, t, r, b;
            // Asked afresh, since the rectangle is not taken from lParam.
            SysWindowClientRect(window, &l, &t, &r, &b);
            GFXRect rect = {l, t, r, b}; // the screen capture reads it
            GFXSetWindowRect(&rect);
            return 0;
        }
        case SYSMSG_CLOSE: SysPostQuitMessage(0); return 0;
        default: return SysDefWindowProc(window, msg, wParam, lParam);
    }
}
