/*
 * Loads models through the path cache and compares what comes out with the files that went in.
 * Small files are written with the fixtures, while larger ones come from the installed assimp test
 * models. Textures are counting fakes behind the _sceneTextures hooks, so no image has to exist
 * and released references stay visible. The last part builds each MilkShape mesh a second time
 * with a slow, direct search and expects the loader to give the same bytes.
 */
#include "gfx/scene/instance.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/mfx.h"
#include "gfx/scene/model.h"
#include "gfx/scene/scene_local.h"
#include "gfx/scene/skeleton.h"
#include "model_fixtures.h"
#include "support/engine.h"
#include "support/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
struct FakeTexture
{
    std::string path;
    int refs;
};
// Owns the fakes until TearDown, so their counts can be read after the model that used them is
// gone.
std::vector<FakeTexture*> textures;

class Models : public ::testing::Test
{
protected:
    TestGraphics device;
    TempDir dir{true};
    _SceneTextureHooks saved = _sceneTextures;

    void SetUp() override
    {
        // Every path yields a texture here, which lets a test check the resolved name without an
        // image file.
        _sceneTextures = {[](const char* path) -> Texture*
                          {
                              textures.push_back(new FakeTexture{path, 1});
                              return (Texture*)textures.back();
                          },
                          [](Texture* t) { ((FakeTexture*)t)->refs++; },
                          [](Texture* t) { ((FakeTexture*)t)->refs--; }, [](Texture*, uint32_t) {}};
    }
    void TearDown() override
    {
        // Has to come first: models still cached give back their textures through the fake hooks,
        // which write to the fakes deleted next.
        ModelDestroyAll();
        for (FakeTexture* t : textures) delete t;
        textures.clear();
        _sceneTextures = saved;
    }
};

Ms3dFixture SkinnedArm()
{
    // Vertex 1 and 2 hang on a joint turned a quarter about z at (0, 2, 0).
    Ms3dFixture f = Ms3dFixture::Triangle1();
    f.vertices[1].bone = 0;
    f.vertices[2].bone = 0;
    Ms3dFixture::Joint j;
    j.name = "body";
    j.position[1] = 2;
    j.rotation[2] = 1.5707964f;
    f.joints = {j};
    // Becomes the model's frameCount although the joint has no keys.
    f.totalFrames = 4;
    Ms3dFixture::Material mat;
    // Relative to the model file, so the directory the model is written to decides the final path.
    mat.texture = "..\\skins\\arm.tga";
    f.materials = {mat};
    f.groups[0].material = 0;
    return f;
}
} // namespace

TEST_F(Models, TheCacheSharesAModelByPathInAnyLetterCase)
{
    WriteFile("Models/tri.ms3d", Ms3dFixture::Triangle1().Bytes());
    Model* a = ModelLoad(7, "Models\\tri.ms3d");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->user, 7);
    EXPECT_EQ(a->name, "Models\\tri.ms3d");
    EXPECT_EQ(a->flags, 0u);
    Model* b = ModelLoad(0, "MODELS\\TRI.MS3D");
    EXPECT_EQ(a, b);
    // The count holds only the holders beyond the first: two loads give 1.
    EXPECT_EQ(a->refs, 1);
    EXPECT_EQ(ModelFind("models\\tri.ms3d"), a);
    // The same file named another way is a second entry.
    Model* c = ModelLoad(0, ".\\Models\\tri.ms3d");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(ModelCount(), 2);
    // Takes the count back to 0 and leaves the model cached for its first holder. The release of a
    // then removes it.
    ModelRelease(&b);
    EXPECT_EQ(ModelCount(), 2);
    ModelRelease(&a);
    EXPECT_EQ(ModelCount(), 1);
    EXPECT_EQ(ModelFind("Models\\tri.ms3d"), nullptr);
    // Both a null model and a null address are accepted.
    Model* none = nullptr;
    ModelRelease(&none);
    ModelRelease(nullptr);
}

TEST_F(Models, FilesThatDoNotLoadAreNotCached)
{
    Ms3dFixture bad = Ms3dFixture::Triangle1();
    // The file has three vertices, so index 9 points past them.
    bad.triangles[0].v[0] = 9;
    WriteFile("bad.ms3d", bad.Bytes());
    // The contents are valid MilkShape data; the extension alone makes the load fail.
    WriteFile("tri.obj", Ms3dFixture::Triangle1().Bytes());
    // The whole file is 92 + 2 * 52 = 196 bytes long, so the cut at 100 falls inside the first
    // frame.
    WriteFile("short.md2", Md2Fixture::Rising(2).Bytes().substr(0, 100));
    for (const char* path : {"bad.ms3d", "tri.obj", "short.md2", "missing.ms3d", "noextension"})
    {
        EXPECT_EQ(ModelLoad(0, path), nullptr) << path;
    }
    EXPECT_EQ(ModelCount(), 0);
}

TEST_F(Models, MilkShapeMaterialsAndTheSkeleton)
{
    WriteFile("Models/Arm/arm.ms3d", SkinnedArm().Bytes());
    Model* m = ModelLoad(0, "Models\\Arm\\arm.ms3d");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags, (uint32_t)MODELF_SKELETAL);
    EXPECT_EQ(m->jointCount, 1u);
    EXPECT_EQ(m->frameCount, 4u);
    ASSERT_EQ(m->materialCount, 1u);
    EXPECT_FLOAT_EQ(m->materials[0].Diffuse.r, 0.8f);
    EXPECT_FLOAT_EQ(m->materials[0].Power, 8.0f);
    ASSERT_EQ(textures.size(), 1u);
    // "Models\\Arm" joined with "..\\skins\\arm.tga" loses its last directory.
    EXPECT_EQ(textures[0]->path, "Models\\skins\\arm.tga");
    EXPECT_EQ(m->textures[0], (Texture*)textures[0]);
    // Bound vertices are stored in their joint's space: (1, 0, 0) lies at joint (-2, -1, 0).
    EXPECT_NEAR(m->mesh.system[1].pos[0], -2.0f, 1e-5f);
    EXPECT_NEAR(m->mesh.system[1].pos[1], -1.0f, 1e-5f);
    EXPECT_EQ(m->mesh.system[0].pos[0], 0.0f); // unbound: stays in model space
    // ... and the bounds are those of the stored vertices.
    EXPECT_NEAR(m->bounds.min[0], -2.0f, 1e-5f);
    // Skinned with the bind pose, the model is back as authored.
    JointPose pose;
    JointPoseInit(&pose, &m->joints[0]);
    // The bind pose undoes the conversion: (-2, -1, 0) turned a quarter is (1, -2, 0), and the
    // joint's 2 in y makes it (1, 0, 0).
    ASSERT_EQ(MeshSkin(&m->mesh, &pose, 1), 1);
    MeshVertex* v;
    MeshLockVtx(&m->mesh, 0, (void**)&v);
    EXPECT_NEAR(v[1].pos[0], 1.0f, 1e-5f);
    EXPECT_NEAR(v[1].pos[1], 0.0f, 1e-5f);
    EXPECT_NEAR(v[2].pos[1], 1.0f, 1e-5f);
    EXPECT_NEAR(v[2].normal[2], 1.0f, 1e-5f);
    MeshUnlockVtx(&m->mesh);
    ModelRelease(&m);
    // The model is gone, but the fake is still in the list and shows that its only reference was
    // given back.
    EXPECT_EQ(textures[0]->refs, 0);
}

TEST_F(Models, QuakeModelsAndTheirFrames)
{
    WriteFile("one.md2", Md2Fixture::Rising(1).Bytes());
    WriteFile("three.md2", Md2Fixture::Rising(3).Bytes());
    // Written before the load, because the effects are read while the model loads.
    WriteFile("three.mfx", "[MD2]{render_27=1}");
    Model* one = ModelLoad(0, "one.md2");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->flags, (uint32_t)MODELF_MD2);
    // A single frame leaves nothing to interpolate, so there is no frame list and no morph flag.
    EXPECT_EQ(one->frames, nullptr);
    EXPECT_EQ(one->materialCount, 1u);
    EXPECT_EQ(one->textures[0], nullptr);
    // Opaque white, lit by diffuse and ambient light only: the model shows until an
    // instance is given its own material or skin.
    const MeshMaterial& mat = one->materials[0];
    for (const D9ColorValue& c : {mat.Diffuse, mat.Ambient})
        EXPECT_TRUE(c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1);
    for (const D9ColorValue& c : {mat.Specular, mat.Emissive})
        EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0);
    EXPECT_EQ(mat.Power, 0.0f);
    EXPECT_EQ(one->mesh.groups[0].fx, nullptr);

    Model* three = ModelLoad(0, "three.md2");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->flags, (uint32_t)(MODELF_MD2 | MODELF_MORPH));
    ASSERT_EQ(three->frameCount, 3u);
    EXPECT_STREQ(three->frames[2].name, "rise2");
    // The ".mfx" file beside it reaches its one group, named "MD2".
    ASSERT_NE(three->mesh.groups[0].fx, nullptr);
    EXPECT_EQ(three->mesh.groups[0].fx->render.size(), 1u);
    // Halfway between frames 0 and 2 the triangle stands one unit up.
    ASSERT_EQ(MeshLerpFrames(&three->frames[0].mesh, &three->frames[2].mesh, 0.5f, &three->mesh),
              1);
    MeshVertex* v;
    MeshLockVtx(&three->mesh, 0, (void**)&v);
    EXPECT_FLOAT_EQ(v[1].pos[1], 1.0f);
    EXPECT_FLOAT_EQ(v[2].pos[1], 2.0f);
    MeshUnlockVtx(&three->mesh);
    // The last frame reaches y = 3, so these bounds do not cover the whole animation.
    EXPECT_FLOAT_EQ(three->bounds.max[1], 1.0f); // bounds of frame 0
    ModelDestroyAll();
    EXPECT_EQ(ModelCount(), 0);
}

TEST_F(Models, RealModelsLoadThroughTheCache)
{
    // Expected figures of the installed files, given as constants. A missing file fails the test
    // with a hint on what to install.
    struct Case
    {
        const char* path;
        uint32_t vertices, groups, materials, flags;
        float radius;
    };
    const Case cases[] = {
        {"/usr/share/assimp/models/MS3D/Wuson.ms3d", 2117, 1, 0, 0, 1.915379f},
        {"/usr/share/assimp/models/MS3D/jeep1.ms3d", 1948, 7, 1, 0, 7.729242f},
        {"/usr/share/assimp/models/MS3D/twospheres_withmats.ms3d", 178, 2, 2, 0, 139.711445f},
        {"/usr/share/assimp/models/MD2/sydney.md2", 342, 1, 1, MODELF_MD2 | MODELF_MORPH,
         19.394214f},
        {"/usr/share/assimp/models/MD2/faerie.md2", 366, 1, 1, MODELF_MD2 | MODELF_MORPH,
         22.111464f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Model* m = ModelLoad(0, c.path);
        ASSERT_NE(m, nullptr) << "install assimp-testmodels (tools/install-deps.sh test)";
        EXPECT_EQ(m->mesh.vertexCount, c.vertices);
        EXPECT_EQ(m->mesh.groupCount, c.groups);
        EXPECT_EQ(m->materialCount, c.materials);
        EXPECT_EQ(m->flags, c.flags);
        EXPECT_NEAR(m->bounds.radius, c.radius, 1e-4f);
        if (m->flags & MODELF_MORPH)
        {
            // Both Quake models in the table have this many frames.
            EXPECT_EQ(m->frameCount, 198u);
        }
    }
    // The jeep's texture is named beside the model file.
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0]->path.substr(textures[0]->path.size() - 9), "jeep1.jpg");
    EXPECT_EQ(textures[0]->path.find("/usr/share/assimp/models/MS3D"), 0u);
}

// The readers keep their working records between loads: a load after a refused file,
// or after another model, gives exactly what a first load gave.
TEST_F(Models, LoadsAfterRefusedFilesAndOtherModelsGiveTheSameModels)
{
    const char* paths[] = {
        "/usr/share/assimp/models/MS3D/Wuson.ms3d", "/usr/share/assimp/models/MD2/sydney.md2",
        "/usr/share/assimp/models/MS3D/jeep1.ms3d", "/usr/share/assimp/models/MD2/faerie.md2"};
    // Loads a model and boils it down to its counts and a hash of its vertex, frame and index
    // bytes. It releases the model before returning, so the next call with that path reads the
    // file again instead of finding it in the cache.
    auto print = [](const char* path)
    {
        Model* m = ModelLoad(0, path);
        if (!m) return std::string("refused");
        std::string s = std::to_string(m->mesh.vertexCount) + " " +
                        std::to_string(m->mesh.indexTotal) + " " + std::to_string(m->frameCount);
        MeshVertex* v;
        EXPECT_EQ(MeshLockVtx(&m->mesh, 0, (void**)&v), 1);
        std::string bytes((const char*)v, m->mesh.vertexCount * sizeof(MeshVertex));
        MeshUnlockVtx(&m->mesh);
        // The frame list is null for models without morph frames, so the loop then ends at once.
        // Frames are read from their system copies.
        for (uint32_t f = 0; m->frames && f < m->frameCount; f++)
            bytes.append((const char*)m->frames[f].mesh.system,
                         m->frames[f].mesh.vertexCount * sizeof(MeshVertex));
        for (uint32_t g = 0; g < m->mesh.groupCount; g++)
        {
            uint16_t* ind;
            // An empty group cannot be locked and has no bytes to add.
            if (MeshLockInd(&m->mesh, g, 0, (void**)&ind))
            {
                bytes.append((const char*)ind, m->mesh.groups[g].indexCount * 2);
                MeshUnlockInd(&m->mesh, g);
            }
        }
        // The hash is compared only with others of the same run, so its actual value does not
        // matter.
        s += " " + std::to_string(std::hash<std::string>()(bytes));
        ModelRelease(&m);
        return s;
    };
    std::vector<std::string> first;
    for (const char* p : paths)
    {
        first.push_back(print(p));
        ASSERT_NE(first.back(), "refused") << "install assimp-testmodels";
    }
    for (size_t i = 0; i < 4; i++)
    {
        SCOPED_TRACE(paths[i]);
        std::string data = ReadFile(paths[i]);
        // The paths alternate between the formats, so odd numbers are Quake files; the cut file
        // needs the matching extension to reach the same reader.
        std::string cut = std::string("cut") + (i % 2 ? ".md2" : ".ms3d");
        WriteFile(cut, data.substr(0, data.size() / 3));
        EXPECT_EQ(print(cut.c_str()), "refused");
        EXPECT_EQ(print(paths[i]), first[i]);
        // Index 3 - i is always a model of the other format: 0 pairs with 3 and 1 with 2.
        EXPECT_EQ(print(paths[3 - i]), first[3 - i]);
    }
}

namespace
{
// The mesh of a MilkShape 3D file built the plain way, straight from the file's bytes:
// every triangle corner compared with every unique vertex found before it.
struct PlainMesh
{
    std::vector<MeshVertex> vertices;
    std::vector<uint8_t> joints;
    std::vector<std::string> names;
    std::vector<int> materials;
    std::vector<std::vector<uint16_t>> indices;
};

PlainMesh PlainMs3d(const std::string& d)
{
    // Skips the 10-byte id and the 4-byte version. Nothing below checks for the end of the data,
    // so the bytes must be a complete file.
    size_t pos = 14;
    auto get = [&](void* out, size_t n)
    {
        std::memcpy(out, d.data() + pos, n);
        pos += n;
    };
    auto u16 = [&]
    {
        uint16_t v;
        get(&v, 2);
        return v;
    };
    struct Vertex
    {
        float pos[3];
        // Read as unsigned, so the unbound -1 becomes 255, the form in which the mesh's joint
        // bytes are compared.
        uint8_t bone;
    };
    struct Triangle
    {
        uint16_t v[3];
        float normal[3][3], s[3], t[3];
    };
    std::vector<Vertex> vs(u16());
    for (Vertex& v : vs)
    {
        pos++;
        get(v.pos, 12);
        get(&v.bone, 1);
        pos++;
    }
    std::vector<Triangle> ts(u16());
    for (Triangle& t : ts)
    {
        pos += 2;
        get(t.v, 6);
        get(t.normal, 36);
        get(t.s, 12);
        get(t.t, 12);
        pos += 2;
    }
    PlainMesh m;
    // Holds the unique vertex for each triangle corner; the groups further down only name
    // triangles and are resolved through it.
    std::vector<uint16_t> corner(ts.size() * 3);
    for (size_t i = 0; i < ts.size(); i++)
        for (int c = 0; c < 3; c++)
        {
            const Vertex& fv = vs[ts[i].v[c]];
            float s = ts[i].s[c], t = ts[i].t[c];
            size_t u = 0;
            for (; u < m.vertices.size(); u++)
            {
                const MeshVertex& o = m.vertices[u];
                // Position, bone and texture pair decide whether a corner is shared; the normal
                // does not. Float comparison makes 0 and -0 one vertex, while a corner with a NaN
                // matches nothing, not even its own earlier copy, and always adds a vertex.
                if (o.pos[0] == fv.pos[0] && o.pos[1] == fv.pos[1] && o.pos[2] == fv.pos[2] &&
                    m.joints[u] == fv.bone && o.tex[0][0] == s && o.tex[0][1] == t)
                    break;
            }
            if (u == m.vertices.size())
            {
                MeshVertex v = {};
                // The first corner's bits are kept, so a -0 that matches an earlier 0 leaves no
                // trace. The normal stays zero until a group uses the vertex.
                std::memcpy(v.pos, fv.pos, 12);
                for (auto& tex : v.tex) tex[0] = s, tex[1] = t;
                m.vertices.push_back(v);
                m.joints.push_back(fv.bone);
            }
            corner[i * 3 + c] = (uint16_t)u;
        }
    uint16_t groups = u16();
    for (uint16_t g = 0; g < groups; g++)
    {
        pos++;
        // One byte more than the field, so a name that fills all 32 still ends in a zero.
        char name[33] = {};
        get(name, 32);
        m.names.push_back(name);
        m.indices.emplace_back();
        for (uint16_t k = 0, n = u16(); k < n; k++)
        {
            uint16_t ti = u16();
            for (int c = 0; c < 3; c++)
            {
                uint16_t v = corner[ti * 3 + c];
                m.indices.back().push_back(v);
                // Corners sharing a vertex overwrite one another's normal, so the last one in
                // group order stays. A vertex used only by triangles outside the groups keeps its
                // zero normal.
                std::memcpy(m.vertices[v].normal, ts[ti].normal[c], 12);
            }
        }
        int8_t mat;
        get(&mat, 1);
        // Any negative byte means no material and becomes -1. Reading stops after the groups, as
        // the later sections do not affect the mesh.
        m.materials.push_back(mat < 0 ? -1 : mat);
    }
    return m;
}

// The loaded model holds exactly the plain mesh: vertex buffer, joint bytes and every
// group's name, material and index buffer, byte for byte; the system copy stays zero.
void ExpectPlainMesh(Model* model, const PlainMesh& plain)
{
    Mesh& mesh = model->mesh;
    // Checked first and fatally, since the comparisons below take their lengths from these counts.
    ASSERT_EQ(mesh.vertexCount, plain.vertices.size());
    MeshVertex* v;
    ASSERT_EQ(MeshLockVtx(&mesh, 0, (void**)&v), 1);
    // Compared as bytes, because float comparison would reject equal NaNs and let 0 pass for -0.
    EXPECT_EQ(std::memcmp(v, plain.vertices.data(), plain.vertices.size() * sizeof(MeshVertex)), 0);
    MeshUnlockVtx(&mesh);
    EXPECT_EQ(std::memcmp(mesh.joints, plain.joints.data(), plain.joints.size()), 0);
    std::vector<MeshVertex> zero(mesh.vertexCount);
    EXPECT_EQ(std::memcmp(mesh.system, zero.data(), zero.size() * sizeof(MeshVertex)), 0);
    ASSERT_EQ(mesh.groupCount, plain.indices.size());
    uint32_t indexTotal = 0;
    for (uint32_t g = 0; g < mesh.groupCount; g++)
    {
        SCOPED_TRACE(g);
        const MeshGroup& grp = mesh.groups[g];
        EXPECT_EQ(grp.name, plain.names[g]);
        EXPECT_EQ(grp.material, plain.materials[g]);
        ASSERT_EQ(grp.indexCount, plain.indices[g].size());
        indexTotal += grp.indexCount;
        // Locking an empty group fails, so there is nothing further to compare.
        if (!grp.indexCount) continue;
        uint16_t* ind;
        ASSERT_EQ(MeshLockInd(&mesh, g, 0, (void**)&ind), 1);
        EXPECT_EQ(std::vector<uint16_t>(ind, ind + grp.indexCount), plain.indices[g]);
        MeshUnlockInd(&mesh, g);
    }
    EXPECT_EQ(mesh.indexTotal, indexTotal);
}
} // namespace

TEST_F(Models, MilkShapeMeshesAreThoseOfThePlainVertexSearch)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* n : {"Wuson", "jeep1", "twospheres", "twospheres_withmats"})
        files.push_back({n, ReadFile(std::string("/usr/share/assimp/models/MS3D/") + n + ".ms3d")});

    // Values that compare oddly: 0 and -0 are equal, NaN equals nothing, file vertices
    // repeat one another or differ in their bone only.
    const float nan = std::nanf("");
    Ms3dFixture odd;
    // Vertices 0 and 1 differ only in the sign of a zero, 0 and 3 only in their bone, and 4 and 5
    // not at all.
    odd.vertices = {{{0, 0, 0}},    {{-0.0f, 0, 0}}, {{1, nan, 0}},
                    {{0, 0, 0}, 3}, {{2, 2, 2}},     {{2, 2, 2}}};
    const uint16_t corners[][3] = {{0, 1, 2}, {1, 0, 3}, {2, 2, 4}, {5, 4, 3}, {0, 5, 1}};
    const float ss[][3] = {{0, -0.0f, nan}, {0, 0, 1}, {nan, nan, 0}, {1, 1, 0}, {0, 1, 0}};
    // The texture t is 1 for the odd triangles and 0 for the others. The normal's x is i * 3 + c,
    // a different number for each of the 15 corners, which shows which corner wrote a shared
    // vertex last.
    for (int i = 0; i < 5; i++)
    {
        Ms3dFixture::Triangle t{};
        for (int c = 0; c < 3; c++)
            t.v[c] = corners[i][c], t.s[c] = ss[i][c], t.t[c] = (float)(i % 2),
            t.normal[c][0] = (float)(i * 3 + c);
        odd.triangles.push_back(t);
    }
    // Triangle 4 in no group, triangle 1 in two, an empty group in between.
    odd.groups = {{"a", {0, 1, 3}, -1}, {"empty", {}, -1}, {"b", {1, 2}, -1}};
    files.push_back({"odd values", odd.Bytes()});

    // Many corners over few positions and texture pairs: long runs of shared vertices.
    std::mt19937 rng(5);
    Ms3dFixture many;
    // 6 * 5 * 4 positions with bones -1, 0 and 1 allow 360 different vertices. With 12 texture
    // pairs that makes at most 4320 unique ones for the 9000 corners, so many must be shared.
    for (int i = 0; i < 900; i++)
        many.vertices.push_back({{(float)(rng() % 6), (float)(rng() % 5), (float)(rng() % 4)},
                                 (int8_t)(rng() % 3 - 1)});
    for (int i = 0; i < 3000; i++)
    {
        Ms3dFixture::Triangle t{};
        for (int c = 0; c < 3; c++)
            t.v[c] = (uint16_t)(rng() % 900), t.s[c] = (float)(rng() % 4) * 0.25f,
            t.t[c] = (float)(rng() % 3), t.normal[c][1] = (float)i;
        many.triangles.push_back(t);
    }
    many.groups.resize(4);
    // 5000 picks from 3000 triangles, so at least 2000 of them repeat one, within a group or
    // across groups. The order of the picks decides which normal stays.
    for (int i = 0; i < 5000; i++)
        many.groups[rng() % 4].triangles.push_back((uint16_t)(rng() % 3000));
    files.push_back({"many shared vertices", many.Bytes()});

    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty()) << "install assimp-testmodels (tools/install-deps.sh test)";
        // Each round writes the same file name.
        WriteFile("plain.ms3d", bytes);
        PlainMesh plain = PlainMs3d(bytes);
        Model* m = ModelLoad(0, "plain.ms3d");
        ASSERT_NE(m, nullptr);
        ExpectPlainMesh(m, plain);
        // Without this release the next round would get this model from the cache under the same
        // path, instead of the file just written.
        ModelRelease(&m);
    }
}
