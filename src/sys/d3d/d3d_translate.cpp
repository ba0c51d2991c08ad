// Direct3D state values turned into GL terms. Both backends run this at a
// draw, so that values the GL side cannot show are noted (once each) in
// headless tests too; the GL backend then applies what comes out.
#include <cstdio>

#include "sys/d3d/d3d_local.h"
#include "sys/d3d/d3d_translate.h"

// Maps Direct3D comparison, blend, stencil, cull and sampler values onto GL enums, and turns the
// texture stage cascade into a colour and an alpha combiner for each unit. A value that a switch
// does not know gets a usable fallback and a note, so a draw goes on with an approximation.
// _D9ResolveStages walks the stages and hands each operation to _D9Combiner, which fills its
// source slots through _D9Set. _D9ResolveDraw runs the same translations for one draw and drops
// their results, since it wants only the notes. No state is kept here between calls beyond what
// the log remembers.
static void _D9NoteValue(uint32_t kind, uint32_t code, uint32_t value, const char* what)
{
    char note[112];
    snprintf(note, sizeof note, "%s %u = %u is not drawn as Direct3D draws it", what, code, value);
    _D9LogOnce(_D9Key(kind, code, value), note);
}

uint32_t _D9GLCompare(uint32_t cmp)
{
    switch (cmp)
    {
        case D9CMP_NEVER: return GL_NEVER;
        case D9CMP_LESS: return GL_LESS;
        case D9CMP_EQUAL: return GL_EQUAL;
        case D9CMP_LESSEQUAL: return GL_LEQUAL;
        case D9CMP_GREATER: return GL_GREATER;
        case D9CMP_NOTEQUAL: return GL_NOTEQUAL;
        case D9CMP_GREATEREQUAL: return GL_GEQUAL;
        case D9CMP_ALWAYS: return GL_ALWAYS;
        // The depth test and the alpha test share this function, so the note carries code 0
        // instead of a render state. GL_ALWAYS lets the geometry show where GL_NEVER would make it
        // vanish.
        default: _D9NoteValue(_D9K_RS, 0, cmp, "comparison"); return GL_ALWAYS;
    }
}

// Knows only factors that stand for one side of the blend. The two "both" factors have to be taken
// out by _D9GLBlendPair first; here they would end in the default and become GL_ONE.
uint32_t _D9GLBlend(uint32_t b)
{
    switch (b)
    {
        case D9BLEND_ZERO: return GL_ZERO;
        case D9BLEND_ONE: return GL_ONE;
        case D9BLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D9BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D9BLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D9BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D9BLEND_DESTALPHA: return GL_DST_ALPHA;
        case D9BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D9BLEND_DESTCOLOR: return GL_DST_COLOR;
        case D9BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D9BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        case D9BLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
        case D9BLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: _D9NoteValue(_D9K_RS, D9RS_SRCBLEND, b, "blend factor"); return GL_ONE;
    }
}

// Writes both outputs on every path. With a "both" source factor dst is not looked at, so an
// unknown destination value gives no note then.
void _D9GLBlendPair(uint32_t src, uint32_t dst, uint32_t* glSrc, uint32_t* glDst)
{
    // The two "both" factors set the destination too.
    if (src == D9BLEND_BOTHSRCALPHA)
    {
        *glSrc = GL_SRC_ALPHA;
        *glDst = GL_ONE_MINUS_SRC_ALPHA;
        return;
    }
    if (src == D9BLEND_BOTHINVSRCALPHA)
    {
        *glSrc = GL_ONE_MINUS_SRC_ALPHA;
        *glDst = GL_SRC_ALPHA;
        return;
    }
    *glSrc = _D9GLBlend(src);
    *glDst = _D9GLBlend(dst);
}

uint32_t _D9GLBlendOp(uint32_t op)
{
    switch (op)
    {
        case D9BLENDOP_ADD: return GL_FUNC_ADD;
        case D9BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D9BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D9BLENDOP_MIN: return GL_MIN;
        case D9BLENDOP_MAX: return GL_MAX;
        default: _D9NoteValue(_D9K_RS, D9RS_BLENDOP, op, "blend operation"); return GL_FUNC_ADD;
    }
}

uint32_t _D9GLStencilOp(uint32_t op)
{
    switch (op)
    {
        case D9STENCILOP_KEEP: return GL_KEEP;
        case D9STENCILOP_ZERO: return GL_ZERO;
        case D9STENCILOP_REPLACE: return GL_REPLACE;
        // The names cross over between the two APIs: plain GL_INCR and GL_DECR saturate, and the
        // _WRAP forms roll over. In an 8-bit stencil buffer, 255 stays 255 under INCRSAT but
        // becomes 0 under INCR.
        case D9STENCILOP_INCRSAT: return GL_INCR;
        case D9STENCILOP_DECRSAT: return GL_DECR;
        case D9STENCILOP_INVERT: return GL_INVERT;
        case D9STENCILOP_INCR: return GL_INCR_WRAP;
        case D9STENCILOP_DECR: return GL_DECR_WRAP;
        default: _D9NoteValue(_D9K_RS, D9RS_STENCILPASS, op, "stencil operation"); return GL_KEEP;
    }
}

// frontFace is the winding that survives, on the understanding that GL culls back faces.
// D9CULL_CCW therefore gives GL_CW: clockwise triangles are the front and counter-clockwise ones
// are dropped. An unknown mode culls nothing and is noted.
void _D9GLCull(uint32_t cull, bool* enable, uint32_t* frontFace)
{
    // Both sides judge the winding as it appears on screen; the back buffer is shown unflipped.
    *enable = cull == D9CULL_CW || cull == D9CULL_CCW;
    *frontFace = cull == D9CULL_CCW ? GL_CW : GL_CCW;
    if (cull != D9CULL_NONE && cull != D9CULL_CW && cull != D9CULL_CCW)
        _D9NoteValue(_D9K_RS, D9RS_CULLMODE, cull, "render state");
}

uint32_t _D9GLAddress(uint32_t a)
{
    switch (a)
    {
        case D9TADDRESS_WRAP: return GL_REPEAT;
        case D9TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D9TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D9TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default:
            _D9NoteValue(_D9K_SAMP, D9SAMP_ADDRESSU, a, "sampler state");
            return GL_CLAMP_TO_EDGE;
    }
}

// A GL minification filter joins two choices, the first part of its name for filtering within a
// level and the last for filtering between levels. Linear min with point mip gives
// GL_LINEAR_MIPMAP_NEAREST. Filters other than point and none count as linear, without a note.
void _D9GLFilters(uint32_t mag, uint32_t min, uint32_t mip, uint32_t* glMag, uint32_t* glMin)
{
    *glMag = mag == D9TEXF_POINT || mag == D9TEXF_NONE ? GL_NEAREST : GL_LINEAR;
    bool lin = !(min == D9TEXF_POINT || min == D9TEXF_NONE);
    // Without a mip filter the GL value must be one that has no MIPMAP part, so that only the base
    // level is sampled and a texture lacking a full chain stays usable.
    if (mip == D9TEXF_NONE)
        *glMin = lin ? GL_LINEAR : GL_NEAREST;
    else if (mip == D9TEXF_POINT)
        *glMin = lin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        *glMin = lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// ---- Texture stages ----

static uint32_t _D9GLSource(uint32_t arg)
{
    // The mask strips the complement and alpha-replicate flags, which _D9GLOperand reads from the
    // same argument. The notes below keep the whole argument, flags included.
    switch (arg & D9TA_SELECTMASK)
    {
        case D9TA_DIFFUSE: return GL_PRIMARY_COLOR;
        case D9TA_CURRENT: return GL_PREVIOUS;
        case D9TA_TEXTURE: return GL_TEXTURE;
        case D9TA_TFACTOR: return GL_CONSTANT;
        case D9TA_SPECULAR:
            _D9NoteValue(_D9K_TA, 0, arg, "texture argument");
            return GL_PRIMARY_COLOR;
        // The stage constant shares GL_CONSTANT with the texture factor, so a stage using it is
        // also marked usesFactor.
        case D9TA_CONSTANT: _D9NoteValue(_D9K_TA, 0, arg, "texture argument"); return GL_CONSTANT;
        default: _D9NoteValue(_D9K_TA, 0, arg, "texture argument"); return GL_PREVIOUS;
    }
}

// The GL operand of an argument: its colour, its alpha, or one minus either.
static uint32_t _D9GLOperand(uint32_t arg, bool alpha, bool invert = false)
{
    // The argument's own complement flag and the inversion asked for by the operation cancel out:
    // one minus (one minus x) is x again, so two of them select the plain operand.
    bool comp = ((arg & D9TA_COMPLEMENT) != 0) != invert;
    // An alpha combiner accepts only alpha operands in GL, so alpha wins here whatever the
    // argument's flags say.
    if (alpha || (arg & D9TA_ALPHAREPLICATE)) return comp ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return comp ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

static void _D9Set(_D9Combine& c, int i, uint32_t arg, bool alpha, bool invert = false)
{
    c.src[i] = _D9GLSource(arg);
    c.operand[i] = _D9GLOperand(arg, alpha, invert);
}

// One combiner (colour or alpha) of a stage; false when the operation cannot be shown.
static void _D9Combiner(uint32_t op, uint32_t a0, uint32_t a1, uint32_t a2, bool alpha, bool addAti,
                        _D9Combine& c)
{
    c.scale = 1.0f;
    // Slots that the operation leaves alone keep these valid defaults. GL_PREVIOUS also matters to
    // _D9ResolveStages, whose search for GL_CONSTANT covers all three slots and must not find
    // leftovers.
    for (int i = 0; i < 3; ++i)
    {
        c.src[i] = GL_PREVIOUS;
        c.operand[i] = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    }
    // Builds a multiply-add from three arguments. alpha2 and addAlpha make a colour combiner read
    // the alpha of the second factor or of the addend; an alpha combiner reads alpha in any case.
    auto madd = [&](uint32_t m0, bool inv0, uint32_t m2, bool inv2, bool alpha2, uint32_t add,
                    bool addAlpha)
    {
        // src0 x src2 + src1
        c.mode = GL_MODULATE_ADD_ATI;
        _D9Set(c, 0, m0, alpha, inv0);
        _D9Set(c, 2, m2, alpha || alpha2, inv2);
        _D9Set(c, 1, add, alpha || addAlpha);
    };
    switch (op)
    {
        case D9TOP_SELECTARG1:
            c.mode = GL_REPLACE;
            _D9Set(c, 0, a1, alpha);
            return;
        case D9TOP_SELECTARG2:
            c.mode = GL_REPLACE;
            _D9Set(c, 0, a2, alpha);
            return;
        case D9TOP_MODULATE:
        case D9TOP_MODULATE2X:
        case D9TOP_MODULATE4X:
            c.mode = GL_MODULATE;
            // The scale applies to the finished product: 0.5 x 0.5 under MODULATE2X gives 0.25 x 2
            // = 0.5.
            c.scale = op == D9TOP_MODULATE2X ? 2.0f : op == D9TOP_MODULATE4X ? 4.0f : 1.0f;
            break;
        case D9TOP_ADD: c.mode = GL_ADD; break;
        case D9TOP_ADDSIGNED:
        case D9TOP_ADDSIGNED2X:
            c.mode = GL_ADD_SIGNED;
            c.scale = op == D9TOP_ADDSIGNED2X ? 2.0f : 1.0f;
            break;
        case D9TOP_SUBTRACT: c.mode = GL_SUBTRACT; break;
        case D9TOP_BLENDDIFFUSEALPHA:
        case D9TOP_BLENDTEXTUREALPHA:
        case D9TOP_BLENDFACTORALPHA:
        case D9TOP_BLENDCURRENTALPHA:
            // GL computes src0 x src2 + src1 x (1 - src2), so a weight of 1 shows argument 1 and a
            // weight of 0 shows argument 2. The weight is an alpha even in the colour combiner.
            c.mode = GL_INTERPOLATE;
            _D9Set(c, 0, a1, alpha);
            _D9Set(c, 1, a2, alpha);
            c.src[2] = op == D9TOP_BLENDDIFFUSEALPHA   ? GL_PRIMARY_COLOR
                       : op == D9TOP_BLENDTEXTUREALPHA ? GL_TEXTURE
                       : op == D9TOP_BLENDFACTORALPHA  ? GL_CONSTANT
                                                       : GL_PREVIOUS;
            c.operand[2] = GL_SRC_ALPHA;
            return;
        case D9TOP_LERP:
            c.mode = GL_INTERPOLATE;
            _D9Set(c, 0, a1, alpha);
            _D9Set(c, 1, a2, alpha);
            // Argument 0 is the weight in Direct3D, while GL expects the weight in the last slot.
            _D9Set(c, 2, a0, alpha);
            return;
        // GL_DOT3_RGBA writes the dot product to alpha too and overrides the alpha combiner. Alpha
        // has no dot product mode of its own, so it is given a plain modulate.
        case D9TOP_DOTPRODUCT3: c.mode = alpha ? GL_MODULATE : GL_DOT3_RGBA; break;
        default:
            // These operations need a product and a sum in one combiner, which GL_MODULATE_ADD_ATI
            // offers. Without it they drop to the noted modulate below.
            if (addAti)
            {
                switch (op)
                {
                    // a1 + a2 - a1 x a2 is rewritten as a2 x (1 - a1) + a1 to fit one
                    // multiply-add: 0.5 and 0.5 give 0.25 + 0.5 = 0.75.
                    case D9TOP_ADDSMOOTH: madd(a2, false, a1, true, false, a1, false); return;
                    case D9TOP_BLENDTEXTUREALPHAPM:
                        madd(a2, false, D9TA_TEXTURE, true, true, a1, false);
                        return;
                    case D9TOP_MULTIPLYADD: madd(a1, false, a2, false, false, a0, false); return;
                    case D9TOP_MODULATEALPHA_ADDCOLOR:
                        madd(a2, false, a1, false, true, a1, false);
                        return;
                    case D9TOP_MODULATECOLOR_ADDALPHA:
                        madd(a1, false, a2, false, false, a1, true);
                        return;
                    case D9TOP_MODULATEINVALPHA_ADDCOLOR:
                        madd(a2, false, a1, true, true, a1, false);
                        return;
                    case D9TOP_MODULATEINVCOLOR_ADDALPHA:
                        madd(a1, true, a2, false, false, a1, true);
                        return;
                    default: break;
                }
            }
            _D9NoteValue(_D9K_TOP, alpha ? D9TSS_ALPHAOP : D9TSS_COLOROP, op, "texture operation");
            c.mode = GL_MODULATE;
            break;
    }
    // Reached by the operations that break out of the switch, all of which take two arguments. The
    // order counts for GL_SUBTRACT, which computes argument 1 minus argument 2.
    _D9Set(c, 0, a1, alpha);
    _D9Set(c, 1, a2, alpha);
}

// Check active before reading the rest of an entry: combiners are filled only for active stages,
// and stages beyond the first disabled one get nothing but active = false.
int _D9ResolveStages(const _D9State& s, bool addAti, _D9StageSetup out[D9_MAX_STAGES])
{
    int units = 0;
    for (uint32_t st = 0; st < D9_MAX_STAGES; ++st)
    {
        _D9StageSetup& u = out[st];
        const uint32_t* t = s.tss[st];
        u.active = false;
        u.white = false;
        u.texture = nullptr;
        u.usesFactor = false;
        // A disabled colour operation ends the cascade: later stages are off too.
        if (t[D9TSS_COLOROP] == D9TOP_DISABLE)
        {
            for (uint32_t k = st; k < D9_MAX_STAGES; ++k) out[k].active = false;
            break;
        }
        // Counted before the texture check, so a skipped stage still takes up its unit. With
        // stages 0 and 1 enabled and 2 disabled the result is 2, even if stage 0 turns out
        // inactive.
        units = st + 1;
        // The low 16 bits hold the coordinate set and the high 16 the generation mode, left
        // unshifted: 0x00010002 splits into set 2 and texgen 0x00010000.
        u.texcoordSet = t[D9TSS_TEXCOORDINDEX] & 0xFFFF;
        u.texgen = t[D9TSS_TEXCOORDINDEX] & 0xFFFF0000u;
        if (t[D9TSS_RESULTARG] != D9TA_CURRENT)
            _D9NoteValue(_D9K_TSS, D9TSS_RESULTARG, t[D9TSS_RESULTARG], "stage state");
        if (!s.tex[st])
        {
            // A stage without a texture hands the colour on unchanged when it would read one;
            // otherwise it still combines, over a white texel.
            if (_D9StageReadsTexture(t)) continue;
            u.white = true;
        }
        u.active = true;
        u.texture = s.tex[st];
        uint32_t aop = t[D9TSS_ALPHAOP];
        if (aop == D9TOP_DISABLE) aop = D9TOP_SELECTARG1; // alpha passes through unchanged
        _D9Combiner(t[D9TSS_COLOROP], t[D9TSS_COLORARG0], t[D9TSS_COLORARG1], t[D9TSS_COLORARG2],
                    false, addAti, u.color);
        if (t[D9TSS_ALPHAOP] == D9TOP_DISABLE)
        {
            // The previous alpha is named directly, because the stage's own alpha arguments may
            // point elsewhere while its alpha operation is disabled.
            u.alpha.mode = GL_REPLACE;
            u.alpha.src[0] = GL_PREVIOUS;
            u.alpha.operand[0] = GL_SRC_ALPHA;
            u.alpha.src[1] = u.alpha.src[2] = GL_PREVIOUS;
            u.alpha.operand[1] = u.alpha.operand[2] = GL_SRC_ALPHA;
            u.alpha.scale = 1.0f;
        }
        else
            _D9Combiner(aop, t[D9TSS_ALPHAARG0], t[D9TSS_ALPHAARG1], t[D9TSS_ALPHAARG2], true,
                        addAti, u.alpha);
        for (int i = 0; i < 3; ++i)
            if (u.color.src[i] == GL_CONSTANT || u.alpha.src[i] == GL_CONSTANT) u.usesFactor = true;
    }
    return units;
}

void _D9ResolveDraw(const _D9State& s, const _D9Layout&)
{
    _D9StageSetup stages[D9_MAX_STAGES];
    // Passing true for addAti means that multiply-add operations are not noted here, even if the
    // backend itself resolves its stages without them.
    _D9ResolveStages(s, true, stages);
    if (s.rs[D9RS_ZENABLE] == D9ZB_USEW)
        _D9NoteValue(_D9K_RS, D9RS_ZENABLE, D9ZB_USEW, "render state");
    if (s.rs[D9RS_SHADEMODE] == D9SHADE_PHONG)
        _D9NoteValue(_D9K_RS, D9RS_SHADEMODE, D9SHADE_PHONG, "render state");
    bool cull;
    uint32_t ff;
    _D9GLCull(s.rs[D9RS_CULLMODE], &cull, &ff);
    // Blend, depth and alpha test values are translated only while their feature is on, so stale
    // values in a disabled state cause no notes.
    if (s.rs[D9RS_ALPHABLENDENABLE])
    {
        uint32_t a, b;
        _D9GLBlendPair(s.rs[D9RS_SRCBLEND], s.rs[D9RS_DESTBLEND], &a, &b);
        _D9GLBlendOp(s.rs[D9RS_BLENDOP]);
    }
    if (s.rs[D9RS_ZENABLE]) _D9GLCompare(s.rs[D9RS_ZFUNC]);
    if (s.rs[D9RS_ALPHATESTENABLE]) _D9GLCompare(s.rs[D9RS_ALPHAFUNC]);
    // Inactive stages are passed over, as their transform flags have no effect on the draw.
    for (uint32_t st = 0; st < D9_MAX_STAGES; ++st)
        if (stages[st].active && s.tss[st][D9TSS_TEXTURETRANSFORMFLAGS] & D9TTFF_PROJECTED)
            _D9NoteValue(_D9K_TSS, D9TSS_TEXTURETRANSFORMFLAGS,
                         s.tss[st][D9TSS_TEXTURETRANSFORMFLAGS], "stage state");
}
