/*
 * Checks the MD2 reader in its two steps: _MD2Parse validates a file's bytes into an _MD2File, and
 * _MD2FrameData then builds the mesh of one frame from it. Small generated files pin exact values
 * and refusals, while two real models pin counts, names and bounds. The damage tests hold the
 * steps to a contract: whatever the parse accepts, each of its frames must build, so bad input has
 * to be refused in the first step.
 */
#include "gfx/scene/scene_local.h"
#include "model_fixtures.h"
#include "platform/core/helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Resets the target so nothing from an earlier parse can show through, and hands over a copy so
// the caller can go on using its bytes.
int Parse(const std::string& bytes, _MD2File* f)
{
    *f = _MD2File{};
    return _MD2Parse(std::string(bytes), f);
}
} // namespace

TEST(MD2Reader, NormalTableHoldsUnitVectors)
{
    for (int i = 0; i < MD2_NUMNORMALS; i++)
    {
        const float* n = MD2Normals[i];
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5f) << i;
    }
    // Unit length alone would not notice reordered entries, so two known axes, +z at 5 and +y at
    // 32, pin positions in the table.
    EXPECT_EQ(MD2Normals[5][2], 1.0f);
    EXPECT_EQ(MD2Normals[32][1], 1.0f);
}

TEST(MD2Reader, FramesGivePositionsNormalsAndTheTexturePairs)
{
    _MD2File f;
    ASSERT_EQ(Parse(Md2Fixture::Rising(3).Bytes(), &f), 1);
    EXPECT_EQ(f.numFrames, 3);
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        _MeshData m;
        // Room for the format's sixteen name bytes and a closing zero.
        char name[17];
        ASSERT_EQ(_MD2FrameData(f, i, &m, name), 1);
        EXPECT_EQ(std::string(name), "rise" + std::to_string(i));
        ASSERT_EQ(m.vertices.size(), 3u);
        // byte x scale + translate: x is halved, every frame one unit higher.
        EXPECT_EQ(m.vertices[1].pos[0], 1.0f);
        EXPECT_EQ(m.vertices[1].pos[1], (float)i);
        EXPECT_EQ(m.vertices[2].pos[1], 1.0f + i);
        EXPECT_EQ(m.vertices[0].normal[2], 1.0f);
        EXPECT_EQ(m.vertices[2].normal[1], 1.0f);
        ASSERT_EQ(m.groups.size(), 1u);
        EXPECT_EQ(m.groups[0].name, "MD2");
        EXPECT_EQ(m.groups[0].material, 0);
        // The opposite winding to the file's.
        EXPECT_EQ(m.groups[0].indices, (std::vector<uint16_t>{2, 1, 0}));
        // The file has one texture pair per corner, and all three sets of the mesh vertex must
        // carry it.
        for (int set = 0; set < 3; set++)
        {
            EXPECT_EQ(m.vertices[1].tex[set][0], 1.0f); // 64 / skin width 64
            EXPECT_EQ(m.vertices[2].tex[set][1], 1.0f); // 32 / skin height 32
        }
    }
    _MeshData m;
    // Three frames are numbered 0 to 2, so 3 is the first index to be refused.
    EXPECT_EQ(_MD2FrameData(f, 3, &m, nullptr), 0);
}

TEST(MD2Reader, RefusesBadHeadersCountsAndIndices)
{
    struct Case
    {
        const char* what;
        void (*spoil)(Md2Fixture&);
    };
    // Each case spoils one thing in an otherwise good file. With three vertices and three texture
    // pairs, index 3 is the first bad one; tris holds three vertex indices, then three pair
    // indices. A frame vertex takes four bytes, x, y, z and normal, so xyzn[7] is the normal of
    // the second vertex.
    const Case cases[] = {
        {"identifier IDP3", [](Md2Fixture& f) { f.id = "IDP3"; }},
        {"version 7", [](Md2Fixture& f) { f.version = 7; }},
        {"skin width 0", [](Md2Fixture& f) { f.skinWidth = 0; }},
        {"no frames", [](Md2Fixture& f) { f.frames.clear(); }},
        {"vertex index past the end", [](Md2Fixture& f) { f.tris[1] = 3; }},
        {"texture pair index past the end", [](Md2Fixture& f) { f.tris[5] = 3; }},
        {"normal index past the table", [](Md2Fixture& f) { f.frames[2].xyzn[7] = 162; }},
        {"more vertices than the frames hold", [](Md2Fixture& f) { f.numXyz = 4; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Md2Fixture fx = Md2Fixture::Rising(3);
        c.spoil(fx);
        _MD2File f;
        EXPECT_EQ(Parse(fx.Bytes(), &f), 0);
    }
    // An offset past the end of the file.
    std::string bytes = Md2Fixture::Rising(3).Bytes();
    // The value is large but still positive, so a check for negative offsets alone would not catch
    // it. It overwrites the header field at byte 4 + 52 = 56, the offset of the frames.
    int32_t far = 1 << 30;
    memcpy(&bytes[4 + 13 * 4], &far, 4);
    _MD2File f;
    EXPECT_EQ(Parse(bytes, &f), 0);
}

TEST(MD2Reader, EveryTruncationFails)
{
    const std::string full = Md2Fixture::Rising(3).Bytes();
    _MD2File f;
    ASSERT_EQ(Parse(full, &f), 1);
    // The generated file has no spare bytes at its end, so even a cut of one byte must fail.
    // Length 0 covers the empty file.
    for (size_t n = 0; n < full.size(); n++) ASSERT_EQ(Parse(full.substr(0, n), &f), 0) << n;
}

TEST(MD2Reader, RealModelsLoadWithTheirCountsAndBounds)
{
    struct Case
    {
        const char* file;
        int vertices, triangles, frames;
        const char* firstFrame;
        ModelBounds bounds;
    };
    const Case cases[] = {
        {"faerie.md2",
         366,
         654,
         198,
         "stand01",
         {{-2.025005f, -0.359959f, 5.326614f},
          22.111464f,
          {-16.813763f, -14.130598f, -24.530266f},
          {3.271728f, 12.083274f, 27.438079f}}},
        {"sydney.md2",
         342,
         679,
         198,
         "stand1",
         {{-0.421517f, 0.238068f, 11.548872f},
          19.394214f,
          {-7.734574f, -11.988738f, -24.01433f},
          {5.501323f, 10.102955f, 30.943086f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string data;
        ASSERT_TRUE(
            FileReadAll((std::string("/usr/share/assimp/models/MD2/") + c.file).c_str(), data))
            << "install assimp-testmodels (tools/install-deps.sh test)";
        _MD2File f;
        // The bytes can be moved in because this case does not need them again.
        ASSERT_EQ(_MD2Parse(std::move(data), &f), 1);
        EXPECT_EQ(f.numXyz, c.vertices);
        EXPECT_EQ(f.numTris, c.triangles);
        EXPECT_EQ(f.numFrames, c.frames);
        _MeshData m;
        char name[17];
        ASSERT_EQ(_MD2FrameData(f, 0, &m, name), 1);
        EXPECT_STREQ(name, c.firstFrame);
        EXPECT_EQ(m.groups[0].indices.size(), (size_t)c.triangles * 3);
        ModelBounds b;
        // The bounds are taken from frame 0 only, the frame built just above.
        ASSERT_TRUE(MeshBoundsOf(m.vertices.data(), (uint32_t)m.vertices.size(), &b));
        EXPECT_NEAR(b.radius, c.bounds.radius, 1e-4f);
        for (int a = 0; a < 3; a++)
        {
            EXPECT_NEAR(b.centre[a], c.bounds.centre[a], 1e-4f);
            EXPECT_NEAR(b.min[a], c.bounds.min[a], 1e-4f);
            EXPECT_NEAR(b.max[a], c.bounds.max[a], 1e-4f);
        }
        // Every frame builds.
        for (int i = 1; i < f.numFrames; i++) ASSERT_EQ(_MD2FrameData(f, i, &m, nullptr), 1) << i;
    }
}

TEST(MD2Reader, DamagedRealModelsFailCleanly)
{
    std::string data;
    ASSERT_TRUE(FileReadAll("/usr/share/assimp/models/MD2/sydney.md2", data));
    _MD2File f;
    ASSERT_EQ(_MD2Parse(std::string(data), &f), 1);
    // The end of the part the parser needs. Cuts are measured from here, since losing only bytes
    // after it need not make a file invalid.
    size_t used = f.used;
    EXPECT_LT(used, data.size()); // the commands after the frames are not read
    // Every cut before the end of the frames is refused.
    for (size_t k = 0; k < 97; k++)
    {
        // Spreads 97 cuts evenly from 0 up to 96/97 of the used part, so n stays below used.
        size_t n = used * k / 97;
        EXPECT_EQ(_MD2Parse(data.substr(0, n), &f), 0) << n;
    }
    // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 rng(5);
    for (int round = 0; round < 150; round++)
    {
        std::string bad = data;
        // The header and the triangles are where damage can point outside the file.
        for (int k = 0; k < 4; k++) bad[rng() % 68] = (char)rng();
        for (int k = 0; k < 4; k++) bad[rng() % bad.size()] = (char)rng();
        _MD2File g;
        // Refusal is a good outcome here. Damage that only alters values, such as a coordinate,
        // may pass, and then every frame still has to build.
        if (!_MD2Parse(std::move(bad), &g)) continue;
        _MeshData m;
        for (int i = 0; i < g.numFrames; i++) ASSERT_EQ(_MD2FrameData(g, i, &m, nullptr), 1);
    }
}
