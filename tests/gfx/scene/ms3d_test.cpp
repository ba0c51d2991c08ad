/*
 * Checks the MS3D reader on models built in memory and on real ones read from disk. The bytes go
 * through _MS3DParse into an _MS3DFile, _MS3DBuildVertices turns that into merged vertices, 16-bit
 * group indices and a joint byte per vertex, and _MS3DBuildJoints makes the skeleton with one key
 * per frame. Each step reads the result of the parse, so it must have succeeded first. The
 * in-memory tests start from a valid fixture, change a field or two, serialise it with Bytes() and
 * look at the result or the refusal. The last tests use installed sample models, first intact,
 * then cut short and with random bytes overwritten.
 */
#include "gfx/scene/scene_local.h"
#include "model_fixtures.h"
#include "platform/core/helpers.h"
#include "support/testing.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Gives 1 only if both steps succeed; a failed parse short-circuits, so vertices are not built
// from a half-filled file. Tests reuse f and m between calls: f is reset here, while m is handed
// on as it is, so the counts they expect also rely on _MS3DBuildVertices replacing old contents.
int Load(const std::string& bytes, _MS3DFile* f, _MeshData* m)
{
    *f = _MS3DFile{};
    return _MS3DParse((const uint8_t*)bytes.data(), bytes.size(), f) && _MS3DBuildVertices(*f, m);
}

// A cube of 12 triangles; corner c of face k gets the texture pair (k * 4 + c, 0), so each
// of the 8 positions carries 3 different pairs.
Ms3dFixture Cube(bool sameTexturePairs)
{
    Ms3dFixture f;
    // The bits of i are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z, so vertex 5 lies at
    // (1, 0, 1).
    for (int i = 0; i < 8; i++)
        f.vertices.push_back({{(float)(i & 1), (float)(i >> 1 & 1), (float)(i >> 2)}});
    // Each face lists its corners in order around the edge, so corners 0, 1, 2 and 0, 2, 3 split
    // it along one diagonal without overlap.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    Ms3dFixture::Group g{"cube", {}, -1};
    for (int k = 0; k < 6; k++)
        for (int half = 0; half < 2; half++)
        {
            const int corner[2][3] = {{0, 1, 2}, {0, 2, 3}};
            Ms3dFixture::Triangle t{};
            for (int c = 0; c < 3; c++)
            {
                int local = corner[half][c];
                t.v[c] = (uint16_t)faces[k][local];
                // Numbered by the face's corner, not by c, so the two halves agree on the diagonal
                // they share. Face 5, corner 3 gives 23, which makes 24 different pairs in all.
                t.s[c] = sameTexturePairs ? 0.0f : (float)(k * 4 + local);
            }
            // The index is taken before the push, when the size is still the number the new
            // triangle will get.
            g.triangles.push_back((uint16_t)f.triangles.size());
            f.triangles.push_back(t);
        }
    f.groups = {g};
    return f;
}

// Two joints, the child named with other letter case in its parent field; vertex 1 is bound to
// the child, vertex 2 to the root.
Ms3dFixture Skinned()
{
    // Vertex 0 keeps the bone of the plain triangle and comes out unbound, as joint byte 255.
    Ms3dFixture f = Ms3dFixture::Triangle1();
    f.vertices[1].bone = 1;
    f.vertices[2].bone = 0;
    f.totalFrames = 12;
    Ms3dFixture::Joint root, arm;
    root.name = "Root";
    root.position[1] = 1;
    arm.name = "arm";
    arm.parent = "ROOT";
    arm.position[0] = 1;
    arm.rotation[2] = 0.5f;
    // Translation keys at frames 2 and 10 (times in seconds at 24 frames a second).
    arm.transKeys = {{2.0f / 24, {0, 0, 0}}, {10.0f / 24, {8, 0, 0}}};
    // 1.1 radians over 11 frames is 0.1 a frame, which makes the expected angle at a given frame
    // easy to work out.
    arm.rotKeys = {{0, {0, 0, 0}}, {11.0f / 24, {0, 0, 1.1f}}};
    f.joints = {root, arm};
    f.materials = {Ms3dFixture::Material{}};
    f.groups[0].material = 0;
    return f;
}
} // namespace

TEST(MS3DReader, TriangleGivesItsVerticesInFileOrder)
{
    _MS3DFile f;
    _MeshData m;
    ASSERT_EQ(Load(Ms3dFixture::Triangle1().Bytes(), &f, &m), 1);
    ASSERT_EQ(m.vertices.size(), 3u);
    ASSERT_EQ(m.groups.size(), 1u);
    EXPECT_EQ(m.groups[0].name, "tri");
    EXPECT_EQ(m.groups[0].material, -1);
    EXPECT_EQ(m.groups[0].indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(m.vertices[1].pos[0], 1.0f);
    EXPECT_EQ(m.vertices[2].normal[2], 1.0f);
    // The file has one texture pair per corner; it is repeated in all three sets of the vertex.
    for (int set = 0; set < 3; set++)
    {
        EXPECT_EQ(m.vertices[1].tex[set][0], 1.0f);
        EXPECT_EQ(m.vertices[2].tex[set][1], 1.0f);
    }
    EXPECT_EQ(m.joints, (std::vector<uint8_t>{255, 255, 255}));
}

TEST(MS3DReader, VerticesAreSharedOnlyWherePositionTexturePairAndBoneAgree)
{
    _MS3DFile f;
    _MeshData m;
    // 6 faces of 4 corners give 24 vertices, while the indices stay at 12 triangles of 3. With
    // equal pairs only the 8 positions are left to tell corners apart.
    ASSERT_EQ(Load(Cube(false).Bytes(), &f, &m), 1);
    EXPECT_EQ(m.vertices.size(), 24u);
    EXPECT_EQ(m.groups[0].indices.size(), 36u);
    ASSERT_EQ(Load(Cube(true).Bytes(), &f, &m), 1);
    EXPECT_EQ(m.vertices.size(), 8u);

    // The same corner twice with different normals: one vertex, the later normal.
    Ms3dFixture two = Ms3dFixture::Triangle1();
    // A copy, not a reference: the push_back below may move the array's storage.
    Ms3dFixture::Triangle t2 = two.triangles[0];
    for (auto& n : t2.normal) n[0] = 1, n[2] = 0;
    two.triangles.push_back(t2);
    two.groups[0].triangles = {0, 1};
    ASSERT_EQ(Load(two.Bytes(), &f, &m), 1);
    EXPECT_EQ(m.vertices.size(), 3u);
    EXPECT_EQ(m.vertices[0].normal[0], 1.0f);
    EXPECT_EQ(m.vertices[0].normal[2], 0.0f);

    // A different bone splits an otherwise equal corner.
    two.vertices.push_back(two.vertices[0]);
    // The joint added below makes bone 0 a valid id. Only the second triangle's first corner uses
    // vertex 3, so the 3 shared vertices grow by one, which lands at index 3 with joint 0.
    two.vertices[3].bone = 0;
    two.triangles[1].v[0] = 3;
    two.joints = {Ms3dFixture::Joint{"j", "", {}, {}, {}, {}}};
    ASSERT_EQ(Load(two.Bytes(), &f, &m), 1);
    EXPECT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.joints[3], 0);
}

TEST(MS3DReader, HeaderIdentifierAndVersion)
{
    struct Case
    {
        const char* id;
        int version;
        int ok;
    };
    // Letter case in the identifier does not matter but its digits do, and only versions 3 and 4
    // are accepted.
    const Case cases[] = {{"MS3D000000", 3, 1}, {"MS3D000000", 4, 1}, {"ms3d000000", 4, 1},
                          {"MS3D000000", 2, 0}, {"MS3D000000", 5, 0}, {"MS3D000001", 4, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " v" + std::to_string(c.version));
        Ms3dFixture fx = Ms3dFixture::Triangle1();
        fx.id = c.id;
        fx.version = c.version;
        _MS3DFile f;
        _MeshData m;
        EXPECT_EQ(Load(fx.Bytes(), &f, &m), c.ok);
    }
}

TEST(MS3DReader, RefusesCountsAndIndicesOutsideTheFile)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(Ms3dFixture&);
    };
    // Skinned() has 3 vertices, 1 triangle, 1 material and 2 joints, so 3, 1, 1 and 2 are the
    // first indices out of range. Testing right at the edge catches a comparison that is off by
    // one.
    const Case cases[] = {
        {"triangle names a vertex past the end", [](Ms3dFixture& f) { f.triangles[0].v[2] = 3; }},
        {"group names a triangle past the end",
         [](Ms3dFixture& f) {
             f.groups[0].triangles = {0, 1};
         }},
        {"group names a material past the end", [](Ms3dFixture& f) { f.groups[0].material = 1; }},
        {"no groups", [](Ms3dFixture& f) { f.groups.clear(); }},
        {"no triangles",
         [](Ms3dFixture& f) { f.triangles.clear(), f.groups[0].triangles.clear(); }},
        {"bone id past the joints", [](Ms3dFixture& f) { f.vertices[0].bone = 2; }},
        {"bone id 128 and more",
         [](Ms3dFixture& f)
         {
             f.joints.resize(130, f.joints[0]);
             // Distinct names and empty parents keep the added joints from failing on a parent
             // lookup.
             for (size_t i = 0; i < f.joints.size(); i++)
                 f.joints[i].name = "j" + std::to_string(i), f.joints[i].parent = "";
             // 200 in a signed byte is -56, which a signed test against the joint count alone
             // would let through.
             f.vertices[0].bone = (int8_t)200;
         }},
        {"parent after its child", [](Ms3dFixture& f) { std::swap(f.joints[0], f.joints[1]); }},
        {"negative frame count", [](Ms3dFixture& f) { f.totalFrames = -1; }},
        {"more frames than a skeleton has", [](Ms3dFixture& f) { f.totalFrames = 1 << 20; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case, so that one case's damage cannot cause the next one's
        // refusal.
        Ms3dFixture fx = Skinned();
        c.spoil(fx);
        _MS3DFile f;
        _MeshData m;
        EXPECT_EQ(Load(fx.Bytes(), &f, &m), 0);
    }
    // Without joints the file's bone ids are never used to index anything.
    Ms3dFixture fx = Ms3dFixture::Triangle1();
    fx.vertices[0].bone = 3;
    _MS3DFile f;
    _MeshData m;
    EXPECT_EQ(Load(fx.Bytes(), &f, &m), 1);
}

TEST(MS3DReader, EveryTruncationFails)
{
    const std::string full = Skinned().Bytes();
    _MS3DFile f;
    _MeshData m;
    ASSERT_EQ(Load(full, &f, &m), 1);
    // Stops one byte short of the full size, so even the last byte has to be needed.
    for (size_t n = 0; n < full.size(); n++)
        ASSERT_EQ(Load(full.substr(0, n), &f, &m), 0) << "cut at " << n;
    // Version 4 extras after the joints are not read.
    Ms3dFixture withExtras = Skinned();
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: 4 bytes and 7 letters make 11.
    withExtras.trailer = std::string("\1\0\0\0garbage", 11);
    EXPECT_EQ(Load(withExtras.Bytes(), &f, &m), 1);
    EXPECT_EQ(f.used, full.size());
}

TEST(MS3DReader, SkeletonParentsAndResampledKeys)
{
    _MS3DFile f;
    _MeshData m;
    ASSERT_EQ(Load(Skinned().Bytes(), &f, &m), 1);
    EXPECT_EQ(m.joints, (std::vector<uint8_t>{255, 1, 0}));
    Joint* joints = nullptr;
    uint32_t count = 0, frames = 0;
    // Works from the parsed file alone and hands the joint array to the caller, who frees it at
    // the end of the test.
    ASSERT_EQ(_MS3DBuildJoints(f, &joints, &count, &frames), 1);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(frames, 12u);
    EXPECT_EQ(joints[1].parent, 0); // "ROOT" finds "Root"
    EXPECT_EQ(joints[0].parent, -1);
    EXPECT_STREQ(joints[1].name, "arm");
    // Translation keys at frames 2 and 10: held, interpolated, held.
    const float expectX[12] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8};
    // The keys move 8 units in 8 frames, one a frame: at frame 5 that is (5 - 2) / (10 - 2) * 8 =
    // 3.
    for (int fr = 0; fr < 12; fr++)
        EXPECT_NEAR(joints[1].keys[fr].pos[0], expectX[fr], 1e-4f) << fr;
    // The root has no keys: no translation and the zero quaternion.
    EXPECT_EQ(joints[0].keys[5].rot.w, 0.0f);
    // Rotation keys are slerped quaternions: frame 5 of 11 is 5/11 of 1.1 about z.
    Quat half;
    const float a[3] = {0, 0, 0.5f};
    EulerToQuat(&half, a);
    EXPECT_NEAR(joints[1].keys[5].rot.z, half.z, 1e-4f);
    EXPECT_NEAR(joints[1].keys[5].rot.w, half.w, 1e-4f);
    // Bind pose: the arm at (1, 1, 0) in model space.
    EXPECT_NEAR(joints[1].absolute.m[3][0], 1.0f, 1e-6f);
    // Row 3 of the matrix holds the translation. The y comes from the root at (0, 1, 0), the x
    // from the arm's own position; the arm's rotation does not move its own origin.
    EXPECT_NEAR(joints[1].absolute.m[3][1], 1.0f, 1e-6f);
    // Each joint's own storage goes first, since the array that leads to it is released next.
    for (uint32_t i = 0; i < count; i++) JointFree(&joints[i]);
    free(joints);
}

namespace
{
const char* kModels = "/usr/share/assimp/models/";

std::string ReadModel(const std::string& rel)
{
    std::string data;
    // EXPECT, since ASSERT returns without a value and cannot be used in a function that returns a
    // string. After a missing file the caller carries on with whatever data holds.
    EXPECT_TRUE(FileReadAll((kModels + rel).c_str(), data))
        << kModels << rel << " is missing: install assimp-testmodels (tools/install-deps.sh test)";
    return data;
}
} // namespace

TEST(MS3DReader, RealModelsLoadWithTheirCountsAndBounds)
{
    struct Case
    {
        const char* file;
        size_t vertices;
        std::vector<size_t> groupTriangles;
        size_t materials;
        // In the order centre, radius, min, max. The centre need not be the middle of the box:
        // twospheres spans x from -63 to 167, whose middle is 52, but its centre is at 27.29.
        ModelBounds bounds;
    };
    const Case cases[] = {
        {"MS3D/Wuson.ms3d",
         2117,
         {3732},
         0,
         {{-4.0282e-05f, 0.796048f, -0.293137f},
          1.915379f,
          {-0.459976f, -0.000566f, -1.622242f},
          {0.459976f, 1.515251f, 1.622242f}}},
        {"MS3D/jeep1.ms3d",
         1948,
         {192, 192, 192, 192, 36, 36, 1192},
         1,
         {{0, 3.123889f, 0.379822f},
          7.729242f,
          {-5.529237f, -0.010506f, -8.536814f},
          {5.529237f, 7.629084f, 8.109064f}}},
        {"MS3D/twospheres.ms3d",
         178,
         {120, 120},
         0,
         {{27.288555f, 56.25f, 0}, 139.711445f, {-63, -13.5f, -94}, {167, 181, 94}}},
        {"MS3D/twospheres_withmats.ms3d",
         178,
         {120, 120},
         2,
         {{27.288555f, 56.25f, 0}, 139.711445f, {-63, -13.5f, -94}, {167, 181, 94}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string data = ReadModel(c.file);
        _MS3DFile f;
        _MeshData m;
        ASSERT_EQ(_MS3DParse((const uint8_t*)data.data(), data.size(), &f), 1);
        ASSERT_EQ(_MS3DBuildVertices(f, &m), 1);
        EXPECT_EQ(m.vertices.size(), c.vertices);
        ASSERT_EQ(m.groups.size(), c.groupTriangles.size());
        for (size_t g = 0; g < m.groups.size(); g++)
            EXPECT_EQ(m.groups[g].indices.size(), c.groupTriangles[g] * 3) << g;
        EXPECT_EQ(f.materials.size(), c.materials);
        EXPECT_TRUE(f.joints.empty());
        ModelBounds b;
        ASSERT_TRUE(MeshBoundsOf(m.vertices.data(), (uint32_t)m.vertices.size(), &b));
        EXPECT_NEAR(b.radius, c.bounds.radius, 1e-4f);
        for (int a = 0; a < 3; a++)
        {
            EXPECT_NEAR(b.centre[a], c.bounds.centre[a], 1e-4f) << a;
            EXPECT_NEAR(b.min[a], c.bounds.min[a], 1e-5f) << a;
            EXPECT_NEAR(b.max[a], c.bounds.max[a], 1e-5f) << a;
        }
    }
    std::string jeep = ReadModel("MS3D/jeep1.ms3d");
    _MS3DFile f;
    ASSERT_EQ(_MS3DParse((const uint8_t*)jeep.data(), jeep.size(), &f), 1);
    // The path is kept as the file has it, backslash included.
    EXPECT_STREQ(f.materials[0].texture, ".\\jeep1.jpg");
    EXPECT_EQ(f.groups[6].material, 0);
}

TEST(MS3DReader, DamagedRealModelsFailCleanly)
{
    for (const char* file : {"MS3D/Wuson.ms3d", "MS3D/jeep1.ms3d", "MS3D/twospheres_withmats.ms3d"})
    {
        SCOPED_TRACE(file);
        std::string data = ReadModel(file);
        _MS3DFile f;
        ASSERT_EQ(_MS3DParse((const uint8_t*)data.data(), data.size(), &f), 1);
        // The number of bytes the parser used. Cuts and damage stay below it, because bytes after
        // it are not read and changing them would test nothing.
        size_t core = f.used;
        // Cut anywhere before the end of what is read: refused.
        for (size_t k = 0; k < 97; k++)
        {
            // 97 evenly spaced lengths, from 0 up to 96/97 of the core; the cut one byte short is
            // tried separately below.
            size_t n = core * k / 97;
            _MS3DFile g;
            EXPECT_EQ(_MS3DParse((const uint8_t*)data.data(), n, &g), 0) << "cut at " << n;
        }
        _MS3DFile g;
        EXPECT_EQ(_MS3DParse((const uint8_t*)data.data(), core - 1, &g), 0);
        // Bytes changed at random: refused or loaded, but every index stays inside its arrays.
        std::mt19937 rng(11);
        // The fixed seed gives the same damage in every run, so a failing round can be repeated.
        for (int round = 0; round < 150; round++)
        {
            std::string bad = data;
            // Positions may repeat and a new value may equal the old one, so up to 8 bytes differ.
            for (int k = 0; k < 8; k++) bad[rng() % core] = (char)rng();
            _MS3DFile h;
            _MeshData m;
            if (!_MS3DParse((const uint8_t*)bad.data(), bad.size(), &h) ||
                !_MS3DBuildVertices(h, &m))
                continue;
            for (const _MeshGroupData& grp : m.groups)
            {
                // A group without a material has -1. The size is cast to int so that the
                // comparison is signed; unsigned, -1 would become a huge number and fail.
                EXPECT_LT(grp.material, (int)h.materials.size());
                for (uint16_t i : grp.indices) ASSERT_LT(i, m.vertices.size());
            }
        }
    }
}
