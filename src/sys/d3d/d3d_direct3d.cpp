// The Direct3D object: adapter 0, its desktop mode, capabilities and formats,
// and the device it creates on the chosen backend.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "sys/d3d/d3d_local.h"
#include "sys/window/syswindow.h"

// Chooses the backend, answers capability and format queries for the one adapter, and creates
// devices. The choice starts from the environment and D9SetBackend can change it, but a D9Direct3D
// copies it when constructed, so later changes reach only objects made afterwards. Desktop mode
// and texture limit are file-wide statics that the debug setters replace. CreateDevice uses the
// desktop mode to fill in a missing back buffer format, then hands the object's backend kind to
// _D9DeviceInit.
static int _D9BackendFromEnv()
{
    const char* v = getenv("KK_D3D_BACKEND");
    return v && strcmp(v, "record") == 0 ? D9BACKEND_RECORD : D9BACKEND_GL;
}

// The environment is read once, when statics are initialised; changing the variable later has no
// effect.
static int s_backend = _D9BackendFromEnv();
static bool s_desktopSet;
static bool s_desktopOk = true;
static D9DisplayMode s_desktop = {1024, 768, 60, D9FMT_X8R8G8B8};
static uint32_t s_maxTexture = 4096;

void D9SetBackend(int backend)
{
    s_backend = backend == D9BACKEND_RECORD ? D9BACKEND_RECORD : D9BACKEND_GL;
}

int D9GetBackend()
{
    return s_backend;
}

void D9DebugSetDesktopMode(const D9DisplayMode* mode)
{
    // Set even for a null mode, so that the GL backend also stops asking SDL. Null makes the
    // desktop query fail and leaves the stored mode untouched.
    s_desktopSet = true;
    s_desktopOk = mode != nullptr;
    if (mode) s_desktop = *mode;
}

void D9DebugSetMaxTextureSize(uint32_t size)
{
    // Zero restores the default of 4096.
    s_maxTexture = size ? size : 4096;
}

uint32_t _D9RecordMaxTexture()
{
    return s_maxTexture;
}

bool _D9DesktopMode(int backendKind, D9DisplayMode* mode)
{
    if (backendKind == D9BACKEND_RECORD || s_desktopSet)
    {
        if (!s_desktopOk) return false;
        *mode = s_desktop;
        return true;
    }
    SDL_DisplayMode m;
    // The video system has to be up before SDL can report a mode, so the order of the two tests
    // matters.
    if (!SysVideoInit() || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    uint32_t bits = SDL_BITSPERPIXEL(m.format);
    // Depths other than 15 and 16 bits, such as 24 and 32, are reported as X8R8G8B8.
    uint32_t format = bits == 16 ? D9FMT_R5G6B5 : bits == 15 ? D9FMT_X1R5G5B5 : D9FMT_X8R8G8B8;
    *mode = {(uint32_t)m.w, (uint32_t)m.h, (uint32_t)m.refresh_rate, format};
    return true;
}

D9Direct3D::D9Direct3D() : D9Resource(nullptr), m_backend(s_backend) {}

D9Direct3D* D9Create(uint32_t sdkVersion)
{
    if (sdkVersion != D9_SDK_VERSION) return nullptr;
    return new D9Direct3D();
}

uint32_t D9Direct3D::GetAdapterCount()
{
    return 1;
}

D9Result D9Direct3D::GetAdapterDisplayMode(uint32_t adapter, D9DisplayMode* mode)
{
    if (!mode || adapter != 0) return D9ERR_INVALIDCALL;
    return _D9DesktopMode(m_backend, mode) ? D9_OK : D9ERR_NOTAVAILABLE;
}

D9Result D9Direct3D::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D9Caps* caps)
{
    if (!caps || adapter != 0) return D9ERR_INVALIDCALL;
    // One device type: the GL context (or the recorder) stands in for the hardware device.
    if (deviceType != D9DEVTYPE_HAL) return D9ERR_NOTAVAILABLE;
    // Capabilities not filled in below read as zero, that is, as absent.
    memset(caps, 0, sizeof *caps);
    caps->DeviceType = D9DEVTYPE_HAL;
    caps->AdapterOrdinal = 0;
    caps->MaxTextureWidth = caps->MaxTextureHeight =
        m_backend == D9BACKEND_RECORD ? s_maxTexture : 4096;
    caps->MaxActiveLights = D9_MAX_LIGHTS;
    caps->MaxSimultaneousTextures = caps->MaxTextureBlendStages = D9_MAX_STAGES;
    caps->MaxStreams = D9_MAX_STREAMS;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxPrimitiveCount = 0xFFFFFF;
    caps->MaxVertexShaderConst = D9_VS_CONSTANTS;
    caps->VertexShaderVersion = D9VS_VERSION(1, 1);
    // Version 0.0 agrees with SetPixelShader, which accepts only null.
    caps->PixelShaderVersion = D9PS_VERSION(0, 0);
    return D9_OK;
}

D9Result D9Direct3D::CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t,
                                       uint32_t usage, uint32_t resourceType, uint32_t checkFormat)
{
    if (adapter != 0 || deviceType != D9DEVTYPE_HAL) return D9ERR_INVALIDCALL;
    // Depth use is tested first, so it decides when both usage bits are given.
    if (usage & D9USAGE_DEPTHSTENCIL)
    {
        switch (checkFormat)
        {
            case D9FMT_D16:
            case D9FMT_D24S8:
            case D9FMT_D24X8:
            case D9FMT_D32: return D9_OK;
            default: return D9ERR_NOTAVAILABLE;
        }
    }
    if (usage & D9USAGE_RENDERTARGET)
        return checkFormat == D9FMT_A8R8G8B8 || checkFormat == D9FMT_X8R8G8B8 ? D9_OK
                                                                              : D9ERR_NOTAVAILABLE;
    // P8 is refused by name, whatever size D9FormatBytes gives for it.
    if (resourceType == D9RTYPE_TEXTURE || resourceType == D9RTYPE_SURFACE)
        return D9FormatBytes(checkFormat) && checkFormat != D9FMT_P8 ? D9_OK : D9ERR_NOTAVAILABLE;
    return D9ERR_NOTAVAILABLE;
}

D9Result D9Direct3D::CreateDevice(uint32_t adapter, uint32_t deviceType, SysWindow* focusWindow,
                                  uint32_t, D9PresentParams* params, D9Device** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    if (!params || adapter != 0 || deviceType != D9DEVTYPE_HAL) return D9ERR_INVALIDCALL;
    // This and the format below are written into the caller's own structure, which therefore shows
    // the values used.
    if (!params->hDeviceWindow) params->hDeviceWindow = focusWindow;
    if (params->Windowed && params->BackBufferFormat == D9FMT_UNKNOWN)
    {
        D9DisplayMode desk;
        // If the desktop cannot be read, the format stays unknown and is passed on that way.
        if (_D9DesktopMode(m_backend, &desk)) params->BackBufferFormat = desk.Format;
    }
    D9Device* dev = _D9Access::NewDevice();
    D9Result r = _D9DeviceInit(dev, this, m_backend, params);
    if (r != D9_OK)
    {
        // Releasing gives up the half-made device. The caller's pointer was cleared at the start
        // and stays null on failure.
        dev->Release();
        return r;
    }
    *out = dev;
    return D9_OK;
}
