// The GL backend: OpenGL 2.1 compatibility profile, context from SDL2.
// The back buffer is an FBO that Present copies (or scales) onto the window and
// keeps; a second FBO holds the last presented frame once the next frame draws
// over it, when front copies are on. The device's state is turned
// into fixed-function GL at each draw, for the groups that changed, and GL
// calls are skipped when the value is already in place.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "sys/d3d/d3d_local.h"
#include "sys/d3d/d3d_translate.h"
#include "sys/window/syswindow.h"

static bool s_pacing = true;

// The vertex-program calls are an extension: the GL library need not export them.
static PFNGLGENPROGRAMSARBPROC _glGenProgramsARB;
static PFNGLDELETEPROGRAMSARBPROC _glDeleteProgramsARB;
static PFNGLBINDPROGRAMARBPROC _glBindProgramARB;
static PFNGLPROGRAMSTRINGARBPROC _glProgramStringARB;
static PFNGLPROGRAMENVPARAMETER4FVARBPROC _glProgramEnvParameter4fvARB;

// Mesa's way of storing an FBO top row first, as it stores the window.
static PFNGLFRAMEBUFFERPARAMETERIPROC _glFramebufferParameteri;
#ifndef GL_FRAMEBUFFER_FLIP_Y_MESA
#define GL_FRAMEBUFFER_FLIP_Y_MESA 0x8BBB
#endif

static bool _D9LoadProgramCalls()
{
    _glGenProgramsARB = (PFNGLGENPROGRAMSARBPROC)SDL_GL_GetProcAddress("glGenProgramsARB");
    _glDeleteProgramsARB = (PFNGLDELETEPROGRAMSARBPROC)SDL_GL_GetProcAddress("glDeleteProgramsARB");
    _glBindProgramARB = (PFNGLBINDPROGRAMARBPROC)SDL_GL_GetProcAddress("glBindProgramARB");
    _glProgramStringARB = (PFNGLPROGRAMSTRINGARBPROC)SDL_GL_GetProcAddress("glProgramStringARB");
    _glProgramEnvParameter4fvARB =
        (PFNGLPROGRAMENVPARAMETER4FVARBPROC)SDL_GL_GetProcAddress("glProgramEnvParameter4fvARB");
    return _glGenProgramsARB && _glDeleteProgramsARB && _glBindProgramARB && _glProgramStringARB &&
           _glProgramEnvParameter4fvARB;
}

void D9SetPresentPacing(int on)
{
    s_pacing = on != 0;
}

static uint64_t _D9NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

// How a format is handed to GL.
struct _D9GLFormat
{
    GLint internal;
    GLenum format, type;
};

static bool _D9GLTexFormat(uint32_t f, _D9GLFormat* out)
{
    switch (f)
    {
        case D9FMT_A8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_X8R8G8B8: *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_A8B8G8R8: *out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_X8B8G8R8: *out = {GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_R8G8B8: *out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_R5G6B5: *out = {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
        case D9FMT_X1R5G5B5: *out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
        case D9FMT_A1R5G5B5:
            *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
            return true;
        case D9FMT_A4R4G4B4: *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV}; return true;
        case D9FMT_X4R4G4B4: *out = {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV}; return true;
        case D9FMT_A8: *out = {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_L8: *out = {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_A8L8:
            *out = {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
            return true;
        default: return false;
    }
}

// The sampler values a texture object was last given.
struct _D9GLSampler
{
    GLint wrapS, wrapT, mag, min, base;
    float bias, aniso;
    uint32_t border;
};

struct _D9GLTexture
{
    GLuint name;
    uint32_t version;  // the CPU copy's version last uploaded
    bool created;      // levels allocated on the GL side
    _D9GLSampler samp; // what the texture object holds now
};

struct _D9GLBuffer
{
    GLuint name;
    bool created;
};

// One array pointer as GL holds it.
struct _D9GLArray
{
    bool on;
    GLint size;
    GLenum type;
    GLsizei stride;
    GLuint buffer;
    const void* ptr;
    bool operator==(const _D9GLArray& o) const
    {
        return on == o.on && (!on || (size == o.size && type == o.type && stride == o.stride &&
                                      buffer == o.buffer && ptr == o.ptr));
    }
};

// Bounds of the positions of a vertex range of a buffer's version.
struct _D9GLBounds
{
    uint32_t version, first, last;
    float lo[3], hi[3];
};

class _D9GLBackend : public _D9Backend
{
public:
    ~_D9GLBackend() override;
    D9Result Init(D9Device* device, const D9PresentParams& params) override;
    D9Result Reset(const D9PresentParams& params) override;
    void BackBufferSize(uint32_t* w, uint32_t* h) override
    {
        *w = m_w;
        *h = m_h;
    }
    void Clear(const D9WinRect* rects, uint32_t count, uint32_t flags, D9Color color, float z,
               uint32_t stencil) override;
    void Draw(const _D9Draw& draw, uint32_t dirty) override;
    D9Result Present(const D9WinRect* source, const D9WinRect* dest) override;
    int ReadImage(bool front, uint32_t w, uint32_t h, uint32_t* out) override;
    void Forget(D9Resource* resource) override;
    void ForgetState() override { ResetCache(); }
    void Flush() override { FlushBatch(); }
    uint32_t MaxTextureSize() override { return m_maxTexture; }

private:
    bool Batchable(const _D9Draw& draw) const;
    bool Joins(const _D9Draw& draw, uint32_t dirty) const;
    void StartBatch(const _D9Draw& draw);
    void JoinBatch(const _D9Draw& draw);
    void AppendIndices(const _D9Draw& draw);
    void FlushBatch();
    bool MakeTargets(uint32_t w, uint32_t h);
    void FlipY();
    void KeepFront(); // copies the presented frame aside before the back buffer changes
    void FreeTargets();
    void SetWindowMode(bool windowed);
    void ResetCache();
    void Enable(GLenum cap, bool on);
    void ActiveUnit(uint32_t unit);
    void ClientUnit(uint32_t unit);
    void ApplyRaster(const _D9State& s);
    void ApplyDepth(const _D9State& s);
    void ApplyBlend(const _D9State& s);
    void ApplyStencil(const _D9State& s);
    void ApplyFog(const _D9State& s);
    void ApplyLightModel(const _D9State& s);
    void ApplyLights(const _D9State& s);
    void ApplyTransforms(const _D9State& s, uint32_t dirty);
    void ApplyStages(const _D9State& s, uint32_t dirty);
    void ApplySampler(_D9GLTexture& t, const uint32_t* samp);
    void ApplyTexMatrices(const _D9State& s);
    void ApplyShader(const _D9State& s, uint32_t dirty);
    void ApplyInput(const _D9State& s, const _D9Draw& draw);
    void SetArray(int slot, const _D9GLArray& a);
    void CutLightsByRange(const _D9State& s, const _D9Draw& draw);
    bool DrawBounds(const _D9State& s, const _D9Draw& draw, float lo[3], float hi[3]);
    bool BufferBounds(const _D9State& s, const _D9Draw& draw, float lo[3], float hi[3]);
    _D9GLTexture* Texture(D9Texture* t);
    void UploadTexture(D9Texture* t, _D9GLTexture& gt);
    GLuint Buffer(D9Buffer* b, GLenum target, bool dynamic);
    GLuint Program(D9VertexShader* vs);

    D9Device* m_dev = nullptr;
    SDL_Window* m_win = nullptr;
    SDL_GLContext m_ctx = nullptr;
    uint32_t m_w = 0, m_h = 0;
    uint32_t m_format = D9FMT_X8R8G8B8;
    GLuint m_fbo = 0, m_color = 0, m_depth = 0, m_frontFbo = 0,
           m_frontColor = 0; // colour: textures
    GLuint m_white = 0;
    bool m_windowed = true;
    bool m_baseVertex = false, m_addAti = false, m_aniso = false, m_vp = false;
    float m_maxAniso = 1.0f;
    uint32_t m_maxTexture = 4096;
    bool m_pace = false;
    bool m_frontPending = false; // the back buffer still holds the last presented frame
    bool m_frontKept = true;     // the front copy holds the last presented frame
    bool m_flipY = false;        // targets can be stored top row first, as the window is
    bool m_stencil = false;      // the device's depth buffer has stencil bits
    uint64_t m_nextBeat = 0;

    // What GL holds now.
    std::unordered_map<GLenum, bool> m_caps;
    uint32_t m_activeUnit = 0xFFFFFFFFu, m_clientUnit = 0xFFFFFFFFu;
    _D9StageSetup m_units[D9_MAX_STAGES];
    bool m_unitValid[D9_MAX_STAGES];
    GLuint m_unitTex[D9_MAX_STAGES];
    uint32_t m_unitFactor[D9_MAX_STAGES];
    uint32_t m_unitGen[D9_MAX_STAGES];
    _D9GLArray m_arrays[4 + D9_MAX_STAGES]; // position, normal, colour, specular, texture units
    D9Matrix m_texMat[D9_MAX_STAGES];
    bool m_texMatValid[D9_MAX_STAGES];
    GLuint m_elements = 0xFFFFFFFFu; // the index buffer bound
    bool m_pretransformed = false, m_lit = false, m_shaderOn = false;
    bool m_colorStale = true, m_normalStale = true;
    uint32_t m_texStale = 0xFF; // units whose current coordinate may not be (0, 0, 0, 1)
    int m_glLights = 0;         // GL lights set up from the enabled device lights
    const D9Light* m_lightSrc[D9_MAX_LIGHTS];
    bool m_lightOn[D9_MAX_LIGHTS];
    uint32_t m_colorMaterial = 0; // the colour-material mode in use, 0 for none
    bool m_layoutHasDiffuse = false;
    std::vector<_D9GLTexture> m_textures; // by the texture's backend number - 1
    std::vector<uint32_t> m_freeTextures;
    std::unordered_map<D9Buffer*, _D9GLBuffer> m_buffers;
    std::unordered_map<D9Buffer*, std::vector<_D9GLBounds>> m_bounds;
    std::unordered_map<D9VertexShader*, GLuint> m_programs;

    // Consecutive indexed triangle lists drawn with the same state go to GL as one draw.
    // The first waits, its state already in GL; each next one that finds nothing changed
    // joins it. Anything else that reaches GL draws the batch first.
    struct Batch
    {
        int count = 0;   // draws waiting; 0: none
        _D9Draw first;   // as the device gave it
        GLuint elements; // the index buffer the first draws from alone
        _D9State state;  // the state they are drawn with (lights left out)
        uint32_t versions[D9_MAX_STREAMS + 1 + D9_MAX_STAGES]; // streams, indices, textures
        std::vector<uint32_t> indices; // every draw's indices plus its base vertex, once joined
        uint32_t lo, hi;               // the vertices they reach
    } m_batch;
};

_D9Backend* _D9CreateGLBackend()
{
    return new _D9GLBackend();
}

// ---- Context, targets, present ----

static bool _D9HasExtension(const char* name)
{
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    if (n > 0 && glGetError() == GL_NO_ERROR)
    {
        for (GLint i = 0; i < n; ++i)
            if (strcmp((const char*)glGetStringi(GL_EXTENSIONS, i), name) == 0) return true;
        return false;
    }
    glGetError();
    const char* all = (const char*)glGetString(GL_EXTENSIONS);
    if (!all) return false;
    size_t len = strlen(name);
    for (const char* p = strstr(all, name); p; p = strstr(p + len, name))
        if ((p == all || p[-1] == ' ') && (p[len] == ' ' || p[len] == 0)) return true;
    return false;
}

// The GL driver's modules stay loaded to the end of the process, also when the display
// closes: unloading gains nothing at exit, and leak checks can still name their memory.
static int _D9HoldModule(dl_phdr_info* info, size_t, void*)
{
    const char* n = info->dlpi_name;
    if (n && (strstr(n, "_dri.so") || strstr(n, "libgallium") || strstr(n, "libGLX_mesa")))
        dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// GL's depth buffer always has stencil bits; the device's only with these formats.
static bool _D9HasStencil(const D9PresentParams& p)
{
    uint32_t f = p.AutoDepthStencilFormat;
    return p.EnableAutoDepthStencil && (f == D9FMT_D24S8 || f == D9FMT_D15S1);
}

D9Result _D9GLBackend::Init(D9Device* device, const D9PresentParams& params)
{
    m_dev = device;
    m_win = (SDL_Window*)SysWindowNative(params.hDeviceWindow);
    if (!m_win || !(SDL_GetWindowFlags(m_win) & SDL_WINDOW_OPENGL))
    {
        _D9Log("no GL window to draw in");
        return D9ERR_NOTAVAILABLE;
    }
    // The GL library stays loaded for the life of the process once a device has used it:
    // unloading and reloading it with every window gains nothing.
    static bool held = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)held;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    m_ctx = SDL_GL_CreateContext(m_win);
    if (!m_ctx)
    {
        char note[200];
        snprintf(note, sizeof note, "no GL context: %s", SDL_GetError());
        _D9Log(note);
        return D9ERR_NOTAVAILABLE;
    }
    SDL_GL_MakeCurrent(m_win, m_ctx);
    dl_iterate_phdr(_D9HoldModule, nullptr);
    int major = 0, minor = 0;
    const char* version = (const char*)glGetString(GL_VERSION);
    if (!version || sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 21 ||
        !(major >= 3 || _D9HasExtension("GL_ARB_framebuffer_object")))
    {
        _D9Log("the GL context lacks OpenGL 2.1 with framebuffer objects");
        return D9ERR_NOTAVAILABLE;
    }
    m_baseVertex = major * 10 + minor >= 32 || _D9HasExtension("GL_ARB_draw_elements_base_vertex");
    m_addAti = _D9HasExtension("GL_ATI_texture_env_combine3");
    m_aniso = _D9HasExtension("GL_EXT_texture_filter_anisotropic");
    m_vp = _D9HasExtension("GL_ARB_vertex_program") && _D9LoadProgramCalls();
    if (_D9HasExtension("GL_MESA_framebuffer_flip_y"))
    {
        _glFramebufferParameteri =
            (PFNGLFRAMEBUFFERPARAMETERIPROC)SDL_GL_GetProcAddress("glFramebufferParameteri");
        if (!_glFramebufferParameteri)
            _glFramebufferParameteri = (PFNGLFRAMEBUFFERPARAMETERIPROC)SDL_GL_GetProcAddress(
                "glFramebufferParameteriMESA");
        m_flipY = _glFramebufferParameteri != nullptr;
    }
    if (m_aniso) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAniso);
    GLint maxTex = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    m_maxTexture = maxTex > 0 && (uint32_t)maxTex < 4096 ? (uint32_t)maxTex : 4096;
    // Wait for the vertical blank; where the display has none (a software renderer,
    // a virtual X server), Present keeps the 60 Hz beat itself.
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    bool software = renderer && (strstr(renderer, "llvmpipe") || strstr(renderer, "softpipe") ||
                                 strstr(renderer, "Software") || strstr(renderer, "swrast"));
    m_pace = SDL_GL_SetSwapInterval(1) != 0 || software;
    if (!MakeTargets(params.BackBufferWidth, params.BackBufferHeight))
        return D9ERR_OUTOFVIDEOMEMORY;
    m_format = params.BackBufferFormat;
    m_stencil = _D9HasStencil(params);
    SetWindowMode(params.Windowed != 0);
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    ResetCache();
    return D9_OK;
}

_D9GLBackend::~_D9GLBackend()
{
    if (!m_ctx) return;
    SDL_GL_MakeCurrent(m_win, m_ctx);
    for (_D9GLTexture& t : m_textures)
        if (t.name) glDeleteTextures(1, &t.name);
    for (auto& b : m_buffers) glDeleteBuffers(1, &b.second.name);
    for (auto& p : m_programs) _glDeleteProgramsARB(1, &p.second);
    if (m_white) glDeleteTextures(1, &m_white);
    FreeTargets();
    SDL_GL_MakeCurrent(m_win, nullptr);
    SDL_GL_DeleteContext(m_ctx);
}

// A colour target laid out as the window's pixels are (B, G, R, A bytes), so that a
// copy between them and the window is a plain copy rather than a drawn quad.
static GLuint _D9ColorTarget(uint32_t w, uint32_t h)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (GLsizei)w, (GLsizei)h, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// The bound FBO stored top row first; only the storage changes, GL's coordinates do not.
void _D9GLBackend::FlipY()
{
    if (!m_flipY) return;
    _glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
    glGetError(); // a driver that refuses it keeps rows bottom up: slower copies, same pictures
}

bool _D9GLBackend::MakeTargets(uint32_t w, uint32_t h)
{
    FreeTargets();
    m_w = w;
    m_h = h;
    // Both targets are stored top row first where the driver can, as the window is: then
    // neither the present nor the front copy has to turn the rows over.
    glGenFramebuffers(1, &m_frontFbo);
    m_frontColor = _D9ColorTarget(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frontFbo);
    FlipY();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_frontColor, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &m_fbo);
    m_color = _D9ColorTarget(w, h);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    FlipY();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_depth);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A new back buffer starts black, the front copy too.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frontFbo);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    m_frontPending = false;
    m_frontKept = true;
    return ok;
}

void _D9GLBackend::FreeTargets()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_frontFbo) glDeleteFramebuffers(1, &m_frontFbo);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    GLuint colour[2] = {m_color, m_frontColor};
    for (GLuint t : colour)
        if (t) glDeleteTextures(1, &t);
    m_fbo = m_frontFbo = m_color = m_depth = m_frontColor = 0;
}

void _D9GLBackend::SetWindowMode(bool windowed)
{
    if (windowed == m_windowed) return;
    // Full screen covers the desktop; the mode's size is the back buffer, scaled to fit.
    SDL_SetWindowFullscreen(m_win, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    m_windowed = windowed;
}

D9Result _D9GLBackend::Reset(const D9PresentParams& params)
{
    SDL_GL_MakeCurrent(m_win, m_ctx);
    FlushBatch();
    if ((params.BackBufferWidth != m_w || params.BackBufferHeight != m_h) &&
        !MakeTargets(params.BackBufferWidth, params.BackBufferHeight))
        return D9ERR_OUTOFVIDEOMEMORY;
    m_format = params.BackBufferFormat;
    m_stencil = _D9HasStencil(params);
    SetWindowMode(params.Windowed != 0);
    ResetCache();
    return D9_OK;
}

// Forgets what GL is believed to hold, so the next draw sets everything.
void _D9GLBackend::ResetCache()
{
    m_caps.clear();
    m_activeUnit = m_clientUnit = 0xFFFFFFFFu;
    for (int i = 0; i < D9_MAX_STAGES; ++i)
    {
        m_unitValid[i] = false;
        m_unitTex[i] = 0xFFFFFFFFu;
        m_unitFactor[i] = 0;
        m_unitGen[i] = 0xFFFFFFFFu;
        m_texMatValid[i] = false;
    }
    m_elements = 0xFFFFFFFFu;
    for (_D9GLArray& a : m_arrays) a = {true, -1, 0, -1, 0xFFFFFFFFu, nullptr};
    m_colorStale = m_normalStale = true;
    m_texStale = 0xFF;
    m_pretransformed = m_lit = m_shaderOn = false;
    m_glLights = -1;
    m_colorMaterial = 0xFFFFFFFFu;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
}

void _D9GLBackend::KeepFront()
{
    if (!m_frontPending) return;
    m_frontPending = false;
    m_frontKept = _D9Access::Data(m_dev)->frontCopy;
    if (!m_frontKept) return;
    Enable(GL_SCISSOR_TEST, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_frontFbo);
    glBlitFramebuffer(0, 0, (GLint)m_w, (GLint)m_h, 0, 0, (GLint)m_w, (GLint)m_h,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    _D9Access::Data(m_dev)->dirty |= _D9D_SCISSOR;
}

void _D9GLBackend::Clear(const D9WinRect* rects, uint32_t count, uint32_t flags, D9Color color,
                         float z, uint32_t stencil)
{
    FlushBatch();
    if (flags & D9CLEAR_TARGET) KeepFront();
    GLbitfield mask = 0;
    if (flags & D9CLEAR_TARGET)
    {
        mask |= GL_COLOR_BUFFER_BIT;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                     (color & 0xFF) / 255.0f, (color >> 24) / 255.0f);
    }
    if (flags & D9CLEAR_ZBUFFER)
    {
        mask |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(z);
    }
    // Stencil bits the device does not have are cleared with the depth: the whole depth
    // word is then filled at once, where keeping the stencil would read it back first.
    if ((flags & D9CLEAR_ZBUFFER) && !m_stencil)
    {
        flags |= D9CLEAR_STENCIL;
        stencil = 0;
    }
    if (flags & D9CLEAR_STENCIL)
    {
        mask |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFFFFFFFFu);
        glClearStencil((GLint)stencil);
    }
    Enable(GL_SCISSOR_TEST, true);
    for (uint32_t i = 0; i < count; ++i)
    {
        const D9WinRect& r = rects[i];
        glScissor(r.left, (GLint)m_h - r.bottom, r.right - r.left, r.bottom - r.top);
        glClear(mask);
    }
    // The masks and the scissor belong to the device's state again at the next draw.
    _D9Access::Data(m_dev)->dirty |= _D9D_COLORMASK | _D9D_DEPTH | _D9D_STENCIL | _D9D_SCISSOR;
}

D9Result _D9GLBackend::Present(const D9WinRect* source, const D9WinRect*)
{
    FlushBatch();
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(m_win, &ww, &wh);
    GLint sx0 = 0, sy0 = 0, sx1 = (GLint)m_w, sy1 = (GLint)m_h;
    if (source && source->left >= 0 && source->top >= 0 && source->right <= (int32_t)m_w &&
        source->bottom <= (int32_t)m_h && source->left < source->right &&
        source->top < source->bottom)
    {
        sx0 = source->left;
        sx1 = source->right;
        sy0 = (GLint)m_h - source->bottom;
        sy1 = (GLint)m_h - source->top;
    }
    Enable(GL_SCISSOR_TEST, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    // Scaled to the window keeping the shape; the bars are black.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (ww > 0 && wh > 0)
    {
        double sw = sx1 - sx0, sh = sy1 - sy0;
        double scale = fmin(ww / sw, wh / sh);
        GLint dw = (GLint)lround(sw * scale), dh = (GLint)lround(sh * scale);
        GLint dx = (ww - dw) / 2, dy = (wh - dh) / 2;
        if (dw != ww || dh != wh)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        GLenum filter = dw == (GLint)sw && dh == (GLint)sh ? GL_NEAREST : GL_LINEAR;
        glBlitFramebuffer(sx0, sy0, sx1, sy1, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT,
                          filter);
    }
    SDL_GL_SwapWindow(m_win);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    // The back buffer now is the presented frame: it is copied aside only when drawing
    // starts over it (frames that draw nothing cost no copy).
    m_frontPending = true;
    _D9Access::Data(m_dev)->dirty |= _D9D_COLORMASK | _D9D_SCISSOR;
    if (m_pace && s_pacing)
    {
        const uint64_t beat = 16666667ull;
        uint64_t now = _D9NowNs();
        if (m_nextBeat > now && m_nextBeat - now <= beat)
        {
            uint64_t wait = m_nextBeat - now;
            timespec ts = {(time_t)(wait / 1000000000ull), (long)(wait % 1000000000ull)};
            nanosleep(&ts, nullptr);
            m_nextBeat += beat;
        }
        else
            m_nextBeat = now + beat; // first frame, or running late: start the beat again
    }
    return D9_OK;
}

int _D9GLBackend::ReadImage(bool front, uint32_t w, uint32_t h, uint32_t* out)
{
    if (w != m_w || h != m_h) return 0;
    FlushBatch();
    if (front && !m_frontPending && !m_frontKept)
    {
        _D9LogOnce(_D9Key(_D9K_MISC, 3), "the presented frame was drawn over before it was read");
        return 0;
    }
    std::vector<uint32_t> rows((size_t)w * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, front && !m_frontPending ? m_frontFbo : m_fbo);
    glReadPixels(0, 0, (GLsizei)w, (GLsizei)h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    // GL's rows go bottom up; the back buffer's alpha means nothing unless its format has one.
    uint32_t force = m_format == D9FMT_A8R8G8B8 ? 0 : 0xFF000000u;
    for (uint32_t y = 0; y < h; ++y)
    {
        const uint32_t* src = &rows[(size_t)(h - 1 - y) * w];
        uint32_t* dst = out + (size_t)y * w;
        for (uint32_t x = 0; x < w; ++x) dst[x] = src[x] | force;
    }
    return 1;
}

void _D9GLBackend::Forget(D9Resource* r)
{
    FlushBatch();
    if (D9Texture* t = dynamic_cast<D9Texture*>(r))
    {
        uint32_t& id = _D9Access::Backend(t);
        if (id && id <= m_textures.size())
        {
            _D9GLTexture& gt = m_textures[id - 1];
            for (int i = 0; i < D9_MAX_STAGES; ++i)
                if (m_unitTex[i] == gt.name) m_unitTex[i] = 0xFFFFFFFFu;
            if (gt.name) glDeleteTextures(1, &gt.name);
            gt = {};
            m_freeTextures.push_back(id);
        }
        id = 0;
    }
    else if (D9Buffer* b = dynamic_cast<D9Buffer*>(r))
    {
        auto it = m_buffers.find(b);
        if (it != m_buffers.end())
        {
            for (_D9GLArray& a : m_arrays)
                if (a.buffer == it->second.name) a.buffer = 0xFFFFFFFFu;
            if (m_elements == it->second.name) m_elements = 0xFFFFFFFFu;
            glDeleteBuffers(1, &it->second.name);
            m_buffers.erase(it);
        }
        m_bounds.erase(b);
    }
    else if (D9VertexShader* vs = dynamic_cast<D9VertexShader*>(r))
    {
        auto it = m_programs.find(vs);
        if (it != m_programs.end())
        {
            _glDeleteProgramsARB(1, &it->second);
            m_programs.erase(it);
        }
    }
}

// ---- Small GL state helpers ----

void _D9GLBackend::Enable(GLenum cap, bool on)
{
    auto it = m_caps.find(cap);
    if (it != m_caps.end() && it->second == on) return;
    m_caps[cap] = on;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void _D9GLBackend::ActiveUnit(uint32_t unit)
{
    if (m_activeUnit == unit) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    m_activeUnit = unit;
}

void _D9GLBackend::ClientUnit(uint32_t unit)
{
    if (m_clientUnit == unit) return;
    glClientActiveTexture(GL_TEXTURE0 + unit);
    m_clientUnit = unit;
}

static void _D9ColorF(uint32_t c, float out[4])
{
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

static float _D9Float(uint32_t bits)
{
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// ---- Render states ----

void _D9GLBackend::ApplyRaster(const _D9State& s)
{
    bool cull;
    uint32_t front;
    _D9GLCull(s.rs[D9RS_CULLMODE], &cull, &front);
    Enable(GL_CULL_FACE, cull);
    glFrontFace(front);
    uint32_t fill = s.rs[D9RS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D9FILL_POINT       ? GL_POINT
                                     : fill == D9FILL_WIREFRAME ? GL_LINE
                                                                : GL_FILL);
    glShadeModel(s.rs[D9RS_SHADEMODE] == D9SHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    Enable(GL_DITHER, s.rs[D9RS_DITHERENABLE] != 0);
}

void _D9GLBackend::ApplyDepth(const _D9State& s)
{
    Enable(GL_DEPTH_TEST, s.rs[D9RS_ZENABLE] != D9ZB_FALSE);
    glDepthFunc(_D9GLCompare(s.rs[D9RS_ZFUNC]));
    glDepthMask(s.rs[D9RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    float bias = _D9Float(s.rs[D9RS_DEPTHBIAS]), slope = _D9Float(s.rs[D9RS_SLOPESCALEDEPTHBIAS]);
    bool offset = bias != 0.0f || slope != 0.0f;
    Enable(GL_POLYGON_OFFSET_FILL, offset);
    // Direct3D's bias is in depth units (0..1); GL's counts steps of a 24-bit buffer.
    if (offset) glPolygonOffset(slope, bias * 16777216.0f);
}

void _D9GLBackend::ApplyBlend(const _D9State& s)
{
    Enable(GL_BLEND, s.rs[D9RS_ALPHABLENDENABLE] != 0);
    if (!s.rs[D9RS_ALPHABLENDENABLE]) return;
    uint32_t src, dst;
    _D9GLBlendPair(s.rs[D9RS_SRCBLEND], s.rs[D9RS_DESTBLEND], &src, &dst);
    uint32_t op = _D9GLBlendOp(s.rs[D9RS_BLENDOP]);
    if (s.rs[D9RS_SEPARATEALPHABLENDENABLE])
    {
        uint32_t asrc, adst;
        _D9GLBlendPair(s.rs[D9RS_SRCBLENDALPHA], s.rs[D9RS_DESTBLENDALPHA], &asrc, &adst);
        glBlendFuncSeparate(src, dst, asrc, adst);
        glBlendEquationSeparate(op, _D9GLBlendOp(s.rs[D9RS_BLENDOPALPHA]));
    }
    else
    {
        glBlendFunc(src, dst);
        glBlendEquation(op);
    }
    float f[4];
    _D9ColorF(s.rs[D9RS_BLENDFACTOR], f);
    glBlendColor(f[0], f[1], f[2], f[3]);
}

void _D9GLBackend::ApplyStencil(const _D9State& s)
{
    Enable(GL_STENCIL_TEST, s.rs[D9RS_STENCILENABLE] != 0);
    const uint32_t* r = s.rs;
    GLint ref = (GLint)(r[D9RS_STENCILREF] & 0xFF);
    if (r[D9RS_TWOSIDEDSTENCILMODE])
    {
        // The counter-clockwise states serve what winds anticlockwise on screen.
        bool cull;
        uint32_t front;
        _D9GLCull(r[D9RS_CULLMODE], &cull, &front);
        GLenum ccwFace = front == GL_CCW ? GL_FRONT : GL_BACK,
               cwFace = ccwFace == GL_FRONT ? GL_BACK : GL_FRONT;
        glStencilFuncSeparate(cwFace, _D9GLCompare(r[D9RS_STENCILFUNC]), ref, r[D9RS_STENCILMASK]);
        glStencilOpSeparate(cwFace, _D9GLStencilOp(r[D9RS_STENCILFAIL]),
                            _D9GLStencilOp(r[D9RS_STENCILZFAIL]),
                            _D9GLStencilOp(r[D9RS_STENCILPASS]));
        glStencilFuncSeparate(ccwFace, _D9GLCompare(r[D9RS_CCW_STENCILFUNC]), ref,
                              r[D9RS_STENCILMASK]);
        glStencilOpSeparate(ccwFace, _D9GLStencilOp(r[D9RS_CCW_STENCILFAIL]),
                            _D9GLStencilOp(r[D9RS_CCW_STENCILZFAIL]),
                            _D9GLStencilOp(r[D9RS_CCW_STENCILPASS]));
    }
    else
    {
        glStencilFunc(_D9GLCompare(r[D9RS_STENCILFUNC]), ref, r[D9RS_STENCILMASK]);
        glStencilOp(_D9GLStencilOp(r[D9RS_STENCILFAIL]), _D9GLStencilOp(r[D9RS_STENCILZFAIL]),
                    _D9GLStencilOp(r[D9RS_STENCILPASS]));
    }
    glStencilMask(r[D9RS_STENCILWRITEMASK]);
}

void _D9GLBackend::ApplyFog(const _D9State& s)
{
    uint32_t mode =
        s.rs[D9RS_FOGTABLEMODE] != D9FOG_NONE ? s.rs[D9RS_FOGTABLEMODE] : s.rs[D9RS_FOGVERTEXMODE];
    bool on = s.rs[D9RS_FOGENABLE] && mode != D9FOG_NONE && !m_pretransformed && !s.vs;
    Enable(GL_FOG, on);
    if (!on) return;
    glFogi(GL_FOG_MODE, mode == D9FOG_EXP ? GL_EXP : mode == D9FOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    float c[4];
    _D9ColorF(s.rs[D9RS_FOGCOLOR], c);
    glFogfv(GL_FOG_COLOR, c);
    glFogf(GL_FOG_START, _D9Float(s.rs[D9RS_FOGSTART]));
    glFogf(GL_FOG_END, _D9Float(s.rs[D9RS_FOGEND]));
    glFogf(GL_FOG_DENSITY, _D9Float(s.rs[D9RS_FOGDENSITY]));
}

void _D9GLBackend::ApplyLightModel(const _D9State& s)
{
    bool lit = s.rs[D9RS_LIGHTING] && !m_pretransformed && !s.vs;
    m_lit = lit;
    Enable(GL_LIGHTING, lit);
    // A vertex colour seen unlit comes with its specular added when that is on.
    const _D9Layout& l = _D9Access::Data(m_dev)->layout;
    Enable(GL_COLOR_SUM, !lit && s.rs[D9RS_SPECULARENABLE] && l.specular.present);
    if (!lit) return;
    float amb[4];
    _D9ColorF(s.rs[D9RS_AMBIENT], amb);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, amb);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, s.rs[D9RS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    Enable(GL_NORMALIZE, s.rs[D9RS_NORMALIZENORMALS] != 0);
    // Material colours from the vertex: GL follows one property (or ambient and diffuse together).
    bool vc = s.rs[D9RS_COLORVERTEX] && l.diffuse.present;
    bool d = vc && s.rs[D9RS_DIFFUSEMATERIALSOURCE] == D9MCS_COLOR1;
    bool a = vc && s.rs[D9RS_AMBIENTMATERIALSOURCE] == D9MCS_COLOR1;
    bool e = vc && s.rs[D9RS_EMISSIVEMATERIALSOURCE] == D9MCS_COLOR1;
    uint32_t mode = d && a ? GL_AMBIENT_AND_DIFFUSE
                    : d    ? GL_DIFFUSE
                    : a    ? GL_AMBIENT
                    : e    ? GL_EMISSION
                           : 0;
    if (mode != m_colorMaterial)
    {
        if (mode) glColorMaterial(GL_FRONT_AND_BACK, mode);
        Enable(GL_COLOR_MATERIAL, mode != 0);
        m_colorMaterial = mode;
    }
    // The material goes again every time: following the vertex colour overwrites it in GL.
    const D9Material& m = s.material;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
    float none[4] = {0, 0, 0, 0};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s.rs[D9RS_SPECULARENABLE] ? &m.Specular.r : none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.Power < 0 ? 0 : m.Power > 128 ? 128 : m.Power);
}

void _D9GLBackend::ApplyLights(const _D9State& s)
{
    // Lights are in world space: GL takes their positions through the view alone.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&s.view.m[0][0]);
    int n = 0;
    for (const _D9LightSlot& slot : s.lights)
    {
        if (!slot.enabled || n >= D9_MAX_LIGHTS) continue;
        const D9Light& l = slot.light;
        GLenum gl = GL_LIGHT0 + n;
        m_lightSrc[n] = &slot.light;
        glLightfv(gl, GL_DIFFUSE, &l.Diffuse.r);
        glLightfv(gl, GL_SPECULAR, &l.Specular.r);
        glLightfv(gl, GL_AMBIENT, &l.Ambient.r);
        if (l.Type == D9LIGHT_DIRECTIONAL)
        {
            float pos[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0};
            glLightfv(gl, GL_POSITION, pos);
            glLightf(gl, GL_SPOT_CUTOFF, 180.0f);
            glLightf(gl, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(gl, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(gl, GL_QUADRATIC_ATTENUATION, 0.0f);
        }
        else
        {
            float pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1};
            glLightfv(gl, GL_POSITION, pos);
            glLightf(gl, GL_CONSTANT_ATTENUATION, l.Attenuation0);
            glLightf(gl, GL_LINEAR_ATTENUATION, l.Attenuation1);
            glLightf(gl, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            if (l.Type == D9LIGHT_SPOT)
            {
                glLightfv(gl, GL_SPOT_DIRECTION, &l.Direction.x);
                float cutoff = l.Phi * 0.5f * 57.2957795f;
                glLightf(gl, GL_SPOT_CUTOFF, cutoff > 90 ? 90 : cutoff < 0 ? 0 : cutoff);
                glLightf(gl, GL_SPOT_EXPONENT,
                         l.Falloff < 0     ? 0
                         : l.Falloff > 128 ? 128
                                           : l.Falloff);
            }
            else
                glLightf(gl, GL_SPOT_CUTOFF, 180.0f);
        }
        n++;
    }
    for (int i = 0; i < D9_MAX_LIGHTS; ++i)
    {
        Enable(GL_LIGHT0 + i, i < n);
        m_lightOn[i] = i < n;
    }
    m_glLights = n;
}

// ---- Transforms ----

void _D9Mul(const D9Matrix& a, const D9Matrix& b, D9Matrix* out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                           a.m[i][3] * b.m[3][j];
}

void _D9GLBackend::ApplyTransforms(const _D9State& s, uint32_t dirty)
{
    if (dirty & _D9D_VIEWPORT)
    {
        const D9Viewport& v = s.viewport;
        glViewport((GLint)v.X, (GLint)m_h - (GLint)(v.Y + v.Height), (GLsizei)v.Width,
                   (GLsizei)v.Height);
        glDepthRange(v.MinZ, v.MaxZ);
    }
    if (m_pretransformed)
    {
        // Pixels: pixel centres sit on whole numbers in Direct3D, on halves in GL. A further
        // 1/64 pixel up and left keeps edges off the centres, so that every rasteriser
        // takes the top and left edges in, as Direct3D does.
        const D9Viewport& v = s.viewport;
        const float nudge = 1.0f / 64.0f;
        D9Matrix o;
        memset(&o, 0, sizeof o);
        o.m[0][0] = 2.0f / v.Width;
        o.m[3][0] = 2.0f * (0.5f - nudge - v.X) / v.Width - 1.0f;
        o.m[1][1] = -2.0f / v.Height;
        o.m[3][1] = 2.0f * (v.Y + v.Height - 0.5f + nudge) / v.Height - 1.0f;
        o.m[2][2] = 2.0f;
        o.m[3][2] = -1.0f;
        o.m[3][3] = 1.0f;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&o.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    if (dirty & (_D9D_PROJ | _D9D_VIEWPORT))
    {
        // Direct3D's depth 0..1 becomes GL's -1..1: z' = 2z - w.
        D9Matrix remap;
        _D9IdentityMatrix(&remap);
        remap.m[2][2] = 2.0f;
        remap.m[3][2] = -1.0f;
        D9Matrix p;
        _D9Mul(s.proj, remap, &p);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&p.m[0][0]);
    }
    if (dirty & (_D9D_WORLD | _D9D_VIEW | _D9D_LIGHTS))
    {
        D9Matrix mv;
        _D9Mul(s.world[0], s.view, &mv);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&mv.m[0][0]);
    }
}

void _D9GLBackend::ApplyTexMatrices(const _D9State& s)
{
    const _D9Layout& l = _D9Access::Data(m_dev)->layout;
    for (uint32_t u = 0; u < D9_MAX_STAGES; ++u)
    {
        D9Matrix m;
        uint32_t flags = s.tss[u][D9TSS_TEXTURETRANSFORMFLAGS];
        if (!m_units[u].active || (flags & 0xFF) == D9TTFF_DISABLE)
            _D9IdentityMatrix(&m);
        else
        {
            m = s.texm[u];
            // Two-component coordinates are taken as (u, v, 1): the third row is the translation.
            uint32_t set = m_units[u].texcoordSet;
            bool twoD = m_units[u].texgen == 0 && set < 8 && l.tex[set].present &&
                        l.tex[set].type == D9DECLTYPE_FLOAT2;
            if (twoD)
                for (int j = 0; j < 4; ++j)
                {
                    m.m[3][j] = m.m[2][j];
                    m.m[2][j] = 0.0f;
                }
        }
        if (m_texMatValid[u] && memcmp(&m, &m_texMat[u], sizeof m) == 0) continue;
        ActiveUnit(u);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(&m.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        m_texMat[u] = m;
        m_texMatValid[u] = true;
    }
}

// ---- Texture stages and samplers ----

_D9GLTexture* _D9GLBackend::Texture(D9Texture* t)
{
    uint32_t& id = _D9Access::Backend(t);
    if (id == 0)
    {
        _D9GLTexture gt = {};
        glGenTextures(1, &gt.name);
        gt.samp.wrapS = -1; // nothing known: the first use sets everything
        if (!m_freeTextures.empty())
        {
            id = m_freeTextures.back();
            m_freeTextures.pop_back();
            m_textures[id - 1] = gt;
        }
        else
        {
            m_textures.push_back(gt);
            id = (uint32_t)m_textures.size();
        }
    }
    return &m_textures[id - 1];
}

void _D9GLBackend::UploadTexture(D9Texture* t, _D9GLTexture& gt)
{
    _D9GLFormat f;
    if (!_D9GLTexFormat(_D9Access::Format(t), &f)) return;
    auto& levels = _D9Access::Levels(t);
    bool autogen = (_D9Access::Usage(t) & D9USAGE_AUTOGENMIPMAP) != 0;
    if (autogen) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    int filled = 0;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        auto& l = levels[i];
        // A level never written and past the top is not sampled (below), so it needs no copy;
        // the top is always sent, cleared when nothing was written to it.
        const void* bits = l.bits.data();
        if (i == 0) bits = _D9Access::LevelBits(t, 0);
        if (l.bits.empty()) bits = nullptr;
        if (!gt.created)
            glTexImage2D(GL_TEXTURE_2D, (GLint)i, f.internal, (GLsizei)l.width, (GLsizei)l.height,
                         0, f.format, f.type, bits);
        else if (l.dirty && bits)
            glTexSubImage2D(GL_TEXTURE_2D, (GLint)i, 0, 0, (GLsizei)l.width, (GLsizei)l.height,
                            f.format, f.type, bits);
        l.dirty = false;
        if (l.filled && filled == (int)i) filled++;
    }
    // Levels never written are left out of sampling, so a chain with only its top filled still
    // shows.
    if (!autogen) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, filled > 0 ? filled - 1 : 0);
    gt.created = true;
    gt.version = _D9Access::Version(t);
}

void _D9GLBackend::ApplySampler(_D9GLTexture& t, const uint32_t* samp)
{
    _D9GLSampler want;
    uint32_t mag, min;
    _D9GLFilters(samp[D9SAMP_MAGFILTER], samp[D9SAMP_MINFILTER], samp[D9SAMP_MIPFILTER], &mag,
                 &min);
    want.wrapS = (GLint)_D9GLAddress(samp[D9SAMP_ADDRESSU]);
    want.wrapT = (GLint)_D9GLAddress(samp[D9SAMP_ADDRESSV]);
    want.mag = (GLint)mag;
    want.min = (GLint)min;
    want.base = (GLint)samp[D9SAMP_MAXMIPLEVEL];
    want.bias = _D9Float(samp[D9SAMP_MIPMAPLODBIAS]);
    bool aniso = samp[D9SAMP_MINFILTER] == D9TEXF_ANISOTROPIC ||
                 samp[D9SAMP_MAGFILTER] == D9TEXF_ANISOTROPIC;
    want.aniso = aniso ? fminf((float)samp[D9SAMP_MAXANISOTROPY], m_maxAniso) : 1.0f;
    want.border = samp[D9SAMP_BORDERCOLOR];
    _D9GLSampler& h = t.samp;
    if (h.wrapS != want.wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, want.wrapS);
    if (h.wrapT != want.wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, want.wrapT);
    if (h.mag != want.mag) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want.mag);
    if (h.min != want.min) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, want.min);
    if (h.base != want.base) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, want.base);
    if (h.bias != want.bias || h.wrapS == -1)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, want.bias);
    if (m_aniso && (h.aniso != want.aniso || h.wrapS == -1))
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, want.aniso);
    if (h.border != want.border || h.wrapS == -1)
    {
        float c[4];
        _D9ColorF(want.border, c);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, c);
    }
    h = want;
}

static bool _D9SameCombine(const _D9Combine& a, const _D9Combine& b)
{
    return a.mode == b.mode && a.scale == b.scale && memcmp(a.src, b.src, sizeof a.src) == 0 &&
           memcmp(a.operand, b.operand, sizeof a.operand) == 0;
}

void _D9GLBackend::ApplyStages(const _D9State& s, uint32_t dirty)
{
    _D9StageSetup want[D9_MAX_STAGES];
    if (dirty & _D9D_STAGES)
        _D9ResolveStages(s, m_addAti, want);
    else
        memcpy(want, m_units, sizeof want);
    uint32_t samplers = _D9Access::Data(m_dev)->dirtySamplers;
    for (uint32_t u = 0; u < D9_MAX_STAGES; ++u)
    {
        _D9StageSetup& w = want[u];
        _D9StageSetup& h = m_units[u];
        bool valid = m_unitValid[u];
        if (!w.active)
        {
            if (!valid || h.active)
            {
                ActiveUnit(u);
                glDisable(GL_TEXTURE_2D);
                glDisable(GL_TEXTURE_GEN_S);
                glDisable(GL_TEXTURE_GEN_T);
                glDisable(GL_TEXTURE_GEN_R);
                m_unitGen[u] = 0;
            }
            h = w;
            m_unitValid[u] = true;
            continue;
        }
        GLuint name = m_white;
        _D9GLTexture* gt = nullptr;
        if (w.texture)
        {
            gt = Texture(w.texture);
            name = gt->name;
        }
        bool upload = gt && (!gt->created || gt->version != _D9Access::Version(w.texture));
        if (!valid || !h.active || m_unitTex[u] != name || upload || (gt && (samplers & (1u << u))))
        {
            ActiveUnit(u);
            if (!valid || !h.active) glEnable(GL_TEXTURE_2D);
            if (m_unitTex[u] != name) glBindTexture(GL_TEXTURE_2D, name);
            m_unitTex[u] = name;
            if (upload) UploadTexture(w.texture, *gt);
        }
        if (gt &&
            (gt->samp.wrapS == -1 || (samplers & (1u << u)) || upload || h.texture != w.texture))
        {
            ActiveUnit(u);
            ApplySampler(*gt, s.samp[u]);
        }
        if (!valid || !h.active || !_D9SameCombine(h.color, w.color) ||
            !_D9SameCombine(h.alpha, w.alpha))
        {
            ActiveUnit(u);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, (GLint)w.color.mode);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA,
                      (GLint)(w.alpha.mode == GL_DOT3_RGBA ? GL_MODULATE : w.alpha.mode));
            for (int i = 0; i < 3; ++i)
            {
                glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB + i, (GLint)w.color.src[i]);
                glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB + i, (GLint)w.color.operand[i]);
                glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA + i, (GLint)w.alpha.src[i]);
                glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + i, (GLint)w.alpha.operand[i]);
            }
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, w.color.scale);
            glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, w.alpha.scale);
        }
        if (w.usesFactor &&
            (!valid || m_unitFactor[u] != s.rs[D9RS_TEXTUREFACTOR] || !h.usesFactor))
        {
            ActiveUnit(u);
            float c[4];
            _D9ColorF(s.rs[D9RS_TEXTUREFACTOR], c);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
            m_unitFactor[u] = s.rs[D9RS_TEXTUREFACTOR];
        }
        if (m_unitGen[u] != w.texgen)
        {
            ActiveUnit(u);
            GLint mode = w.texgen == D9TSS_TCI_CAMERASPACENORMAL             ? GL_NORMAL_MAP
                         : w.texgen == D9TSS_TCI_CAMERASPACEPOSITION         ? GL_EYE_LINEAR
                         : w.texgen == D9TSS_TCI_CAMERASPACEREFLECTIONVECTOR ? GL_REFLECTION_MAP
                         : w.texgen == D9TSS_TCI_SPHEREMAP                   ? GL_SPHERE_MAP
                                                                             : 0;
            if (mode == GL_EYE_LINEAR)
            {
                // Eye planes are taken through the modelview in force: set them under the identity.
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                glLoadIdentity();
                const float planes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
                glTexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
                glTexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
                glTexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
                glPopMatrix();
            }
            GLenum coords[3] = {GL_S, GL_T, GL_R};
            GLenum gens[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
            for (int i = 0; i < 3; ++i)
            {
                bool on = mode != 0 && !(mode == GL_SPHERE_MAP && i == 2);
                if (on) glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
                if (on)
                    glEnable(gens[i]);
                else
                    glDisable(gens[i]);
            }
            m_unitGen[u] = w.texgen;
        }
        h = w;
        m_unitValid[u] = true;
    }
}

// ---- Vertex input ----

GLuint _D9GLBackend::Buffer(D9Buffer* b, GLenum target, bool dynamic)
{
    _D9GLBuffer& gb = m_buffers[b];
    if (!gb.created)
    {
        glGenBuffers(1, &gb.name);
        gb.created = true;
        glBindBuffer(target, gb.name);
        if (target == GL_ELEMENT_ARRAY_BUFFER) m_elements = gb.name;
        std::vector<uint8_t>& bytes = _D9Access::Bytes(b);
        glBufferData(target, (GLsizeiptr)bytes.size(), bytes.data(),
                     dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        uint32_t a, e;
        _D9Access::TakeDirty(b, &a, &e);
        return gb.name;
    }
    uint32_t a, e;
    _D9Access::TakeDirty(b, &a, &e);
    if (a < e)
    {
        glBindBuffer(target, gb.name);
        if (target == GL_ELEMENT_ARRAY_BUFFER) m_elements = gb.name;
        glBufferSubData(target, a, e - a, _D9Access::Bytes(b).data() + a);
    }
    return gb.name;
}

static GLenum _D9GLType(uint8_t type, GLint* size)
{
    switch (type)
    {
        case D9DECLTYPE_FLOAT1: *size = 1; return GL_FLOAT;
        case D9DECLTYPE_FLOAT2: *size = 2; return GL_FLOAT;
        case D9DECLTYPE_FLOAT3: *size = 3; return GL_FLOAT;
        case D9DECLTYPE_FLOAT4: *size = 4; return GL_FLOAT;
        case D9DECLTYPE_D3DCOLOR: *size = GL_BGRA; return GL_UNSIGNED_BYTE;
        case D9DECLTYPE_UBYTE4:
        case D9DECLTYPE_UBYTE4N: *size = 4; return GL_UNSIGNED_BYTE;
        case D9DECLTYPE_SHORT2:
        case D9DECLTYPE_SHORT2N: *size = 2; return GL_SHORT;
        case D9DECLTYPE_SHORT4:
        case D9DECLTYPE_SHORT4N: *size = 4; return GL_SHORT;
        default: *size = 3; return GL_FLOAT;
    }
}

void _D9GLBackend::SetArray(int slot, const _D9GLArray& a)
{
    _D9GLArray& h = m_arrays[slot];
    if (h == a) return;
    static const GLenum kinds[4] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                                    GL_SECONDARY_COLOR_ARRAY};
    GLenum kind = slot < 4 ? kinds[slot] : GL_TEXTURE_COORD_ARRAY;
    if (slot >= 4) ClientUnit(slot - 4);
    if (!a.on)
    {
        glDisableClientState(kind);
        h = a;
        return;
    }
    if (!h.on || h.size == -1) glEnableClientState(kind);
    glBindBuffer(GL_ARRAY_BUFFER, a.buffer);
    switch (slot)
    {
        case 0: glVertexPointer(a.size, a.type, a.stride, a.ptr); break;
        case 1: glNormalPointer(a.type, a.stride, a.ptr); break;
        case 2: glColorPointer(a.size, a.type, a.stride, a.ptr); break;
        case 3: glSecondaryColorPointer(a.size, a.type, a.stride, a.ptr); break;
        default: glTexCoordPointer(a.size, a.type, a.stride, a.ptr); break;
    }
    h = a;
}

void _D9GLBackend::ApplyInput(const _D9State& s, const _D9Draw& draw)
{
    const _D9Layout& l = _D9Access::Data(m_dev)->layout;
    GLuint names[D9_MAX_STREAMS] = {};
    if (!draw.userPointer)
        for (uint32_t i = 0; i < D9_MAX_STREAMS; ++i)
            if (s.streams[i].vb)
            {
                bool dyn = (_D9Access::Usage(s.streams[i].vb) & D9USAGE_DYNAMIC) != 0;
                names[i] = Buffer(s.streams[i].vb, GL_ARRAY_BUFFER, dyn);
            }
    // Without base-vertex draws the arrays themselves start at the base vertex.
    int64_t shift = draw.indexed && !draw.userPointer && !m_baseVertex ? draw.baseVertex : 0;
    auto array = [&](const _D9Attrib& a, bool forcePos)
    {
        _D9GLArray r = {false, 0, 0, 0, 0, nullptr};
        if (!a.present) return r;
        r.on = true;
        r.type = _D9GLType(a.type, &r.size);
        if (forcePos) r.size = 3; // pre-transformed: x, y, z (the reciprocal w is taken as 1)
        if (draw.userPointer)
        {
            r.stride = (GLsizei)draw.upStride;
            r.ptr = (const uint8_t*)draw.upVertices + a.offset;
        }
        else
        {
            const _D9Stream& st = s.streams[a.stream];
            r.stride = (GLsizei)st.stride;
            r.buffer = names[a.stream];
            r.ptr = (const void*)(uintptr_t)(st.offset + a.offset + shift * (int64_t)st.stride);
        }
        return r;
    };
    SetArray(0, array(l.position, l.pretransformed));
    SetArray(1, array(l.normal, false));
    SetArray(2, array(l.diffuse, false));
    _D9GLArray spec = array(l.specular, false);
    SetArray(3, spec);
    for (uint32_t u = 0; u < D9_MAX_STAGES; ++u)
    {
        _D9GLArray t = {false, 0, 0, 0, 0, nullptr};
        if (m_units[u].active || s.vs)
        {
            uint32_t set = s.vs ? u : m_units[u].texcoordSet;
            if (set < 8 && m_units[u].texgen == 0) t = array(l.tex[set], false);
        }
        SetArray(4 + u, t);
        if (!t.on && (m_texStale & (1u << u)) && (m_units[u].active || s.vs))
        {
            glMultiTexCoord4f(GL_TEXTURE0 + u, 0, 0, 0, 1);
            m_texStale &= ~(1u << u);
        }
    }
    // Values for what the vertices do not carry: white, no normal.
    if (!l.diffuse.present && m_colorStale)
    {
        glColor4f(1, 1, 1, 1);
        m_colorStale = false;
    }
    if (l.diffuse.present) m_colorStale = true;
    if (!l.normal.present && m_normalStale)
    {
        glNormal3f(0, 0, 0);
        m_normalStale = false;
    }
    if (l.normal.present) m_normalStale = true;
    for (uint32_t u = 0; u < D9_MAX_STAGES; ++u)
        if (m_arrays[4 + u].on) m_texStale |= 1u << u;
}

// ---- Vertex programs ----

GLuint _D9GLBackend::Program(D9VertexShader* vs)
{
    auto it = m_programs.find(vs);
    if (it != m_programs.end()) return it->second;
    GLuint p = 0;
    _glGenProgramsARB(1, &p);
    _glBindProgramARB(GL_VERTEX_PROGRAM_ARB, p);
    const std::vector<char>& text = _D9Access::Text(vs);
    _glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                        (GLsizei)(text.size() - 1), text.data());
    if (glGetError() != GL_NO_ERROR)
    {
        char note[200];
        snprintf(note, sizeof note, "vertex program refused: %s",
                 (const char*)glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        _D9LogOnce(_D9Key(_D9K_MISC, 2, (uint32_t)(uintptr_t)vs), note);
    }
    m_programs[vs] = p;
    return p;
}

void _D9GLBackend::ApplyShader(const _D9State& s, uint32_t dirty)
{
    bool on = s.vs && m_vp;
    if (m_vp) Enable(GL_VERTEX_PROGRAM_ARB, on);
    m_shaderOn = on;
    if (!on) return;
    if (dirty & _D9D_SHADER) _glBindProgramARB(GL_VERTEX_PROGRAM_ARB, Program(s.vs));
    if (dirty & (_D9D_SHADERCONST | _D9D_SHADER))
    {
        uint32_t n = _D9Access::Data(m_dev)->vsConstHigh;
        for (uint32_t i = 0; i < n; ++i)
            _glProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, i, s.vsConst[i]);
    }
}

// ---- Light ranges ----

bool _D9GLBackend::DrawBounds(const _D9State& s, const _D9Draw& draw, float lo[3], float hi[3])
{
    const _D9Layout& l = _D9Access::Data(m_dev)->layout;
    if (l.position.type != D9DECLTYPE_FLOAT3 && l.position.type != D9DECLTYPE_FLOAT4) return false;
    const uint8_t* base;
    uint32_t stride, first, count;
    _D9GLBounds* cache = nullptr;
    if (draw.userPointer)
    {
        base = (const uint8_t*)draw.upVertices;
        stride = draw.upStride;
        first = draw.indexed ? draw.minIndex : 0;
        count = draw.indexed ? draw.numVertices : draw.vertexCount;
    }
    else
    {
        const _D9Stream& st = s.streams[l.position.stream];
        if (!st.vb) return false;
        base = _D9Access::Bytes(st.vb).data() + st.offset;
        stride = st.stride;
        first =
            draw.indexed ? (uint32_t)(draw.baseVertex + (int32_t)draw.minIndex) : draw.startVertex;
        count = draw.indexed ? draw.numVertices : draw.vertexCount;
        // The whole buffer, with a box its writer gave: no position is read.
        if (first == 0 && st.offset == 0 && l.position.offset == 0 &&
            (size_t)count * stride == _D9Access::Bytes(st.vb).size() &&
            _D9Access::Bounds(st.vb, stride, lo, hi))
            return true;
        // A buffer's draws each reach their own range (a model's groups): each range is kept,
        // until the buffer is written.
        const uint32_t version = _D9Access::Version(st.vb);
        std::vector<_D9GLBounds>& kept = m_bounds[st.vb];
        for (const _D9GLBounds& b : kept)
            if (b.version == version && b.first == first && b.last == first + count)
            {
                memcpy(lo, b.lo, sizeof b.lo);
                memcpy(hi, b.hi, sizeof b.hi);
                return true;
            }
        size_t at = 0;
        while (at < kept.size() && kept[at].version == version) ++at;
        if (at == kept.size() && kept.size() >= 32) at = first % 32; // a buffer of many ranges
        if (at == kept.size()) kept.emplace_back();
        cache = &kept[at];
    }
    for (int k = 0; k < 3; ++k)
    {
        lo[k] = INFINITY;
        hi[k] = -INFINITY;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        float p[3];
        memcpy(p, base + (size_t)(first + i) * stride + l.position.offset, sizeof p);
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = fminf(lo[k], p[k]);
            hi[k] = fmaxf(hi[k], p[k]);
        }
    }
    if (cache)
    {
        *cache = {
            _D9Access::Version(s.streams[l.position.stream].vb), first, first + count, {}, {}};
        memcpy(cache->lo, lo, sizeof cache->lo);
        memcpy(cache->hi, hi, sizeof cache->hi);
    }
    return true;
}

// The box its writer gave for the whole of the draw's position buffer, when there is one: a part
// of the buffer lies inside it.
bool _D9GLBackend::BufferBounds(const _D9State& s, const _D9Draw& draw, float lo[3], float hi[3])
{
    const _D9Layout& l = _D9Access::Data(m_dev)->layout;
    if (draw.userPointer || l.position.offset != 0 ||
        (l.position.type != D9DECLTYPE_FLOAT3 && l.position.type != D9DECLTYPE_FLOAT4))
        return false;
    const _D9Stream& st = s.streams[l.position.stream];
    return st.vb && st.offset == 0 && _D9Access::Bounds(st.vb, st.stride, lo, hi);
}

// Which of the ranged lights reach a box of model space under the world matrix: bit i for the
// GL light i (directional and unranged lights always).
static uint32_t _D9LightsReaching(const D9Light* const* lights, int count, const D9Matrix& w,
                                  const float lo[3], const float hi[3])
{
    // The box in world space: its eight corners through the world matrix.
    float wlo[3] = {INFINITY, INFINITY, INFINITY}, whi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int c = 0; c < 8; ++c)
    {
        float p[3] = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
        for (int k = 0; k < 3; ++k)
        {
            float v = p[0] * w.m[0][k] + p[1] * w.m[1][k] + p[2] * w.m[2][k] + w.m[3][k];
            wlo[k] = fminf(wlo[k], v);
            whi[k] = fmaxf(whi[k], v);
        }
    }
    uint32_t on = 0;
    for (int i = 0; i < count; ++i)
    {
        const D9Light& l = *lights[i];
        bool reaches = true;
        if (l.Type != D9LIGHT_DIRECTIONAL)
        {
            const float p[3] = {l.Position.x, l.Position.y, l.Position.z};
            float d2 = 0;
            for (int k = 0; k < 3; ++k)
            {
                float d = p[k] < wlo[k] ? wlo[k] - p[k] : p[k] > whi[k] ? p[k] - whi[k] : 0.0f;
                d2 += d * d;
            }
            reaches = d2 <= l.Range * l.Range;
        }
        if (reaches) on |= 1u << i;
    }
    return on;
}

void _D9GLBackend::CutLightsByRange(const _D9State& s, const _D9Draw& draw)
{
    uint32_t ranged = 0;
    for (int i = 0; i < m_glLights; ++i)
        if (m_lightSrc[i]->Type != D9LIGHT_DIRECTIONAL && m_lightSrc[i]->Range < 1e18f)
            ranged |= 1u << i;
    if (!ranged) return;
    const uint32_t all = m_glLights >= 32 ? 0xFFFFFFFFu : (1u << m_glLights) - 1;
    float lo[3], hi[3];
    uint32_t on = all;
    // Lights that miss the whole buffer miss every part of it: when no ranged light reaches the
    // buffer's box, the draw's own range need not be read.
    if (BufferBounds(s, draw, lo, hi) &&
        (_D9LightsReaching(m_lightSrc, m_glLights, s.world[0], lo, hi) & ranged) == 0)
        on = all & ~ranged;
    else if (DrawBounds(s, draw, lo, hi))
        on = _D9LightsReaching(m_lightSrc, m_glLights, s.world[0], lo, hi);
    for (int i = 0; i < m_glLights; ++i)
    {
        const bool want = (on >> i) & 1;
        if (want != m_lightOn[i])
        {
            Enable(GL_LIGHT0 + i, want);
            m_lightOn[i] = want;
        }
    }
}

// ---- The draw ----

static GLenum _D9GLMode(uint32_t type)
{
    switch (type)
    {
        case D9PT_POINTLIST: return GL_POINTS;
        case D9PT_LINELIST: return GL_LINES;
        case D9PT_LINESTRIP: return GL_LINE_STRIP;
        case D9PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D9PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

void _D9GLBackend::Draw(const _D9Draw& draw, uint32_t dirty)
{
    _D9DeviceData* d = _D9Access::Data(m_dev);
    const _D9State& s = d->state;
    if (Joins(draw, dirty | d->dirty))
    {
        JoinBatch(draw);
        return;
    }
    FlushBatch();
    KeepFront();
    dirty |= d->dirty; // what keeping the front copy changed
    if (dirty & (_D9D_RASTER | _D9D_DEPTH | _D9D_STAGES | _D9D_TEXMATRIX))
        _D9ResolveDraw(s, d->layout);
    bool pre = d->layout.pretransformed;
    if (pre != m_pretransformed)
    {
        m_pretransformed = pre;
        dirty |= _D9D_PROJ | _D9D_WORLD | _D9D_VIEW | _D9D_LIGHTMODEL | _D9D_FOG | _D9D_VIEWPORT;
    }
    if (d->layout.diffuse.present != m_layoutHasDiffuse)
    {
        m_layoutHasDiffuse = d->layout.diffuse.present;
        dirty |= _D9D_LIGHTMODEL;
    }
    if (dirty & _D9D_SHADER) dirty |= _D9D_LIGHTMODEL | _D9D_FOG;
    if (dirty & _D9D_RASTER) ApplyRaster(s);
    if (dirty & _D9D_DEPTH) ApplyDepth(s);
    if (dirty & _D9D_BLEND) ApplyBlend(s);
    if (dirty & _D9D_ALPHATEST)
    {
        Enable(GL_ALPHA_TEST, s.rs[D9RS_ALPHATESTENABLE] != 0);
        if (s.rs[D9RS_ALPHATESTENABLE])
            glAlphaFunc(_D9GLCompare(s.rs[D9RS_ALPHAFUNC]), (s.rs[D9RS_ALPHAREF] & 0xFF) / 255.0f);
    }
    if (dirty & _D9D_COLORMASK)
    {
        uint32_t m = s.rs[D9RS_COLORWRITEENABLE];
        glColorMask(m & 1 ? GL_TRUE : GL_FALSE, m & 2 ? GL_TRUE : GL_FALSE,
                    m & 4 ? GL_TRUE : GL_FALSE, m & 8 ? GL_TRUE : GL_FALSE);
    }
    if (dirty & _D9D_STENCIL) ApplyStencil(s);
    if (dirty & _D9D_SCISSOR)
    {
        Enable(GL_SCISSOR_TEST, s.rs[D9RS_SCISSORTESTENABLE] != 0);
        const D9WinRect& r = s.scissor;
        if (s.rs[D9RS_SCISSORTESTENABLE])
            glScissor(r.left, (GLint)m_h - r.bottom, r.right > r.left ? r.right - r.left : 0,
                      r.bottom > r.top ? r.bottom - r.top : 0);
    }
    if (dirty & _D9D_SHADER || dirty & _D9D_SHADERCONST) ApplyShader(s, dirty);
    if (dirty & _D9D_FOG) ApplyFog(s);
    if (dirty & (_D9D_LIGHTMODEL | _D9D_MATERIAL)) ApplyLightModel(s);
    if (m_lit && (dirty & (_D9D_LIGHTS | _D9D_VIEW | _D9D_LIGHTMODEL))) ApplyLights(s);
    if (dirty &
        (_D9D_PROJ | _D9D_VIEW | _D9D_WORLD | _D9D_VIEWPORT | _D9D_LIGHTS | _D9D_LIGHTMODEL))
        ApplyTransforms(s, dirty | (m_lit ? (uint32_t)_D9D_WORLD : 0u));
    ApplyStages(s, dirty); // also finds textures written since they were bound
    if (dirty & (_D9D_TEXMATRIX | _D9D_STAGES | _D9D_INPUT)) ApplyTexMatrices(s);
    ApplyInput(s, draw);
    if (m_lit) CutLightsByRange(s, draw);

    GLenum mode = _D9GLMode(draw.type);
    d->targetDraws += !Batchable(draw);
    if (!draw.indexed)
    {
        glDrawArrays(mode, draw.userPointer ? 0 : (GLint)draw.startVertex,
                     (GLsizei)draw.vertexCount);
        return;
    }
    if (draw.userPointer)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_elements = 0;
        GLenum type = draw.upIndexFormat == D9FMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        glDrawRangeElements(mode, draw.minIndex, draw.minIndex + draw.numVertices - 1,
                            (GLsizei)draw.vertexCount, type, draw.upIndices);
        return;
    }
    D9IndexBuffer* ib = s.ib;
    bool dyn = (_D9Access::Usage(ib) & D9USAGE_DYNAMIC) != 0;
    GLuint name = Buffer(ib, GL_ELEMENT_ARRAY_BUFFER, dyn);
    if (Batchable(draw))
    {
        m_batch.elements = name;
        StartBatch(draw);
        return;
    }
    if (m_elements != name) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    m_elements = name;
    bool wide = _D9Access::IndexFormat(ib) == D9FMT_INDEX32;
    GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const void* offset = (const void*)(uintptr_t)(draw.startIndex * (wide ? 4u : 2u));
    GLuint lo = draw.minIndex, hi = draw.minIndex + draw.numVertices - 1;
    if (m_baseVertex)
        glDrawRangeElementsBaseVertex(mode, lo, hi, (GLsizei)draw.vertexCount, type, offset,
                                      draw.baseVertex);
    else
        glDrawRangeElements(mode, lo, hi, (GLsizei)draw.vertexCount, type, offset);
}

// ---- Draws joined ----

bool _D9GLBackend::Batchable(const _D9Draw& draw) const
{
    // Lit draws are not joined: each one's lights are cut by its own bounds. Without
    // base-vertex draws the arrays start at each draw's base vertex, so neither are those.
    return draw.indexed && !draw.userPointer && draw.type == D9PT_TRIANGLELIST && m_baseVertex &&
           !m_lit && _D9Access::Data(m_dev)->mergeDraws;
}

// The streams, the indices and the stage textures a batch draws from, by their versions.
static void _D9BatchVersions(const _D9State& s, uint32_t* out)
{
    for (uint32_t i = 0; i < D9_MAX_STREAMS; ++i)
        *out++ = s.streams[i].vb ? _D9Access::Version(s.streams[i].vb) : 0;
    *out++ = s.ib ? _D9Access::Version(s.ib) : 0;
    for (uint32_t i = 0; i < D9_MAX_STAGES; ++i)
        *out++ = s.tex[i] ? _D9Access::Version(s.tex[i]) : 0;
}

// Whether two states draw alike, for the groups that were touched since the last draw.
static bool _D9SameForDraw(const _D9State& a, const _D9State& b, uint32_t dirty)
{
    const uint32_t rsGroups = _D9D_DEPTH | _D9D_BLEND | _D9D_ALPHATEST | _D9D_RASTER |
                              _D9D_COLORMASK | _D9D_STENCIL | _D9D_FOG | _D9D_LIGHTMODEL |
                              _D9D_SCISSOR;
    if ((dirty & rsGroups) && memcmp(a.rs, b.rs, sizeof a.rs) != 0) return false;
    if ((dirty & _D9D_SCISSOR) && memcmp(&a.scissor, &b.scissor, sizeof a.scissor) != 0)
        return false;
    if ((dirty & _D9D_MATERIAL) && memcmp(&a.material, &b.material, sizeof a.material) != 0)
        return false;
    if ((dirty & _D9D_VIEW) && memcmp(&a.view, &b.view, sizeof a.view) != 0) return false;
    if ((dirty & _D9D_WORLD) && memcmp(a.world, b.world, sizeof a.world) != 0) return false;
    if ((dirty & _D9D_PROJ) && memcmp(&a.proj, &b.proj, sizeof a.proj) != 0) return false;
    if ((dirty & _D9D_VIEWPORT) && memcmp(&a.viewport, &b.viewport, sizeof a.viewport) != 0)
        return false;
    if ((dirty & _D9D_TEXMATRIX) && memcmp(a.texm, b.texm, sizeof a.texm) != 0) return false;
    if ((dirty & _D9D_STAGES) &&
        (memcmp(a.tss, b.tss, sizeof a.tss) != 0 || memcmp(a.tex, b.tex, sizeof a.tex) != 0))
        return false;
    if ((dirty & _D9D_SAMPLERS) && memcmp(a.samp, b.samp, sizeof a.samp) != 0) return false;
    if ((dirty & _D9D_INPUT) && (a.fvf != b.fvf || a.decl != b.decl || a.ib != b.ib ||
                                 memcmp(a.streams, b.streams, sizeof a.streams) != 0))
        return false;
    if ((dirty & _D9D_SHADER) && a.vs != b.vs) return false;
    return memcmp(a.clip, b.clip, sizeof a.clip) == 0;
}

bool _D9GLBackend::Joins(const _D9Draw& draw, uint32_t dirty) const
{
    if (m_batch.count == 0 || !Batchable(draw)) return false;
    // Lights and shader constants are not compared: a change to either ends the batch.
    if (dirty & (_D9D_LIGHTS | _D9D_SHADERCONST)) return false;
    const _D9State& s = _D9Access::Data(m_dev)->state;
    if (dirty && !_D9SameForDraw(s, m_batch.state, dirty)) return false;
    // Nothing it reads was written since: GL would be handed the new contents first.
    uint32_t v[D9_MAX_STREAMS + 1 + D9_MAX_STAGES];
    _D9BatchVersions(s, v);
    return memcmp(v, m_batch.versions, sizeof v) == 0;
}

void _D9GLBackend::StartBatch(const _D9Draw& draw)
{
    const _D9State& s = _D9Access::Data(m_dev)->state;
    m_batch.count = 1;
    m_batch.first = draw;
    // Everything but the lights, which a batch never sees change.
    memcpy(m_batch.state.rs, s.rs, sizeof s.rs);
    memcpy(m_batch.state.tss, s.tss, sizeof s.tss);
    memcpy(m_batch.state.samp, s.samp, sizeof s.samp);
    memcpy(m_batch.state.tex, s.tex, sizeof s.tex);
    m_batch.state.view = s.view;
    m_batch.state.proj = s.proj;
    memcpy(m_batch.state.world, s.world, sizeof s.world);
    memcpy(m_batch.state.texm, s.texm, sizeof s.texm);
    m_batch.state.material = s.material;
    m_batch.state.fvf = s.fvf;
    m_batch.state.decl = s.decl;
    memcpy(m_batch.state.streams, s.streams, sizeof s.streams);
    m_batch.state.ib = s.ib;
    m_batch.state.viewport = s.viewport;
    m_batch.state.scissor = s.scissor;
    m_batch.state.vs = s.vs;
    memcpy(m_batch.state.clip, s.clip, sizeof s.clip);
    _D9BatchVersions(s, m_batch.versions);
    m_batch.indices.clear();
    m_batch.lo = (uint32_t)(draw.baseVertex + (int32_t)draw.minIndex);
    m_batch.hi = m_batch.lo + draw.numVertices - 1;
}

// The draw's indices as whole vertex numbers, read now: the index buffer may be written later.
void _D9GLBackend::AppendIndices(const _D9Draw& draw)
{
    D9IndexBuffer* ib = _D9Access::Data(m_dev)->state.ib;
    const std::vector<uint8_t>& bytes = _D9Access::Bytes(ib);
    size_t at = m_batch.indices.size();
    m_batch.indices.resize(at + draw.vertexCount);
    uint32_t* out = m_batch.indices.data() + at;
    uint32_t base = (uint32_t)draw.baseVertex;
    if (_D9Access::IndexFormat(ib) == D9FMT_INDEX32)
    {
        const uint32_t* in = (const uint32_t*)bytes.data() + draw.startIndex;
        for (uint32_t i = 0; i < draw.vertexCount; ++i) out[i] = in[i] + base;
    }
    else
    {
        const uint16_t* in = (const uint16_t*)bytes.data() + draw.startIndex;
        for (uint32_t i = 0; i < draw.vertexCount; ++i) out[i] = in[i] + base;
    }
}

void _D9GLBackend::JoinBatch(const _D9Draw& draw)
{
    if (m_batch.count == 1) AppendIndices(m_batch.first);
    AppendIndices(draw);
    m_batch.count++;
    uint32_t lo = (uint32_t)(draw.baseVertex + (int32_t)draw.minIndex);
    uint32_t hi = lo + draw.numVertices - 1;
    if (lo < m_batch.lo) m_batch.lo = lo;
    if (hi > m_batch.hi) m_batch.hi = hi;
}

void _D9GLBackend::FlushBatch()
{
    if (m_batch.count == 0) return;
    _D9Access::Data(m_dev)->targetDraws++;
    const _D9Draw& f = m_batch.first;
    if (m_batch.count == 1)
    {
        // Alone, it is drawn as it came.
        if (m_elements != m_batch.elements) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_batch.elements);
        m_elements = m_batch.elements;
        bool wide = _D9Access::IndexFormat(m_batch.state.ib) == D9FMT_INDEX32;
        glDrawRangeElementsBaseVertex(
            GL_TRIANGLES, f.minIndex, f.minIndex + f.numVertices - 1, (GLsizei)f.vertexCount,
            wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            (const void*)(uintptr_t)(f.startIndex * (wide ? 4u : 2u)), f.baseVertex);
    }
    else
    {
        if (m_elements != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_elements = 0;
        glDrawRangeElements(GL_TRIANGLES, m_batch.lo, m_batch.hi, (GLsizei)m_batch.indices.size(),
                            GL_UNSIGNED_INT, m_batch.indices.data());
    }
    m_batch.count = 0;
}
