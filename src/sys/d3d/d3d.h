// The graphics device: a Direct3D 9 stand-in over OpenGL 2.1 (compatibility
// profile, context from SDL2), with a recording backend for headless tests.
//
// Every device state lives in software, keyed by its published numeric code
// (d3dcodes.h) and starting from Direct3D 9's defaults; Get* reads that copy,
// state blocks record and apply it, Reset returns it to the defaults. The
// state is turned into GL only when something is drawn. Buffers and texture
// levels keep a CPU copy: Lock returns it (reads work), Unlock marks it for
// upload. The back buffer is kept across Present (the game never clears
// colour), is scaled and letterboxed to the window, and a copy of the last
// presented frame serves GetFrontBufferData. Matrices are row-vector (p' = p x M)
// as in Direct3D; clip depth is 0..1, remapped only when handed to GL.
//
// Method names, argument order and results follow Direct3D 9; resources are
// reference counted (Release deletes at zero) and the device holds a reference
// to whatever is bound to it.
//
// Left out (one line each):
// - cube and volume textures, render-target textures, SetRenderTarget, swap chains beyond 0;
// - pixel shaders (SetPixelShader accepts null only); vertex shaders are ARB program text;
// - patches, N-patches, tessellation, vertex blending, point sprites and point scaling;
// - user clip planes (stored, not applied); wrap modes D9RS_WRAP0..15 (stored, not applied);
// - bump mapping, D9TA_TEMP, D9TA_SPECULAR in stages, D9TSS_RESULTARG other than current;
// - D9FMT_P8 and compressed textures; the back buffer is always 8 bits per channel;
// - RHW other than 1 (pre-transformed vertices are drawn with w = 1);
// - flat shading takes the last vertex's colour (Direct3D takes the first);
// - a point or spot light's range cuts per draw call, by the bounds of the vertices drawn;
// - draws outside BeginScene/EndScene are drawn, not refused;
// - the front buffer of a windowed device is the game's own last frame, not the desktop.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "sys/d3d/d3d_codes.h"

struct SysWindow;

struct D9Vector3
{
    float x, y, z;
};

struct D9ColorValue
{
    float r, g, b, a;
};

// Row-vector matrix: element _ij of the Direct3D documentation is m[i-1][j-1].
struct D9Matrix
{
    float m[4][4];
};

struct D9Rect // a cleared rectangle (D3DRECT): x2 and y2 are exclusive
{
    int32_t x1, y1, x2, y2;
};

struct D9WinRect // a window rectangle (RECT): right and bottom are exclusive
{
    int32_t left, top, right, bottom;
};

struct D9Viewport
{
    uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct D9Light
{
    uint32_t Type; // D9LIGHT_*
    D9ColorValue Diffuse, Specular, Ambient;
    D9Vector3 Position;  // world space
    D9Vector3 Direction; // world space, towards where the light shines
    float Range;         // no light reaches beyond it (point and spot)
    float Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct D9Material
{
    D9ColorValue Diffuse, Ambient, Specular, Emissive;
    float Power;
};

struct D9DisplayMode
{
    uint32_t Width, Height, RefreshRate, Format;
};

struct D9PresentParams
{
    uint32_t BackBufferWidth, BackBufferHeight; // 0 x 0 when windowed: the client area
    uint32_t BackBufferFormat;
    uint32_t BackBufferCount;
    uint32_t MultiSampleType, MultiSampleQuality;
    uint32_t SwapEffect;
    SysWindow* hDeviceWindow;
    int32_t Windowed;
    int32_t EnableAutoDepthStencil;
    uint32_t AutoDepthStencilFormat;
    uint32_t Flags;
    uint32_t FullScreen_RefreshRateInHz;
    uint32_t PresentationInterval;
};

struct D9Caps
{
    uint32_t DeviceType, AdapterOrdinal;
    uint32_t MaxTextureWidth, MaxTextureHeight;
    uint32_t MaxActiveLights, MaxSimultaneousTextures, MaxTextureBlendStages;
    uint32_t MaxStreams, MaxVertexIndex, MaxPrimitiveCount, MaxVertexShaderConst;
    uint32_t VertexShaderVersion, PixelShaderVersion;
};

struct D9SurfaceDesc
{
    uint32_t Format, Type, Usage, Pool, MultiSampleType, MultiSampleQuality, Width, Height;
};

struct D9LockedRect
{
    int32_t Pitch; // bytes from one row to the next
    void* pBits;
};

struct D9VertexBufferDesc
{
    uint32_t Format, Type, Usage, Pool, Size, FVF;
};

struct D9IndexBufferDesc
{
    uint32_t Format, Type, Usage, Pool, Size;
};

struct D9VertexElement
{
    uint16_t Stream, Offset;
    uint8_t Type, Method, Usage, UsageIndex;
};
#define D9DECL_END()                                                                               \
    {                                                                                              \
        0xFF, 0, D9DECLTYPE_UNUSED, 0, 0, 0                                                        \
    }

#define D9_MAX_STAGES 8  // texture stages and samplers
#define D9_MAX_STREAMS 4 // vertex streams
#define D9_MAX_LIGHTS 8  // lights enabled at once
#define D9_VS_CONSTANTS 256

class D9Device;
class D9PixelShader; // never created: pixel shaders are left out

// Reference counting shared by every object of the device.
class D9Resource
{
public:
    uint32_t AddRef();
    uint32_t Release(); // deletes the object when the count reaches 0; returns the new count
    D9Device* GetDevice() const { return m_device; }

protected:
    explicit D9Resource(D9Device* device);
    virtual ~D9Resource();
    D9Resource(const D9Resource&) = delete;
    D9Resource& operator=(const D9Resource&) = delete;
    D9Device* m_device;
    uint32_t m_refs = 1;
    uint32_t m_pool = D9POOL_MANAGED;
    bool m_countedForReset = false; // a D9POOL_DEFAULT resource that Reset waits for
    friend class D9Device;
    friend struct _D9Access;
};

// What vertex and index buffers share: the CPU copy and its locks.
class D9Buffer : public D9Resource
{
public:
    // size 0 locks from offset to the end; the pointer is the CPU copy, readable too.
    D9Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    D9Result Unlock();

protected:
    D9Buffer(D9Device* device, uint32_t length, uint32_t usage, uint32_t pool);
    friend struct _D9Access;
    std::vector<uint8_t> m_data;
    uint32_t m_usage;
    uint32_t m_lockOffset = 0, m_lockSize = 0, m_lockFlags = 0;
    bool m_locked = false;
    uint32_t m_dirtyBegin = 0, m_dirtyEnd = 0; // byte range waiting for upload
    uint32_t m_version = 1;                    // bumped at every writing unlock
    uint32_t m_backend = 0;                    // the backend's name for it
    // D9SetVertexBounds: the box of the positions of the version it names.
    uint32_t m_boundsVersion = 0, m_boundsStride = 0;
    float m_boundsLo[3] = {}, m_boundsHi[3] = {};
};

class D9VertexBuffer : public D9Buffer
{
public:
    D9Result GetDesc(D9VertexBufferDesc* desc);

private:
    D9VertexBuffer(D9Device* device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool);
    friend class D9Device;
    friend struct _D9Access;
    uint32_t m_fvf;
};

class D9IndexBuffer : public D9Buffer
{
public:
    D9Result GetDesc(D9IndexBufferDesc* desc);

private:
    D9IndexBuffer(D9Device* device, uint32_t length, uint32_t usage, uint32_t format,
                  uint32_t pool);
    friend class D9Device;
    friend struct _D9Access;
    uint32_t m_format;
    // The smallest and largest index of recently drawn ranges, valid for m_version.
    struct IndexRange
    {
        uint32_t start, count, version, lo, hi;
    };
    IndexRange m_ranges[8] = {};
    uint32_t m_nextRange = 0;
};

// An allocator whose new elements are left unwritten, for storage that is filled at once:
// clearing it first would touch every page twice.
template <class T> struct D9NoClearAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = D9NoClearAllocator<U>;
    };
    D9NoClearAllocator() = default;
    template <class U> D9NoClearAllocator(const D9NoClearAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new ((void*)p) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new ((void*)p) U(std::forward<Args>(args)...);
    }
};

// 32-bit texels (0xAARRGGBB words), rows top-down: a decoded image or a texture level's copy.
typedef std::vector<uint32_t, D9NoClearAllocator<uint32_t>> D9Texels;

// A 2D texture with a chain of levels, each with its CPU copy. A level's copy is made when it
// is first locked or drawn, cleared to zero, unless the level has been handed its texels.
class D9Texture : public D9Resource
{
public:
    uint32_t GetLevelCount();
    D9Result GetLevelDesc(uint32_t level, D9SurfaceDesc* desc);
    // rect null locks the whole level; pBits points at the rectangle's first texel.
    D9Result LockRect(uint32_t level, D9LockedRect* locked, const D9WinRect* rect, uint32_t flags);
    D9Result UnlockRect(uint32_t level);
    // Not in Direct3D: the level takes texels (width x height, rows packed) as its copy, as a
    // whole-level lock, write and unlock would leave it, without copying; 32-bit formats only,
    // the level unlocked. texels is left empty.
    D9Result TakeLevelTexels(uint32_t level, D9Texels* texels);

private:
    struct Level
    {
        uint32_t width, height, pitch;
        D9Texels bits; // pitch x height bytes in whole words; empty until first needed
        bool filled;   // written at least once: levels never written are not sampled
        bool dirty;    // waiting for upload
        bool locked;
        uint32_t lockFlags;
    };
    D9Texture(D9Device* device, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage,
              uint32_t format, uint32_t pool);
    ~D9Texture() override;
    friend class D9Device;
    friend struct _D9Access;
    std::vector<Level> m_levels;
    uint32_t m_usage, m_format;
    uint32_t m_version = 1; // bumped at every writing unlock
    uint32_t m_backend = 0;
};

// An off-screen surface (capture scratch) or the back buffer.
class D9Surface : public D9Resource
{
public:
    D9Result GetDesc(D9SurfaceDesc* desc);
    D9Result LockRect(D9LockedRect* locked, const D9WinRect* rect, uint32_t flags);
    D9Result UnlockRect();

private:
    D9Surface(D9Device* device, uint32_t w, uint32_t h, uint32_t format, uint32_t pool,
              bool backBuffer);
    ~D9Surface() override;
    friend class D9Device;
    friend struct _D9Access;
    uint32_t m_width, m_height, m_format, m_pitch;
    std::vector<uint8_t> m_bits; // empty for the back buffer, which cannot be locked
    bool m_backBuffer, m_locked = false;
};

class D9VertexDeclaration : public D9Resource
{
public:
    // elements null: count gets the number of elements including the end marker.
    D9Result GetDeclaration(D9VertexElement* elements, uint32_t* count);

private:
    D9VertexDeclaration(D9Device* device, const D9VertexElement* elements, uint32_t count);
    friend class D9Device;
    friend struct _D9Access;
    std::vector<D9VertexElement> m_elements; // without the end marker
};

// A vertex program: "!!ARBvp1.0" text, as the shader assembler produces it.
class D9VertexShader : public D9Resource
{
public:
    D9Result GetFunction(void* data, uint32_t* size); // the text with its terminating 0

private:
    D9VertexShader(D9Device* device, const char* text);
    ~D9VertexShader() override;
    friend class D9Device;
    friend struct _D9Access;
    std::vector<char> m_text;
    uint32_t m_backend = 0;
};

struct _D9StateBlockData;

// A set of states and their values: recorded, captured and applied again.
class D9StateBlock : public D9Resource
{
public:
    D9Result Capture(); // reads the device's current values of exactly its states
    D9Result Apply();   // sets its states on the device

private:
    explicit D9StateBlock(D9Device* device);
    ~D9StateBlock() override;
    friend class D9Device;
    friend struct _D9Access;
    _D9StateBlockData* m_data;
};

struct _D9DeviceData;

class D9Device : public D9Resource
{
public:
    D9Result TestCooperativeLevel(); // D9_OK, D9ERR_DEVICELOST or D9ERR_DEVICENOTRESET
    D9Result GetDeviceCaps(D9Caps* caps);
    D9Result GetDisplayMode(uint32_t swapChain, D9DisplayMode* mode);
    uint32_t GetAvailableTextureMem();
    D9Result EvictManagedResources();
    // Needs every D9POOL_DEFAULT resource released first; returns the states to the defaults.
    D9Result Reset(D9PresentParams* params);
    // Shows the back buffer (kept as it is); D9ERR_DEVICELOST while the device is lost.
    D9Result Present(const D9WinRect* source, const D9WinRect* dest, SysWindow* overrideWindow,
                     const void* dirtyRegion);
    D9Result GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, D9Surface** out);
    D9Result GetRenderTarget(uint32_t index, D9Surface** out);
    D9Result GetRenderTargetData(D9Surface* renderTarget, D9Surface* dest); // back buffer into dest
    D9Result GetFrontBufferData(uint32_t swapChain, D9Surface* dest);       // last frame, A8R8G8B8

    // A levels count of 0 makes the full chain
    D9Result CreateTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, uint32_t format,
                           uint32_t pool, D9Texture** out, void* shared);
    D9Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                D9VertexBuffer** out, void* shared);
    D9Result CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                               D9IndexBuffer** out, void* shared);
    D9Result CreateOffscreenPlainSurface(uint32_t w, uint32_t h, uint32_t format, uint32_t pool,
                                         D9Surface** out, void* shared);
    D9Result CreateVertexDeclaration(const D9VertexElement* elements, D9VertexDeclaration** out);
    D9Result CreateVertexShader(const uint32_t* function, D9VertexShader** out); // ARB program text
    D9Result CreateStateBlock(uint32_t type, D9StateBlock** out); // D9SBT_*: captures now
    D9Result BeginStateBlock(); // state calls from here on go into the block, not the device
    D9Result EndStateBlock(D9StateBlock** out);

    D9Result BeginScene();
    D9Result EndScene();
    // Clears the viewport (or these rectangles of it); flags D9CLEAR_*.
    D9Result Clear(uint32_t count, const D9Rect* rects, uint32_t flags, D9Color color, float z,
                   uint32_t stencil);

    D9Result SetTransform(uint32_t state, const D9Matrix* matrix);
    D9Result GetTransform(uint32_t state, D9Matrix* matrix);
    D9Result MultiplyTransform(uint32_t state, const D9Matrix* matrix); // state := matrix x state
    D9Result SetViewport(const D9Viewport* viewport);
    D9Result GetViewport(D9Viewport* viewport);
    D9Result SetMaterial(const D9Material* material);
    D9Result GetMaterial(D9Material* material);
    D9Result SetLight(uint32_t index, const D9Light* light);
    D9Result GetLight(uint32_t index, D9Light* light);
    D9Result LightEnable(uint32_t index, int32_t enable); // an unset light gets the default one
    D9Result GetLightEnable(uint32_t index, int32_t* enable);
    D9Result SetClipPlane(uint32_t index, const float* plane);
    D9Result GetClipPlane(uint32_t index, float* plane);
    D9Result SetRenderState(uint32_t state, uint32_t value);
    D9Result GetRenderState(uint32_t state, uint32_t* value);
    D9Result SetTexture(uint32_t stage, D9Texture* texture);
    D9Result GetTexture(uint32_t stage, D9Texture** texture); // adds a reference
    D9Result SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    D9Result GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value);
    D9Result SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    D9Result GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value);
    D9Result SetScissorRect(const D9WinRect* rect);
    D9Result GetScissorRect(D9WinRect* rect);

    D9Result SetFVF(uint32_t fvf); // also unsets the declaration
    D9Result GetFVF(uint32_t* fvf);
    D9Result SetVertexDeclaration(D9VertexDeclaration* decl); // also sets the FVF to 0
    D9Result GetVertexDeclaration(D9VertexDeclaration** decl);
    D9Result SetVertexShader(D9VertexShader* shader);
    D9Result GetVertexShader(D9VertexShader** shader);
    D9Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count);
    D9Result GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count);
    D9Result SetPixelShader(D9PixelShader* shader); // null only
    D9Result GetPixelShader(D9PixelShader** shader);
    D9Result SetStreamSource(uint32_t stream, D9VertexBuffer* vb, uint32_t offset, uint32_t stride);
    D9Result GetStreamSource(uint32_t stream, D9VertexBuffer** vb, uint32_t* offset,
                             uint32_t* stride);
    D9Result SetIndices(D9IndexBuffer* ib);
    D9Result GetIndices(D9IndexBuffer** ib);

    D9Result DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    // Index i reads vertex baseVertex + i; vertices minIndex .. minIndex + numVertices - 1 are
    // used.
    D9Result DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                                  uint32_t numVertices, uint32_t startIndex,
                                  uint32_t primitiveCount);
    // From caller memory; afterwards stream 0 and the indices are unset, as in Direct3D.
    D9Result DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices,
                             uint32_t stride);
    D9Result DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                    uint32_t primitiveCount, const void* indices,
                                    uint32_t indexFormat, const void* vertices, uint32_t stride);

private:
    D9Device();
    ~D9Device() override;
    friend class D9Direct3D;
    friend class D9Resource;
    friend struct _D9Access;
    _D9DeviceData* m_d;
};

// The Direct3D object: adapter 0 and its one device type.
class D9Direct3D : public D9Resource
{
public:
    uint32_t GetAdapterCount();
    D9Result GetAdapterDisplayMode(uint32_t adapter, D9DisplayMode* mode); // the desktop
    D9Result GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D9Caps* caps);
    D9Result CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                               uint32_t usage, uint32_t resourceType, uint32_t checkFormat);
    D9Result CreateDevice(uint32_t adapter, uint32_t deviceType, SysWindow* focusWindow,
                          uint32_t behaviorFlags, D9PresentParams* params, D9Device** out);

private:
    D9Direct3D();
    friend D9Direct3D* D9Create(uint32_t sdkVersion);
    int m_backend;
};

D9Direct3D* D9Create(uint32_t sdkVersion); // null unless sdkVersion is D9_SDK_VERSION

// Bytes of one vertex of a flexible vertex format; 0 for a format with no position.
uint32_t D9FVFStride(uint32_t fvf);
// Bytes per texel of a texture format; 0 for formats the device cannot hold.
uint32_t D9FormatBytes(uint32_t format);

// ---- Test seams ----
#define D9BACKEND_GL 0
#define D9BACKEND_RECORD 1
// The backend of the Direct3D objects created from now on (KK_D3D_BACKEND=record sets the default).
void D9SetBackend(int backend);
int D9GetBackend();
// Where the device's notes go (codes it does not draw, each logged once); null: stderr.
typedef void (*D9LogHook)(const char* text);
void D9SetLogHook(D9LogHook hook);
// A note from the stand-ins (a texture file refused, say) to the same place.
void D9LogNote(const char* text);
// Present waits for the 60 Hz beat when the display has no vertical sync (on by default).
void D9SetPresentPacing(int on);
// Frames that a test plays but does not look at: while on, the GL device takes every state,
// buffer and texture as it would but draws, clears and presents no pixel, so that such a frame
// costs the driver little. A frame drawn so cannot be read: the read fails, and
// D9LightFramesRead counts such reads since the start. Off by default.
void D9SetLightFrames(int on);
int D9LightFramesRead();
// On (the default): the presented frame is copied aside when the next frame starts drawing
// over it, so that the front buffer can be read at any time. Off: no copy; the front buffer
// reads the back buffer until the next frame draws or clears colour, and fails after that.
void D9SetFrontCopy(D9Device* device, int on);
// On (the default): consecutive indexed triangle lists drawn with the same state reach GL as
// one draw, in their order, with the same pixels. Off: every draw is its own.
void D9SetDrawMerging(D9Device* device, int on);
// The smallest box of the positions of a vertex buffer as last written: every vertex of stride
// bytes from the buffer's start, its position the first three floats. Lit draws from the buffer
// then cut their lights by it before reading any position; it holds until the buffer is written
// next.
void D9SetVertexBounds(D9VertexBuffer* vb, uint32_t stride, const float lo[3], const float hi[3]);
// Makes the device report itself lost: D9ERR_DEVICELOST (lost, not resettable yet),
// D9ERR_DEVICENOTRESET (lost, Reset may be called now) or D9_OK.
void D9DebugSetLost(D9Device* device, D9Result state);
// A back-buffer size the screen "cannot show": Reset and CreateDevice with it fail (0, 0: none).
void D9DebugRejectBackBuffer(uint32_t width, uint32_t height);
// The recording backend's desktop mode; null makes the desktop query fail.
void D9DebugSetDesktopMode(const D9DisplayMode* mode);
// Draw calls the device has handed to its target (GL, or the recording) since it was made;
// draws held back are handed over first.
uint64_t D9DebugTargetDraws(D9Device* device);
// The recording backend's largest texture side (4096 unless set).
void D9DebugSetMaxTextureSize(uint32_t size);

// The measuring stick of the device's cost: the same draws of indexed triangle lists straight in
// GL on the GL backend's context, with GL copies of a vertex buffer (x, y, z, colour, u, v), a
// 16-bit index buffer and A8R8G8B8 textures; afterwards the device sets all its state again.
struct D9PlainDraw
{
    uint32_t texture; // index into the textures given at creation, modulated by the colour
    bool blend, cull; // source-alpha blending; counter-clockwise culling
    D9Matrix world;
    int32_t baseVertex;
    uint32_t minIndex, numVertices, startIndex, primitiveCount;
};
struct D9PlainGL;
// Null off the GL backend or for other formats
D9PlainGL* D9PlainGLCreate(D9Device* device, D9VertexBuffer* vb, D9IndexBuffer* ib,
                           D9Texture* const* textures, uint32_t count);
void D9PlainGLDraw(D9PlainGL* plain, const D9Matrix* view, const D9Matrix* proj,
                   const D9PlainDraw* draws, uint32_t count);
void D9PlainGLDestroy(D9PlainGL* plain);
void D9DebugFinish(D9Device* device); // waits until GL has drawn everything asked of it

// What the recording backend saw.
enum : uint32_t
{
    D9REC_CLEAR = 1,
    D9REC_BEGINSCENE,
    D9REC_ENDSCENE,
    D9REC_DRAW,
    D9REC_PRESENT,
    D9REC_RESET,
};

struct D9RecordEvent
{
    uint32_t kind;       // D9REC_*
    uint32_t clearFlags; // D9REC_CLEAR: the flags, colour, depth and rectangle count
    D9Color clearColor;
    float clearZ;
    uint32_t clearRects;
    int32_t draw; // D9REC_DRAW: the index into D9RecordDraws
};

struct D9DrawRecord
{
    uint32_t primitiveType, primitiveCount;
    bool indexed, userPointer;
    int32_t baseVertex;
    uint32_t startVertex, minIndex, numVertices, startIndex;
    uint32_t fvf;
    const D9VertexDeclaration* decl;
    const D9VertexShader* shader;
    const D9VertexBuffer* stream0;
    uint32_t stream0Offset, stride;
    const D9IndexBuffer* indices;
    const D9Texture* textures[D9_MAX_STAGES];
    uint32_t rs[256];
    uint32_t tss[D9_MAX_STAGES][33];
    uint32_t samp[D9_MAX_STAGES][14];
    D9Matrix world, view, projection;
    D9Material material;
    int lightCount; // lights enabled at the draw, in index order
    uint32_t lightIndex[D9_MAX_LIGHTS];
    D9Light lights[D9_MAX_LIGHTS];
    float vsConst[8][4];           // c0..c7 when a shader is set
    std::vector<uint8_t> vertices; // user-pointer draws: the vertex bytes drawn
};

const std::vector<D9RecordEvent>& D9RecordEvents(D9Device* device);
const std::vector<D9DrawRecord>& D9RecordDraws(D9Device* device);
void D9RecordClear(D9Device* device);
