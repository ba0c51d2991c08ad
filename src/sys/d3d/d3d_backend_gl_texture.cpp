// The GL backend's textures and samplers: uploads, sampler values and the texture stages.
#include <cmath>
#include <cstring>

#include "sys/d3d/d3d_backend_gl_local.h"

// How a format is handed to GL.
struct _D9GLFormat
{
    // The internal format is how GL stores the texels; the other two describe how the CPU copy is
    // laid out in memory.
    GLint internal;
    GLenum format, type;
};

static bool _D9GLTexFormat(uint32_t f, _D9GLFormat* out)
{
    switch (f)
    {
        // A 32-bit texel 0xAARRGGBB lies in little-endian memory as B, G, R, A, which is GL_BGRA
        // in bytes.
        case D9FMT_A8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE}; return true;
        // Storing without alpha makes the unused fourth byte irrelevant: GL samples alpha as 1.
        case D9FMT_X8R8G8B8: *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_A8B8G8R8: *out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_X8B8G8R8: *out = {GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_R8G8B8: *out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE}; return true;
        case D9FMT_R5G6B5: *out = {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
        // The reversed type puts the first component, blue, in the lowest bits and the last in the
        // top bit, so 0x7C00 is pure red. The 4-bit formats below work the same way.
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

// ---- Texture stages and samplers ----

_D9GLTexture* _D9GLBackend::Texture(D9Texture* t)
{
    // The number lives in the texture itself and is its index in m_textures plus one, leaving 0
    // for a texture that GL has not seen yet.
    uint32_t& id = _D9Access::Backend(t);
    if (id == 0)
    {
        _D9GLTexture gt = {};
        glGenTextures(1, &gt.name);
        gt.samp.wrapS = -1; // nothing known: the first use sets everything
        // Numbers given back are reused before the list grows, and the fresh record replaces all
        // that the previous owner left there.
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
    // The pointer leads into a vector, so it holds until a later call makes that vector grow.
    return &m_textures[id - 1];
}

void _D9GLBackend::UploadTexture(D9Texture* t, _D9GLTexture& gt)
{
    _D9GLFormat f;
    // The GL calls below act on whatever is bound, so the caller must have this texture bound on
    // the active unit. An unknown format returns before created and version are set, so
    // ApplyStages will ask for an upload again.
    if (!_D9GLTexFormat(_D9Access::Format(t), &f)) return;
    auto& levels = _D9Access::Levels(t);
    bool autogen = (_D9Access::Usage(t) & D9USAGE_AUTOGENMIPMAP) != 0;
    // GL builds the chain when the top level's image changes, so this has to be set before the
    // pixels go in.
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
        // The first upload allocates every level, even those with null bits, because
        // glTexSubImage2D later needs existing storage. After that, levels that did not change are
        // skipped.
        if (!gt.created)
            glTexImage2D(GL_TEXTURE_2D, (GLint)i, f.internal, (GLsizei)l.width, (GLsizei)l.height,
                         0, f.format, f.type, bits);
        else if (l.dirty && bits)
            glTexSubImage2D(GL_TEXTURE_2D, (GLint)i, 0, 0, (GLsizei)l.width, (GLsizei)l.height,
                            f.format, f.type, bits);
        l.dirty = false;
        // This counts the unbroken run of written levels from the top: with levels 0, 1 and 3
        // filled it ends at 2, and the highest level sampled is 1.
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
    // These values belong to GL's texture object and not to the unit, so the record of what was
    // sent is kept with the texture. It must be bound on the active unit here.
    _D9GLSampler want;
    uint32_t mag, min;
    _D9GLFilters(samp[D9SAMP_MAGFILTER], samp[D9SAMP_MINFILTER], samp[D9SAMP_MIPFILTER], &mag,
                 &min);
    want.wrapS = (GLint)_D9GLAddress(samp[D9SAMP_ADDRESSU]);
    want.wrapT = (GLint)_D9GLAddress(samp[D9SAMP_ADDRESSV]);
    want.mag = (GLint)mag;
    want.min = (GLint)min;
    // Direct3D's value names the largest level that may be used, which is GL's base level: 2
    // leaves out levels 0 and 1.
    want.base = (GLint)samp[D9SAMP_MAXMIPLEVEL];
    want.bias = _D9Float(samp[D9SAMP_MIPMAPLODBIAS]);
    bool aniso = samp[D9SAMP_MINFILTER] == D9TEXF_ANISOTROPIC ||
                 samp[D9SAMP_MAGFILTER] == D9TEXF_ANISOTROPIC;
    // A request for 16 on hardware that allows 8 becomes 8; 1 means no anisotropy.
    want.aniso = aniso ? fminf((float)samp[D9SAMP_MAXANISOTROPY], m_maxAniso) : 1.0f;
    want.border = samp[D9SAMP_BORDERCOLOR];
    _D9GLSampler& h = t.samp;
    // A new record's -1 and zeros are not valid GL wrap or filter values, so these differ on first
    // use. A base level of 0 is GL's own default and needs no call.
    if (h.wrapS != want.wrapS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, want.wrapS);
    if (h.wrapT != want.wrapT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, want.wrapT);
    if (h.mag != want.mag) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want.mag);
    if (h.min != want.min) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, want.min);
    if (h.base != want.base) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, want.base);
    // Here zero can be a wanted value, so a difference alone would not show that nothing was sent
    // yet. The -1 in wrapS forces the first call, and it stays in place until the record is
    // replaced at the end.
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
    // With no stage change, the wanted setup is what the units already hold. The loop still runs,
    // since texture contents, sampler values or the texture factor may have changed on their own.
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
            // A unit known to be off already needs no call.
            if (!valid || h.active)
            {
                ActiveUnit(u);
                glDisable(GL_TEXTURE_2D);
                if (m_unitGen[u] != 0) // generation may be on
                {
                    glDisable(GL_TEXTURE_GEN_S);
                    glDisable(GL_TEXTURE_GEN_T);
                    glDisable(GL_TEXTURE_GEN_R);
                }
                m_unitGen[u] = 0;
            }
            h = w;
            m_unitValid[u] = true;
            continue;
        }
        // GL skips the combiner of a unit whose texturing is off, so an active stage without a
        // texture still needs one bound; m_white fills that place.
        GLuint name = m_white;
        _D9GLTexture* gt = nullptr;
        if (w.texture)
        {
            gt = Texture(w.texture);
            name = gt->name;
        }
        bool upload = gt && (!gt->created || gt->version != _D9Access::Version(w.texture));
        // The bind precedes the upload and the sampler calls because both act on the bound
        // texture. Changed sampler bits enter here too, so that the right unit is active.
        if (!valid || !h.active || m_unitTex[u] != name || upload || (gt && (samplers & (1u << u))))
        {
            ActiveUnit(u);
            if (!valid || !h.active) glEnable(GL_TEXTURE_2D);
            if (m_unitTex[u] != name) glBindTexture(GL_TEXTURE_2D, name);
            m_unitTex[u] = name;
            if (upload) UploadTexture(w.texture, *gt);
        }
        // A texture newly set on this unit gets its sampler values checked again, as use on
        // another unit may have left different ones in the object.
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
            // GL_DOT3_RGBA is a colour mode that also writes alpha, and GL does not accept it as
            // an alpha mode. GL_MODULATE is a valid filler whose result GL ignores.
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA,
                      (GLint)(w.alpha.mode == GL_DOT3_RGBA ? GL_MODULATE : w.alpha.mode));
            for (int i = 0; i < 3; ++i)
            {
                // The names for the three sources and operands are consecutive values, so adding i
                // reaches arguments 0 to 2.
                glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB + i, (GLint)w.color.src[i]);
                glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB + i, (GLint)w.color.operand[i]);
                glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA + i, (GLint)w.alpha.src[i]);
                glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + i, (GLint)w.alpha.operand[i]);
            }
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, w.color.scale);
            glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, w.alpha.scale);
        }
        // Direct3D has one factor for all stages while GL has a colour per unit. It goes just to
        // units that use it, so one that starts using it must be sent the value afresh.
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
                // The modelview already in GL may be the one the draw needs, so it is saved and
                // put back around the identity.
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
                // Sphere mapping generates s and t alone; GL rejects that mode for r, so the third
                // coordinate is switched off.
                bool on = mode != 0 && !(mode == GL_SPHERE_MAP && i == 2);
                if (on) glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
                if (on)
                    glEnable(gens[i]);
                else
                    glDisable(gens[i]);
            }
            m_unitGen[u] = w.texgen;
        }
        // The record is replaced last because every test above compares with the old setup.
        // ApplyTexMatrices reads the new one afterwards.
        h = w;
        m_unitValid[u] = true;
    }
}
