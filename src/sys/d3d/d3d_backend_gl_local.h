// The GL backend's own records: the backend class and what it keeps of GL's state, shared by
// its four files: context, targets and present (d3d_backend_gl.cpp); fixed-function state
// (_state); textures and samplers (_texture); vertex input, draws and batching (_draw).
#pragma once
#include <SDL2/SDL.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "sys/d3d/d3d_local.h"
#include "sys/d3d/d3d_translate.h"

// The vertex-program calls are an extension: the GL library need not export them.
extern PFNGLGENPROGRAMSARBPROC _glGenProgramsARB;
extern PFNGLDELETEPROGRAMSARBPROC _glDeleteProgramsARB;
extern PFNGLBINDPROGRAMARBPROC _glBindProgramARB;
extern PFNGLPROGRAMSTRINGARBPROC _glProgramStringARB;
extern PFNGLPROGRAMENVPARAMETER4FVARBPROC _glProgramEnvParameter4fvARB;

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
    bool Light();     // light frames: draws, clears and presents leave the pixels as they are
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
    void BindBuffer(GLenum target,
                    GLuint name); // the vertex or index buffer, when another is bound
    void SetMaterial(int slot, GLenum pname, const float* v);
    void CutLightsByRange(const _D9State& s, const _D9Draw& draw);
    bool DrawBounds(const _D9State& s, const _D9Draw& draw, float lo[3], float hi[3]);
    bool BufferBounds(const _D9State& s, const _D9Draw& draw, float lo[3], float hi[3]);
    _D9GLTexture* Texture(D9Texture* t);
    void UploadTexture(D9Texture* t, _D9GLTexture& gt);
    GLuint Buffer(D9Buffer* b, GLenum target, bool dynamic);
    GLintptr StreamIndices(const void* data, uint32_t bytes); // where they went in the stream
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
    // Light frames (D9SetLightFrames): what holds pixels that were not drawn.
    bool m_drawnLight = false;     // the back buffer, since the last present
    bool m_presentedLight = false; // the last presented frame
    bool m_keptLight = false;      // the front copy
    bool m_flipY = false;          // targets can be stored top row first, as the window is
    bool m_stencil = false;        // the device's depth buffer has stencil bits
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
    GLuint m_elements = 0xFFFFFFFFu;    // the index buffer bound
    GLuint m_arrayBuffer = 0xFFFFFFFFu; // the vertex buffer bound
    bool m_pretransformed = false, m_lit = false, m_shaderOn = false;
    bool m_colorStale = true, m_normalStale = true;
    uint32_t m_texStale = 0xFF; // units whose current coordinate may not be (0, 0, 0, 1)
    int m_glLights = 0;         // GL lights set up from the enabled device lights
    const D9Light* m_lightSrc[D9_MAX_LIGHTS];
    bool m_lightOn[D9_MAX_LIGHTS];
    uint32_t m_colorMaterial = 0; // the colour-material mode in use, 0 for none
    // The material GL holds: ambient, diffuse, specular, emission, then the power in [4][0];
    // bit i of m_materialKnown while value i is known (never one that follows the vertex colour).
    float m_material[5][4];
    uint32_t m_materialKnown = 0;
    bool m_layoutHasDiffuse = false;
    std::vector<_D9GLTexture> m_textures; // by the texture's backend number - 1
    std::vector<uint32_t> m_freeTextures;
    std::unordered_map<D9Buffer*, _D9GLBuffer> m_buffers;
    std::unordered_map<D9Buffer*, std::vector<_D9GLBounds>> m_bounds;
    std::unordered_map<D9VertexShader*, GLuint> m_programs;
    // Indices that are not in a buffer of the device's (a joined draw's, a draw from memory's)
    // reach GL through one buffer, each after the last, made anew when full: Mesa's threaded GL
    // stops to read indices from memory, not from a buffer. (Vertices from memory it copies
    // itself: through a buffer of ours they cost more.)
    GLuint m_stream = 0;
    uint32_t m_streamSize = 0, m_streamAt = 0;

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

inline void _D9ColorF(uint32_t c, float out[4])
{
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

inline float _D9Float(uint32_t bits)
{
    float f;
    memcpy(&f, &bits, 4);
    return f;
}
