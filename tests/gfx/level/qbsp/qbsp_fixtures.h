// Level test helpers: compiled fixture levels as bytes that tests can edit,
// fake texture hooks that record what the level asked for, and a brute-force
// trace that clips against every brush of a level.
#pragma once
#include "gfx/core/gfx_device.h"
#include "gfx/level/camera.h"
#include "gfx/level/qbsp/qbsp_local.h"
#include "gfx/scene/light.h"
#include "mapc.h"
#include "support/engine.h"
#include "support/mapfixtures.h"
#include "support/testing.h"
#include "sys/d3dx/d3dxmath.h"
#include "sys/window/syswindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// A BSP file in memory.
struct BspBytes
{
    std::vector<uint8_t> bytes;

    static BspBytes Compile(const std::string& map, bool lighting = true)
    {
        BspBytes b;
        std::string log;
        MapCompileOptions o;
        o.lighting = lighting;
        EXPECT_EQ(1, MapCompile(map, o, &b.bytes, &log)) << log;
        return b;
    }
    BSPFileLump Lump(int i) const
    {
        BSPFileLump l;
        memcpy(&l, bytes.data() + 8 + i * 8, sizeof l);
        return l;
    }
    void SetLump(int i, int32_t offset, int32_t length)
    {
        BSPFileLump l{offset, length};
        memcpy(bytes.data() + 8 + i * 8, &l, sizeof l);
    }
    int Count(int lump, size_t record) const { return Lump(lump).length / (int)record; }
    // The leaf holding a point of the map (its own axes, z up).
    int LeafAt(double x, double y, double z) const
    {
        int n = 0;
        while (n >= 0)
        {
            BSPFileNode node = Get<BSPFileNode>(BSP_LUMP_NODES, n);
            BSPFilePlane p = Get<BSPFilePlane>(BSP_LUMP_PLANES, node.plane);
            double d = p.normal[0] * x + p.normal[1] * y + p.normal[2] * z - p.dist;
            n = node.children[d >= 0 ? 0 : 1];
        }
        return -(n + 1);
    }
    // Record n of a lump, to read or change in place.
    template <class T> T Get(int lump, int n) const
    {
        T v;
        memcpy(&v, bytes.data() + Lump(lump).offset + n * sizeof(T), sizeof v);
        return v;
    }
    template <class T> void Put(int lump, int n, const T& v)
    {
        memcpy(bytes.data() + Lump(lump).offset + n * sizeof(T), &v, sizeof v);
    }
    // Gives a lump new contents, appended at the end of the file.
    void Replace(int lump, const std::string& data)
    {
        while (bytes.size() % 4) bytes.push_back(0);
        SetLump(lump, (int32_t)bytes.size(), (int32_t)data.size());
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    std::string Save(const TempDir& dir, const char* name = "level.bsp") const
    {
        std::string path = dir / name;
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
};

// Texture hooks for tests: every texture is a small device texture (white unless
// the test gives its file a colour), lightmaps are 128 x 128 device textures with
// their texels; what the level asked for is kept.
struct FakeTextures
{
    static inline std::vector<std::string> created;
    static inline std::vector<std::vector<uint32_t>> lightmaps;
    static inline std::vector<std::array<float, 3>> billboards;
    static inline std::vector<std::pair<std::string, uint32_t>> colours; // path ending -> colour
    static inline int released = 0;
    static inline int failLightmapFrom = 1 << 30;

    static D9Texture* Make(uint32_t size, const uint32_t* texels)
    {
        D9Texture* t = nullptr;
        if (GFXDevice()->CreateTexture(size, size, size > 4 ? 0 : 1, 0, D9FMT_A8R8G8B8,
                                       D9POOL_MANAGED, &t, nullptr) != D9_OK)
            return nullptr;
        D9LockedRect r;
        t->LockRect(0, &r, nullptr, 0);
        for (uint32_t y = 0; y < size; y++)
            memcpy((uint8_t*)r.pBits + y * r.Pitch, texels + y * size, size * 4);
        t->UnlockRect(0);
        return t;
    }
    static Texture* Create(const char* path)
    {
        created.push_back(path);
        uint32_t c = 0xFFFFFFFF;
        std::string p = path;
        for (const auto& kv : colours)
            if (p.size() >= kv.first.size() &&
                p.compare(p.size() - kv.first.size(), kv.first.size(), kv.first) == 0)
                c = kv.second;
        uint32_t texels[16];
        for (uint32_t& t : texels) t = c;
        return (Texture*)Make(4, texels);
    }
    static Texture* CreateLightmap(int index, const uint32_t* texels)
    {
        if (index >= failLightmapFrom) return nullptr;
        lightmaps.emplace_back(texels, texels + 128 * 128);
        return (Texture*)Make(128, texels);
    }
    static void Release(Texture** t)
    {
        ((D9Texture*)*t)->Release();
        released++;
    }
    static void Bind(Texture* t, uint32_t stage) { GFXDevice()->SetTexture(stage, (D9Texture*)t); }
    static void Billboard(Texture*, const float* pos)
    {
        billboards.push_back({pos[0], pos[1], pos[2]});
    }

    FakeTextures()
    {
        created.clear();
        lightmaps.clear();
        billboards.clear();
        colours.clear();
        released = 0;
        failLightmapFrom = 1 << 30;
        static const QBSPTextureHooks hooks = {Create, CreateLightmap, Release, Bind, Billboard};
        QBSPSetTextureHooks(&hooks);
    }
    ~FakeTextures() { QBSPSetTextureHooks(nullptr); }
};

// The graphics engine on the recording device for the life of the object (the shared test
// fixture), with the device at hand.
struct LevelDevice : TestGraphics
{
    D9Device* dev = GFXDevice();
};

// A camera applied at an eye, looking at a point through a lens of the given height.
struct TestCamera
{
    Camera* camera = nullptr;
    TestCamera(vec3 eye, vec3 at, float fov = 0.7853982f, float aspect = 4.0f / 3)
    {
        D9Matrix proj;
        D9XMatrixPerspectiveFovRH(&proj, fov, aspect, 1, 1000); // as far as the game sees
        GFXDevice()->SetTransform(D9TS_PROJECTION, &proj);
        camera = CameraCreate(&eye, 0, 0, 0);
        CameraSetTarget(camera, &at);
        CameraApply(camera);
    }
    ~TestCamera() { CameraDestroy(&camera); }
};

// A level loaded from fixture bytes on a recording device, destroyed at the end of the test.
struct LoadedLevel
{
    LevelDevice device;
    TempDir dir;
    QBSP* level = nullptr;
    explicit LoadedLevel(const BspBytes& b, const char* folder = nullptr)
    {
        level = QBSPLoad(b.Save(dir).c_str(), folder, nullptr, nullptr);
    }
    ~LoadedLevel() { QBSPDestroy(&level); }
};

// The level's vertices as its vertex buffer holds them.
inline std::vector<QBSPVertex> LevelVertices(QBSP* level)
{
    std::vector<QBSPVertex> out(level->vertexCount);
    void* data = nullptr;
    if (level->vertexBuffer && level->vertexBuffer->Lock(0, 0, &data, D9LOCK_READONLY) == D9_OK)
    {
        memcpy(out.data(), data, out.size() * sizeof(QBSPVertex));
        level->vertexBuffer->Unlock();
    }
    return out;
}

// What clipping against one brush gives, in double precision.
struct OracleHit
{
    double fraction = 1;
    double normal[3] = {0, 0, 0};
    bool hit = false, startSolid = false, allSolid = false;
    double startDepth = -1e30; // the start's distance outside the nearest side (negative inside)
};

// Clips a trace against one convex brush given as planes n . p = d.
inline OracleHit OracleClip(const std::vector<std::array<double, 4>>& planes, const double s[3],
                            const double e[3], const double* mins, const double* maxs)
{
    const double m = 0.03125;
    OracleHit r;
    double enter = -1, leave = 1;
    bool startOut = false, endOut = false;
    double best[3] = {0, 0, 0};
    for (const auto& p : planes)
    {
        double a[3], b[3];
        for (int k = 0; k < 3; k++)
        {
            double ofs = mins ? (p[k] < 0 ? maxs[k] : mins[k]) : 0;
            a[k] = s[k] + ofs;
            b[k] = e[k] + ofs;
        }
        double d1 = p[0] * a[0] + p[1] * a[1] + p[2] * a[2] - p[3];
        double d2 = p[0] * b[0] + p[1] * b[1] + p[2] * b[2] - p[3];
        if (d1 > 0) startOut = true;
        if (d2 > 0) endOut = true;
        r.startDepth = std::max(r.startDepth, d1);
        if (d1 > 0 && (d2 >= m || d2 >= d1)) return r;
        if (d1 <= 0 && d2 <= 0) continue;
        if (d1 > d2)
        {
            double f = (d1 - m) / (d1 - d2);
            if (f > enter)
            {
                enter = f;
                for (int k = 0; k < 3; k++) best[k] = p[k];
            }
        }
        else
        {
            double f = (d1 + m) / (d1 - d2);
            if (f < leave) leave = f;
        }
    }
    if (!startOut)
    {
        r.startSolid = true;
        r.allSolid = !endOut;
        if (r.allSolid)
        {
            r.hit = true;
            r.fraction = 0;
        }
        return r;
    }
    if (enter < leave && enter > -1)
    {
        r.hit = true;
        r.fraction = enter < 0 ? 0 : enter;
        for (int k = 0; k < 3; k++) r.normal[k] = best[k];
    }
    return r;
}

// One brush for the brute-force trace. A world brush whose own texture slot has
// neither the solid nor the player-clip content bit (water, fog, hint, nodrop, a
// trigger) stops nothing in the world traces: it passes, and must never be hit.
struct OracleBrush
{
    std::vector<std::array<double, 4>> planes; // n . p = d
    bool passes = false;
};
using OracleBrushes = std::vector<OracleBrush>;

// The world brushes of a loaded level.
inline OracleBrushes WorldBrushes(const QBSP* level)
{
    OracleBrushes out;
    for (int b = 0; b < level->models[0].brushCount; b++)
    {
        OracleBrush ob;
        const BSPFileBrush& brush = level->brushes[b];
        for (int s = 0; s < brush.sideCount; s++)
        {
            const QBSPPlane& p = level->planes[level->brushSides[brush.firstSide + s].plane];
            ob.planes.push_back({p.normal.x, p.normal.y, p.normal.z, p.dist});
        }
        ob.passes = !(level->textures[brush.texture].contents &
                      (BSP_CONTENTS_SOLID | BSP_CONTENTS_PLAYERCLIP));
        out.push_back(ob);
    }
    return out;
}

// The brushes of brush model m where it stands now.
inline OracleBrushes ModelBrushes(const QBSP* level, int m)
{
    OracleBrushes out;
    for (int b = 0; b < level->models[m].brushCount; b++)
    {
        OracleBrush ob;
        const QBSPBrushCopy& c = level->models[m].brushes[b];
        for (int s = 0; s < c.sideCount; s++)
        {
            const QBSPPlane& p = c.worldPlanes[s];
            ob.planes.push_back({p.normal.x, p.normal.y, p.normal.z, -p.dist});
        }
        out.push_back(ob);
    }
    return out;
}

// Compares a trace against clipping every brush of the list, one by one.
// A hit must be as near as the nearest brush and come from a brush that is hit there.
inline void ExpectTraceMatchesOracle(const HitRecord& h, const OracleBrushes& brushes,
                                     const vec3& s, const vec3& e, const vec3* mins,
                                     const vec3* maxs, const char* what)
{
    double S[3] = {s.x, s.y, s.z}, E[3] = {e.x, e.y, e.z};
    double mn[3], mx[3];
    if (mins)
        for (int k = 0; k < 3; k++)
        {
            mn[k] = (&mins->x)[k];
            mx[k] = (&maxs->x)[k];
        }
    double length = std::sqrt((E[0] - S[0]) * (E[0] - S[0]) + (E[1] - S[1]) * (E[1] - S[1]) +
                              (E[2] - S[2]) * (E[2] - S[2]));
    double tolerance = length > 0 ? std::max(2e-5, 0.01 / length) : 1e-5;
    std::vector<OracleHit> hits;
    double best = 1;
    bool startSolid = false, allSolid = false;
    bool touching = false;
    for (const OracleBrush& b : brushes)
    {
        OracleHit o = OracleClip(b.planes, S, E, mins ? mn : nullptr, mins ? mx : nullptr);
        hits.push_back(o);
        if (b.passes) continue;
        if (o.hit) best = std::min(best, o.fraction);
        startSolid |= o.startSolid;
        allSolid |= o.allSolid;
        // Compilers cut the tree with a tolerance: a start a hair inside a brush may lie
        // in a leaf that does not list it.
        if (o.startSolid && o.startDepth > -0.125) touching = true;
    }
    SCOPED_TRACE(testing::Message() << what << " from (" << s.x << " " << s.y << " " << s.z
                                    << ") to (" << e.x << " " << e.y << " " << e.z << ")");
    EXPECT_LE(h.fraction, best + tolerance);
    EXPECT_GE(h.fraction, best - tolerance);
    // Once something is hit at fraction 0 the walk stops, so the flags may miss later brushes.
    if (h.fraction > 0 && !touching)
    {
        EXPECT_EQ(startSolid, h.startSolid != 0);
        EXPECT_EQ(allSolid, h.allSolid != 0);
    }
    if (h.fraction < 1 && !h.allSolid)
    {
        int b = h.brush;
        if (b < 0)
        {
            // A brush-model hit names no brush: some brush must be hit there with that normal.
            bool found = false;
            for (const OracleHit& o : hits)
                if (o.hit && std::fabs(o.fraction - h.fraction) <= tolerance &&
                    o.normal[0] * h.normal.x + o.normal[1] * h.normal.y + o.normal[2] * h.normal.z >
                        0.999)
                    found = true;
            EXPECT_TRUE(found);
            return;
        }
        ASSERT_LT(b, (int)hits.size());
        EXPECT_FALSE(brushes[b].passes);
        EXPECT_TRUE(hits[b].hit);
        EXPECT_NEAR(hits[b].fraction, h.fraction, tolerance);
        EXPECT_GT(hits[b].normal[0] * h.normal.x + hits[b].normal[1] * h.normal.y +
                      hits[b].normal[2] * h.normal.z,
                  0.999);
    }
}
