// The recording backend: no GL. Every draw is kept with the state it was drawn
// with, so that tests can see what would be on screen and how. Clears are
// applied to a CPU image, so captures of a cleared frame read back.
#include <algorithm>
#include <cstring>

#include "sys/d3d/d3d_local.h"
#include "sys/d3d/d3d_translate.h"

uint32_t _D9RecordMaxTexture();

// Kept draws are capped; the oldest three quarters go when the cap is reached. A record is a few
// kilobytes of state: the cap keeps a long play's records to some tens of megabytes, many frames
// of the busiest level, and what stays is moved once every 12,288 draws.
#define _D9_RECORD_CAP 16384

class _D9RecordBackend : public _D9Backend
{
public:
    D9Result Init(D9Device* device, const D9PresentParams& params) override
    {
        m_device = device;
        Resize(params);
        return D9_OK;
    }

    D9Result Reset(const D9PresentParams& params) override
    {
        Resize(params);
        return D9_OK;
    }

    void BackBufferSize(uint32_t* w, uint32_t* h) override
    {
        *w = m_w;
        *h = m_h;
    }

    void Clear(const D9WinRect* rects, uint32_t count, uint32_t flags, D9Color color, float,
               uint32_t) override
    {
        if (!(flags & D9CLEAR_TARGET)) return;
        // A whole-target clear right after a present draws nothing of the presented frame: the
        // back buffer takes the front's place and the presented frame stays as the front.
        const bool whole = count == 1 && rects[0].left <= 0 && rects[0].top <= 0 &&
                           rects[0].right >= (int32_t)m_w && rects[0].bottom >= (int32_t)m_h;
        if (m_pending && whole)
        {
            m_pending = false;
            m_kept = _D9Access::Data(m_device)->frontCopy;
            m_front.swap(m_back);
        }
        DrawOver();
        for (uint32_t i = 0; i < count; ++i)
            for (int32_t y = rects[i].top; y < rects[i].bottom; ++y)
                std::fill_n(m_back.begin() + (size_t)y * m_w + rects[i].left,
                            rects[i].right - rects[i].left, color | 0xFF000000u);
    }

    void Draw(const _D9Draw& draw, uint32_t) override
    {
        _D9DeviceData* d = _D9Access::Data(m_device);
        const _D9State& s = d->state;
        DrawOver();
        d->targetDraws++;
        _D9ResolveDraw(s, d->layout);
        if (d->draws.size() >= _D9_RECORD_CAP)
        {
            d->draws.erase(d->draws.begin(), d->draws.begin() + _D9_RECORD_CAP / 4 * 3);
            d->events.clear(); // their draw indices no longer hold
        }
        D9DrawRecord& r = d->draws.emplace_back();
        r.primitiveType = draw.type;
        r.primitiveCount = draw.primitiveCount;
        r.indexed = draw.indexed;
        r.userPointer = draw.userPointer;
        r.baseVertex = draw.baseVertex;
        r.startVertex = draw.startVertex;
        r.minIndex = draw.minIndex;
        r.numVertices = draw.numVertices;
        r.startIndex = draw.startIndex;
        r.fvf = s.fvf;
        r.decl = s.decl;
        r.shader = s.vs;
        r.stream0 = draw.userPointer ? nullptr : s.streams[0].vb;
        r.stream0Offset = draw.userPointer ? 0 : s.streams[0].offset;
        r.stride = draw.userPointer ? draw.upStride : s.streams[0].stride;
        r.indices = draw.userPointer ? nullptr : s.ib;
        for (int i = 0; i < D9_MAX_STAGES; ++i) r.textures[i] = s.tex[i];
        memcpy(r.rs, s.rs, sizeof r.rs);
        memcpy(r.tss, s.tss, sizeof r.tss);
        memcpy(r.samp, s.samp, sizeof r.samp);
        r.world = s.world[0];
        r.view = s.view;
        r.projection = s.proj;
        r.material = s.material;
        r.lightCount = 0;
        for (uint32_t i = 0; i < s.lights.size() && r.lightCount < D9_MAX_LIGHTS; ++i)
            if (s.lights[i].enabled)
            {
                r.lightIndex[r.lightCount] = i;
                r.lights[r.lightCount++] = s.lights[i].light;
            }
        memcpy(r.vsConst, s.vsConst, sizeof r.vsConst);
        if (draw.userPointer)
        {
            uint32_t count = draw.indexed ? draw.minIndex + draw.numVertices : draw.vertexCount;
            const uint8_t* p = (const uint8_t*)draw.upVertices;
            r.vertices.assign(p, p + (size_t)count * draw.upStride);
        }
        d->events.push_back({D9REC_DRAW, 0, 0, 0, 0, (int32_t)d->draws.size() - 1});
    }

    D9Result Present(const D9WinRect*, const D9WinRect*) override
    {
        _D9DeviceData* d = _D9Access::Data(m_device);
        d->events.push_back({D9REC_PRESENT, 0, 0, 0, 0, -1});
        // The presented frame is the back buffer until something draws over it: it is copied
        // aside only then (DrawOver), and not at all when a whole clear comes first.
        m_pending = true;
        return D9_OK;
    }

    int ReadImage(bool front, uint32_t w, uint32_t h, uint32_t* out) override
    {
        if (w != m_w || h != m_h) return 0;
        if (front && !m_pending && !m_kept) return 0; // drawn over with no copy kept
        const std::vector<uint32_t>& src = front && !m_pending ? m_front : m_back;
        memcpy(out, src.data(), src.size() * 4);
        return 1;
    }

    void Forget(D9Resource*) override {}

    uint32_t MaxTextureSize() override { return _D9RecordMaxTexture(); }

private:
    // As on GL: the presented frame is kept aside only when front copies are on.
    void DrawOver()
    {
        if (!m_pending) return;
        m_pending = false;
        m_kept = _D9Access::Data(m_device)->frontCopy;
        if (m_kept) m_front = m_back;
    }

    void Resize(const D9PresentParams& p)
    {
        m_w = p.BackBufferWidth;
        m_h = p.BackBufferHeight;
        m_back.assign((size_t)m_w * m_h, 0xFF000000u);
        m_front = m_back;
        m_pending = false;
        m_kept = true;
    }

    D9Device* m_device = nullptr;
    bool m_pending = false, m_kept = true; // as the GL backend's
    uint32_t m_w = 0, m_h = 0;
    std::vector<uint32_t> m_back, m_front;
};

_D9Backend* _D9CreateRecordBackend()
{
    return new _D9RecordBackend();
}
