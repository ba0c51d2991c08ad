// The GL backend's fixed-function state: capabilities and units, render states, lights and
// their ranges, transforms.
#include <cmath>
#include <cstring>

#include "sys/d3d/d3d_backend_gl_local.h"

// ---- Small GL state helpers ----

void _D9GLBackend::Enable(GLenum cap, bool on)
{
    // A capability missing from m_caps counts as unknown, so its first setting reaches GL whether
    // on or off. The map is keyed by capability alone and has no room for a unit, which is why
    // ApplyStages switches GL_TEXTURE_2D and coordinate generation with direct GL calls.
    auto it = m_caps.find(cap);
    if (it != m_caps.end() && it->second == on) return;
    m_caps[cap] = on;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// Texture binds, combiner settings, coordinate generation and the texture matrix all act on the
// unit chosen here, so it is called ahead of each of them. The starting value 0xFFFFFFFF matches
// no unit, which lets the first call through.
void _D9GLBackend::ActiveUnit(uint32_t unit)
{
    if (m_activeUnit == unit) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    m_activeUnit = unit;
}

// GL keeps a second selector for the texture coordinate arrays, independent of the one ActiveUnit
// moves, so it needs its own cached value.
void _D9GLBackend::ClientUnit(uint32_t unit)
{
    if (m_clientUnit == unit) return;
    glClientActiveTexture(GL_TEXTURE0 + unit);
    m_clientUnit = unit;
}

// ---- Render states ----

void _D9GLBackend::ApplyRaster(const _D9State& s)
{
    bool cull;
    uint32_t front;
    // The winding is sent even with culling off: ApplyStencil derives the same front value to
    // decide which GL face gets the counter-clockwise states, and that holds only while
    // glFrontFace agrees.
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
    // Any value but D9ZB_FALSE turns the test on. With the test off GL writes no depth either,
    // whatever the mask set below says.
    Enable(GL_DEPTH_TEST, s.rs[D9RS_ZENABLE] != D9ZB_FALSE);
    glDepthFunc(_D9GLCompare(s.rs[D9RS_ZFUNC]));
    glDepthMask(s.rs[D9RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    // Float render states are stored as their raw bits, so they are reinterpreted and not
    // converted: 0x3F800000 reads as 1.0.
    float bias = _D9Float(s.rs[D9RS_DEPTHBIAS]), slope = _D9Float(s.rs[D9RS_SLOPESCALEDEPTHBIAS]);
    bool offset = bias != 0.0f || slope != 0.0f;
    // The slope factor passes unchanged, while the bias is multiplied by 2^24: 0.0001 becomes
    // about 1678 steps. With both at zero the old offset stays in GL, but the disabled capability
    // keeps it without effect.
    Enable(GL_POLYGON_OFFSET_FILL, offset);
    // Direct3D's bias is in depth units (0..1); GL's counts steps of a 24-bit buffer.
    if (offset) glPolygonOffset(slope, bias * 16777216.0f);
}

void _D9GLBackend::ApplyBlend(const _D9State& s)
{
    Enable(GL_BLEND, s.rs[D9RS_ALPHABLENDENABLE] != 0);
    // With blending off the factors, equation and blend colour keep their old values in GL, so
    // this must run again once blending is turned on.
    if (!s.rs[D9RS_ALPHABLENDENABLE]) return;
    uint32_t src, dst;
    _D9GLBlendPair(s.rs[D9RS_SRCBLEND], s.rs[D9RS_DESTBLEND], &src, &dst);
    uint32_t op = _D9GLBlendOp(s.rs[D9RS_BLENDOP]);
    // Colour and alpha get their own factors and equation here. In the other branch the plain
    // calls set both parts at once, which also clears away an earlier separate setup.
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
    // Masking makes 0x100 a reference of 0, where GL's own clamping would turn it into 255 on an
    // 8-bit stencil buffer.
    GLint ref = (GLint)(r[D9RS_STENCILREF] & 0xFF);
    if (r[D9RS_TWOSIDEDSTENCILMODE])
    {
        // The counter-clockwise states serve what winds anticlockwise on screen.
        bool cull;
        uint32_t front;
        _D9GLCull(r[D9RS_CULLMODE], &cull, &front);
        // If GL_CCW is the front winding, the counter-clockwise states go to GL_FRONT and the
        // ordinary ones to GL_BACK; if GL_CW is, they swap. Both faces share one reference and one
        // read mask.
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
        // The calls without a face argument set front and back together, so nothing of an earlier
        // two-sided setup survives.
        glStencilFunc(_D9GLCompare(r[D9RS_STENCILFUNC]), ref, r[D9RS_STENCILMASK]);
        glStencilOp(_D9GLStencilOp(r[D9RS_STENCILFAIL]), _D9GLStencilOp(r[D9RS_STENCILZFAIL]),
                    _D9GLStencilOp(r[D9RS_STENCILPASS]));
    }
    // This is sent even when the stencil test is off, because in GL the write mask also limits
    // what glClear changes in the stencil buffer.
    glStencilMask(r[D9RS_STENCILWRITEMASK]);
}

void _D9GLBackend::ApplyFog(const _D9State& s)
{
    // Table fog takes precedence: a table mode of D9FOG_NONE with a linear vertex mode gives
    // linear fog, while any other table mode hides the vertex mode.
    uint32_t mode =
        s.rs[D9RS_FOGTABLEMODE] != D9FOG_NONE ? s.rs[D9RS_FOGTABLEMODE] : s.rs[D9RS_FOGVERTEXMODE];
    // m_pretransformed must already describe the coming draw. Such vertices are drawn under an
    // identity modelview and have no eye distance to fog by. Draws with a vertex shader get no
    // fixed-function fog here either.
    bool on = s.rs[D9RS_FOGENABLE] && mode != D9FOG_NONE && !m_pretransformed && !s.vs;
    Enable(GL_FOG, on);
    if (!on) return;
    glFogi(GL_FOG_MODE, mode == D9FOG_EXP ? GL_EXP : mode == D9FOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    float c[4];
    _D9ColorF(s.rs[D9RS_FOGCOLOR], c);
    glFogfv(GL_FOG_COLOR, c);
    // Start and end matter to linear fog and density to the exponential modes; all three are sent
    // so that a change of mode finds them current.
    glFogf(GL_FOG_START, _D9Float(s.rs[D9RS_FOGSTART]));
    glFogf(GL_FOG_END, _D9Float(s.rs[D9RS_FOGEND]));
    glFogf(GL_FOG_DENSITY, _D9Float(s.rs[D9RS_FOGDENSITY]));
}

void _D9GLBackend::ApplyLightModel(const _D9State& s)
{
    // As with fog, m_pretransformed has to be settled first: those vertices carry finished
    // colours, and a vertex shader computes its own.
    bool lit = s.rs[D9RS_LIGHTING] && !m_pretransformed && !s.vs;
    m_lit = lit;
    Enable(GL_LIGHTING, lit);
    // A vertex colour seen unlit comes with its specular added when that is on.
    const _D9Layout& l = _D9Access::Data(m_dev)->layout;
    Enable(GL_COLOR_SUM, !lit && s.rs[D9RS_SPECULARENABLE] && l.specular.present);
    // Leaving early keeps the material cache true. If GL_COLOR_MATERIAL is still on, unlit vertex
    // colours go on changing the property it follows, but that one was already struck from
    // m_materialKnown.
    if (!lit) return;
    float amb[4];
    _D9ColorF(s.rs[D9RS_AMBIENT], amb);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, amb);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, s.rs[D9RS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    // GL takes normals through the inverse transpose of the modelview, so a scaled world matrix
    // changes their length and with it the brightness, unless they are normalised.
    Enable(GL_NORMALIZE, s.rs[D9RS_NORMALIZENORMALS] != 0);
    // Material colours from the vertex: GL follows one property (or ambient and diffuse together).
    bool vc = s.rs[D9RS_COLORVERTEX] && l.diffuse.present;
    bool d = vc && s.rs[D9RS_DIFFUSEMATERIALSOURCE] == D9MCS_COLOR1;
    bool a = vc && s.rs[D9RS_AMBIENTMATERIALSOURCE] == D9MCS_COLOR1;
    bool e = vc && s.rs[D9RS_EMISSIVEMATERIALSOURCE] == D9MCS_COLOR1;
    // The order of the tests decides when several sources ask for the vertex colour. With diffuse
    // and emissive both set to it, the mode is GL_DIFFUSE and emission keeps the material's value.
    uint32_t mode = d && a ? GL_AMBIENT_AND_DIFFUSE
                    : d    ? GL_DIFFUSE
                    : a    ? GL_AMBIENT
                    : e    ? GL_EMISSION
                           : 0;
    if (mode != m_colorMaterial)
    {
        // The mode is chosen before the capability is enabled: GL copies the current colour into
        // the followed property at once, so enabling first would overwrite whichever property the
        // old mode named.
        if (mode) glColorMaterial(GL_FRONT_AND_BACK, mode);
        Enable(GL_COLOR_MATERIAL, mode != 0);
        m_colorMaterial = mode;
    }
    // Each value goes when GL may hold another: one that follows the vertex colour is
    // overwritten by it, so it goes every time and is never taken as known.
    const D9Material& m = s.material;
    // Each colour is passed as the address of its first member, so the four floats must lie one
    // after another in r, g, b, a order.
    SetMaterial(0, GL_AMBIENT, &m.Ambient.r);
    SetMaterial(1, GL_DIFFUSE, &m.Diffuse.r);
    const float none[4] = {0, 0, 0, 0};
    // GL has no switch for the specular term of lighting, so a black specular material stands for
    // the state being off.
    SetMaterial(2, GL_SPECULAR, s.rs[D9RS_SPECULARENABLE] ? &m.Specular.r : none);
    SetMaterial(3, GL_EMISSION, &m.Emissive.r);
    // GL accepts shininess from 0 to 128 and rejects the rest with an error, keeping the old
    // value. A power of -5 goes as 0 and one of 200 as 128.
    const float power[4] = {m.Power < 0 ? 0 : m.Power > 128 ? 128 : m.Power, 0, 0, 0};
    SetMaterial(4, GL_SHININESS, power);
    // The bits are the slot numbers used above: ambient is bit 0, diffuse bit 1 and emission bit
    // 3, so ambient and diffuse together make 3.
    const uint32_t followed = mode == GL_AMBIENT_AND_DIFFUSE ? 3u
                              : mode == GL_AMBIENT           ? 1u
                              : mode == GL_DIFFUSE           ? 2u
                              : mode == GL_EMISSION          ? 8u
                                                             : 0u;
    // This comes after the SetMaterial calls, which have just marked every slot known. When the
    // mode later goes from GL_DIFFUSE to none, bit 1 is still clear, so the real diffuse value is
    // sent even if the material did not change.
    m_materialKnown &= ~followed;
}

void _D9GLBackend::SetMaterial(int slot, GLenum pname, const float* v)
{
    const size_t n = pname == GL_SHININESS ? 1 : 4;
    // The comparison is by bytes, so 0.0 and -0.0 count as different; the cost is one extra call.
    // For shininess just the first float is compared and stored.
    if ((m_materialKnown >> slot & 1) && memcmp(m_material[slot], v, n * sizeof(float)) == 0)
        return;
    if (pname == GL_SHININESS)
        glMaterialf(GL_FRONT_AND_BACK, pname, v[0]);
    else
        glMaterialfv(GL_FRONT_AND_BACK, pname, v);
    memcpy(m_material[slot], v, n * sizeof(float));
    m_materialKnown |= 1u << slot;
}

void _D9GLBackend::ApplyLights(const _D9State& s)
{
    // Lights are in world space: GL takes their positions through the view alone.
    glMatrixMode(GL_MODELVIEW);
    // GL turns light positions and spot directions into eye space at the moment they are set, so a
    // changed view needs this whole pass again. The view is left in the modelview afterwards:
    // ApplyTransforms has to follow, with _D9D_LIGHTS dirty, to put the world matrix back.
    glLoadMatrixf(&s.view.m[0][0]);
    int n = 0;
    for (const _D9LightSlot& slot : s.lights)
    {
        // Enabled slots are packed into consecutive GL lights: with slots 0, 3 and 5 enabled, GL
        // lights 0, 1 and 2 are used. Enabled lights past D9_MAX_LIGHTS are left out.
        if (!slot.enabled || n >= D9_MAX_LIGHTS) continue;
        const D9Light& l = slot.light;
        GLenum gl = GL_LIGHT0 + n;
        // This points into the state itself. CutLightsByRange reads type, position and range
        // through it, so the slots must stay where they are until the next ApplyLights.
        m_lightSrc[n] = &slot.light;
        glLightfv(gl, GL_DIFFUSE, &l.Diffuse.r);
        glLightfv(gl, GL_SPECULAR, &l.Specular.r);
        glLightfv(gl, GL_AMBIENT, &l.Ambient.r);
        if (l.Type == D9LIGHT_DIRECTIONAL)
        {
            // Direct3D gives the direction the light travels, GL wants the direction towards it,
            // with w = 0 marking it as infinitely far. Light shining down, (0, -1, 0), becomes (0,
            // 1, 0, 0).
            float pos[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0};
            glLightfv(gl, GL_POSITION, pos);
            // This GL light may have served a spot or a point light before, so the cutoff and
            // attenuation are put back to neutral values.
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
                // Phi is the full cone in radians and GL takes the half angle in degrees: a Phi of
                // pi/2 gives 45. GL allows 0 to 90, or exactly 180 for no cone, hence the clamp
                // below.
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
    // Lights beyond n are switched off, since an earlier set may have used more. m_lightOn starts
    // with every light in use on, and CutLightsByRange then records its changes against that.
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
    // Vectors are rows, so a is applied first and b second. The result is written while both
    // inputs are still being read, so out must not be a or b.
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
        // Direct3D measures Y down from the top, GL up from the bottom. On a target 480 high, Y =
        // 10 with a height of 100 puts GL's lower edge at 370.
        glViewport((GLint)v.X, (GLint)m_h - (GLint)(v.Y + v.Height), (GLsizei)v.Width,
                   (GLsizei)v.Height);
        glDepthRange(v.MinZ, v.MaxZ);
    }
    // This branch rebuilds both matrices on every call, whatever is dirty, and does not restore
    // the old ones. The next draw with ordinary vertices must therefore arrive with projection and
    // world or view marked dirty.
    if (m_pretransformed)
    {
        // Pixels: pixel centres sit on whole numbers in Direct3D, on halves in GL. A further
        // 1/64 pixel up and left keeps edges off the centres, so that every rasteriser
        // takes the top and left edges in, as Direct3D does.
        const D9Viewport& v = s.viewport;
        const float nudge = 1.0f / 64.0f;
        D9Matrix o;
        memset(&o, 0, sizeof o);
        // With X = 0 and a width of 640, x = 0 lands at window position 0.5 - 1/64 = 0.484375,
        // just left of the first pixel's centre. Y is negated to run downwards: for a height of
        // 480, y = 0 lands at 479.515625 from the bottom, just above the top row's centre.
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
        // The remap goes second so that it works on clip coordinates: z = 0 becomes -w and z = w
        // stays w. No transpose is needed, because Direct3D's row vectors in row order have the
        // same memory layout as GL's column vectors in column order.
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
        // ApplyStages must have run first, since m_units supplies the active flag, coordinate set
        // and generation mode. The low byte of the flags is the component count; Direct3D's
        // projection flag lies above it and is masked off. Units without a transform get the
        // identity, which also clears an earlier matrix.
        if (!m_units[u].active || (flags & 0xFF) == D9TTFF_DISABLE)
            _D9IdentityMatrix(&m);
        else
        {
            m = s.texm[u];
            // Two-component coordinates are taken as (u, v, 1): the third row is the translation.
            uint32_t set = m_units[u].texcoordSet;
            // GL completes a two-component coordinate to (u, v, 0, 1), so a translation in the
            // third row would be multiplied by 0. Moved to the fourth row it is multiplied by 1.
            // Generated coordinates and wider sets keep the matrix as given.
            bool twoD = m_units[u].texgen == 0 && set < 8 && l.tex[set].present &&
                        l.tex[set].type == D9DECLTYPE_FLOAT2;
            if (twoD)
                for (int j = 0; j < 4; ++j)
                {
                    // The third row is copied before it is cleared; the fourth row's old contents
                    // are dropped.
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

// ---- Light ranges ----

bool _D9GLBackend::DrawBounds(const _D9State& s, const _D9Draw& draw, float lo[3], float hi[3])
{
    const _D9Layout& l = _D9Access::Data(m_dev)->layout;
    // Other position types cannot be read as three floats. On false the caller leaves every light
    // on.
    if (l.position.type != D9DECLTYPE_FLOAT3 && l.position.type != D9DECLTYPE_FLOAT4) return false;
    const uint8_t* base;
    uint32_t stride, first, count;
    _D9GLBounds* cache = nullptr;
    if (draw.userPointer)
    {
        // Vertices in the caller's memory have no version to tell when they change, so their box
        // is computed each time and not kept.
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
        // The base vertex is signed and may be negative, so the sum is made in signed arithmetic.
        // A base of 100 with minIndex 20 and 30 vertices covers 120 to 149, kept as first 120 and
        // last 150.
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
        // The first entry from an older version is reused, so stale ranges are replaced one by one
        // as the buffer is drawn again.
        size_t at = 0;
        while (at < kept.size() && kept[at].version == version) ++at;
        // With 32 current ranges the list stops growing and the new range takes the slot of its
        // start: a first vertex of 70 replaces entry 6.
        if (at == kept.size() && kept.size() >= 32) at = first % 32; // a buffer of many ranges
        if (at == kept.size()) kept.emplace_back();
        cache = &kept[at];
    }
    // The box starts inside out so that the first vertex sets both ends. With no vertices it stays
    // that way.
    for (int k = 0; k < 3; ++k)
    {
        lo[k] = INFINITY;
        hi[k] = -INFINITY;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        float p[3];
        // Copying avoids any alignment demand on the vertex data, and takes x, y and z alone from
        // a four-component position. A NaN coordinate fails both comparisons below and leaves the
        // box as it was.
        memcpy(p, base + (size_t)(first + i) * stride + l.position.offset, sizeof p);
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = p[k] < lo[k] ? p[k] : lo[k]; // in line: fminf is a call
            hi[k] = p[k] > hi[k] ? p[k] : hi[k];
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
    // The draw may cover a small part of this box, so it can prove that a light misses but not
    // that it reaches the draw.
    return st.vb && st.offset == 0 && _D9Access::Bounds(st.vb, st.stride, lo, hi);
}

// Which of the ranged lights reach a box of model space under the world matrix: bit i for the
// GL light i (directional and unranged lights always).
static uint32_t _D9LightsReaching(const D9Light* const* lights, int count, const D9Matrix& w,
                                  const float lo[3], const float hi[3])
{
    // The box in world space: its eight corners through the world matrix.
    float wlo[3] = {INFINITY, INFINITY, INFINITY}, whi[3] = {-INFINITY, -INFINITY, -INFINITY};
    // Each bit of c picks the high or low end on one axis: c = 5 takes high x, low y and high z.
    // The world box encloses the turned box and may be larger, which can keep a light needlessly
    // but does not lose one.
    for (int c = 0; c < 8; ++c)
    {
        float p[3] = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
        for (int k = 0; k < 3; ++k)
        {
            float v = p[0] * w.m[0][k] + p[1] * w.m[1][k] + p[2] * w.m[2][k] + w.m[3][k];
            wlo[k] = v < wlo[k] ? v : wlo[k];
            whi[k] = v > whi[k] ? v : whi[k];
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
                // The distance along an axis is zero between the box's ends. For a box from 0 to
                // 10 on each axis, a light at (13, 14, 5) gives 3, 4 and 0, so d2 is 25 and a
                // range of 5 just reaches it.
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
    // GL's attenuation has no cut-off distance, so Range is honoured by switching whole lights per
    // draw. Ranges of 1e18 and more count as unlimited.
    uint32_t ranged = 0;
    for (int i = 0; i < m_glLights; ++i)
        if (m_lightSrc[i]->Type != D9LIGHT_DIRECTIONAL && m_lightSrc[i]->Range < 1e18f)
            ranged |= 1u << i;
    if (!ranged) return;
    // Three lights give the mask 7. Shifting a 32-bit value by 32 is undefined, hence the separate
    // case.
    const uint32_t all = m_glLights >= 32 ? 0xFFFFFFFFu : (1u << m_glLights) - 1;
    float lo[3], hi[3];
    // If neither box can be had, this value stands and all the lights remain on.
    uint32_t on = all;
    // Lights that miss the whole buffer miss every part of it: when no ranged light reaches the
    // buffer's box, the draw's own range need not be read.
    if (BufferBounds(s, draw, lo, hi) &&
        (_D9LightsReaching(m_lightSrc, m_glLights, s.world[0], lo, hi) & ranged) == 0)
        on = all & ~ranged;
    else if (DrawBounds(s, draw, lo, hi))
        on = _D9LightsReaching(m_lightSrc, m_glLights, s.world[0], lo, hi);
    // Just the differences from the previous draw reach GL, so neighbouring draws lit by the same
    // lights cost no calls.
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
