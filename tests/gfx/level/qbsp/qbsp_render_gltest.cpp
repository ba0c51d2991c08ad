// A compiled level drawn on GL and read back: the room with its lightmap, and a
// brush model that moves and hides. With KK_FRAME_DIR set, the frames are saved
// there as PNG files to look at.
#include "gfx/level/qbsp/qbsp_fixtures.h"
#include "support/gl_device.h"
#include "support/openarena.h"
#include "sys/d3dx/d3dxmath.h"

#include <memory>

namespace
{

const int kW = 320, kH = 240;

// A level drawn on GL in a pop-up window of the given size, read back.
class LevelGLTest : public ::testing::Test
{
protected:
    LevelGLTest(int width, int height) : m_width(width), m_height(height) {}

    void SetUp() override
    {
        TestGraphicsOptions o; // lighting on, as the shell leaves it
        o.gl = o.popup = true;
        o.width = m_width, o.height = m_height;
        graphics = std::make_unique<TestGraphics>(o);
        ASSERT_TRUE(graphics->Ready());
        dev = GFXDevice();
        readback.Attach(dev, m_width, m_height);
    }

    void TearDown() override
    {
        CameraDestroy(&camera);
        readback.Detach();
        graphics.reset();
    }

    std::unique_ptr<TestGraphics> graphics;
    D9Device* dev = nullptr;
    Camera* camera = nullptr;
    GLReadback readback;

private:
    int m_width, m_height;
};

class QBSPGLTest : public LevelGLTest
{
protected:
    QBSPGLTest() : LevelGLTest(kW, kH) {}

    void Look(vec3 eye, vec3 at)
    {
        CameraDestroy(&camera);
        camera = CameraCreate(&eye, 0, 0, 0);
        CameraSetTarget(camera, &at);
        CameraApply(camera);
    }

    // Draws the level into the back buffer and reads it back as 0xRRGGBB.
    std::vector<uint32_t> Frame(QBSP* level, const char* name)
    {
        GFXClear(0, nullptr, 0xFF000000);
        GFXBeginScene();
        QBSPRender(level, camera);
        GFXEndScene();
        return readback.Read(name);
    }

    // The pixel a point of the level lands on.
    uint32_t At(const std::vector<uint32_t>& px, vec3 p)
    {
        vec3 s;
        D9XVec3TransformCoord(&s, &p, &GFXViewProj);
        int x = (int)((s.x + 1) * 0.5f * kW), y = (int)((1 - s.y) * 0.5f * kH);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < kW && y < kH) << p.x << " " << p.y << " " << p.z;
        return x >= 0 && y >= 0 && x < kW && y < kH ? px[y * kW + x] : 0;
    }

    static int R(uint32_t c) { return (c >> 16) & 0xFF; }
    static int G(uint32_t c) { return (c >> 8) & 0xFF; }
    static int B(uint32_t c) { return c & 0xFF; }
    static int Sum(uint32_t c) { return R(c) + G(c) + B(c); }
};

// The brush-model room with an image for every texture, tinted per surface.
QBSP* LoadTinted(const TempDir& dir)
{
    BspBytes b = BspBytes::Compile(MapFixtureBrushModels());
    for (int i = 0; i < b.Count(BSP_LUMP_TEXTURES, sizeof(BSPFileTexture)); i++)
        WriteFile(dir / ("Main/" + std::string(b.Get<BSPFileTexture>(BSP_LUMP_TEXTURES, i).name) +
                         ".jpg"),
                  "image");
    FakeTextures::colours = {{"floor.jpg", 0xFFA0FFA0},
                             {"wall.jpg", 0xFFE0E0E0},
                             {"lift.jpg", 0xFF3050FF},
                             {"door.jpg", 0xFFFF4020}};
    std::string folder = dir / "Main";
    return QBSPLoad(b.Save(dir).c_str(), folder.c_str(), nullptr, nullptr);
}

} // namespace

TEST_F(QBSPGLTest, RoomIsDrawnWithItsLightmap)
{
    FakeTextures textures;
    TempDir dir;
    QBSP* level = LoadTinted(dir);
    ASSERT_NE(nullptr, level);
    ASSERT_EQ(1, level->lightmapCount);
    Look({256, 230, -8}, {256, 0, -320});
    std::vector<uint32_t> px = Frame(level, "level_room");
    // Below the light the floor is bright and keeps the floor's green; it darkens toward the walls.
    uint32_t under = At(px, {256, 0, -256}), corner = At(px, {24, 0, -488});
    EXPECT_GT(Sum(under), 300);
    EXPECT_GT(G(under), R(under) + 20);
    EXPECT_GT(Sum(under), Sum(corner) + 60);
    EXPECT_GT(Sum(corner), 0);
    // The lightmap, not the vertex colours: with vertex colours the floor is lit otherwise.
    QBSPUseVertexColors(level, true);
    std::vector<uint32_t> vc = Frame(level, "level_room_vertexcolours");
    EXPECT_NE(under, At(vc, {256, 0, -256}));
    QBSPDestroy(&level);
}

TEST_F(QBSPGLTest, BrushModelMovesAndHides)
{
    FakeTextures textures;
    TempDir dir;
    QBSP* level = LoadTinted(dir);
    ASSERT_NE(nullptr, level);
    // A light of the level shining down: the one chosen for the platform.
    D9Light sun = {};
    sun.Type = D9LIGHT_DIRECTIONAL;
    sun.Diffuse = {1, 1, 1, 1};
    sun.Direction = {0, -1, 0};
    GFXHandle handle;
    LightAdd(&handle, &sun);
    Look({256, 230, -8}, {256, 0, -320});
    const vec3 top = {256, 80, -256}, moved = {356, 80, -256};
    std::vector<uint32_t> px = Frame(level, "level_model");
    uint32_t c = At(px, top);
    EXPECT_GT(B(c), 150);
    EXPECT_GT(B(c), R(c) + 80);
    uint32_t floorThere = At(px, moved);
    EXPECT_LT(B(floorThere), G(floorThere));

    vec3 by = {100, 0, 0};
    QBSPModelMove(level, 1, &by, true);
    px = Frame(level, "level_model_moved");
    EXPECT_GT(B(At(px, moved)), R(At(px, moved)) + 80);
    EXPECT_LT(B(At(px, top)), G(At(px, top))); // the floor shows where it stood

    QBSPModelShow(level, 1, false);
    px = Frame(level, "level_model_hidden");
    EXPECT_LT(B(At(px, moved)), G(At(px, moved)));
    QBSPDestroy(&level);
}

TEST_F(QBSPGLTest, ARealLevelIsDrawnWithItsImagesAndLightmaps)
{
    std::string maps = OpenArenaMapFolder(), textures = OpenArenaTextureFolder();
    ASSERT_FALSE(maps.empty() || textures.empty()) << OpenArenaMissing();
    QBSP* level = QBSPLoad((maps + "/oa_dm1.bsp").c_str(), textures.c_str(), nullptr, nullptr);
    ASSERT_NE(nullptr, level);
    // A corridor with a doorway (map x, y, z is x, z, -y here).
    Look({950.948f, 89.701f, -1418.467f}, {823.151f, 83.71f, -1414.474f});
    std::vector<uint32_t> px = Frame(level, "level_oa_dm1");
    int lit = 0, shades = 0;
    uint32_t last = 0;
    for (uint32_t p : px)
    {
        lit += Sum(p) > 15;
        shades += p != last;
        last = p;
    }
    EXPECT_GT(lit, kW * kH * 9 / 10); // walls and floor everywhere, no holes to the void
    EXPECT_GT(shades, kW * kH / 4);   // textured and lit, not flat colour
    // Without lightmaps (vertex colours) the same view is lit otherwise.
    QBSPUseVertexColors(level, true);
    std::vector<uint32_t> vc = Frame(level, "level_oa_dm1_vertexcolours");
    int differ = 0;
    for (int i = 0; i < kW * kH; i++) differ += px[i] != vc[i];
    EXPECT_GT(differ, kW * kH / 2);
    QBSPDestroy(&level);
}

namespace
{

// The levels benchmark's view: 800 x 600 and its camera paths over three OpenArena maps.
class QBSPPathGLTest : public LevelGLTest
{
protected:
    static const int kPW = 800, kPH = 600;
    QBSPPathGLTest() : LevelGLTest(kPW, kPH) {}

    // One frame of the path as the benchmark draws it, read back.
    std::vector<uint32_t> Frame(QBSP* level, const CameraPathFrame& f, const std::string& name)
    {
        vec3 eye = {f.eye[0], f.eye[2], -f.eye[1]}, at = {f.target[0], f.target[2], -f.target[1]};
        CameraDestroy(&camera);
        camera = CameraCreate(&eye, 0, 0, 0);
        CameraSetTarget(camera, &at);
        GFXClear(0, nullptr, 0xFF000000);
        GFXBeginScene();
        CameraApply(camera);
        QBSPRender(level, camera);
        GFXEndScene();
        return readback.Read(name.c_str());
    }
};

} // namespace

TEST_F(QBSPPathGLTest, FramesAlongThePathsAreTheSameWhetherFacesAreDrawnTogetherOrApart)
{
    std::string maps = OpenArenaMapFolder(), textures = OpenArenaTextureFolder();
    ASSERT_FALSE(maps.empty() || textures.empty()) << OpenArenaMissing();
    const char* source = getenv("KK_SOURCE_DIR");
    ASSERT_NE(nullptr, source);
    for (const char* map : {"ctf_inyard", "oa_dm1", "oa_ctf2"})
    {
        SCOPED_TRACE(map);
        std::vector<CameraPathFrame> path =
            ReadCameraPath(std::string(source) + "/bench/paths/" + map + ".path.csv");
        ASSERT_EQ(600u, path.size());
        QBSP* level =
            QBSPLoad((maps + "/" + map + ".bsp").c_str(), textures.c_str(), nullptr, nullptr);
        ASSERT_NE(nullptr, level);
        QBSPUseVertexColors(level, false);
        uint64_t apartDraws = 0, togetherDraws = 0;
        int lit = 0;
        for (size_t k = 0; k < path.size(); k += 120)
        {
            std::string name = std::string("path_") + map + "_" + std::to_string(k);
            D9SetDrawMerging(dev, 0);
            uint64_t d0 = D9DebugTargetDraws(dev);
            std::vector<uint32_t> apart = Frame(level, path[k], name + "_apart");
            uint64_t d1 = D9DebugTargetDraws(dev);
            D9SetDrawMerging(dev, 1);
            std::vector<uint32_t> together = Frame(level, path[k], name);
            uint64_t d2 = D9DebugTargetDraws(dev);
            apartDraws += d1 - d0;
            togetherDraws += d2 - d1;
            int differ = 0;
            for (size_t i = 0; i < apart.size(); i++)
            {
                differ += apart[i] != together[i];
                lit += apart[i] != 0;
            }
            EXPECT_EQ(0, differ) << "frame " << k;
        }
        // The paths also look into the void: over the frames, the level is in view.
        EXPECT_GT(lit, kPW * kPH);
        EXPECT_LT(togetherDraws, apartDraws);
        QBSPDestroy(&level);
    }
}
