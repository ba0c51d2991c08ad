// State blocks: a mask of states and the block's own values of them.
#include <cstring>

#include "sys/d3d/d3d_local.h"

// Saves chosen parts of the device's state and puts them back later. A block's mask says which
// values it covers: CreateStateBlock fills the mask by type and captures at once, while
// BeginStateBlock and EndStateBlock bracket a block that is recorded. Capture copies the masked
// values from the device into the block, and Apply sends them back through the device's own
// setters. Values outside the mask are neither read from the device nor sent to it. Textures,
// buffers, declarations and shaders are held by reference count while the block keeps them.
D9StateBlock::D9StateBlock(D9Device* device) : D9Resource(device), m_data(new _D9StateBlockData)
{
    // _D9Hold releases whatever a slot held before, so the pointers need a defined start before
    // the first Capture.
    _D9DefaultState(&m_data->values);
}

D9StateBlock::~D9StateBlock()
{
    // The values hold counted references behind plain pointers, which delete alone would not give
    // back, so the state is reset first.
    _D9ResetState(&m_data->values);
    delete m_data;
}

template <class T> static void _D9Hold(T*& slot, T* value)
{
    // The new value is referenced before the old one is released. When both are the same object
    // with one reference left, the other order would destroy it before it is stored.
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

// Refreshes the values the mask names and leaves the mask alone, so repeated captures cover the
// same states. Plain values are copied; objects go through _D9Hold.
D9Result D9StateBlock::Capture()
{
    if (!m_device) return D9ERR_INVALIDCALL;
    const _D9State& cur = _D9Access::Data(m_device)->state;
    _D9StateMask& m = m_data->mask;
    _D9State& v = m_data->values;
    for (uint32_t i = 0; i < _D9_RS_COUNT; ++i)
        if (m.rs.test(i)) v.rs[i] = cur.rs[i];
    for (uint32_t st = 0; st < D9_MAX_STAGES; ++st)
    {
        for (uint32_t i = 0; i < _D9_TSS_COUNT; ++i)
            if (m.tss[st].test(i)) v.tss[st][i] = cur.tss[st][i];
        for (uint32_t i = 0; i < _D9_SAMP_COUNT; ++i)
            if (m.samp[st].test(i)) v.samp[st][i] = cur.samp[st][i];
        if (m.tex & (1u << st)) _D9Hold(v.tex[st], cur.tex[st]);
        if (m.texm & (1u << st)) v.texm[st] = cur.texm[st];
    }
    for (uint32_t i = 0; i < _D9_WORLDS; ++i)
        if (m.world & (1u << i)) v.world[i] = cur.world[i];
    if (m.view) v.view = cur.view;
    if (m.proj) v.proj = cur.proj;
    if (m.material) v.material = cur.material;
    for (uint32_t i : m.lightSet)
    {
        // The block's list grows to reach the index: light 5 needs six slots.
        if (i >= v.lights.size()) v.lights.resize(i + 1, _D9LightSlot{});
        // A light the device does not have is noted as not set, and Apply then skips its SetLight.
        // The old light data stays in the slot but is not used.
        bool has = i < cur.lights.size() && cur.lights[i].set;
        v.lights[i].set = has;
        if (has) v.lights[i].light = cur.lights[i].light;
    }
    for (uint32_t i : m.lightEnable)
    {
        if (i >= v.lights.size()) v.lights.resize(i + 1, _D9LightSlot{});
        // An index past the end of the device's list counts as switched off.
        v.lights[i].enabled = i < cur.lights.size() && cur.lights[i].enabled;
    }
    if (m.fvf) v.fvf = cur.fvf;
    if (m.decl) _D9Hold(v.decl, cur.decl);
    for (uint32_t i = 0; i < D9_MAX_STREAMS; ++i)
        if (m.streams & (1u << i))
        {
            _D9Hold(v.streams[i].vb, cur.streams[i].vb);
            v.streams[i].offset = cur.streams[i].offset;
            v.streams[i].stride = cur.streams[i].stride;
        }
    if (m.ib) _D9Hold(v.ib, cur.ib);
    if (m.viewport) v.viewport = cur.viewport;
    if (m.scissor) v.scissor = cur.scissor;
    if (m.vs) _D9Hold(v.vs, cur.vs);
    for (uint32_t i = 0; i < D9_VS_CONSTANTS; ++i)
        if (m.vsConst.test(i)) memcpy(v.vsConst[i], cur.vsConst[i], sizeof v.vsConst[i]);
    for (uint32_t i = 0; i < 6; ++i)
        if (m.clip & (1u << i)) memcpy(v.clip[i], cur.clip[i], sizeof v.clip[i]);
    return D9_OK;
}

// Replays the masked values one by one through the device's setters instead of writing its state
// directly. It is refused while a block is being recorded.
D9Result D9StateBlock::Apply()
{
    D9Device* dev = m_device;
    if (!dev || _D9Access::Data(dev)->recording) return D9ERR_INVALIDCALL;
    const _D9StateMask& m = m_data->mask;
    const _D9State& v = m_data->values;
    for (uint32_t i = 0; i < _D9_RS_COUNT; ++i)
        if (m.rs.test(i)) dev->SetRenderState(i, v.rs[i]);
    for (uint32_t st = 0; st < D9_MAX_STAGES; ++st)
    {
        for (uint32_t i = 0; i < _D9_TSS_COUNT; ++i)
            if (m.tss[st].test(i)) dev->SetTextureStageState(st, i, v.tss[st][i]);
        for (uint32_t i = 0; i < _D9_SAMP_COUNT; ++i)
            if (m.samp[st].test(i)) dev->SetSamplerState(st, i, v.samp[st][i]);
        if (m.tex & (1u << st)) dev->SetTexture(st, v.tex[st]);
        if (m.texm & (1u << st)) dev->SetTransform(D9TS_TEXTURE0 + st, &v.texm[st]);
    }
    for (uint32_t i = 0; i < _D9_WORLDS; ++i)
        if (m.world & (1u << i)) dev->SetTransform(D9TS_WORLD + i, &v.world[i]);
    if (m.view) dev->SetTransform(D9TS_VIEW, &v.view);
    if (m.proj) dev->SetTransform(D9TS_PROJECTION, &v.proj);
    if (m.material) dev->SetMaterial(&v.material);
    // Lights are defined before they are switched on or off, because in Direct3D 9 enabling an
    // undefined light creates a default one.
    for (uint32_t i : m.lightSet)
        if (i < v.lights.size() && v.lights[i].set) dev->SetLight(i, &v.lights[i].light);
    for (uint32_t i : m.lightEnable)
        dev->LightEnable(i, i < v.lights.size() && v.lights[i].enabled);
    // Direct3D 9 lets a declaration and an FVF replace each other, so only one is sent. A held
    // declaration wins; the FVF is used when there is none.
    if (m.decl && v.decl)
        dev->SetVertexDeclaration(v.decl);
    else if (m.fvf)
        dev->SetFVF(v.fvf);
    for (uint32_t i = 0; i < D9_MAX_STREAMS; ++i)
        if (m.streams & (1u << i))
            dev->SetStreamSource(i, v.streams[i].vb, v.streams[i].offset, v.streams[i].stride);
    if (m.ib) dev->SetIndices(v.ib);
    if (m.viewport) dev->SetViewport(&v.viewport);
    if (m.scissor) dev->SetScissorRect(&v.scissor);
    if (m.vs) dev->SetVertexShader(v.vs);
    for (uint32_t i = 0; i < D9_VS_CONSTANTS; ++i)
        if (m.vsConst.test(i)) dev->SetVertexShaderConstantF(i, v.vsConst[i], 1);
    for (uint32_t i = 0; i < 6; ++i)
        if (m.clip & (1u << i)) dev->SetClipPlane(i, v.clip[i]);
    return D9_OK;
}

// Render states that belong to vertex processing; the rest belong to pixels. Fog is in both.
static bool _D9IsVertexRS(uint32_t rs)
{
    switch (rs)
    {
        case D9RS_CULLMODE:
        case D9RS_FOGENABLE:
        case D9RS_FOGCOLOR:
        case D9RS_FOGSTART:
        case D9RS_FOGEND:
        case D9RS_FOGDENSITY:
        case D9RS_FOGVERTEXMODE:
        case D9RS_RANGEFOGENABLE:
        case D9RS_SHADEMODE:
        case D9RS_SPECULARENABLE:
        case D9RS_LIGHTING:
        case D9RS_AMBIENT:
        case D9RS_COLORVERTEX:
        case D9RS_LOCALVIEWER:
        case D9RS_NORMALIZENORMALS:
        case D9RS_DIFFUSEMATERIALSOURCE:
        case D9RS_SPECULARMATERIALSOURCE:
        case D9RS_AMBIENTMATERIALSOURCE:
        case D9RS_EMISSIVEMATERIALSOURCE:
        case D9RS_VERTEXBLEND:
        case D9RS_CLIPPLANEENABLE:
        case D9RS_INDEXEDVERTEXBLENDENABLE:
        case D9RS_TWEENFACTOR: return true;
        default:
            // The later states count as vertex states by their number, apart from the pixel states
            // listed here. A state added inside this span is taken for a vertex state unless it is
            // excluded too.
            return rs >= D9RS_POINTSIZE && rs <= D9RS_ENABLEADAPTIVETESSELLATION &&
                   rs != D9RS_COLORWRITEENABLE && rs != D9RS_BLENDOP &&
                   rs != D9RS_SCISSORTESTENABLE && rs != D9RS_SLOPESCALEDEPTHBIAS &&
                   rs != D9RS_ANTIALIASEDLINEENABLE;
    }
}

// Builds the mask for all, pixel or vertex state, then captures, so an Apply right afterwards
// restores what was set at creation. On failure the caller gets null.
D9Result D9Device::CreateStateBlock(uint32_t type, D9StateBlock** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    if (type < D9SBT_ALL || type > D9SBT_VERTEXSTATE || m_d->recording) return D9ERR_INVALIDCALL;
    D9StateBlock* sb = new D9StateBlock(this);
    _D9StateMask& m = _D9BlockData(sb)->mask;
    bool all = type == D9SBT_ALL, pixel = all || type == D9SBT_PIXELSTATE,
         vertex = all || type == D9SBT_VERTEXSTATE;
    for (uint32_t i = 0; i < _D9_RS_COUNT; ++i)
    {
        // Numbers that name no known state are left out, so Apply does not send them to the
        // setters.
        if (_D9RSGroup(i) == _D9G_INVALID) continue;
        bool v = _D9IsVertexRS(i);
        // The last test puts the fog span into pixel blocks as well: D9RS_FOGDENSITY is a vertex
        // state, yet a pixel block also holds it.
        if ((v && vertex) || (!v && pixel) ||
            (i >= D9RS_FOGENABLE && i <= D9RS_FOGDENSITY && pixel))
            m.rs.set(i);
    }
    for (uint32_t st = 0; st < D9_MAX_STAGES; ++st)
    {
        for (uint32_t i = 0; i < _D9_TSS_COUNT; ++i)
        {
            if (_D9TSSGroup(i) == _D9G_INVALID) continue;
            // These two stage states steer texture coordinates, so a vertex block takes them; a
            // pixel block takes all valid stage states.
            bool v = i == D9TSS_TEXCOORDINDEX || i == D9TSS_TEXTURETRANSFORMFLAGS;
            if (pixel || (v && vertex)) m.tss[st].set(i);
        }
        for (uint32_t i = 0; i < _D9_SAMP_COUNT; ++i)
            if (_D9SampGroup(i) != _D9G_INVALID && pixel) m.samp[st].set(i);
    }
    if (vertex)
    {
        const _D9State& cur = m_d->state;
        // Only lights set now enter the mask. With lights 0 and 2 set, both lists become 0, 2, and
        // a light 5 set later is missed by further captures.
        for (uint32_t i = 0; i < cur.lights.size(); ++i)
            if (cur.lights[i].set)
            {
                m.lightSet.push_back(i);
                m.lightEnable.push_back(i);
            }
        m.vs = m.fvf = m.decl = true;
        m.vsConst.set();
    }
    if (pixel) m.ps = true;
    if (all)
    {
        // One bit for each stage: eight stages would give 0xFF. The shift needs counts below 32.
        // The worlds and streams below follow the same pattern, and 0x3F covers the six clip
        // planes.
        m.tex = m.texm = (1u << D9_MAX_STAGES) - 1;
        m.world = (1u << _D9_WORLDS) - 1;
        m.streams = (1u << D9_MAX_STREAMS) - 1;
        m.clip = 0x3F;
        m.view = m.proj = m.material = m.ib = m.viewport = m.scissor = true;
    }
    sb->Capture();
    *out = sb;
    return D9_OK;
}

// Starts a block with an empty mask and keeps it in the device as the mark that recording is on.
// Recordings do not nest: a second call fails and leaves the first one running.
D9Result D9Device::BeginStateBlock()
{
    if (m_d->recording) return D9ERR_INVALIDCALL;
    m_d->recording = new D9StateBlock(this);
    return D9_OK;
}

D9Result D9Device::EndStateBlock(D9StateBlock** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    if (!m_d->recording) return D9ERR_INVALIDCALL;
    *out = m_d->recording;
    // The block passes to the caller with the reference it was created with, so none is added.
    // Clearing the pointer ends recording and lets Apply and CreateStateBlock work again.
    m_d->recording = nullptr;
    return D9_OK;
}
