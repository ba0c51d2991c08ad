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

namespace
{
struct FakeTexture
{
    std::string path;
    int refs;
};
std::vector<FakeTexture*> textures;

class Models : public ::testing::Test
{
protected:
    TestGraphics device;
    TempDir dir{true};
    _SceneTextureHooks saved = _sceneTextures;

    void SetUp() override
    {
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
    f.totalFrames = 4;
    Ms3dFixture::Material mat;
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
    EXPECT_EQ(a->refs, 1);
    EXPECT_EQ(ModelFind("models\\tri.ms3d"), a);
    // The same file named another way is a second entry.
    Model* c = ModelLoad(0, ".\\Models\\tri.ms3d");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(ModelCount(), 2);
    ModelRelease(&b);
    EXPECT_EQ(ModelCount(), 2);
    ModelRelease(&a);
    EXPECT_EQ(ModelCount(), 1);
    EXPECT_EQ(ModelFind("Models\\tri.ms3d"), nullptr);
    Model* none = nullptr;
    ModelRelease(&none);
    ModelRelease(nullptr);
}

TEST_F(Models, FilesThatDoNotLoadAreNotCached)
{
    Ms3dFixture bad = Ms3dFixture::Triangle1();
    bad.triangles[0].v[0] = 9;
    WriteFile("bad.ms3d", bad.Bytes());
    WriteFile("tri.obj", Ms3dFixture::Triangle1().Bytes());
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
    ASSERT_EQ(MeshSkin(&m->mesh, &pose, 1), 1);
    MeshVertex* v;
    MeshLockVtx(&m->mesh, 0, (void**)&v);
    EXPECT_NEAR(v[1].pos[0], 1.0f, 1e-5f);
    EXPECT_NEAR(v[1].pos[1], 0.0f, 1e-5f);
    EXPECT_NEAR(v[2].pos[1], 1.0f, 1e-5f);
    EXPECT_NEAR(v[2].normal[2], 1.0f, 1e-5f);
    MeshUnlockVtx(&m->mesh);
    ModelRelease(&m);
    EXPECT_EQ(textures[0]->refs, 0);
}

TEST_F(Models, QuakeModelsAndTheirFrames)
{
    WriteFile("one.md2", Md2Fixture::Rising(1).Bytes());
    WriteFile("three.md2", Md2Fixture::Rising(3).Bytes());
    WriteFile("three.mfx", "[MD2]{render_27=1}");
    Model* one = ModelLoad(0, "one.md2");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->flags, (uint32_t)MODELF_MD2);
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
    EXPECT_FLOAT_EQ(three->bounds.max[1], 1.0f); // bounds of frame 0
    ModelDestroyAll();
    EXPECT_EQ(ModelCount(), 0);
}

TEST_F(Models, RealModelsLoadThroughTheCache)
{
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
        for (uint32_t f = 0; m->frames && f < m->frameCount; f++)
            bytes.append((const char*)m->frames[f].mesh.system,
                         m->frames[f].mesh.vertexCount * sizeof(MeshVertex));
        for (uint32_t g = 0; g < m->mesh.groupCount; g++)
        {
            uint16_t* ind;
            if (MeshLockInd(&m->mesh, g, 0, (void**)&ind))
            {
                bytes.append((const char*)ind, m->mesh.groups[g].indexCount * 2);
                MeshUnlockInd(&m->mesh, g);
            }
        }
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
        std::string cut = std::string("cut") + (i % 2 ? ".md2" : ".ms3d");
        WriteFile(cut, data.substr(0, data.size() / 3));
        EXPECT_EQ(print(cut.c_str()), "refused");
        EXPECT_EQ(print(paths[i]), first[i]);
        EXPECT_EQ(print(paths[3 - i]), first[3 - i]);
    }
}
