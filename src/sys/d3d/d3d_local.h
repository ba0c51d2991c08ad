// The device's own records: the state copy, dirty groups, state blocks and the
// backend interface that turns the state into pixels (GL) or records (tests).
#pragma once
#include <bitset>
#include <string>
#include <unordered_set>
#include <vector>

#include "sys/d3d/d3d.h"

#define _D9_RS_COUNT 256
#define _D9_TSS_COUNT 33
#define _D9_SAMP_COUNT 14
#define _D9_WORLDS 4
#define _D9_MAX_LIGHT_INDEX 4096

// Groups of state that a draw turns into backend state again when they changed.
enum : uint32_t
{
    _D9D_DEPTH = 1u << 0,
    _D9D_BLEND = 1u << 1,
    _D9D_ALPHATEST = 1u << 2,
    _D9D_RASTER = 1u << 3, // cull, fill, shade, dither
    _D9D_COLORMASK = 1u << 4,
    _D9D_STENCIL = 1u << 5,
    _D9D_FOG = 1u << 6,
    _D9D_LIGHTMODEL = 1u << 7, // lighting switch, ambient, specular, material sources
    _D9D_MATERIAL = 1u << 8,
    _D9D_LIGHTS = 1u << 9,
    _D9D_VIEW = 1u << 10,
    _D9D_WORLD = 1u << 11,
    _D9D_PROJ = 1u << 12,
    _D9D_VIEWPORT = 1u << 13,
    _D9D_SCISSOR = 1u << 14,
    _D9D_STAGES = 1u << 15, // any stage's operations, arguments or texture
    _D9D_TEXMATRIX = 1u << 16,
    _D9D_SAMPLERS = 1u << 17,
    _D9D_INPUT = 1u << 18, // FVF, declaration, streams, indices
    _D9D_SHADER = 1u << 19,
    _D9D_SHADERCONST = 1u << 20,
    _D9D_ALL = 0x1FFFFFu,
    _D9G_NONE = 0,               // stored, changes nothing drawn
    _D9G_UNMAPPED = 0xFFFFFFFEu, // stored and logged once when set to other than its default
    _D9G_INVALID = 0xFFFFFFFFu,  // no such code: stored and logged once
};

struct _D9LightSlot
{
    D9Light light;
    bool set, enabled;
};

struct _D9Stream
{
    D9VertexBuffer* vb;
    uint32_t offset, stride;
};

struct _D9State
{
    uint32_t rs[_D9_RS_COUNT];
    uint32_t tss[D9_MAX_STAGES][_D9_TSS_COUNT];
    uint32_t samp[D9_MAX_STAGES][_D9_SAMP_COUNT];
    D9Texture* tex[D9_MAX_STAGES];
    D9Matrix view, proj, world[_D9_WORLDS], texm[D9_MAX_STAGES];
    D9Material material;
    std::vector<_D9LightSlot> lights;
    uint32_t fvf;
    D9VertexDeclaration* decl;
    _D9Stream streams[D9_MAX_STREAMS];
    D9IndexBuffer* ib;
    D9Viewport viewport;
    D9WinRect scissor;
    D9VertexShader* vs;
    float vsConst[D9_VS_CONSTANTS][4];
    float clip[6][4];
};

// Which states a state block holds.
struct _D9StateMask
{
    std::bitset<_D9_RS_COUNT> rs;
    std::bitset<_D9_TSS_COUNT> tss[D9_MAX_STAGES];
    std::bitset<_D9_SAMP_COUNT> samp[D9_MAX_STAGES];
    uint32_t tex = 0, texm = 0, world = 0, streams = 0, clip = 0;
    bool view = false, proj = false, material = false, fvf = false, decl = false, ib = false;
    bool viewport = false, scissor = false, vs = false, ps = false;
    std::bitset<D9_VS_CONSTANTS> vsConst;
    std::vector<uint32_t> lightSet, lightEnable; // light indices, each at most once
};

struct _D9StateBlockData
{
    _D9StateMask mask;
    _D9State values; // the block's own copies; resources in it hold a reference
};

// The vertex layout of a draw, from the FVF or the declaration.
struct _D9Attrib
{
    bool present;
    uint8_t stream, type; // D9DECLTYPE_*
    uint16_t offset;
};

struct _D9Layout
{
    _D9Attrib position, normal, diffuse, specular;
    _D9Attrib tex[8];
    bool pretransformed; // XYZRHW or POSITIONT
    uint32_t fvfStride;  // FVF draws: the stride the FVF implies
};

struct _D9Draw
{
    uint32_t type, primitiveCount, vertexCount; // vertexCount: vertices (or indices) to read
    bool indexed, userPointer;
    int32_t baseVertex;
    uint32_t startVertex, minIndex, numVertices, startIndex;
    const void* upVertices; // user-pointer draws
    uint32_t upStride;
    const void* upIndices;
    uint32_t upIndexFormat;
};

class _D9Backend
{
public:
    virtual ~_D9Backend() {}
    virtual D9Result Init(D9Device* device, const D9PresentParams& params) = 0;
    virtual D9Result Reset(const D9PresentParams& params) = 0;
    virtual void BackBufferSize(uint32_t* w, uint32_t* h) = 0;
    virtual void Clear(const D9WinRect* rects, uint32_t count, uint32_t flags, D9Color color,
                       float z, uint32_t stencil) = 0;
    virtual void Draw(const _D9Draw& draw, uint32_t dirty) = 0;
    virtual D9Result Present(const D9WinRect* source, const D9WinRect* dest) = 0;
    virtual void SceneBegin() {}
    virtual void SceneEnd() {}
    // Reads the back (front false) or the last presented (front true) image as A8R8G8B8, top row
    // first.
    virtual int ReadImage(bool front, uint32_t w, uint32_t h, uint32_t* out) = 0;
    virtual void Forget(D9Resource* resource) = 0; // a resource goes away
    virtual void ForgetState() {} // something else drew: set everything again at the next draw
    virtual void Flush() {}       // draws held back go to the target now
    virtual uint32_t MaxTextureSize() = 0;
};

_D9Backend* _D9CreateGLBackend();
_D9Backend* _D9CreateRecordBackend();

struct _D9DeviceData
{
    D9Direct3D* d3d;
    _D9Backend* backend;
    int backendKind;
    D9PresentParams params;
    _D9State state;
    uint32_t dirty;
    uint32_t dirtyStages;   // bit n: stage n changed
    uint32_t dirtySamplers; // bit n: sampler n changed
    D9StateBlock* recording;
    bool inScene;
    bool frontCopy;       // D9SetFrontCopy
    bool mergeDraws;      // D9SetDrawMerging
    uint64_t targetDraws; // D9DebugTargetDraws
    D9Result lost;        // D9_OK, D9ERR_DEVICELOST or D9ERR_DEVICENOTRESET
    D9Surface* backBuffer;
    uint32_t vsConstHigh;                 // one past the highest shader constant ever set
    std::unordered_set<D9Resource*> live; // every resource made by this device
    int defaultPoolCount;                 // live resources in D9POOL_DEFAULT
    _D9Layout layout;
    bool layoutValid;
    std::vector<D9RecordEvent> events;
    std::vector<D9DrawRecord> draws;
};

// Private members of the public classes, for the device's own files.
struct _D9Access
{
    static _D9DeviceData* Data(D9Device* d) { return d->m_d; }
    static std::vector<uint8_t>& Bytes(D9Buffer* b) { return b->m_data; }
    static uint32_t IndexFormat(D9IndexBuffer* b) { return b->m_format; }
    static uint32_t& Backend(D9Buffer* b) { return b->m_backend; }
    static uint32_t& Backend(D9Texture* t) { return t->m_backend; }
    static uint32_t& Backend(D9VertexShader* s) { return s->m_backend; }
    static void TakeDirty(D9Buffer* b, uint32_t* begin, uint32_t* end)
    {
        *begin = b->m_dirtyBegin;
        *end = b->m_dirtyEnd;
        b->m_dirtyBegin = b->m_dirtyEnd = 0;
    }
    static uint32_t Version(D9Buffer* b) { return b->m_version; }
    static void SetBounds(D9Buffer* b, uint32_t stride, const float lo[3], const float hi[3])
    {
        b->m_boundsVersion = b->m_version;
        b->m_boundsStride = stride;
        for (int k = 0; k < 3; ++k) b->m_boundsLo[k] = lo[k], b->m_boundsHi[k] = hi[k];
    }
    // The box D9SetVertexBounds gave for vertices of this stride, while it holds.
    static bool Bounds(D9Buffer* b, uint32_t stride, float lo[3], float hi[3])
    {
        if (b->m_boundsVersion != b->m_version || b->m_boundsStride != stride) return false;
        for (int k = 0; k < 3; ++k) lo[k] = b->m_boundsLo[k], hi[k] = b->m_boundsHi[k];
        return true;
    }
    static uint32_t Version(D9Texture* t) { return t->m_version; }
    static std::vector<D9Texture::Level>& Levels(D9Texture* t) { return t->m_levels; }
    // The level's copy, made and cleared to zero when it has none yet.
    static uint8_t* LevelBits(D9Texture* t, uint32_t level)
    {
        D9Texture::Level& l = t->m_levels[level];
        if (l.bits.empty()) l.bits.assign(((size_t)l.pitch * l.height + 3) / 4, 0u);
        return (uint8_t*)l.bits.data();
    }
    static uint32_t Format(D9Texture* t) { return t->m_format; }
    static uint32_t Usage(D9Texture* t) { return t->m_usage; }
    static uint32_t Usage(D9Buffer* b) { return b->m_usage; }
    static const std::vector<char>& Text(D9VertexShader* s) { return s->m_text; }
    static const std::vector<D9VertexElement>& Elements(D9VertexDeclaration* d)
    {
        return d->m_elements;
    }
    static void Detach(D9Resource* r) { r->m_device = nullptr; }
    static void CountForReset(D9Resource* r)
    {
        r->m_countedForReset = true;
        Data(r->m_device)->defaultPoolCount++;
    }
    static D9IndexBuffer::IndexRange* Ranges(D9IndexBuffer* b) { return b->m_ranges; }
    static uint32_t& NextRange(D9IndexBuffer* b) { return b->m_nextRange; }
    static _D9StateBlockData* Block(D9StateBlock* b) { return b->m_data; }
    static D9Surface* NewBackBuffer(D9Device* dev, uint32_t w, uint32_t h, uint32_t format)
    {
        return new D9Surface(dev, w, h, format ? format : D9FMT_X8R8G8B8, D9POOL_DEFAULT, true);
    }
    static D9Device* NewDevice() { return new D9Device(); }
    static uint32_t Pool(D9Resource* r) { return r->m_pool; }
};

// Sets a new device up on its backend; D9_OK or the failure.
D9Result _D9DeviceInit(D9Device* dev, D9Direct3D* d3d, int backendKind, D9PresentParams* params);
bool _D9BackBufferRejected(uint32_t w, uint32_t h);
// The desktop mode of the backend; false when it cannot be read.
bool _D9DesktopMode(int backendKind, D9DisplayMode* mode);

inline _D9StateBlockData* _D9BlockData(D9StateBlock* b)
{
    return _D9Access::Block(b);
}
// Drops every reference a state holds and returns it to the defaults.
void _D9ResetState(_D9State* s);

// Codes, defaults and the groups they belong to (defaults.cpp).
void _D9DefaultState(_D9State* s);
uint32_t _D9RSGroup(uint32_t state);
uint32_t _D9TSSGroup(uint32_t type);
uint32_t _D9SampGroup(uint32_t type);
uint32_t _D9RSDefault(uint32_t state);
uint32_t _D9TSSDefault(uint32_t stage, uint32_t type);
uint32_t _D9SampDefault(uint32_t type);
void _D9IdentityMatrix(D9Matrix* m);

// Notes to the log hook; the Once form writes a key's note only the first time.
void _D9Log(const char* text);
void _D9LogOnce(uint64_t key, const char* text);
// Keys of _D9LogOnce: a kind and the code (and value) it is about.
inline uint64_t _D9Key(uint32_t kind, uint32_t code, uint32_t value = 0)
{
    return ((uint64_t)kind << 56) | ((uint64_t)(code & 0xFFFFFF) << 32) | value;
}
enum : uint32_t
{
    _D9K_RS = 1,
    _D9K_TSS,
    _D9K_SAMP,
    _D9K_TOP,
    _D9K_TA,
    _D9K_TRANSFORM,
    _D9K_FORMAT,
    _D9K_MISC,
};

// The vertex layout of the current FVF or declaration.
bool _D9BuildLayout(const _D9State& s, _D9Layout* out);
uint32_t _D9DeclTypeBytes(uint8_t type);                               // 0 for an unknown type
uint32_t _D9PrimitiveVertices(uint32_t type, uint32_t primitiveCount); // 0 for an unknown type
const char* _D9FormatName(uint32_t format);
// Whether a stage's colour or alpha operation reads the stage's texture.
bool _D9StageReadsTexture(const uint32_t* tss);
