// The device's state copy: every Set and Get. While a state block records,
// Set calls go into the block and leave the device as it is.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sys/d3d/d3d_local.h"

// Gives the device one copy of its state and routes changes into it. The usual path of a setter is
// to check its arguments, store into the recording block and set that block's mask, or else store
// into m_d->state and raise the dirty bits of the groups a draw has to pass to the backend again.
// Getters read m_d->state alone, so a value just recorded does not show up in them. Resource slots
// own a reference and change through _D9Swap, which adds the new reference before it drops the old
// one, so putting an object back into its own slot cannot destroy it.
template <class T> static void _D9Swap(T*& slot, T* value)
{
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

// Null means no block records. The setters use that to pick their target, so the result has to be
// tested before the live state is touched.
static _D9StateBlockData* _D9Rec(_D9DeviceData* d)
{
    return d->recording ? _D9BlockData(d->recording) : nullptr;
}

// Scans the whole list before adding, which keeps each index unique: setting light 3 twice in one
// block leaves a single 3.
static void _D9MarkOnce(std::vector<uint32_t>& list, uint32_t index)
{
    for (uint32_t i : list)
        if (i == index) return;
    list.push_back(index);
}

// The two special codes are the highest 32-bit values, so one comparison keeps both out. OR-ing
// _D9G_UNMAPPED into the dirty bits would mark every real group but bit 0.
static bool _D9IsDirtyGroup(uint32_t g)
{
    return g != _D9G_NONE && g < _D9G_UNMAPPED;
}

// ---- Render, texture-stage and sampler states ----

D9Result D9Device::SetRenderState(uint32_t state, uint32_t value)
{
    char note[96];
    uint32_t g = _D9RSGroup(state);
    // Only codes past the array are refused. An unknown code below 256 is noted, stored and
    // answered with D9_OK.
    if (state >= _D9_RS_COUNT)
    {
        snprintf(note, sizeof note, "render state %u does not exist; ignored", state);
        _D9LogOnce(_D9Key(_D9K_RS, state), note);
        return D9ERR_INVALIDCALL;
    }
    if (g == _D9G_INVALID)
    {
        snprintf(note, sizeof note, "render state %u is not a Direct3D 9 state; stored, not drawn",
                 state);
        _D9LogOnce(_D9Key(_D9K_RS, state), note);
    }
    else if (g == _D9G_UNMAPPED && value != _D9RSDefault(state))
    {
        snprintf(note, sizeof note, "render state %u is stored, not drawn", state);
        _D9LogOnce(_D9Key(_D9K_RS, state), note);
    }
    // Recording comes before the test for an equal value: a block has to keep a value even when
    // the device already holds it.
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        rec->values.rs[state] = value;
        rec->mask.rs.set(state);
        return D9_OK;
    }
    // Setting the value already held costs nothing later, because no dirty bit is raised.
    if (m_d->state.rs[state] == value) return D9_OK;
    m_d->state.rs[state] = value;
    if (_D9IsDirtyGroup(g)) m_d->dirty |= g;
    return D9_OK;
}

D9Result D9Device::GetRenderState(uint32_t state, uint32_t* value)
{
    if (!value || state >= _D9_RS_COUNT) return D9ERR_INVALIDCALL;
    *value = m_d->state.rs[state];
    return D9_OK;
}

D9Result D9Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    char note[96];
    if (stage >= D9_MAX_STAGES || type >= _D9_TSS_COUNT)
    {
        snprintf(note, sizeof note, "texture stage state %u of stage %u does not exist; ignored",
                 type, stage);
        // The stage goes into the low half of the key, so each pair of type and stage is noted
        // once. Type 40 of stage 2 gives 0x0200002800000002. The notes below leave the stage out
        // and appear once per type.
        _D9LogOnce(_D9Key(_D9K_TSS, type, stage), note);
        return D9ERR_INVALIDCALL;
    }
    uint32_t g = _D9TSSGroup(type);
    if (g == _D9G_INVALID)
    {
        snprintf(note, sizeof note,
                 "texture stage state %u is not a Direct3D 9 state; stored, not drawn", type);
        _D9LogOnce(_D9Key(_D9K_TSS, type), note);
    }
    else if (g == _D9G_UNMAPPED && value != _D9TSSDefault(stage, type))
    {
        snprintf(note, sizeof note, "texture stage state %u is stored, not drawn", type);
        _D9LogOnce(_D9Key(_D9K_TSS, type), note);
    }
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        rec->values.tss[stage][type] = value;
        rec->mask.tss[stage].set(type);
        return D9_OK;
    }
    if (m_d->state.tss[stage][type] == value) return D9_OK;
    m_d->state.tss[stage][type] = value;
    if (_D9IsDirtyGroup(g))
    {
        m_d->dirty |= g;
        // The group bit says that some stage changed, this mask says which: stage 3 adds 8. Both
        // have to be raised together.
        m_d->dirtyStages |= 1u << stage;
    }
    return D9_OK;
}

D9Result D9Device::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value)
{
    if (!value || stage >= D9_MAX_STAGES || type >= _D9_TSS_COUNT) return D9ERR_INVALIDCALL;
    *value = m_d->state.tss[stage][type];
    return D9_OK;
}

D9Result D9Device::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    char note[96];
    // Unlike the other two setters, this one also refuses codes inside the array that have no
    // group. The range test stands first, so _D9SampGroup sees only types within the array.
    if (sampler >= D9_MAX_STAGES || type >= _D9_SAMP_COUNT || _D9SampGroup(type) == _D9G_INVALID)
    {
        snprintf(note, sizeof note, "sampler state %u of sampler %u does not exist; ignored", type,
                 sampler);
        _D9LogOnce(_D9Key(_D9K_SAMP, type, sampler), note);
        return D9ERR_INVALIDCALL;
    }
    uint32_t g = _D9SampGroup(type);
    if (g == _D9G_UNMAPPED && value != _D9SampDefault(type))
    {
        snprintf(note, sizeof note, "sampler state %u is stored, not drawn", type);
        _D9LogOnce(_D9Key(_D9K_SAMP, type), note);
    }
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        rec->values.samp[sampler][type] = value;
        rec->mask.samp[sampler].set(type);
        return D9_OK;
    }
    if (m_d->state.samp[sampler][type] == value) return D9_OK;
    m_d->state.samp[sampler][type] = value;
    if (_D9IsDirtyGroup(g))
    {
        m_d->dirty |= g;
        m_d->dirtySamplers |= 1u << sampler;
    }
    return D9_OK;
}

D9Result D9Device::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value)
{
    if (!value || sampler >= D9_MAX_STAGES || type >= _D9_SAMP_COUNT) return D9ERR_INVALIDCALL;
    *value = m_d->state.samp[sampler][type];
    return D9_OK;
}

D9Result D9Device::SetTexture(uint32_t stage, D9Texture* texture)
{
    if (stage >= D9_MAX_STAGES) return D9ERR_INVALIDCALL;
    // A texture made by another device is refused before any reference is taken. Null passes and
    // empties the stage.
    if (texture && texture->GetDevice() != this) return D9ERR_INVALIDCALL;
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        _D9Swap(rec->values.tex[stage], texture);
        rec->mask.tex |= 1u << stage;
        return D9_OK;
    }
    if (m_d->state.tex[stage] == texture) return D9_OK;
    _D9Swap(m_d->state.tex[stage], texture);
    // A texture belongs to its stage and is read through the sampler of the same number, so both
    // groups and both masks are marked.
    m_d->dirty |= _D9D_STAGES | _D9D_SAMPLERS;
    m_d->dirtyStages |= 1u << stage;
    m_d->dirtySamplers |= 1u << stage;
    return D9_OK;
}

D9Result D9Device::GetTexture(uint32_t stage, D9Texture** texture)
{
    if (!texture || stage >= D9_MAX_STAGES) return D9ERR_INVALIDCALL;
    *texture = m_d->state.tex[stage];
    // The caller gets a reference of its own and has to release it. An empty stage gives null with
    // D9_OK.
    if (*texture) (*texture)->AddRef();
    return D9_OK;
}

// ---- Transforms, viewport, material, lights, clip planes, scissor ----

// The slot of a transform state, or null for one the device does not keep.
static D9Matrix* _D9TransformSlot(_D9State& s, uint32_t state, uint32_t* group)
{
    if (state == D9TS_VIEW)
    {
        *group = _D9D_VIEW;
        return &s.view;
    }
    if (state == D9TS_PROJECTION)
    {
        *group = _D9D_PROJ;
        return &s.proj;
    }
    // Texture matrices have consecutive codes: D9TS_TEXTURE0 + 2 lands in texm[2].
    if (state >= D9TS_TEXTURE0 && state < D9TS_TEXTURE0 + D9_MAX_STAGES)
    {
        *group = _D9D_TEXMATRIX;
        return &s.texm[state - D9TS_TEXTURE0];
    }
    // The first world matrix alone has a dirty group. The other three are kept for GetTransform
    // and state blocks, and report _D9G_NONE.
    if (state >= D9TS_WORLD && state < D9TS_WORLD + _D9_WORLDS)
    {
        *group = state == D9TS_WORLD ? _D9D_WORLD : _D9G_NONE;
        return &s.world[state - D9TS_WORLD];
    }
    return nullptr;
}

// Call this only with a code that _D9TransformSlot accepted. The last branch takes anything left
// over as a world matrix and would shift by a meaningless amount otherwise.
static void _D9MarkTransform(_D9StateMask& m, uint32_t state)
{
    if (state == D9TS_VIEW)
        m.view = true;
    else if (state == D9TS_PROJECTION)
        m.proj = true;
    else if (state >= D9TS_TEXTURE0 && state < D9TS_TEXTURE0 + D9_MAX_STAGES)
        m.texm |= 1u << (state - D9TS_TEXTURE0);
    else
        m.world |= 1u << (state - D9TS_WORLD);
}

D9Result D9Device::SetTransform(uint32_t state, const D9Matrix* matrix)
{
    if (!matrix) return D9ERR_INVALIDCALL;
    uint32_t g = 0;
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        // The lookup doubles as the range check, so it has to succeed before the mask is marked.
        // The group it returns is not needed here, as recording raises no dirty bits.
        D9Matrix* slot = _D9TransformSlot(rec->values, state, &g);
        if (!slot) return D9ERR_INVALIDCALL;
        *slot = *matrix;
        _D9MarkTransform(rec->mask, state);
        return D9_OK;
    }
    D9Matrix* slot = _D9TransformSlot(m_d->state, state, &g);
    if (!slot)
    {
        char note[64];
        snprintf(note, sizeof note, "transform %u is not kept", state);
        _D9LogOnce(_D9Key(_D9K_TRANSFORM, state), note);
        return D9ERR_INVALIDCALL;
    }
    if (g == _D9G_NONE)
    {
        char note[64];
        snprintf(note, sizeof note, "transform %u is stored, not drawn", state);
        _D9LogOnce(_D9Key(_D9K_TRANSFORM, state), note);
    }
    *slot = *matrix;
    // For _D9G_NONE this adds zero, so a matrix that is only stored leaves the dirty bits alone.
    // Matrices are not compared first: setting the same one again still marks its group.
    m_d->dirty |= g;
    return D9_OK;
}

D9Result D9Device::GetTransform(uint32_t state, D9Matrix* matrix)
{
    uint32_t g = 0;
    // A null output pointer is folded into the null slot, so one test covers both errors.
    D9Matrix* slot = matrix ? _D9TransformSlot(m_d->state, state, &g) : nullptr;
    if (!slot) return D9ERR_INVALIDCALL;
    *matrix = *slot;
    return D9_OK;
}

D9Result D9Device::MultiplyTransform(uint32_t state, const D9Matrix* matrix)
{
    D9Matrix cur;
    // GetTransform reads the device's matrix even while a block records. The product then starts
    // from the live matrix and SetTransform puts it into the block.
    if (!matrix || GetTransform(state, &cur) != D9_OK) return D9ERR_INVALIDCALL;
    D9Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float v = 0;
            // The new matrix stands on the left, so with Direct3D's row vectors it acts before the
            // current one. A scale by 2 multiplied onto a translation by 5 takes x = 1 to 1 * 2 +
            // 5 = 7.
            for (int k = 0; k < 4; ++k) v += matrix->m[i][k] * cur.m[k][j];
            r.m[i][j] = v;
        }
    return SetTransform(state, &r);
}

D9Result D9Device::SetViewport(const D9Viewport* vp)
{
    if (!vp) return D9ERR_INVALIDCALL;
    uint32_t bw = 0, bh = 0;
    // The size is asked for before the recording branch, so a recorded viewport must also fit the
    // back buffer as it is at that moment.
    m_d->backend->BackBufferSize(&bw, &bh);
    // The sums can wrap: X = 0xFFFFFFFF with Width = 2 gives 1, which passes the size test but is
    // caught as smaller than X. The depth tests are written as negations so that a NaN is refused
    // too.
    if (vp->Width == 0 || vp->Height == 0 || vp->X + vp->Width > bw || vp->Y + vp->Height > bh ||
        vp->X + vp->Width < vp->X || vp->Y + vp->Height < vp->Y || !(vp->MinZ >= 0.0f) ||
        !(vp->MaxZ <= 1.0f) || vp->MinZ > vp->MaxZ)
        return D9ERR_INVALIDCALL;
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        rec->values.viewport = *vp;
        rec->mask.viewport = true;
        return D9_OK;
    }
    m_d->state.viewport = *vp;
    m_d->dirty |= _D9D_VIEWPORT;
    return D9_OK;
}

D9Result D9Device::GetViewport(D9Viewport* vp)
{
    if (!vp) return D9ERR_INVALIDCALL;
    *vp = m_d->state.viewport;
    return D9_OK;
}

D9Result D9Device::SetMaterial(const D9Material* material)
{
    if (!material) return D9ERR_INVALIDCALL;
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        rec->values.material = *material;
        rec->mask.material = true;
        return D9_OK;
    }
    m_d->state.material = *material;
    m_d->dirty |= _D9D_MATERIAL;
    return D9_OK;
}

D9Result D9Device::GetMaterial(D9Material* material)
{
    if (!material) return D9ERR_INVALIDCALL;
    *material = m_d->state.material;
    return D9_OK;
}

// Gives the slot of a light, lengthening the list if grow is set. Index 5 in an empty list makes
// six slots, all zeroed and so neither set nor enabled. Growing may move the list, so a returned
// pointer must not be kept across another growing call.
static _D9LightSlot* _D9LightAt(_D9State& s, uint32_t index, bool grow)
{
    if (index >= _D9_MAX_LIGHT_INDEX) return nullptr;
    if (index >= s.lights.size())
    {
        if (!grow) return nullptr;
        s.lights.resize(index + 1, _D9LightSlot{});
    }
    return &s.lights[index];
}

// The light that LightEnable gives a light that was never set: white, shining along +z.
static D9Light _D9DefaultLight()
{
    D9Light l;
    // Zeroing first gives every field not named below a defined value, so it has to come before
    // the assignments.
    memset(&l, 0, sizeof l);
    l.Type = D9LIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 0};
    l.Direction = {0, 0, 1};
    return l;
}

D9Result D9Device::SetLight(uint32_t index, const D9Light* light)
{
    // Relies on the three light types having consecutive codes from point to directional.
    if (!light || light->Type < D9LIGHT_POINT || light->Type > D9LIGHT_DIRECTIONAL)
        return D9ERR_INVALIDCALL;
    // Range matters for point and spot lights only. The negated test refuses a NaN as well as a
    // negative number.
    if (light->Type != D9LIGHT_DIRECTIONAL && !(light->Range >= 0.0f)) return D9ERR_INVALIDCALL;
    // A point light shines all round and may leave its direction at zero; the other two types need
    // one. The vector is not normalised here.
    if (light->Type != D9LIGHT_POINT && light->Direction.x == 0 && light->Direction.y == 0 &&
        light->Direction.z == 0)
        return D9ERR_INVALIDCALL;
    _D9DeviceData* d = m_d;
    if (_D9StateBlockData* rec = _D9Rec(d))
    {
        _D9LightSlot* slot = _D9LightAt(rec->values, index, true);
        if (!slot) return D9ERR_INVALIDCALL;
        slot->light = *light;
        slot->set = true;
        // Definition and on/off switch are marked in separate lists, so a block can hold one
        // without the other.
        _D9MarkOnce(rec->mask.lightSet, index);
        return D9_OK;
    }
    _D9LightSlot* slot = _D9LightAt(d->state, index, true);
    if (!slot) return D9ERR_INVALIDCALL;
    slot->light = *light;
    slot->set = true;
    d->dirty |= _D9D_LIGHTS;
    return D9_OK;
}

D9Result D9Device::GetLight(uint32_t index, D9Light* light)
{
    _D9LightSlot* slot = light ? _D9LightAt(m_d->state, index, false) : nullptr;
    // A slot may exist only because a higher index lengthened the list, so its presence does not
    // prove that a light was given. The set flag does.
    if (!slot || !slot->set) return D9ERR_INVALIDCALL;
    *light = slot->light;
    return D9_OK;
}

D9Result D9Device::LightEnable(uint32_t index, int32_t enable)
{
    _D9DeviceData* d = m_d;
    // While recording, only the switch is kept. The limit on active lights and the default light
    // are applied to the live state alone.
    if (_D9StateBlockData* rec = _D9Rec(d))
    {
        _D9LightSlot* slot = _D9LightAt(rec->values, index, true);
        if (!slot) return D9ERR_INVALIDCALL;
        slot->enabled = enable != 0;
        _D9MarkOnce(rec->mask.lightEnable, index);
        return D9_OK;
    }
    // Switching off does not grow the list. A light without a slot is already off, so that call
    // succeeds, even for an index beyond the limit.
    _D9LightSlot* slot = _D9LightAt(d->state, index, enable != 0);
    if (!slot) return enable ? D9ERR_INVALIDCALL : D9_OK;
    // Both sides are reduced to true or false, so enable = 5 counts as equal to a light that is
    // on.
    if (!!slot->enabled == !!enable) return D9_OK;
    if (enable)
    {
        int on = 0;
        // The light itself is still off here and is not counted. With D9_MAX_LIGHTS already on,
        // the call fails before the slot is changed.
        for (const _D9LightSlot& l : d->state.lights) on += l.enabled;
        if (on >= D9_MAX_LIGHTS) return D9ERR_INVALIDCALL;
        if (!slot->set)
        {
            slot->light = _D9DefaultLight();
            slot->set = true;
        }
    }
    slot->enabled = enable != 0;
    d->dirty |= _D9D_LIGHTS;
    return D9_OK;
}

D9Result D9Device::GetLightEnable(uint32_t index, int32_t* enable)
{
    _D9LightSlot* slot = enable ? _D9LightAt(m_d->state, index, false) : nullptr;
    if (!slot || !slot->set) return D9ERR_INVALIDCALL;
    *enable = slot->enabled ? 1 : 0;
    return D9_OK;
}

D9Result D9Device::SetClipPlane(uint32_t index, const float* plane)
{
    // The plane must point at four floats; the index limit matches the six rows of the clip array.
    if (!plane || index >= 6) return D9ERR_INVALIDCALL;
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        memcpy(rec->values.clip[index], plane, sizeof(float) * 4);
        rec->mask.clip |= 1u << index;
        return D9_OK;
    }
    memcpy(m_d->state.clip[index], plane, sizeof(float) * 4);
    return D9_OK;
}

D9Result D9Device::GetClipPlane(uint32_t index, float* plane)
{
    if (!plane || index >= 6) return D9ERR_INVALIDCALL;
    memcpy(plane, m_d->state.clip[index], sizeof(float) * 4);
    return D9_OK;
}

D9Result D9Device::SetScissorRect(const D9WinRect* rect)
{
    if (!rect) return D9ERR_INVALIDCALL;
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        rec->values.scissor = *rect;
        rec->mask.scissor = true;
        return D9_OK;
    }
    m_d->state.scissor = *rect;
    m_d->dirty |= _D9D_SCISSOR;
    return D9_OK;
}

D9Result D9Device::GetScissorRect(D9WinRect* rect)
{
    if (!rect) return D9ERR_INVALIDCALL;
    *rect = m_d->state.scissor;
    return D9_OK;
}

// ---- Vertex input and shaders ----

D9Result D9Device::SetFVF(uint32_t fvf)
{
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        rec->values.fvf = fvf;
        _D9Swap(rec->values.decl, (D9VertexDeclaration*)nullptr);
        // FVF and declaration replace each other, so both are marked. The block then carries the
        // cleared declaration along with the new FVF.
        rec->mask.fvf = rec->mask.decl = true;
        return D9_OK;
    }
    // An equal FVF is not enough to return early: a declaration that is still set has to be
    // dropped for the FVF to take over.
    if (m_d->state.fvf == fvf && !m_d->state.decl) return D9_OK;
    m_d->state.fvf = fvf;
    // The cast is needed because a bare nullptr has its own type, and the template could not
    // settle on one T.
    _D9Swap(m_d->state.decl, (D9VertexDeclaration*)nullptr);
    m_d->dirty |= _D9D_INPUT;
    return D9_OK;
}

D9Result D9Device::GetFVF(uint32_t* fvf)
{
    if (!fvf) return D9ERR_INVALIDCALL;
    *fvf = m_d->state.fvf;
    return D9_OK;
}

D9Result D9Device::SetVertexDeclaration(D9VertexDeclaration* decl)
{
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        _D9Swap(rec->values.decl, decl);
        // The mirror of SetFVF: zero marks the FVF as replaced by the declaration.
        rec->values.fvf = 0;
        rec->mask.fvf = rec->mask.decl = true;
        return D9_OK;
    }
    if (m_d->state.decl == decl && m_d->state.fvf == 0) return D9_OK;
    _D9Swap(m_d->state.decl, decl);
    m_d->state.fvf = 0;
    m_d->dirty |= _D9D_INPUT;
    return D9_OK;
}

D9Result D9Device::GetVertexDeclaration(D9VertexDeclaration** decl)
{
    if (!decl) return D9ERR_INVALIDCALL;
    *decl = m_d->state.decl;
    if (*decl) (*decl)->AddRef();
    return D9_OK;
}

D9Result D9Device::SetVertexShader(D9VertexShader* shader)
{
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        _D9Swap(rec->values.vs, shader);
        rec->mask.vs = true;
        return D9_OK;
    }
    if (m_d->state.vs == shader) return D9_OK;
    _D9Swap(m_d->state.vs, shader);
    // The constants are marked along with the shader, though none of their values changed.
    m_d->dirty |= _D9D_SHADER | _D9D_SHADERCONST;
    return D9_OK;
}

D9Result D9Device::GetVertexShader(D9VertexShader** shader)
{
    if (!shader) return D9ERR_INVALIDCALL;
    *shader = m_d->state.vs;
    if (*shader) (*shader)->AddRef();
    return D9_OK;
}

D9Result D9Device::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    // The start is checked first, so the subtraction cannot go below zero. Comparing the count
    // with the room left avoids start + count, which could wrap for a huge count.
    if (!data || start >= D9_VS_CONSTANTS || count > D9_VS_CONSTANTS - start)
        return D9ERR_INVALIDCALL;
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        memcpy(rec->values.vsConst[start], data, sizeof(float) * 4 * count);
        for (uint32_t i = 0; i < count; ++i) rec->mask.vsConst.set(start + i);
        return D9_OK;
    }
    memcpy(m_d->state.vsConst[start], data, sizeof(float) * 4 * count);
    // Tracks the end of the range ever written: start 10 with count 4 raises it to 14. A lower
    // write leaves it as it is, and recorded constants do not count.
    if (start + count > m_d->vsConstHigh) m_d->vsConstHigh = start + count;
    m_d->dirty |= _D9D_SHADERCONST;
    return D9_OK;
}

D9Result D9Device::GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count)
{
    if (!data || start >= D9_VS_CONSTANTS || count > D9_VS_CONSTANTS - start)
        return D9ERR_INVALIDCALL;
    memcpy(data, m_d->state.vsConst[start], sizeof(float) * 4 * count);
    return D9_OK;
}

D9Result D9Device::SetPixelShader(D9PixelShader* shader)
{
    // Null is the only pixel shader accepted, so there is nothing to store. A block still notes
    // that the call was made.
    if (shader) return D9ERR_INVALIDCALL;
    if (_D9StateBlockData* rec = _D9Rec(m_d)) rec->mask.ps = true;
    return D9_OK;
}

D9Result D9Device::GetPixelShader(D9PixelShader** shader)
{
    if (!shader) return D9ERR_INVALIDCALL;
    *shader = nullptr;
    return D9_OK;
}

D9Result D9Device::SetStreamSource(uint32_t stream, D9VertexBuffer* vb, uint32_t offset,
                                   uint32_t stride)
{
    if (stream >= D9_MAX_STREAMS) return D9ERR_INVALIDCALL;
    if (vb && vb->GetDevice() != this) return D9ERR_INVALIDCALL;
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        _D9Stream& s = rec->values.streams[stream];
        _D9Swap(s.vb, vb);
        s.offset = offset;
        s.stride = stride;
        rec->mask.streams |= 1u << stream;
        return D9_OK;
    }
    _D9Stream& s = m_d->state.streams[stream];
    // All three have to match. The same buffer with another offset or stride is a different input
    // and must mark the group.
    if (s.vb == vb && s.offset == offset && s.stride == stride) return D9_OK;
    _D9Swap(s.vb, vb);
    s.offset = offset;
    s.stride = stride;
    m_d->dirty |= _D9D_INPUT;
    return D9_OK;
}

D9Result D9Device::GetStreamSource(uint32_t stream, D9VertexBuffer** vb, uint32_t* offset,
                                   uint32_t* stride)
{
    if (stream >= D9_MAX_STREAMS || !vb || !offset || !stride) return D9ERR_INVALIDCALL;
    const _D9Stream& s = m_d->state.streams[stream];
    *vb = s.vb;
    if (*vb) (*vb)->AddRef();
    *offset = s.offset;
    *stride = s.stride;
    return D9_OK;
}

D9Result D9Device::SetIndices(D9IndexBuffer* ib)
{
    if (ib && ib->GetDevice() != this) return D9ERR_INVALIDCALL;
    if (_D9StateBlockData* rec = _D9Rec(m_d))
    {
        _D9Swap(rec->values.ib, ib);
        rec->mask.ib = true;
        return D9_OK;
    }
    if (m_d->state.ib == ib) return D9_OK;
    _D9Swap(m_d->state.ib, ib);
    m_d->dirty |= _D9D_INPUT;
    return D9_OK;
}

D9Result D9Device::GetIndices(D9IndexBuffer** ib)
{
    if (!ib) return D9ERR_INVALIDCALL;
    *ib = m_d->state.ib;
    if (*ib) (*ib)->AddRef();
    return D9_OK;
}

// Drops every reference the state holds and returns it to the defaults.
void _D9ResetState(_D9State* s)
{
    // The loop variable is a reference to the pointer, so the slot itself becomes null. _D9Swap
    // releases whatever it finds there, so the state's pointers must be null or valid before a
    // reset.
    for (D9Texture*& t : s->tex) _D9Swap(t, (D9Texture*)nullptr);
    _D9Swap(s->decl, (D9VertexDeclaration*)nullptr);
    for (_D9Stream& st : s->streams) _D9Swap(st.vb, (D9VertexBuffer*)nullptr);
    _D9Swap(s->ib, (D9IndexBuffer*)nullptr);
    _D9Swap(s->vs, (D9VertexShader*)nullptr);
    // Has to come last: defaults written over the pointers first would lose the references without
    // releasing them.
    _D9DefaultState(s);
}
