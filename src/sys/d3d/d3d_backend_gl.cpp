// The GL backend: OpenGL 2.1 compatibility profile, context from SDL2.
// The back buffer is an FBO that Present copies (or scales) onto the window and
// keeps; a second FBO holds the last presented frame once the next frame draws
// over it, when front copies are on. The device's state is turned
// into fixed-function GL at each draw, for the groups that changed, and GL
// calls are skipped when the value is already in place.
#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "sys/d3d/d3d_backend_gl_local.h"
#include "sys/window/syswindow.h"

static bool s_pacing = true;
static bool s_light = false;
static int s_lightReads = 0;

// The vertex-program calls are an extension: the GL library need not export them.
PFNGLGENPROGRAMSARBPROC _glGenProgramsARB;
PFNGLDELETEPROGRAMSARBPROC _glDeleteProgramsARB;
PFNGLBINDPROGRAMARBPROC _glBindProgramARB;
PFNGLPROGRAMSTRINGARBPROC _glProgramStringARB;
PFNGLPROGRAMENVPARAMETER4FVARBPROC _glProgramEnvParameter4fvARB;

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

void D9SetLightFrames(int on)
{
    s_light = on != 0;
}

int D9LightFramesRead()
{
    return s_lightReads;
}

bool _D9GLBackend::Light()
{
    m_drawnLight = m_drawnLight || s_light;
    return s_light;
}

static uint64_t _D9NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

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
    if (m_stream) glDeleteBuffers(1, &m_stream);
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
    m_drawnLight = m_presentedLight = m_keptLight = false;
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
    m_elements = m_arrayBuffer = 0xFFFFFFFFu;
    m_materialKnown = 0;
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
    m_keptLight = m_presentedLight;
    if (Light())
    {
        m_keptLight = true;
        return;
    }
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
    for (uint32_t i = 0; i < count && !Light(); ++i)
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
    if (ww > 0 && wh > 0 && !Light())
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
    if (!Light()) SDL_GL_SwapWindow(m_win);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    // The back buffer now is the presented frame: it is copied aside only when drawing
    // starts over it (frames that draw nothing cost no copy).
    m_frontPending = true;
    m_presentedLight = m_drawnLight;
    m_drawnLight = false;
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
    const bool light = !front           ? m_drawnLight || (m_frontPending && m_presentedLight)
                       : m_frontPending ? m_presentedLight
                                        : m_keptLight;
    if (light)
    {
        ++s_lightReads;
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
            if (m_arrayBuffer == it->second.name) m_arrayBuffer = 0xFFFFFFFFu;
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
