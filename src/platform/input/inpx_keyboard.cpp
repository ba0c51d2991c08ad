// The buffered system keyboard as per-frame key states.
#include "platform/input/inpx_local.h"

#include <cstring>

#define INPX_KEY_BUFFER 16

static SysInputDevice* s_keyboard;
static uint8_t s_keys[256];
static SysKeyEvent s_events[INPX_KEY_BUFFER]; // the last read's events
static uint32_t s_eventCount;
// Held when the states were cleared: idle until let go, and the letting go is no release.
static bool s_stale[256];
// Pressed and let go within one read: held for that frame, released on the next, so that a tap
// shorter than a long frame still reaches whatever acts on a held key.
static bool s_tapped[256];

int INPXKeyboardInit(SysWindow* window)
{
    INPXKeyboardRelease();
    if (!_INPXInput) return 0;
    SysInputDevice* kb = nullptr;
    if (_INPXCheck(SysInputCreateKeyboard(_INPXInput, &kb), 0, "CreateDevice")) return 0;
    if (_INPXCheck(SysInputDeviceSetCooperativeLevel(kb, window, _INPXCoopFlags), 0, "Coop") ||
        _INPXCheck(SysInputDeviceSetBufferSize(kb, INPX_KEY_BUFFER), 0, "BufferSize"))
    {
        SysInputDeviceRelease(kb);
        return 0;
    }
    SysInputDeviceAcquire(kb); // fails while the window is behind; the first update retries
    s_keyboard = kb;
    s_eventCount = 0;
    return 1;
}

void INPXKeyboardRelease()
{
    if (!s_keyboard) return;
    SysInputDeviceUnacquire(s_keyboard);
    SysInputDeviceRelease(s_keyboard);
    s_keyboard = nullptr;
    s_eventCount = 0;
}

// After a read whose events were lost (overflow, focus lost) the states follow
// the keyboard itself, so no key stays held after its release went missing;
// a keyboard that cannot be read holds nothing.
static void _INPXKeyboardResync()
{
    uint8_t now[256];
    if (_INPXCheck(SysInputDeviceGetKeys(s_keyboard, now), 0, "GetDeviceState"))
        memset(now, 0, sizeof now);
    for (int i = 0; i < 256; ++i)
    {
        bool down = now[i] & SYSIN_KEY_PRESSED;
        if (s_stale[i] && !down) s_stale[i] = false;
        if (s_stale[i]) continue;
        s_keys[i] = down ? INPX_HELD : (s_keys[i] == INPX_HELD ? 0 : s_keys[i]);
    }
}

int INPXKeyboardUpdate()
{
    if (!s_keyboard) return 0;
    // A release lasts exactly one frame; a tap held for the last one is let go now.
    for (int i = 0; i < 256; ++i)
    {
        if (s_keys[i] == INPX_RELEASED) s_keys[i] = 0;
        if (s_tapped[i] && s_keys[i] == INPX_HELD) s_keys[i] = INPX_RELEASED;
        s_tapped[i] = false;
    }
    uint32_t n = INPX_KEY_BUFFER;
    int32_t r = SysInputDeviceGetEvents(s_keyboard, s_events, &n);
    if (r != SYSIN_OK)
    {
        // Overflow or failure: no event of this read counts.
        s_eventCount = 0;
        int result = 0;
        if (r == SYSIN_ERR_INPUTLOST || r == SYSIN_ERR_NOTACQUIRED)
            result = _INPXCheck(SysInputDeviceAcquire(s_keyboard), 0, "Acquire") ? 0 : 1;
        _INPXKeyboardResync();
        return result;
    }
    s_eventCount = n;
    bool pressedNow[256] = {};
    for (uint32_t i = 0; i < n; ++i)
    {
        const int code = s_events[i].code & 0xFF;
        const bool pressed = s_events[i].data & SYSIN_KEY_PRESSED;
        if (pressed)
        {
            s_keys[code] = INPX_HELD;
            s_tapped[code] = false;
            pressedNow[code] = true;
        }
        else if (s_stale[code])
            s_keys[code] = 0; // a key held through a clear comes up unseen
        else if (pressedNow[code])
            s_tapped[code] = true; // down and up since the last read: held this once
        else
            s_keys[code] = INPX_RELEASED;
        s_stale[code] = false;
    }
    return 1;
}

bool INPXKeyDown(int code)
{
    return code >= 0 && code < 256 && s_keys[code] == INPX_HELD;
}

bool INPXKeyReleased(int code)
{
    return code >= 0 && code < 256 && s_keys[code] == INPX_RELEASED;
}

bool INPXKeyboardAnyDown()
{
    for (uint8_t k : s_keys)
        if (k == INPX_HELD) return true;
    return false;
}

bool INPXKeyboardAnyReleased()
{
    for (uint8_t k : s_keys)
        if (k == INPX_RELEASED) return true;
    return false;
}

void INPXKeyboardClear()
{
    // A tap is already up: nothing of it is left to come up unseen.
    for (int i = 0; i < 256; ++i)
        if (s_keys[i] == INPX_HELD && !s_tapped[i]) s_stale[i] = true;
    memset(s_keys, 0, sizeof s_keys);
    memset(s_tapped, 0, sizeof s_tapped);
}

void INPXKeyName(int code, char* out, int size)
{
    if (!out || size <= 0) return;
    out[0] = 0;
    if (s_keyboard) SysInputDeviceKeyName(s_keyboard, code, out, size);
}
