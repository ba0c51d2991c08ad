// The system keyboard: the event buffer and the key state.
#include "sys/input/sysinput_local.h"

#include <cstring>

// What a read of a device that is not acquired reports.
static int32_t _SysNotAcquired(const SysInputDevice* dev)
{
    return dev->lost ? SYSIN_ERR_INPUTLOST : SYSIN_ERR_NOTACQUIRED;
}

// The size can change only while the keyboard is not acquired; the value is stored as given, with
// no upper limit checked here.
int32_t SysInputDeviceSetBufferSize(SysInputDevice* dev, uint32_t events)
{
    if (!dev || dev->kind != SYSDEV_KEYBOARD) return SYSIN_ERR_INVALIDPARAM;
    if (dev->acquired) return SYSIN_ERR_FAIL; // not while acquired
    dev->bufferSize = events;
    return SYSIN_OK;
}

// Moves up to *count events into out, oldest first, and sets *count to the number moved. A null
// out is accepted only with a count of 0.
int32_t SysInputDeviceGetEvents(SysInputDevice* dev, SysKeyEvent* out, uint32_t* count)
{
    if (!dev || dev->kind != SYSDEV_KEYBOARD || !count || (!out && *count))
        return SYSIN_ERR_INVALIDPARAM;
    if (!dev->acquired)
    {
        *count = 0;
        return _SysNotAcquired(dev);
    }
    uint32_t n = 0;
    while (n < *count && !dev->events.empty())
    {
        out[n++] = dev->events.front();
        dev->events.pop_front();
    }
    *count = n;
    // The overflow is reported once: this call still delivers its events but returns SYSIN_FALSE,
    // and the next returns SYSIN_OK unless the flag is set again.
    if (dev->overflow)
    {
        dev->overflow = false;
        return SYSIN_FALSE;
    }
    return SYSIN_OK;
}

int32_t SysInputDeviceGetKeys(SysInputDevice* dev, uint8_t keys[256])
{
    if (!dev || dev->kind != SYSDEV_KEYBOARD || !keys) return SYSIN_ERR_INVALIDPARAM;
    if (!dev->acquired) return _SysNotAcquired(dev);
    // A snapshot of the shared key state; the buffered events stay queued.
    memcpy(keys, _SysKeyState, 256);
    return SYSIN_OK;
}
