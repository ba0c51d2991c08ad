// Direct3D 9's default values of every state, the groups of state that a draw
// hands to the backend, vertex layouts and format sizes.
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "sys/d3d/d3d_local.h"

// Three tables pair Direct3D state codes with a default value and group bits, and are expanded
// once, on first use, into arrays indexed by code. The group and default lookups read those
// arrays, and _D9DefaultState uses them to fill a whole state record. The layout code turns an FVF
// or a vertex declaration into one _D9Layout, which the device caches and checks against the bound
// streams before it draws. Small helpers count vertices, size formats and tell whether a stage
// samples its texture. Log notes go to a hook or to stderr, and a process-wide set of keys
// suppresses repeats.
#define _F1 0x3F800000u  // 1.0f
// Float states are kept as raw bits so that a uint32_t can hold them. Here the exponent field is
// 0x85 = 133, and 133 - 127 = 6 gives 2^6 = 64.
#define _F64 0x42800000u // 64.0f

// One row of a state table. The group is a bit mask and not an index, so one state can belong to
// two groups, as D9TSS_TEXCOORDINDEX does.
struct _D9Code
{
    uint32_t code, def, group;
};

// Row order has no meaning, because the code of a row is used as its array index; if a code
// appeared twice, the later row would win. A code without a row stays _D9G_INVALID, except the
// wrap modes, which _D9GetTables fills in by loop.
static const _D9Code s_rsTable[] = {
    {D9RS_ZENABLE, D9ZB_TRUE, _D9D_DEPTH},
    {D9RS_FILLMODE, D9FILL_SOLID, _D9D_RASTER},
    {D9RS_SHADEMODE, D9SHADE_GOURAUD, _D9D_RASTER},
    {D9RS_ZWRITEENABLE, 1, _D9D_DEPTH},
    {D9RS_ALPHATESTENABLE, 0, _D9D_ALPHATEST},
    {D9RS_LASTPIXEL, 1, _D9G_UNMAPPED},
    {D9RS_SRCBLEND, D9BLEND_ONE, _D9D_BLEND},
    {D9RS_DESTBLEND, D9BLEND_ZERO, _D9D_BLEND},
    {D9RS_CULLMODE, D9CULL_CCW, _D9D_RASTER},
    {D9RS_ZFUNC, D9CMP_LESSEQUAL, _D9D_DEPTH},
    {D9RS_ALPHAREF, 0, _D9D_ALPHATEST},
    {D9RS_ALPHAFUNC, D9CMP_ALWAYS, _D9D_ALPHATEST},
    {D9RS_DITHERENABLE, 0, _D9D_RASTER},
    {D9RS_ALPHABLENDENABLE, 0, _D9D_BLEND},
    {D9RS_FOGENABLE, 0, _D9D_FOG},
    {D9RS_SPECULARENABLE, 0, _D9D_LIGHTMODEL},
    {D9RS_FOGCOLOR, 0, _D9D_FOG},
    {D9RS_FOGTABLEMODE, D9FOG_NONE, _D9D_FOG},
    {D9RS_FOGSTART, 0, _D9D_FOG},
    {D9RS_FOGEND, _F1, _D9D_FOG},
    {D9RS_FOGDENSITY, _F1, _D9D_FOG},
    {D9RS_RANGEFOGENABLE, 0, _D9G_UNMAPPED},
    {D9RS_STENCILENABLE, 0, _D9D_STENCIL},
    {D9RS_STENCILFAIL, D9STENCILOP_KEEP, _D9D_STENCIL},
    {D9RS_STENCILZFAIL, D9STENCILOP_KEEP, _D9D_STENCIL},
    {D9RS_STENCILPASS, D9STENCILOP_KEEP, _D9D_STENCIL},
    {D9RS_STENCILFUNC, D9CMP_ALWAYS, _D9D_STENCIL},
    {D9RS_STENCILREF, 0, _D9D_STENCIL},
    {D9RS_STENCILMASK, 0xFFFFFFFFu, _D9D_STENCIL},
    {D9RS_STENCILWRITEMASK, 0xFFFFFFFFu, _D9D_STENCIL},
    {D9RS_TEXTUREFACTOR, 0xFFFFFFFFu, _D9D_STAGES},
    {D9RS_CLIPPING, 1, _D9G_UNMAPPED},
    {D9RS_LIGHTING, 1, _D9D_LIGHTMODEL},
    {D9RS_AMBIENT, 0, _D9D_LIGHTMODEL},
    {D9RS_FOGVERTEXMODE, D9FOG_NONE, _D9D_FOG},
    {D9RS_COLORVERTEX, 1, _D9D_LIGHTMODEL},
    {D9RS_LOCALVIEWER, 1, _D9D_LIGHTMODEL},
    {D9RS_NORMALIZENORMALS, 0, _D9D_LIGHTMODEL},
    {D9RS_DIFFUSEMATERIALSOURCE, D9MCS_COLOR1, _D9D_LIGHTMODEL},
    {D9RS_SPECULARMATERIALSOURCE, D9MCS_COLOR2, _D9D_LIGHTMODEL},
    {D9RS_AMBIENTMATERIALSOURCE, D9MCS_MATERIAL, _D9D_LIGHTMODEL},
    {D9RS_EMISSIVEMATERIALSOURCE, D9MCS_MATERIAL, _D9D_LIGHTMODEL},
    {D9RS_VERTEXBLEND, 0, _D9G_UNMAPPED},
    {D9RS_CLIPPLANEENABLE, 0, _D9G_UNMAPPED},
    {D9RS_POINTSIZE, _F1, _D9G_UNMAPPED},
    {D9RS_POINTSIZE_MIN, _F1, _D9G_UNMAPPED},
    {D9RS_POINTSPRITEENABLE, 0, _D9G_UNMAPPED},
    {D9RS_POINTSCALEENABLE, 0, _D9G_UNMAPPED},
    {D9RS_POINTSCALE_A, _F1, _D9G_UNMAPPED},
    {D9RS_POINTSCALE_B, 0, _D9G_UNMAPPED},
    {D9RS_POINTSCALE_C, 0, _D9G_UNMAPPED},
    {D9RS_MULTISAMPLEANTIALIAS, 1, _D9G_NONE}, // no multisampling: no effect, as in Direct3D
    {D9RS_MULTISAMPLEMASK, 0xFFFFFFFFu, _D9G_NONE},
    {D9RS_PATCHEDGESTYLE, 0, _D9G_UNMAPPED},
    {D9RS_DEBUGMONITORTOKEN, 0, _D9G_NONE},
    {D9RS_POINTSIZE_MAX, _F64, _D9G_UNMAPPED},
    {D9RS_INDEXEDVERTEXBLENDENABLE, 0, _D9G_UNMAPPED},
    {D9RS_COLORWRITEENABLE, 0xF, _D9D_COLORMASK},
    {D9RS_TWEENFACTOR, 0, _D9G_UNMAPPED},
    {D9RS_BLENDOP, D9BLENDOP_ADD, _D9D_BLEND},
    {D9RS_POSITIONDEGREE, 3, _D9G_UNMAPPED},
    {D9RS_NORMALDEGREE, 1, _D9G_UNMAPPED},
    {D9RS_SCISSORTESTENABLE, 0, _D9D_SCISSOR},
    {D9RS_SLOPESCALEDEPTHBIAS, 0, _D9D_DEPTH},
    {D9RS_ANTIALIASEDLINEENABLE, 0, _D9G_UNMAPPED},
    {D9RS_MINTESSELLATIONLEVEL, _F1, _D9G_UNMAPPED},
    {D9RS_MAXTESSELLATIONLEVEL, _F1, _D9G_UNMAPPED},
    {D9RS_ADAPTIVETESS_X, 0, _D9G_UNMAPPED},
    {D9RS_ADAPTIVETESS_Y, 0, _D9G_UNMAPPED},
    {D9RS_ADAPTIVETESS_Z, _F1, _D9G_UNMAPPED},
    {D9RS_ADAPTIVETESS_W, 0, _D9G_UNMAPPED},
    {D9RS_ENABLEADAPTIVETESSELLATION, 0, _D9G_UNMAPPED},
    {D9RS_TWOSIDEDSTENCILMODE, 0, _D9D_STENCIL},
    {D9RS_CCW_STENCILFAIL, D9STENCILOP_KEEP, _D9D_STENCIL},
    {D9RS_CCW_STENCILZFAIL, D9STENCILOP_KEEP, _D9D_STENCIL},
    {D9RS_CCW_STENCILPASS, D9STENCILOP_KEEP, _D9D_STENCIL},
    {D9RS_CCW_STENCILFUNC, D9CMP_ALWAYS, _D9D_STENCIL},
    {D9RS_COLORWRITEENABLE1, 0xF, _D9G_NONE}, // one render target: nothing to mask
    {D9RS_COLORWRITEENABLE2, 0xF, _D9G_NONE},
    {D9RS_COLORWRITEENABLE3, 0xF, _D9G_NONE},
    {D9RS_BLENDFACTOR, 0xFFFFFFFFu, _D9D_BLEND},
    {D9RS_SRGBWRITEENABLE, 0, _D9G_UNMAPPED},
    {D9RS_DEPTHBIAS, 0, _D9D_DEPTH},
    {D9RS_SEPARATEALPHABLENDENABLE, 0, _D9D_BLEND},
    {D9RS_SRCBLENDALPHA, D9BLEND_ONE, _D9D_BLEND},
    {D9RS_DESTBLENDALPHA, D9BLEND_ZERO, _D9D_BLEND},
    {D9RS_BLENDOPALPHA, D9BLENDOP_ADD, _D9D_BLEND},
};

// These values ignore the stage number. _D9TSSDefault overrides COLOROP and ALPHAOP for stage 0
// and TEXCOORDINDEX for every stage, so read stage defaults through it and not from here.
static const _D9Code s_tssTable[] = {
    {D9TSS_COLOROP, D9TOP_DISABLE, _D9D_STAGES},
    {D9TSS_COLORARG1, D9TA_TEXTURE, _D9D_STAGES},
    {D9TSS_COLORARG2, D9TA_CURRENT, _D9D_STAGES},
    {D9TSS_ALPHAOP, D9TOP_DISABLE, _D9D_STAGES},
    {D9TSS_ALPHAARG1, D9TA_TEXTURE, _D9D_STAGES},
    {D9TSS_ALPHAARG2, D9TA_CURRENT, _D9D_STAGES},
    {D9TSS_BUMPENVMAT00, 0, _D9G_UNMAPPED},
    {D9TSS_BUMPENVMAT01, 0, _D9G_UNMAPPED},
    {D9TSS_BUMPENVMAT10, 0, _D9G_UNMAPPED},
    {D9TSS_BUMPENVMAT11, 0, _D9G_UNMAPPED},
    {D9TSS_TEXCOORDINDEX, 0, _D9D_STAGES | _D9D_INPUT},
    {D9TSS_BUMPENVLSCALE, 0, _D9G_UNMAPPED},
    {D9TSS_BUMPENVLOFFSET, 0, _D9G_UNMAPPED},
    {D9TSS_TEXTURETRANSFORMFLAGS, D9TTFF_DISABLE, _D9D_TEXMATRIX},
    {D9TSS_COLORARG0, D9TA_CURRENT, _D9D_STAGES},
    {D9TSS_ALPHAARG0, D9TA_CURRENT, _D9D_STAGES},
    {D9TSS_RESULTARG, D9TA_CURRENT, _D9D_STAGES},
    {D9TSS_CONSTANT, 0, _D9G_UNMAPPED},
};

// Every sampler starts with the same values, so this table can be copied whole for each one.
static const _D9Code s_sampTable[] = {
    {D9SAMP_ADDRESSU, D9TADDRESS_WRAP, _D9D_SAMPLERS},
    {D9SAMP_ADDRESSV, D9TADDRESS_WRAP, _D9D_SAMPLERS},
    {D9SAMP_ADDRESSW, D9TADDRESS_WRAP, _D9D_SAMPLERS},
    {D9SAMP_BORDERCOLOR, 0, _D9D_SAMPLERS},
    {D9SAMP_MAGFILTER, D9TEXF_POINT, _D9D_SAMPLERS},
    {D9SAMP_MINFILTER, D9TEXF_POINT, _D9D_SAMPLERS},
    {D9SAMP_MIPFILTER, D9TEXF_NONE, _D9D_SAMPLERS},
    {D9SAMP_MIPMAPLODBIAS, 0, _D9D_SAMPLERS},
    {D9SAMP_MAXMIPLEVEL, 0, _D9D_SAMPLERS},
    {D9SAMP_MAXANISOTROPY, 1, _D9D_SAMPLERS},
    {D9SAMP_SRGBTEXTURE, 0, _D9G_UNMAPPED},
    {D9SAMP_ELEMENTINDEX, 0, _D9G_UNMAPPED},
    {D9SAMP_DMAPOFFSET, 0, _D9G_UNMAPPED},
};

// The tables spread out by code, so that a lookup is one bounds check and one array read.
struct _D9Tables
{
    uint32_t rsDef[_D9_RS_COUNT], rsGroup[_D9_RS_COUNT];
    uint32_t tssDef[_D9_TSS_COUNT], tssGroup[_D9_TSS_COUNT];
    uint32_t sampDef[_D9_SAMP_COUNT], sampGroup[_D9_SAMP_COUNT];
};

// Builds the arrays on the first call and returns the same object afterwards. A function-local
// static also works when the first caller runs during static initialisation of another source
// file.
static const _D9Tables& _D9GetTables()
{
    static _D9Tables t = []
    {
        _D9Tables r;
        // Marking every code invalid first is what lets the group lookups tell a gap in the
        // numbering from a known state. The table rows then overwrite the codes that exist.
        for (uint32_t i = 0; i < _D9_RS_COUNT; ++i)
        {
            r.rsDef[i] = 0;
            r.rsGroup[i] = _D9G_INVALID;
        }
        // The wrap modes of the texture coordinate sets: stored, not applied.
        for (uint32_t i = 0; i < 8; ++i)
        {
            // The sixteen modes lie in two separate runs of codes, so i = 3 sets WRAP3 and WRAP11.
            r.rsDef[D9RS_WRAP0 + i] = r.rsDef[D9RS_WRAP8 + i] = 0;
            r.rsGroup[D9RS_WRAP0 + i] = r.rsGroup[D9RS_WRAP8 + i] = _D9G_UNMAPPED;
        }
        // Nothing checks the code here: a new row must have a code below _D9_RS_COUNT or it writes
        // outside the arrays. The same holds for the two tables below and their own counts.
        for (const _D9Code& c : s_rsTable)
        {
            r.rsDef[c.code] = c.def;
            r.rsGroup[c.code] = c.group;
        }
        for (uint32_t i = 0; i < _D9_TSS_COUNT; ++i)
        {
            r.tssDef[i] = 0;
            r.tssGroup[i] = _D9G_INVALID;
        }
        for (const _D9Code& c : s_tssTable)
        {
            r.tssDef[c.code] = c.def;
            r.tssGroup[c.code] = c.group;
        }
        for (uint32_t i = 0; i < _D9_SAMP_COUNT; ++i)
        {
            r.sampDef[i] = 0;
            r.sampGroup[i] = _D9G_INVALID;
        }
        for (const _D9Code& c : s_sampTable)
        {
            r.sampDef[c.code] = c.def;
            r.sampGroup[c.code] = c.group;
        }
        return r;
    }();
    return t;
}

// A code beyond the array gets the same answer as a gap inside it, so callers have one value to
// test for an unknown state.
uint32_t _D9RSGroup(uint32_t state)
{
    return state < _D9_RS_COUNT ? _D9GetTables().rsGroup[state] : _D9G_INVALID;
}

uint32_t _D9TSSGroup(uint32_t type)
{
    return type < _D9_TSS_COUNT ? _D9GetTables().tssGroup[type] : _D9G_INVALID;
}

uint32_t _D9SampGroup(uint32_t type)
{
    return type < _D9_SAMP_COUNT ? _D9GetTables().sampGroup[type] : _D9G_INVALID;
}

// Gives 0 for an unknown state, but 0 is also the true default of many known ones. Use _D9RSGroup
// to find out whether a state exists.
uint32_t _D9RSDefault(uint32_t state)
{
    return state < _D9_RS_COUNT ? _D9GetTables().rsDef[state] : 0;
}

// The stage itself is not range-checked. For stage 2, TEXCOORDINDEX gives 2 and COLOROP falls
// through to the table's D9TOP_DISABLE; for stage 0, COLOROP gives D9TOP_MODULATE.
uint32_t _D9TSSDefault(uint32_t stage, uint32_t type)
{
    if (type >= _D9_TSS_COUNT) return 0;
    // Stage 0 modulates its texture by the diffuse colour and takes the texture's alpha;
    // every other stage is off, and stage n reads texture coordinate set n.
    if (type == D9TSS_TEXCOORDINDEX) return stage;
    if (stage == 0 && type == D9TSS_COLOROP) return D9TOP_MODULATE;
    if (stage == 0 && type == D9TSS_ALPHAOP) return D9TOP_SELECTARG1;
    return _D9GetTables().tssDef[type];
}

uint32_t _D9SampDefault(uint32_t type)
{
    return type < _D9_SAMP_COUNT ? _D9GetTables().sampDef[type] : 0;
}

void _D9IdentityMatrix(D9Matrix* m)
{
    memset(m, 0, sizeof *m);
    m->m[0][0] = m->m[1][1] = m->m[2][2] = m->m[3][3] = 1.0f;
}

// Overwrites the bound textures, buffers, declaration and shader with null and releases none of
// them, so references held through these fields must be dropped before the call.
void _D9DefaultState(_D9State* s)
{
    const _D9Tables& t = _D9GetTables();
    // The size comes from the destination, so s->rs must not have more entries than _D9_RS_COUNT.
    memcpy(s->rs, t.rsDef, sizeof s->rs);
    for (uint32_t st = 0; st < D9_MAX_STAGES; ++st)
    {
        // Stage states go through the function, since a plain copy of the table would lose the
        // values that depend on the stage.
        for (uint32_t i = 0; i < _D9_TSS_COUNT; ++i) s->tss[st][i] = _D9TSSDefault(st, i);
        memcpy(s->samp[st], t.sampDef, sizeof s->samp[st]);
        s->tex[st] = nullptr;
        _D9IdentityMatrix(&s->texm[st]);
    }
    _D9IdentityMatrix(&s->view);
    _D9IdentityMatrix(&s->proj);
    for (D9Matrix& w : s->world) _D9IdentityMatrix(&w);
    memset(&s->material, 0, sizeof s->material);
    // The lights are a container, which is why the record is reset field by field and not with one
    // memset over the whole.
    s->lights.clear();
    s->fvf = 0;
    s->decl = nullptr;
    memset(s->streams, 0, sizeof s->streams);
    s->ib = nullptr;
    memset(&s->viewport, 0, sizeof s->viewport);
    // The depth range becomes 0 to 1 while width and height stay 0. The device sets the real size
    // afterwards, in _D9FullViewport.
    s->viewport.MaxZ = 1.0f;
    memset(&s->scissor, 0, sizeof s->scissor);
    s->vs = nullptr;
    memset(s->vsConst, 0, sizeof s->vsConst);
    memset(s->clip, 0, sizeof s->clip);
}

// ---- The log ----

static D9LogHook s_logHook;
// Keys of the notes already given, shared by all devices of the process.
static std::unordered_set<uint64_t> s_logged;

// A null hook sends the notes back to stderr.
void D9SetLogHook(D9LogHook hook)
{
    s_logHook = hook;
    s_logged.clear(); // a new listener hears every note again
}

void _D9Log(const char* text)
{
    if (s_logHook)
        s_logHook(text);
    else
        fprintf(stderr, "d3d: %s\n", text);
}

void D9LogNote(const char* text)
{
    if (text) _D9Log(text);
}

// Only the key is compared, not the text: two different notes under one key would show just the
// first. Callers therefore put the varying part, such as the format number, into the key.
void _D9LogOnce(uint64_t key, const char* text)
{
    if (!s_logged.insert(key).second) return;
    _D9Log(text);
}

// ---- Vertex layouts and sizes ----

uint32_t _D9DeclTypeBytes(uint8_t type)
{
    // The result is the space one attribute takes in a vertex. The device adds it to the
    // attribute's offset to find the last byte a draw would read.
    switch (type)
    {
        case D9DECLTYPE_FLOAT1: return 4;
        case D9DECLTYPE_FLOAT2: return 8;
        case D9DECLTYPE_FLOAT3: return 12;
        case D9DECLTYPE_FLOAT4: return 16;
        case D9DECLTYPE_D3DCOLOR:
        case D9DECLTYPE_UBYTE4:
        case D9DECLTYPE_UBYTE4N:
        case D9DECLTYPE_SHORT2:
        case D9DECLTYPE_SHORT2N: return 4;
        case D9DECLTYPE_SHORT4:
        case D9DECLTYPE_SHORT4N: return 8;
        default: return 0;
    }
}

// Two bits per coordinate set, starting at bit 16, hold the size. The codes 0, 1, 2, 3 mean 2, 3,
// 4 and 1 floats, so an FVF that leaves them zero gets the usual two. For set 1 the shift is 18,
// and 0x00040000 yields code 1, three floats.
static uint32_t _D9FVFTexFloats(uint32_t fvf, uint32_t set)
{
    switch ((fvf >> (16 + set * 2)) & 3)
    {
        case 0: return 2;
        case 1: return 3;
        case 2: return 4;
        default: return 1;
    }
}

// Builds the layout of an FVF; false when the FVF has no position.
static bool _D9LayoutFromFVF(uint32_t fvf, _D9Layout* out)
{
    // Clearing leaves present false on whatever the FVF does not name.
    memset(out, 0, sizeof *out);
    uint32_t off = 0;
    uint32_t pos = fvf & D9FVF_POSITION_MASK;
    // Records an attribute at the running offset and then moves past it. The calls below must
    // therefore follow the fixed field order of an FVF vertex: position, normal, point size,
    // diffuse, specular, texture coordinates.
    auto put = [&](_D9Attrib& a, uint8_t type, uint32_t size)
    {
        a.present = true;
        a.stream = 0;
        a.type = type;
        a.offset = (uint16_t)off;
        off += size;
    };
    switch (pos)
    {
        case D9FVF_XYZ: put(out->position, D9DECLTYPE_FLOAT3, 12); break;
        case D9FVF_XYZRHW:
            put(out->position, D9DECLTYPE_FLOAT4, 16);
            out->pretransformed = true;
            break;
        case D9FVF_XYZW: put(out->position, D9DECLTYPE_FLOAT4, 16); break;
        case D9FVF_XYZB1:
        case D9FVF_XYZB2:
        case D9FVF_XYZB3:
        case D9FVF_XYZB4:
        case D9FVF_XYZB5:
            // Blend weights follow the position; they are skipped (no vertex blending).
            put(out->position, D9DECLTYPE_FLOAT3, 12);
            off += 4 * ((pos - D9FVF_XYZ) / 2);
            break;
        default: return false;
    }
    if (fvf & D9FVF_NORMAL) put(out->normal, D9DECLTYPE_FLOAT3, 12);
    // The point size is not kept in the layout, but its four bytes must be counted or the colours
    // and coordinates after it would be read from the wrong place.
    if (fvf & D9FVF_PSIZE) off += 4;
    if (fvf & D9FVF_DIFFUSE) put(out->diffuse, D9DECLTYPE_D3DCOLOR, 4);
    if (fvf & D9FVF_SPECULAR) put(out->specular, D9DECLTYPE_D3DCOLOR, 4);
    uint32_t sets = (fvf & D9FVF_TEXCOUNT_MASK) >> D9FVF_TEXCOUNT_SHIFT;
    // The count field can express more than the eight sets that the layout has room for.
    if (sets > 8) sets = 8;
    for (uint32_t i = 0; i < sets; ++i)
    {
        uint32_t n = _D9FVFTexFloats(fvf, i);
        // This relies on FLOAT1 to FLOAT4 being consecutive: n = 2 gives FLOAT1 + 1 = FLOAT2 and 8
        // bytes.
        put(out->tex[i], (uint8_t)(D9DECLTYPE_FLOAT1 + n - 1), n * 4);
    }
    out->fvfStride = off;
    return true;
}

// Position, normal and one set of two coordinates make 12 + 12 + 8 = 32. An FVF without a position
// gives 0.
uint32_t D9FVFStride(uint32_t fvf)
{
    _D9Layout l;
    return _D9LayoutFromFVF(fvf, &l) ? l.fvfStride : 0;
}

// A declaration takes precedence over the FVF. The result is false when no position was found, and
// the draw calls then refuse to run.
bool _D9BuildLayout(const _D9State& s, _D9Layout* out)
{
    if (!s.decl) return _D9LayoutFromFVF(s.fvf, out);
    memset(out, 0, sizeof *out);
    for (const D9VertexElement& e : _D9Access::Elements(s.decl))
    {
        // Offsets are taken from the declaration as given, so elements may come in any order and
        // from several streams; fvfStride stays 0 on this path.
        _D9Attrib a = {true, (uint8_t)e.Stream, e.Type, e.Offset};
        switch (e.Usage)
        {
            case D9DECLUSAGE_POSITION:
                // Further positions, such as the second one used for tweening, are dropped without
                // a note.
                if (e.UsageIndex == 0) out->position = a;
                break;
            case D9DECLUSAGE_POSITIONT:
                out->position = a;
                out->pretransformed = true;
                break;
            case D9DECLUSAGE_NORMAL:
                if (e.UsageIndex == 0) out->normal = a;
                break;
            case D9DECLUSAGE_COLOR:
                if (e.UsageIndex == 0)
                    out->diffuse = a;
                else if (e.UsageIndex == 1)
                    out->specular = a;
                break;
            case D9DECLUSAGE_TEXCOORD:
                // The test keeps the usage index inside the eight entries of out->tex.
                if (e.UsageIndex < 8) out->tex[e.UsageIndex] = a;
                break;
            default:
                // The usage is part of the key, so each unsupported usage is reported once. The
                // element is left out and the rest of the layout is still built.
                _D9LogOnce(_D9Key(_D9K_MISC, 1, e.Usage),
                           "a vertex element of this usage is not drawn");
                break;
        }
    }
    return out->position.present;
}

// Strips and fans share vertices: 10 triangles need 30 vertices as a list but 12 as a strip. An
// unknown type gives 0, which the draw calls treat as an invalid call.
uint32_t _D9PrimitiveVertices(uint32_t type, uint32_t n)
{
    // Without this test an empty strip or fan would still claim one or two vertices.
    if (n == 0) return 0;
    switch (type)
    {
        case D9PT_POINTLIST: return n;
        case D9PT_LINELIST: return n * 2;
        case D9PT_LINESTRIP: return n + 1;
        case D9PT_TRIANGLELIST: return n * 3;
        case D9PT_TRIANGLESTRIP:
        case D9PT_TRIANGLEFAN: return n + 2;
        default: return 0;
    }
}

// Bytes per pixel. The device also uses 0 as the sign of a format it does not support, so adding a
// format here makes textures, surfaces and full-screen modes accept it.
uint32_t D9FormatBytes(uint32_t format)
{
    switch (format)
    {
        case D9FMT_A8R8G8B8:
        case D9FMT_X8R8G8B8:
        case D9FMT_A8B8G8R8:
        case D9FMT_X8B8G8R8: return 4;
        case D9FMT_R8G8B8: return 3;
        case D9FMT_R5G6B5:
        case D9FMT_X1R5G5B5:
        case D9FMT_A1R5G5B5:
        case D9FMT_A4R4G4B4:
        case D9FMT_X4R4G4B4:
        case D9FMT_A8L8: return 2;
        case D9FMT_A8:
        case D9FMT_L8:
        case D9FMT_P8: return 1;
        default: return 0;
    }
}

// The text lives in one static buffer that the next call overwrites, so use or copy it before
// calling again.
const char* _D9FormatName(uint32_t format)
{
    static char buf[32];
    snprintf(buf, sizeof buf, "format %u", format);
    return buf;
}

// Takes the state array of one stage and is true when its colour or its alpha operation needs the
// texture.
bool _D9StageReadsTexture(const uint32_t* tss)
{
    auto reads = [](uint32_t op, uint32_t a0, uint32_t a1, uint32_t a2)
    {
        // The default first argument is D9TA_TEXTURE, so without this test every stage that is
        // switched off would seem to read a texture.
        if (op == D9TOP_DISABLE) return false;
        // The mask removes modifier bits, so a complemented or alpha-replicated texture argument
        // still counts.
        auto tex = [](uint32_t a) { return (a & D9TA_SELECTMASK) == D9TA_TEXTURE; };
        // Operations that look at the texture's alpha whatever their arguments.
        if (op == D9TOP_BLENDTEXTUREALPHA || op == D9TOP_BLENDTEXTUREALPHAPM) return true;
        if (op == D9TOP_SELECTARG1) return tex(a1);
        if (op == D9TOP_SELECTARG2) return tex(a2);
        // These two operations use argument 0; for the others a texture set there has no effect
        // and must not count.
        if (op == D9TOP_MULTIPLYADD || op == D9TOP_LERP) return tex(a0) || tex(a1) || tex(a2);
        return tex(a1) || tex(a2);
    };
    return reads(tss[D9TSS_COLOROP], tss[D9TSS_COLORARG0], tss[D9TSS_COLORARG1],
                 tss[D9TSS_COLORARG2]) ||
           reads(tss[D9TSS_ALPHAOP], tss[D9TSS_ALPHAARG0], tss[D9TSS_ALPHAARG1],
                 tss[D9TSS_ALPHAARG2]);
}
