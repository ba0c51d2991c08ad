// The GL backend's vertex input, vertex programs, draws and the joining of draws.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sys/d3d/d3d_backend_gl_local.h"

// ---- Vertex input ----

// "size" bytes handed to the bound buffer at "offset", in pieces: a threaded GL driver
// (Mesa's) copies a small update into its queue and goes on, but waits for its thread to
// drain before it takes a large one itself.
static void _D9GLUpload(GLenum target, uint32_t offset, uint32_t size, const uint8_t* data)
{
    const uint32_t piece = 4096;
    // Ten thousand bytes go out as 4096, 4096 and 1808; a size of 0 makes no call at all. The
    // caller must already have bound the buffer to "target".
    for (uint32_t done = 0; done < size; done += piece)
        glBufferSubData(target, offset + done, std::min(piece, size - done), data + done);
}

// Returns the GL buffer that mirrors "b", bringing it up to date on the way. The name is not
// necessarily bound on return, since an unchanged buffer is not touched; a caller that draws from
// it binds it itself.
GLuint _D9GLBackend::Buffer(D9Buffer* b, GLenum target, bool dynamic)
{
    _D9GLBuffer& gb = m_buffers[b];
    if (!gb.created)
    {
        glGenBuffers(1, &gb.name);
        gb.created = true;
        BindBuffer(target, gb.name);
        std::vector<uint8_t>& bytes = _D9Access::Bytes(b);
        glBufferData(target, (GLsizeiptr)bytes.size(), bytes.data(),
                     dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        uint32_t a, e;
        // The whole contents have just gone up, so the pending range is taken and dropped;
        // otherwise the next call would send the same bytes again.
        _D9Access::TakeDirty(b, &a, &e);
        return gb.name;
    }
    uint32_t a, e;
    _D9Access::TakeDirty(b, &a, &e);
    // An empty range means nothing was written since the last call, and neither a bind nor an
    // upload is made.
    if (a < e)
    {
        BindBuffer(target, gb.name);
        _D9GLUpload(target, a, e - a, _D9Access::Bytes(b).data() + a);
    }
    return gb.name;
}

// Appends indices to one shared buffer and returns their byte offset in it. The buffer is left
// bound as the element array, which the offset relies on: the caller has to draw before anything
// binds another one.
GLintptr _D9GLBackend::StreamIndices(const void* data, uint32_t bytes)
{
    if (!m_stream) glGenBuffers(1, &m_stream);
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_stream);
    // The subtraction is unsigned and holds only because m_streamAt is never moved past
    // m_streamSize below.
    if (bytes > m_streamSize - m_streamAt)
    {
        // New storage: what earlier draws read from the old stays theirs.
        m_streamSize = std::max<uint32_t>(1u << 20, bytes);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_streamSize, nullptr, GL_STREAM_DRAW);
        m_streamAt = 0;
    }
    const uint32_t at = m_streamAt;
    _D9GLUpload(GL_ELEMENT_ARRAY_BUFFER, at, bytes, (const uint8_t*)data);
    // The next piece starts on a multiple of 16: 10 bytes written at 0 move the position to 16.
    // The minimum matters when an oversized request fills the storage exactly: 1500001 bytes would
    // round to 1500016, past the end, and the free space computed on the next call would wrap to a
    // huge number.
    m_streamAt += std::min((bytes + 15u) & ~15u, m_streamSize - at);
    return (GLintptr)at;
}

// Gives the component type and, through "size", the component count for the gl*Pointer calls. The
// plain and the N forms share an entry because GL fixes normalization by which array the data
// feeds, not by its type.
static GLenum _D9GLType(uint8_t type, GLint* size)
{
    switch (type)
    {
        case D9DECLTYPE_FLOAT1: *size = 1; return GL_FLOAT;
        case D9DECLTYPE_FLOAT2: *size = 2; return GL_FLOAT;
        case D9DECLTYPE_FLOAT3: *size = 3; return GL_FLOAT;
        case D9DECLTYPE_FLOAT4: *size = 4; return GL_FLOAT;
        // GL accepts GL_BGRA in place of a count for colour arrays of unsigned bytes; it means
        // four components with blue first in memory.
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

void _D9GLBackend::BindBuffer(GLenum target, GLuint name)
{
    // The two bindings are remembered so that repeated binds cost nothing. This holds only while
    // binds of these targets go through here; a direct glBindBuffer would leave the record wrong
    // and a later bind skipped.
    GLuint& bound = target == GL_ELEMENT_ARRAY_BUFFER ? m_elements : m_arrayBuffer;
    if (bound == name) return;
    glBindBuffer(target, name);
    bound = name;
}

// Brings one fixed-function array to the wanted state and remembers it in m_arrays, so an
// unchanged array makes no GL call. Slots 0 to 3 are position, normal, diffuse and specular; slot
// 4 + u is the texture coordinates of unit u.
void _D9GLBackend::SetArray(int slot, const _D9GLArray& a)
{
    _D9GLArray& h = m_arrays[slot];
    if (h == a) return;
    static const GLenum kinds[4] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                                    GL_SECONDARY_COLOR_ARRAY};
    GLenum kind = slot < 4 ? kinds[slot] : GL_TEXTURE_COORD_ARRAY;
    // GL keeps a separate texture coordinate array for each client unit, so the unit has to be
    // selected before the enable, disable or pointer call.
    if (slot >= 4) ClientUnit(slot - 4);
    if (!a.on)
    {
        glDisableClientState(kind);
        h = a;
        return;
    }
    // A recorded size of -1 forces the enable even if the slot is noted as on; _D9GLType yields no
    // such size.
    if (!h.on || h.size == -1) glEnableClientState(kind);
    // The pointer calls below capture whichever buffer is bound at that moment. With buffer 0, as
    // for user-pointer draws, "ptr" is an address in client memory; otherwise it is a byte offset
    // into the buffer.
    BindBuffer(GL_ARRAY_BUFFER, a.buffer);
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
    // User-pointer draws read the caller's memory, so no stream is uploaded and the names stay 0.
    if (!draw.userPointer)
        for (uint32_t i = 0; i < D9_MAX_STREAMS; ++i)
            if (s.streams[i].vb)
            {
                bool dyn = (_D9Access::Usage(s.streams[i].vb) & D9USAGE_DYNAMIC) != 0;
                names[i] = Buffer(s.streams[i].vb, GL_ARRAY_BUFFER, dyn);
            }
    // Without base-vertex draws the arrays themselves start at the base vertex.
    int64_t shift = draw.indexed && !draw.userPointer && !m_baseVertex ? draw.baseVertex : 0;
    // Turns one layout element into an array description; an element the layout lacks gives one
    // that is off, which makes SetArray disable the slot.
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
            // With a stream offset of 64, an element offset of 12, a stride of 32 and a shift of
            // 100 vertices, the array starts at byte 64 + 12 + 3200 = 3276. The product is taken
            // in 64 bits, signed, because a base vertex may be negative.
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
            // With a vertex shader, unit u reads set u; in the fixed pipeline the stage names its
            // set, and two units may share one. The test on the next line keeps the index inside
            // l.tex and leaves the array off where texgen supplies the coordinates.
            uint32_t set = s.vs ? u : m_units[u].texcoordSet;
            if (set < 8 && m_units[u].texgen == 0) t = array(l.tex[set], false);
        }
        SetArray(4 + u, t);
        // After a draw with an array enabled, GL leaves that attribute's current value undefined.
        // The stale bit records this, so the default is set again only once after the array goes
        // off, not at each draw.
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
    // Done after the loop that restores defaults, so the bits describe what this draw will leave
    // behind for the next one.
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
    // The length leaves out the last byte of the text, so the vector must not be empty.
    _glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                        (GLsizei)(text.size() - 1), text.data());
    if (glGetError() != GL_NO_ERROR)
    {
        char note[200];
        snprintf(note, sizeof note, "vertex program refused: %s",
                 (const char*)glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        _D9LogOnce(_D9Key(_D9K_MISC, 2, (uint32_t)(uintptr_t)vs), note);
    }
    // A refused program is stored as well, so its text is not submitted again on later draws.
    m_programs[vs] = p;
    return p;
}

// Turns vertex programs on or off and sends what changed. Draw calls it ahead of ApplyFog and
// ApplyLightModel and marks both for renewal when the shader changes.
void _D9GLBackend::ApplyShader(const _D9State& s, uint32_t dirty)
{
    bool on = s.vs && m_vp;
    if (m_vp) Enable(GL_VERTEX_PROGRAM_ARB, on);
    m_shaderOn = on;
    if (!on) return;
    if (dirty & _D9D_SHADER) _glBindProgramARB(GL_VERTEX_PROGRAM_ARB, Program(s.vs));
    // Constants changed while no shader was set are not sent then, but a shader change alone also
    // sends them all. Environment parameters are shared by the programs of a target, so one upload
    // serves whichever is bound. Only the first vsConstHigh registers go.
    if (dirty & (_D9D_SHADERCONST | _D9D_SHADER))
    {
        uint32_t n = _D9Access::Data(m_dev)->vsConstHigh;
        for (uint32_t i = 0; i < n; ++i)
            _glProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, i, s.vsConst[i]);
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

// Either adds the draw to the waiting batch, or flushes that batch, applies the dirty state groups
// and then issues the draw or starts a new batch with it.
void _D9GLBackend::Draw(const _D9Draw& draw, uint32_t dirty)
{
    _D9DeviceData* d = _D9Access::Data(m_dev);
    const _D9State& s = d->state;
    // Tested before any GL state is touched: a joining draw needs the state that is already in
    // place, so only its indices are collected.
    if (Joins(draw, dirty | d->dirty))
    {
        JoinBatch(draw);
        return;
    }
    // The waiting batch was set up under the state GL holds now, so it must go out before any of
    // the calls below change it.
    FlushBatch();
    KeepFront();
    dirty |= d->dirty; // what keeping the front copy changed
    if (dirty & (_D9D_RASTER | _D9D_DEPTH | _D9D_STAGES | _D9D_TEXMATRIX))
        _D9ResolveDraw(s, d->layout);
    bool pre = d->layout.pretransformed;
    // Whether vertices are pre-transformed comes from the layout, not from a state the caller
    // sets, so a switch has to mark by hand the groups that depend on it.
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
        // Bits 0 to 3 are red, green, blue and alpha: a mask of 7 writes colour and leaves alpha
        // alone.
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
    // Runs for each draw that reaches here, whatever is dirty: it also uploads buffer contents
    // written since the last draw, and SetArray drops what has not changed.
    ApplyInput(s, draw);
    if (m_lit) CutLightsByRange(s, draw);

    GLenum mode = _D9GLMode(draw.type);
    // A batchable draw is not counted here, because FlushBatch counts its whole batch as one.
    d->targetDraws += !Batchable(draw);
    if (!draw.indexed)
    {
        if (Light()) return;
        // User vertices begin at the pointer itself, hence 0 instead of startVertex.
        glDrawArrays(mode, draw.userPointer ? 0 : (GLint)draw.startVertex,
                     (GLsizei)draw.vertexCount);
        return;
    }
    if (draw.userPointer)
    {
        if (Light()) return;
        const bool wide = draw.upIndexFormat == D9FMT_INDEX32;
        // For indexed draws vertexCount is the number of indices: 100 of 16 bits take 200 bytes.
        const GLintptr at = StreamIndices(draw.upIndices, draw.vertexCount * (wide ? 4u : 2u));
        glDrawRangeElements(mode, draw.minIndex, draw.minIndex + draw.numVertices - 1,
                            (GLsizei)draw.vertexCount, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                            (const void*)at);
        return;
    }
    D9IndexBuffer* ib = s.ib;
    bool dyn = (_D9Access::Usage(ib) & D9USAGE_DYNAMIC) != 0;
    GLuint name = Buffer(ib, GL_ELEMENT_ARRAY_BUFFER, dyn);
    // Nothing is drawn yet. State, arrays and buffers are in place in GL, and the draw waits for
    // FlushBatch, so that following draws can join it.
    if (Batchable(draw))
    {
        m_batch.elements = name;
        StartBatch(draw);
        return;
    }
    // Needed even after Buffer, which binds only when it uploads.
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    bool wide = _D9Access::IndexFormat(ib) == D9FMT_INDEX32;
    GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const void* offset = (const void*)(uintptr_t)(draw.startIndex * (wide ? 4u : 2u));
    // The range is inclusive: minIndex 10 with 4 vertices gives 10 to 13. It is stated before the
    // base vertex is added, as GL expects in the base-vertex call.
    GLuint lo = draw.minIndex, hi = draw.minIndex + draw.numVertices - 1;
    if (Light()) return;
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
    // The render states sit in one array, so a touch to one of these groups compares them all.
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
    // Buffers are compared by pointer here; whether their contents changed is left to the version
    // check in Joins.
    if ((dirty & _D9D_INPUT) && (a.fvf != b.fvf || a.decl != b.decl || a.ib != b.ib ||
                                 memcmp(a.streams, b.streams, sizeof a.streams) != 0))
        return false;
    if ((dirty & _D9D_SHADER) && a.vs != b.vs) return false;
    return memcmp(a.clip, b.clip, sizeof a.clip) == 0;
}

bool _D9GLBackend::Joins(const _D9Draw& draw, uint32_t dirty) const
{
    // Batchable reads m_lit as the last applied state left it; the comparison below then makes
    // sure the new draw would use that same state.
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
    // The fields copied here must cover those _D9SameForDraw reads. One compared there but not
    // copied would be checked against an older batch's value.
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
    // Taken after Draw has handed the buffers and textures to GL, so these versions stand for the
    // contents GL now holds.
    _D9BatchVersions(s, m_batch.versions);
    // Left empty until a second draw joins; a batch of one is drawn from its own index buffer and
    // never needs the copy.
    m_batch.indices.clear();
    // Whole vertex numbers, base included: base -10, minIndex 50 and 20 vertices give 40 to 59.
    m_batch.lo = (uint32_t)(draw.baseVertex + (int32_t)draw.minIndex);
    m_batch.hi = m_batch.lo + draw.numVertices - 1;
}

// The draw's indices as whole vertex numbers, read now: the index buffer may be written later.
void _D9GLBackend::AppendIndices(const _D9Draw& draw)
{
    // The device's current index buffer serves for the batch's first draw too, because Joins has
    // found it to be the same one, unwritten since.
    D9IndexBuffer* ib = _D9Access::Data(m_dev)->state.ib;
    const std::vector<uint8_t>& bytes = _D9Access::Bytes(ib);
    size_t at = m_batch.indices.size();
    m_batch.indices.resize(at + draw.vertexCount);
    // Taken after the resize, which may move the storage.
    uint32_t* out = m_batch.indices.data() + at;
    // A negative base wraps as unsigned and the addition wraps back: 50 plus the unsigned form of
    // -10 is 40.
    uint32_t base = (uint32_t)draw.baseVertex;
    if (_D9Access::IndexFormat(ib) == D9FMT_INDEX32)
    {
        const uint32_t* in = (const uint32_t*)bytes.data() + draw.startIndex;
        for (uint32_t i = 0; i < draw.vertexCount; ++i) out[i] = in[i] + base;
    }
    else
    {
        const uint16_t* in = (const uint16_t*)bytes.data() + draw.startIndex;
        // The sum is kept in 32 bits, since it can outgrow the source format: 65535 + 100 = 65635.
        for (uint32_t i = 0; i < draw.vertexCount; ++i) out[i] = in[i] + base;
    }
}

void _D9GLBackend::JoinBatch(const _D9Draw& draw)
{
    // The first draw's indices are expanded only now that there is something to join them to, and
    // ahead of the new ones so that the drawing order is kept.
    if (m_batch.count == 1) AppendIndices(m_batch.first);
    AppendIndices(draw);
    m_batch.count++;
    uint32_t lo = (uint32_t)(draw.baseVertex + (int32_t)draw.minIndex);
    uint32_t hi = lo + draw.numVertices - 1;
    // The range grows to span both: 40 to 59 joined with 100 to 123 gives 40 to 123. The gap is
    // harmless, as the range only bounds the indices.
    if (lo < m_batch.lo) m_batch.lo = lo;
    if (hi > m_batch.hi) m_batch.hi = hi;
}

// Issues the waiting draws as one GL call and empties the batch; with none waiting it does
// nothing. It uses only what the batch recorded, since the device state may already belong to the
// next draw.
void _D9GLBackend::FlushBatch()
{
    if (m_batch.count == 0) return;
    _D9Access::Data(m_dev)->targetDraws++;
    const _D9Draw& f = m_batch.first;
    if (Light())
    {
        m_batch.count = 0;
        return;
    }
    if (m_batch.count == 1)
    {
        // Alone, it is drawn as it came.
        BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_batch.elements);
        // The format is asked of the recorded index buffer, which therefore has to exist still
        // when a lone draw goes out.
        bool wide = _D9Access::IndexFormat(m_batch.state.ib) == D9FMT_INDEX32;
        glDrawRangeElementsBaseVertex(
            GL_TRIANGLES, f.minIndex, f.minIndex + f.numVertices - 1, (GLsizei)f.vertexCount,
            wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            (const void*)(uintptr_t)(f.startIndex * (wide ? 4u : 2u)), f.baseVertex);
    }
    else
    {
        const GLintptr at = StreamIndices(m_batch.indices.data(),
                                          (uint32_t)(m_batch.indices.size() * sizeof(uint32_t)));
        // The base vertices are already added into the indices, so the plain range call is used.
        // Triangle lists are the only type Batchable admits, and they can be laid end to end
        // without linking neighbours.
        glDrawRangeElements(GL_TRIANGLES, m_batch.lo, m_batch.hi, (GLsizei)m_batch.indices.size(),
                            GL_UNSIGNED_INT, (const void*)at);
    }
    m_batch.count = 0;
}
