// The device: life, loss and reset, frames, resources it creates, draws.
#include <cstdio>
#include <cstring>

#include "sys/d3d/d3d_local.h"
#include "sys/window/syswindow.h"

// A D9Device is constructed empty and becomes usable once _D9DeviceInit has given it a backend.
// Draw calls check their arguments, refresh the cached vertex layout if the input state changed,
// and pass a _D9Draw with the dirty bits to the backend, which then count as delivered. The loss
// code steers the rest: while it is set, valid draws succeed without drawing, Present fails, and a
// successful Reset clears it. Reset first lets go of bound resources, then rebuilds the back
// buffer and the default state. With the recording backend, scene, clear and reset calls also
// append events.
static uint32_t s_rejectW, s_rejectH;

void D9SetFrontCopy(D9Device* device, int on)
{
    if (device) _D9Access::Data(device)->frontCopy = on != 0;
}

// Flushing first makes the backend finish what it has pending, so the count covers the draws
// issued so far.
uint64_t D9DebugTargetDraws(D9Device* device)
{
    if (!device) return 0;
    _D9DeviceData* d = _D9Access::Data(device);
    if (d->backend) d->backend->Flush();
    return d->targetDraws;
}

// The flush comes before the switch, so draws already issued are finished under the setting they
// were made with.
void D9SetDrawMerging(D9Device* device, int on)
{
    if (!device) return;
    _D9DeviceData* d = _D9Access::Data(device);
    if (d->backend) d->backend->Flush();
    d->mergeDraws = on != 0;
}

// Makes _D9ParamsOk refuse exactly this size, so that a failing creation or reset can be provoked.
// 0 x 0 turns it off.
void D9DebugRejectBackBuffer(uint32_t width, uint32_t height)
{
    s_rejectW = width;
    s_rejectH = height;
}

// Both dimensions must match. The first test keeps the switched-off value 0 x 0 from matching
// anything.
bool _D9BackBufferRejected(uint32_t w, uint32_t h)
{
    return (s_rejectW || s_rejectH) && w == s_rejectW && h == s_rejectH;
}

// Leaves the device without backend, parent object or back buffer. Methods that use m_d->backend
// directly must not be called until _D9DeviceInit has succeeded.
D9Device::D9Device() : D9Resource(nullptr), m_d(new _D9DeviceData)
{
    _D9DeviceData* d = m_d;
    d->d3d = nullptr;
    d->backend = nullptr;
    d->backendKind = D9BACKEND_GL;
    memset(&d->params, 0, sizeof d->params);
    _D9DefaultState(&d->state);
    // With everything marked dirty, the first draw hands the complete state to the backend.
    d->dirty = _D9D_ALL;
    d->dirtyStages = d->dirtySamplers = 0xFF;
    d->recording = nullptr;
    d->inScene = false;
    d->lost = D9_OK;
    d->backBuffer = nullptr;
    d->vsConstHigh = 0;
    d->defaultPoolCount = 0;
    d->layoutValid = false;
    d->frontCopy = true;
    d->mergeDraws = true;
    d->targetDraws = 0;
}

// The order matters: bound resources and the back buffer are released while the backend still
// exists, then the surviving resources are cut loose, and only then is the backend deleted. It
// also copes with a device whose initialisation failed, when backend or d3d may still be null.
D9Device::~D9Device()
{
    _D9DeviceData* d = m_d;
    if (d->recording) d->recording->Release();
    _D9ResetState(&d->state);
    if (d->backBuffer) d->backBuffer->Release();
    // Resources the game still holds keep their CPU copies but lose their device.
    for (D9Resource* r : d->live)
    {
        // The backend is told first, while the resource is still attached to this device.
        if (d->backend) d->backend->Forget(r);
        _D9Access::Detach(r);
    }
    d->live.clear();
    delete d->backend;
    if (d->d3d) d->d3d->Release();
    delete d;
}

// Fills in the size of a windowed back buffer from the window (0 x 0 asks for that).
static void _D9CompleteParams(D9PresentParams* p)
{
    if (p->BackBufferCount == 0) p->BackBufferCount = 1;
    if (p->Windowed && (p->BackBufferWidth == 0 || p->BackBufferHeight == 0))
    {
        // 640 x 480 is used when there is no window to ask.
        int l = 0, t = 0, r = 640, b = 480;
        if (p->hDeviceWindow) SysWindowClientRect(p->hDeviceWindow, &l, &t, &r, &b);
        // Each dimension is filled in on its own, so a width given by the caller survives a height
        // of 0. A window with an empty client area gives 1, since 0 would be refused by
        // _D9ParamsOk.
        if (p->BackBufferWidth == 0) p->BackBufferWidth = r - l > 0 ? (uint32_t)(r - l) : 1;
        if (p->BackBufferHeight == 0) p->BackBufferHeight = b - t > 0 ? (uint32_t)(b - t) : 1;
    }
    // Only a windowed device may leave the format open. Full screen with D9FMT_UNKNOWN fails the
    // format test in _D9ParamsOk.
    if (p->BackBufferFormat == D9FMT_UNKNOWN && p->Windowed) p->BackBufferFormat = D9FMT_X8R8G8B8;
}

// Expects parameters that have been through _D9CompleteParams; before that, the 0 x 0 of a
// windowed device would be refused.
static bool _D9ParamsOk(const D9PresentParams* p)
{
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) return false;
    if (p->BackBufferWidth > 16384 || p->BackBufferHeight > 16384) return false;
    if (_D9BackBufferRejected(p->BackBufferWidth, p->BackBufferHeight)) return false;
    // A full-screen mode needs a known display format.
    if (!p->Windowed && D9FormatBytes(p->BackBufferFormat) == 0) return false;
    return true;
}

// The size is asked from the backend and not taken from the parameters, so the backend must have
// been initialised or reset first.
static void _D9FullViewport(_D9DeviceData* d)
{
    uint32_t w = 0, h = 0;
    d->backend->BackBufferSize(&w, &h);
    d->state.viewport = {0, 0, w, h, 0.0f, 1.0f};
    d->state.scissor = {0, 0, (int32_t)w, (int32_t)h};
}

// Drops the device's own reference to the old surface. A caller who still holds the old one keeps
// a valid object, but GetRenderTargetData accepts only the new one.
static void _D9NewBackBuffer(D9Device* dev, _D9DeviceData* d)
{
    if (d->backBuffer) d->backBuffer->Release();
    uint32_t w = 0, h = 0;
    d->backend->BackBufferSize(&w, &h);
    d->backBuffer = _D9Access::NewBackBuffer(dev, w, h, d->params.BackBufferFormat);
}

// Completes the caller's parameters in place, so the caller sees the size and format chosen. On
// failure the device is left half built and can only be released.
D9Result _D9DeviceInit(D9Device* dev, D9Direct3D* d3d, int backendKind, D9PresentParams* params)
{
    _D9DeviceData* d = _D9Access::Data(dev);
    _D9CompleteParams(params);
    if (!_D9ParamsOk(params)) return D9ERR_INVALIDCALL;
    d->backendKind = backendKind;
    // Any kind other than the recording one gets the GL backend.
    d->backend = backendKind == D9BACKEND_RECORD ? _D9CreateRecordBackend() : _D9CreateGLBackend();
    d->params = *params;
    D9Result r = d->backend->Init(dev, d->params);
    if (r != D9_OK) return r;
    d->d3d = d3d;
    // The reference is taken only after the backend came up, at the moment d->d3d is set; the
    // destructor releases it under the same condition.
    d3d->AddRef();
    _D9FullViewport(d);
    _D9NewBackBuffer(dev, d);
    return D9_OK;
}

D9Result D9Device::TestCooperativeLevel()
{
    return m_d->lost;
}

// Sets the code that TestCooperativeLevel reports. With D9ERR_DEVICELOST even Reset is refused, so
// a simulated loss has to move on to D9ERR_DEVICENOTRESET before the device can recover.
void D9DebugSetLost(D9Device* device, D9Result state)
{
    if (!device) return;
    _D9Access::Data(device)->lost = state;
}

D9Result D9Device::GetDeviceCaps(D9Caps* caps)
{
    if (!caps) return D9ERR_INVALIDCALL;
    m_d->d3d->GetDeviceCaps(0, D9DEVTYPE_HAL, caps);
    uint32_t max = m_d->backend->MaxTextureSize();
    // The backend's limit can lower the reported size but not raise it: 8192 in the caps and 4096
    // from the backend give 4096 for both dimensions.
    if (max < caps->MaxTextureWidth) caps->MaxTextureWidth = caps->MaxTextureHeight = max;
    return D9_OK;
}

// In a window the desktop mode applies, so the adapter is asked; in full screen the device's own
// parameters are the mode.
D9Result D9Device::GetDisplayMode(uint32_t swapChain, D9DisplayMode* mode)
{
    if (!mode || swapChain != 0) return D9ERR_INVALIDCALL;
    if (m_d->params.Windowed) return m_d->d3d->GetAdapterDisplayMode(0, mode);
    *mode = {m_d->params.BackBufferWidth, m_d->params.BackBufferHeight,
             m_d->params.FullScreen_RefreshRateInHz, m_d->params.BackBufferFormat};
    return D9_OK;
}

// A fixed 512 MiB (536870912 bytes), whatever has been created.
uint32_t D9Device::GetAvailableTextureMem()
{
    return 512u << 20;
}

// Does nothing and reports success.
D9Result D9Device::EvictManagedResources()
{
    return D9_OK;
}

// Even a refused reset has side effects: once past the first two checks, the bound state is gone
// and the device stays lost until a later reset succeeds.
D9Result D9Device::Reset(D9PresentParams* params)
{
    _D9DeviceData* d = m_d;
    if (!params) return D9ERR_INVALIDCALL;
    // A device that is still lost cannot be reset; it must first reach D9ERR_DEVICENOTRESET.
    if (d->lost == D9ERR_DEVICELOST) return D9ERR_DEVICELOST;
    // A reset returns every state to its default: what is bound (the last font's buffer left
    // in stream 0, textures on the stages) is let go first, so only resources the game itself
    // still holds keep the reset from running.
    _D9ResetState(&d->state);
    // Marked here as well as at the end, because the early returns below leave a state that has
    // already changed.
    d->dirty = _D9D_ALL;
    d->dirtyStages = d->dirtySamplers = 0xFF;
    d->layoutValid = false;
    if (d->defaultPoolCount > 0)
    {
        char note[96];
        snprintf(note, sizeof note, "Reset refused: %d default-pool resources are still alive",
                 d->defaultPoolCount);
        _D9Log(note);
        // From now on TestCooperativeLevel reports that a reset is needed, so the game can release
        // its resources and try again.
        d->lost = D9ERR_DEVICENOTRESET;
        return D9ERR_INVALIDCALL;
    }
    // Works on a copy, so the caller's parameters stay untouched unless the reset succeeds.
    D9PresentParams p = *params;
    _D9CompleteParams(&p);
    // A failed reset leaves the device lost until a reset succeeds.
    if (!_D9ParamsOk(&p) || d->backend->Reset(p) != D9_OK)
    {
        d->lost = D9ERR_DEVICENOTRESET;
        return D9ERR_INVALIDCALL;
    }
    *params = p;
    d->params = p;
    // A state block whose recording was not finished does not survive the reset.
    if (d->recording)
    {
        d->recording->Release();
        d->recording = nullptr;
    }
    _D9ResetState(&d->state);
    // Must follow the state reset, since the default state has a viewport and scissor of zero
    // size, and must follow the backend's reset, which decides the new size.
    _D9FullViewport(d);
    _D9NewBackBuffer(this, d);
    d->dirty = _D9D_ALL;
    d->dirtyStages = d->dirtySamplers = 0xFF;
    d->layoutValid = false;
    d->inScene = false;
    // Cleared last, once the back buffer and the state are ready for use.
    d->lost = D9_OK;
    if (d->backendKind == D9BACKEND_RECORD) d->events.push_back({D9REC_RESET, 0, 0, 0, 0, -1});
    return D9_OK;
}

// Reports D9ERR_DEVICELOST for either kind of loss; TestCooperativeLevel tells them apart. The
// window and region arguments are ignored.
D9Result D9Device::Present(const D9WinRect* source, const D9WinRect* dest, SysWindow*, const void*)
{
    if (m_d->lost != D9_OK) return D9ERR_DEVICELOST;
    return m_d->backend->Present(source, dest);
}

// There is one swap chain with one reachable buffer, so both indices must be 0. The surface comes
// with a reference that the caller has to release, and *out is null after any failure past the
// first check.
D9Result D9Device::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t, D9Surface** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    if (swapChain != 0 || index != 0 || !m_d->backBuffer) return D9ERR_INVALIDCALL;
    *out = m_d->backBuffer;
    m_d->backBuffer->AddRef();
    return D9_OK;
}

// The back buffer is the only render target, so index 0 is the only one that works.
D9Result D9Device::GetRenderTarget(uint32_t index, D9Surface** out)
{
    return GetBackBuffer(0, index, 0, out);
}

// Copies the w x h image (A8R8G8B8, top row first) into an A8R8G8B8 surface, top-left aligned.
static D9Result _D9ReadInto(_D9DeviceData* d, bool front, D9Surface* dest)
{
    D9SurfaceDesc desc;
    if (!dest || dest->GetDesc(&desc) != D9_OK || desc.Format != D9FMT_A8R8G8B8 ||
        desc.Usage & D9USAGE_RENDERTARGET)
        return D9ERR_INVALIDCALL;
    uint32_t w = 0, h = 0;
    d->backend->BackBufferSize(&w, &h);
    // The whole image is read tightly packed, w pixels to a row, and cropped afterwards.
    std::vector<uint32_t> img((size_t)w * h);
    if (!d->backend->ReadImage(front, w, h, img.data())) return D9ERR_INVALIDCALL;
    D9LockedRect lr;
    if (dest->LockRect(&lr, nullptr, 0) != D9_OK) return D9ERR_INVALIDCALL;
    // Copies only the overlap: an 800 x 600 image into a 640 x 480 surface copies 640 pixels of
    // 480 rows. In a larger surface the remaining pixels keep their content.
    uint32_t cw = w < desc.Width ? w : desc.Width, ch = h < desc.Height ? h : desc.Height;
    // Goes row by row because the surface's pitch may differ from the image's row length.
    for (uint32_t y = 0; y < ch; ++y)
        memcpy((uint8_t*)lr.pBits + (size_t)y * lr.Pitch, &img[(size_t)y * w], cw * 4);
    dest->UnlockRect();
    return D9_OK;
}

D9Result D9Device::GetRenderTargetData(D9Surface* renderTarget, D9Surface* dest)
{
    if (renderTarget != m_d->backBuffer) return D9ERR_INVALIDCALL;
    return _D9ReadInto(m_d, false, dest);
}

D9Result D9Device::GetFrontBufferData(uint32_t swapChain, D9Surface* dest)
{
    if (swapChain != 0) return D9ERR_INVALIDCALL;
    return _D9ReadInto(m_d, true, dest);
}

// ---- Creating resources ----

static bool _D9TextureFormatOk(uint32_t format)
{
    // D9FMT_P8 has a known size, so plain surfaces accept it, but textures do not.
    return D9FormatBytes(format) != 0 && format != D9FMT_P8;
}

D9Result D9Device::CreateTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage,
                                 uint32_t format, uint32_t pool, D9Texture** out, void*)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    uint32_t max = m_d->backend->MaxTextureSize();
    // The pools are numbered in order with D9POOL_SCRATCH last, so the comparison turns away
    // unknown values.
    if (w == 0 || h == 0 || w > max || h > max || pool > D9POOL_SCRATCH) return D9ERR_INVALIDCALL;
    if (!_D9TextureFormatOk(format))
    {
        char note[64];
        snprintf(note, sizeof note, "textures of format %u cannot be made", format);
        // The format is the key, so a game that retries the same format gets one note.
        _D9LogOnce(_D9Key(_D9K_FORMAT, format), note);
        return D9ERR_INVALIDCALL;
    }
    // Counts the levels down to 1 x 1 by halving the longer side: 256 x 64 takes 8 halvings, which
    // makes 9 levels.
    uint32_t full = 1;
    for (uint32_t s = w > h ? w : h; s > 1; s /= 2) full++;
    // A count of 0 asks for the full chain, and a count beyond it is cut back without an error.
    if (levels == 0 || levels > full) levels = full;
    // A texture that makes its own levels shows one level, as in Direct3D.
    if (usage & D9USAGE_AUTOGENMIPMAP) levels = 1;
    *out = new D9Texture(this, w, h, levels, usage, format, pool);
    return D9_OK;
}

D9Result D9Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                      D9VertexBuffer** out, void*)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    // A buffer must hold at least one vertex (of its FVF when it has one).
    uint32_t least = fvf ? D9FVFStride(fvf) : 1;
    // The upper limit is 256 MiB. The zero test is still needed, since an FVF without a position
    // has a stride of 0 and would let an empty buffer through.
    if (length == 0 || length < least || length > (256u << 20) || pool > D9POOL_SYSTEMMEM)
        return D9ERR_INVALIDCALL;
    *out = new D9VertexBuffer(this, length, usage, fvf, pool);
    return D9_OK;
}

D9Result D9Device::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format,
                                     uint32_t pool, D9IndexBuffer** out, void*)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    // A size of 0 marks a format that is not an index format and is refused on the next line.
    uint32_t size = format == D9FMT_INDEX16 ? 2 : format == D9FMT_INDEX32 ? 4 : 0;
    if (size == 0 || length < size || length > (256u << 20) || pool > D9POOL_SYSTEMMEM)
        return D9ERR_INVALIDCALL;
    *out = new D9IndexBuffer(this, length, usage, format, pool);
    return D9_OK;
}

D9Result D9Device::CreateOffscreenPlainSurface(uint32_t w, uint32_t h, uint32_t format,
                                               uint32_t pool, D9Surface** out, void*)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || D9FormatBytes(format) == 0 ||
        pool > D9POOL_SCRATCH)
        return D9ERR_INVALIDCALL;
    *out = new D9Surface(this, w, h, format, pool, false);
    return D9_OK;
}

// The array has no length and must end with an element whose Stream is 0xFF.
D9Result D9Device::CreateVertexDeclaration(const D9VertexElement* elements,
                                           D9VertexDeclaration** out)
{
    if (!out || !elements) return D9ERR_INVALIDCALL;
    *out = nullptr;
    uint32_t n = 0;
    while (elements[n].Stream != 0xFF)
    {
        const D9VertexElement& e = elements[n];
        // The stream check matters later, when attributes index state.streams without another
        // test. The count limit stops a walk through an array that has no end marker: 64 elements
        // pass, a 65th is refused.
        if (e.Stream >= D9_MAX_STREAMS || e.Type >= D9DECLTYPE_UNUSED || n >= 64)
            return D9ERR_INVALIDCALL;
        n++;
    }
    *out = new D9VertexDeclaration(this, elements, n);
    return D9_OK;
}

// The function is not Direct3D byte code but the zero-terminated text of an ARB vertex program,
// passed through the same pointer type.
D9Result D9Device::CreateVertexShader(const uint32_t* function, D9VertexShader** out)
{
    if (!out || !function) return D9ERR_INVALIDCALL;
    *out = nullptr;
    const char* text = (const char*)function;
    // The header is compared first, so the length is measured only on something that starts like a
    // program.
    if (strncmp(text, "!!ARBvp1.0", 10) != 0 || strlen(text) > 65536) return D9ERR_INVALIDCALL;
    *out = new D9VertexShader(this, text);
    return D9_OK;
}

// ---- Frames ----

D9Result D9Device::BeginScene()
{
    // Scenes do not nest: a second BeginScene fails until EndScene has run.
    if (m_d->inScene) return D9ERR_INVALIDCALL;
    m_d->inScene = true;
    if (m_d->backendKind == D9BACKEND_RECORD)
        m_d->events.push_back({D9REC_BEGINSCENE, 0, 0, 0, 0, -1});
    m_d->backend->SceneBegin();
    return D9_OK;
}

D9Result D9Device::EndScene()
{
    if (!m_d->inScene) return D9ERR_INVALIDCALL;
    m_d->inScene = false;
    if (m_d->backendKind == D9BACKEND_RECORD)
        m_d->events.push_back({D9REC_ENDSCENE, 0, 0, 0, 0, -1});
    m_d->backend->SceneEnd();
    return D9_OK;
}

D9Result D9Device::Clear(uint32_t count, const D9Rect* rects, uint32_t flags, D9Color color,
                         float z, uint32_t stencil)
{
    _D9DeviceData* d = m_d;
    // Only the three low flag bits (target, depth, stencil) are accepted, and at least one must be
    // set.
    if ((count > 0 && !rects) || (flags & ~7u) || flags == 0) return D9ERR_INVALIDCALL;
    bool depth = d->params.EnableAutoDepthStencil && d->params.AutoDepthStencilFormat != 0;
    if ((flags & D9CLEAR_ZBUFFER) && !depth) return D9ERR_INVALIDCALL;
    uint32_t df = d->params.AutoDepthStencilFormat;
    // A stencil clear needs a depth format that has stencil bits, and of the formats accepted here
    // only these two do.
    if ((flags & D9CLEAR_STENCIL) && !(depth && (df == D9FMT_D24S8 || df == D9FMT_D15S1)))
        return D9ERR_INVALIDCALL;
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(z >= 0.0f && z <= 1.0f)) return D9ERR_INVALIDCALL;
    if (d->backendKind == D9BACKEND_RECORD)
        d->events.push_back({D9REC_CLEAR, flags, color, z, count, -1});
    // A lost device reports success without clearing. The arguments were checked and the event
    // recorded before this point.
    if (d->lost != D9_OK) return D9_OK;
    // Clears are limited to the viewport, and to the rectangles within it when given.
    const D9Viewport& vp = d->state.viewport;
    D9WinRect v = {(int32_t)vp.X, (int32_t)vp.Y, (int32_t)(vp.X + vp.Width),
                   (int32_t)(vp.Y + vp.Height)};
    std::vector<D9WinRect> list;
    if (count == 0) list.push_back(v);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Intersects the rectangle with the viewport: 600 to 700 in a viewport that ends at 640
        // becomes 600 to 640.
        D9WinRect r = {rects[i].x1 > v.left ? rects[i].x1 : v.left,
                       rects[i].y1 > v.top ? rects[i].y1 : v.top,
                       rects[i].x2 < v.right ? rects[i].x2 : v.right,
                       rects[i].y2 < v.bottom ? rects[i].y2 : v.bottom};
        // A rectangle outside the viewport comes out with left >= right or top >= bottom and is
        // dropped. If none remains, the backend is not called.
        if (r.left < r.right && r.top < r.bottom) list.push_back(r);
    }
    if (!list.empty())
        d->backend->Clear(list.data(), (uint32_t)list.size(), flags, color, z, stencil);
    return D9_OK;
}

// ---- Draws ----

// The smallest and largest index of a range of an index buffer; false when out of the buffer.
static bool _D9IndexRange(D9IndexBuffer* ib, uint32_t start, uint32_t count, uint32_t* lo,
                          uint32_t* hi)
{
    // Scanning the indices for every draw would be slow, so each index buffer remembers its last
    // eight results.
    const std::vector<uint8_t>& bytes = _D9Access::Bytes(ib);
    uint32_t size = _D9Access::IndexFormat(ib) == D9FMT_INDEX32 ? 4 : 2;
    uint32_t total = (uint32_t)(bytes.size() / size);
    // Subtracting avoids the overflow that start + count could have. With 100 indices, start 90
    // and count 20, 20 > 10 refuses the range.
    if (start > total || count > total - start) return false;
    // The version is part of the cache key, so a remembered range is valid only while the version
    // stays the same; code that changes the bytes has to change it.
    uint32_t version = _D9Access::Version(ib);
    auto* ranges = _D9Access::Ranges(ib);
    for (int i = 0; i < 8; ++i)
        if (ranges[i].version == version && ranges[i].start == start && ranges[i].count == count)
        {
            *lo = ranges[i].lo;
            *hi = ranges[i].hi;
            return true;
        }
    // The starting values are reversed so that the first index replaces both. The callers pass a
    // count above 0; with none, lo would stay above hi.
    uint32_t l = 0xFFFFFFFFu, h = 0;
    if (size == 2)
    {
        const uint16_t* p = (const uint16_t*)bytes.data() + start;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (p[i] < l) l = p[i];
            if (p[i] > h) h = p[i];
        }
    }
    else
    {
        const uint32_t* p = (const uint32_t*)bytes.data() + start;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (p[i] < l) l = p[i];
            if (p[i] > h) h = p[i];
        }
    }
    uint32_t& next = _D9Access::NextRange(ib);
    ranges[next] = {start, count, version, l, h};
    // Wraps from slot 7 to slot 0, so the oldest result is overwritten first.
    next = (next + 1) & 7;
    *lo = l;
    *hi = h;
    return true;
}

// Every attribute of vertices first .. last lies inside its stream's buffer.
static bool _D9StreamsCover(const _D9DeviceData* d, int64_t first, int64_t last)
{
    // A negative base vertex can put the first vertex before the start of the buffer.
    if (first < 0) return false;
    const _D9Layout& l = d->layout;
    const _D9Attrib* attrs[] = {&l.position, &l.normal, &l.diffuse, &l.specular,
                                &l.tex[0],   &l.tex[1], &l.tex[2],  &l.tex[3],
                                &l.tex[4],   &l.tex[5], &l.tex[6],  &l.tex[7]};
    for (const _D9Attrib* a : attrs)
    {
        if (!a->present) continue;
        const _D9Stream& s = d->state.streams[a->stream];
        // The layout names a stream to which no buffer is bound.
        if (!s.vb) return false;
        // Only the last vertex needs checking, as the end grows with the index. With stride 32,
        // last = 99 and a 12-byte normal at offset 12, the end is 99 * 32 + 12 + 12 = 3192, which
        // fits 100 vertices (3200 bytes). The 64-bit arithmetic keeps the product from wrapping.
        uint64_t end =
            (uint64_t)s.offset + (uint64_t)last * s.stride + a->offset + _D9DeclTypeBytes(a->type);
        if (end > _D9Access::Bytes(s.vb).size()) return false;
    }
    return true;
}

// The one place where the dirty bits are cleared. Draws that are refused, or skipped on a lost
// device, do not get here, so their state changes are still delivered with the next real draw.
static D9Result _D9Submit(_D9DeviceData* d, const _D9Draw& draw)
{
    d->backend->Draw(draw, d->dirty);
    d->dirty = 0;
    d->dirtyStages = d->dirtySamplers = 0;
    return D9_OK;
}

// Rebuilds the layout when input state changed or the last attempt failed. It leaves the dirty bit
// set, because the backend must see it too.
static bool _D9EnsureLayout(_D9DeviceData* d)
{
    if ((d->dirty & _D9D_INPUT) || !d->layoutValid)
        d->layoutValid = _D9BuildLayout(d->state, &d->layout);
    return d->layoutValid;
}

D9Result D9Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    _D9DeviceData* d = m_d;
    uint32_t n = _D9PrimitiveVertices(type, primitiveCount);
    if (n == 0 || !_D9EnsureLayout(d)) return D9ERR_INVALIDCALL;
    // Two triangles from vertex 30 read vertices 30 to 35, hence the - 1. The check precedes the
    // loss test, so a wrong call fails even on a lost device.
    if (!_D9StreamsCover(d, startVertex, (int64_t)startVertex + n - 1)) return D9ERR_INVALIDCALL;
    if (d->lost != D9_OK) return D9_OK;
    // The two flags after the vertex count say whether the draw is indexed and whether it reads
    // user memory; the four draw calls differ in this pair.
    _D9Draw draw = {type, primitiveCount, n, false,   false, 0, startVertex, 0, 0,
                    0,    nullptr,        0, nullptr, 0};
    return _D9Submit(d, draw);
}

D9Result D9Device::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                                        uint32_t numVertices, uint32_t startIndex,
                                        uint32_t primitiveCount)
{
    _D9DeviceData* d = m_d;
    uint32_t n = _D9PrimitiveVertices(type, primitiveCount);
    if (n == 0 || !d->state.ib || !_D9EnsureLayout(d)) return D9ERR_INVALIDCALL;
    uint32_t lo = 0, hi = 0;
    if (!_D9IndexRange(d->state.ib, startIndex, n, &lo, &hi)) return D9ERR_INVALIDCALL;
    // The indices themselves decide what is read, whatever the vertex count claims.
    if (!_D9StreamsCover(d, (int64_t)baseVertex + lo, (int64_t)baseVertex + hi))
        return D9ERR_INVALIDCALL;
    if (d->lost != D9_OK) return D9_OK;
    // The vertex range handed on comes from the scan: lo = 4 and hi = 9 make 6 vertices.
    _D9Draw draw = {type, primitiveCount, n,          true,    false, baseVertex, 0,
                    lo,   hi - lo + 1,    startIndex, nullptr, 0,     nullptr,    0};
    (void)minIndex;
    (void)numVertices;
    return _D9Submit(d, draw);
}

// A user-pointer draw reads its vertices from memory in place of stream 0.
static bool _D9UserLayoutOk(const _D9Layout& l)
{
    // The caller passes a single vertex array, so an attribute on any other stream would have no
    // source.
    const _D9Attrib* attrs[] = {&l.position, &l.normal, &l.diffuse, &l.specular,
                                &l.tex[0],   &l.tex[1], &l.tex[2],  &l.tex[3],
                                &l.tex[4],   &l.tex[5], &l.tex[6],  &l.tex[7]};
    for (const _D9Attrib* a : attrs)
        if (a->present && a->stream != 0) return false;
    return true;
}

// After a user-pointer draw Direct3D leaves stream 0 and the index buffer unset. This runs on a
// lost device too, so the state a game sees does not depend on the loss.
static void _D9UnsetAfterUserDraw(D9Device* dev)
{
    dev->SetStreamSource(0, nullptr, 0, 0);
    dev->SetIndices(nullptr);
}

// The length of the caller's array cannot be checked here: it must hold as many vertices of stride
// bytes as the primitives need, for example 6 for two triangles of a list.
D9Result D9Device::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices,
                                   uint32_t stride)
{
    _D9DeviceData* d = m_d;
    uint32_t n = _D9PrimitiveVertices(type, primitiveCount);
    if (n == 0 || !vertices || stride == 0 || !_D9EnsureLayout(d) || !_D9UserLayoutOk(d->layout))
        return D9ERR_INVALIDCALL;
    if (d->lost == D9_OK)
    {
        d->dirty |= _D9D_INPUT; // stream 0 is replaced for this draw
        _D9Draw draw = {type, primitiveCount, n,      false,   true, 0, 0, 0, 0,
                        0,    vertices,       stride, nullptr, 0};
        _D9Submit(d, draw);
    }
    _D9UnsetAfterUserDraw(this);
    return D9_OK;
}

D9Result D9Device::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                          uint32_t primitiveCount, const void* indices,
                                          uint32_t indexFormat, const void* vertices,
                                          uint32_t stride)
{
    _D9DeviceData* d = m_d;
    uint32_t n = _D9PrimitiveVertices(type, primitiveCount);
    if (n == 0 || !indices || !vertices || stride == 0 || numVertices == 0 ||
        (indexFormat != D9FMT_INDEX16 && indexFormat != D9FMT_INDEX32) || !_D9EnsureLayout(d) ||
        !_D9UserLayoutOk(d->layout))
        return D9ERR_INVALIDCALL;
    // The caller's array holds minIndex + numVertices vertices: no index may point past it.
    for (uint32_t i = 0; i < n; ++i)
    {
        uint32_t v = indexFormat == D9FMT_INDEX16 ? ((const uint16_t*)indices)[i]
                                                  : ((const uint32_t*)indices)[i];
        // The first test keeps the unsigned subtraction from wrapping. With minIndex 10 and 5
        // vertices, 10 to 14 pass, and 15 fails because 15 - 10 = 5.
        if (v < minIndex || v - minIndex >= numVertices) return D9ERR_INVALIDCALL;
    }
    if (d->lost == D9_OK)
    {
        // The user array takes the place of stream 0, so the backend has to set up its vertex
        // input again.
        d->dirty |= _D9D_INPUT;
        _D9Draw draw = {type,     primitiveCount, n, true,     true,   0,       0,
                        minIndex, numVertices,    0, vertices, stride, indices, indexFormat};
        _D9Submit(d, draw);
    }
    _D9UnsetAfterUserDraw(this);
    return D9_OK;
}

// ---- What the recording backend saw ----

const std::vector<D9RecordEvent>& D9RecordEvents(D9Device* device)
{
    // Returns the live list, not a copy: later calls add to it and D9RecordClear empties it. The
    // device must not be null.
    return _D9Access::Data(device)->events;
}

const std::vector<D9DrawRecord>& D9RecordDraws(D9Device* device)
{
    return _D9Access::Data(device)->draws;
}

// Empties both lists, so that what follows can be looked at on its own. Device state and dirty
// bits are not touched.
void D9RecordClear(D9Device* device)
{
    _D9Access::Data(device)->events.clear();
    _D9Access::Data(device)->draws.clear();
}
