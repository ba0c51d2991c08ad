// What a draw call costs through the graphics device on GL, against the same
// draws issued straight in GL in the same run: each draw changes the texture,
// a render state or two and the world transform and draws a small indexed
// triangle list, as model and level drawing does. Every frame ends waiting for
// GL, so deferred work counts on both sides. "ratio" is device time over plain
// GL time per frame; "ratio_submit" compares the submitting alone.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

#include "sys/d3d/d3d.h"
#include "sys/window/syswindow.h"

namespace
{
const int kW = 320, kH = 240;
const int kObjects = 64, kTextures = 8;

struct Vertex
{
    float x, y, z;
    D9Color color;
    float u, v;
};

struct Scene
{
    SysWindow* window = nullptr;
    D9Direct3D* d3d = nullptr;
    D9Device* dev = nullptr;
    D9VertexBuffer* vb = nullptr;
    D9IndexBuffer* ib = nullptr;
    D9Texture* tex[kTextures] = {};
    D9PlainGL* plain = nullptr;
    D9Matrix view, proj;
    bool ready = false;
};

Scene* _BenchScene()
{
    static Scene s;
    if (s.ready || s.window) return s.ready ? &s : nullptr;
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    s.window = SysWindowCreate("d3d bench", SYSWS_POPUP, 0, 0, kW, kH, nullptr);
    if (!s.window) return nullptr;
    s.d3d = D9Create(D9_SDK_VERSION);
    D9PresentParams p = {};
    p.BackBufferFormat = D9FMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D9SWAPEFFECT_COPY;
    p.hDeviceWindow = s.window;
    p.Windowed = 1;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D9FMT_D24S8;
    if (!s.d3d || s.d3d->CreateDevice(0, D9DEVTYPE_HAL, s.window,
                                      D9CREATE_HARDWARE_VERTEXPROCESSING, &p, &s.dev) != D9_OK)
        return nullptr;
    // Sixty-four small cubes, each its own 24 vertices after the others: drawn with a base vertex.
    const uint32_t vbytes = kObjects * 24 * sizeof(Vertex);
    s.dev->CreateVertexBuffer(vbytes, D9USAGE_WRITEONLY, D9FVF_XYZ | D9FVF_DIFFUSE | D9FVF_TEX1,
                              D9POOL_MANAGED, &s.vb, nullptr);
    s.dev->CreateIndexBuffer(36 * 2, D9USAGE_WRITEONLY, D9FMT_INDEX16, D9POOL_MANAGED, &s.ib,
                             nullptr);
    Vertex* v = nullptr;
    s.vb->Lock(0, 0, (void**)&v, 0);
    for (int o = 0; o < kObjects; ++o)
        for (int f = 0; f < 6; ++f)
            for (int c = 0; c < 4; ++c)
            {
                // Face f of a unit cube: axis f / 2, side f % 2; corner c around it.
                float p3[3];
                int axis = f / 2;
                float side = f % 2 ? 0.5f : -0.5f;
                float a = c == 1 || c == 2 ? 0.5f : -0.5f, b = c >= 2 ? 0.5f : -0.5f;
                p3[axis] = side;
                p3[(axis + 1) % 3] = side > 0 ? a : b;
                p3[(axis + 2) % 3] = side > 0 ? b : a;
                *v++ = {p3[0],    p3[1],   p3[2], 0xFF000000u | (uint32_t)(o * 0x030507),
                        a + 0.5f, b + 0.5f};
            }
    s.vb->Unlock();
    uint16_t* idx = nullptr;
    s.ib->Lock(0, 0, (void**)&idx, 0);
    for (int f = 0; f < 6; ++f)
    {
        const uint16_t q[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k) idx[f * 6 + k] = (uint16_t)(f * 4 + q[k]);
    }
    s.ib->Unlock();
    for (int t = 0; t < kTextures; ++t)
    {
        s.dev->CreateTexture(64, 64, 1, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &s.tex[t], nullptr);
        D9LockedRect lr;
        s.tex[t]->LockRect(0, &lr, nullptr, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ((uint32_t*)((uint8_t*)lr.pBits + y * lr.Pitch))[x] =
                    0xC0000000u | (uint32_t)((x * 4) << 16 | (y * 4) << 8 | t * 32);
        s.tex[t]->UnlockRect(0);
    }
    // The view looks down -z at the grid of cubes; Direct3D's right-handed perspective.
    memset(&s.view, 0, sizeof s.view);
    s.view.m[0][0] = s.view.m[1][1] = s.view.m[2][2] = s.view.m[3][3] = 1;
    memset(&s.proj, 0, sizeof s.proj);
    const float n = 1, f = 1000, yScale = 2.4142136f; // 45 degrees
    s.proj.m[0][0] = yScale * kH / kW;
    s.proj.m[1][1] = yScale;
    s.proj.m[2][2] = f / (n - f);
    s.proj.m[2][3] = -1;
    s.proj.m[3][2] = n * f / (n - f);
    s.dev->SetTransform(D9TS_VIEW, &s.view);
    s.dev->SetTransform(D9TS_PROJECTION, &s.proj);
    s.dev->SetRenderState(D9RS_LIGHTING, 0);
    s.dev->SetRenderState(D9RS_SRCBLEND, D9BLEND_SRCALPHA);
    s.dev->SetRenderState(D9RS_DESTBLEND, D9BLEND_INVSRCALPHA);
    s.dev->SetSamplerState(0, D9SAMP_MINFILTER, D9TEXF_LINEAR);
    s.dev->SetSamplerState(0, D9SAMP_MAGFILTER, D9TEXF_LINEAR);
    s.dev->SetFVF(D9FVF_XYZ | D9FVF_DIFFUSE | D9FVF_TEX1);
    s.dev->SetStreamSource(0, s.vb, 0, sizeof(Vertex));
    s.dev->SetIndices(s.ib);
    s.plain = D9PlainGLCreate(s.dev, s.vb, s.ib, s.tex, kTextures);
    s.ready = s.plain != nullptr;
    return s.ready ? &s : nullptr;
}

// The frame's draws: textures change at every draw, blending every fourth, culling every
// sixteenth, each object at its own place on a grid in front of the eye.
std::vector<D9PlainDraw> _BenchDraws(int count)
{
    std::vector<D9PlainDraw> out((size_t)count);
    for (int k = 0; k < count; ++k)
    {
        D9PlainDraw& d = out[(size_t)k];
        memset(&d, 0, sizeof d);
        d.texture = (uint32_t)((k * 3) % kTextures);
        d.blend = (k / 4) & 1;
        d.cull = !((k / 16) & 1);
        for (int i = 0; i < 4; ++i) d.world.m[i][i] = 0.6f;
        d.world.m[3][3] = 1;
        d.world.m[3][0] = (float)(k % 20) - 9.5f;
        d.world.m[3][1] = (float)((k / 20) % 15) - 7;
        d.world.m[3][2] = -30.0f - (float)(k / 300);
        d.baseVertex = (k % kObjects) * 24;
        d.minIndex = 0;
        d.numVertices = 24;
        d.startIndex = 0;
        d.primitiveCount = 12;
    }
    return out;
}

void _BenchDeviceFrame(Scene* s, const std::vector<D9PlainDraw>& draws)
{
    D9Device* dev = s->dev;
    dev->BeginScene();
    for (const D9PlainDraw& d : draws)
    {
        dev->SetTexture(0, s->tex[d.texture]);
        dev->SetRenderState(D9RS_ALPHABLENDENABLE, d.blend);
        dev->SetRenderState(D9RS_CULLMODE, d.cull ? D9CULL_CCW : D9CULL_NONE);
        dev->SetTransform(D9TS_WORLD, &d.world);
        dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, d.baseVertex, d.minIndex, d.numVertices,
                                  d.startIndex, d.primitiveCount);
    }
    dev->EndScene();
}

double _BenchSeconds(std::chrono::steady_clock::time_point a,
                     std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_DrawCallsDeviceVsPlainGL(benchmark::State& state)
{
    Scene* s = _BenchScene();
    if (!s)
    {
        state.SkipWithError("no GL device");
        return;
    }
    std::vector<D9PlainDraw> draws = _BenchDraws((int)state.range(0));
    // Warm both paths up: uploads, first bindings.
    for (int i = 0; i < 3; ++i)
    {
        _BenchDeviceFrame(s, draws);
        D9PlainGLDraw(s->plain, &s->view, &s->proj, draws.data(), (uint32_t)draws.size());
    }
    D9DebugFinish(s->dev);
    double dev = 0, devSubmit = 0, gl = 0, glSubmit = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        // The two paths take turns, so that drift in the machine's speed hits both.
        auto t0 = clock::now();
        _BenchDeviceFrame(s, draws);
        auto t1 = clock::now();
        D9DebugFinish(s->dev);
        auto t2 = clock::now();
        D9PlainGLDraw(s->plain, &s->view, &s->proj, draws.data(), (uint32_t)draws.size());
        auto t3 = clock::now();
        D9DebugFinish(s->dev);
        auto t4 = clock::now();
        devSubmit += _BenchSeconds(t0, t1);
        dev += _BenchSeconds(t0, t2);
        glSubmit += _BenchSeconds(t2, t3);
        gl += _BenchSeconds(t2, t4);
    }
    double frames = (double)state.iterations(), n = frames * (double)draws.size();
    state.counters["device_ns_per_draw"] = dev / n * 1e9;
    state.counters["gl_ns_per_draw"] = gl / n * 1e9;
    state.counters["ratio"] = gl > 0 ? dev / gl : 0;
    state.counters["ratio_submit"] = glSubmit > 0 ? devSubmit / glSubmit : 0;
    state.SetItemsProcessed((int64_t)n);
}
BENCHMARK(BM_DrawCallsDeviceVsPlainGL)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
