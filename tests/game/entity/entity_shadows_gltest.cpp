// Entities on GL as the world draws them: generated cubes fall onto the floor
// of a compiled room, come to rest there, and are drawn from the world's
// camera with the blob shadows the physics step placed under them.
// With KK_FRAME_DIR set the frame is saved there as a PNG.
#include "../game_levels.h"
#include "entity_testing.h"
#include "game/flow/flow.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/view.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/light.h"
#include "gfx/scene/model.h"
#include "support/gl_device.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/d3dx/d3dxmath.h"

#include "../../gfx/scene/model_fixtures.h"

namespace
{

const int kW = 480, kH = 360;

// A cube of half size h centred on its origin, every face wound counter-clockwise seen
// from outside, in one material of the given diffuse colour.
std::string Cube(float h, float r, float g, float b)
{
    Ms3dFixture f;
    f.groups = {{"cube", {}, 0}};
    // Per face: the normal's axis and sign, and two axes u, v with u x v = normal.
    struct Face
    {
        int n, u, v;
        float sign;
    } faces[] = {{0, 1, 2, 1},  {0, 2, 1, -1}, {1, 2, 0, 1},
                 {1, 0, 2, -1}, {2, 0, 1, 1},  {2, 1, 0, -1}};
    for (const Face& face : faces)
    {
        uint16_t base = (uint16_t)f.vertices.size();
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            Ms3dFixture::Vertex v{};
            v.pos[face.n] = face.sign * h;
            v.pos[face.u] = c[0] * h;
            v.pos[face.v] = c[1] * h;
            f.vertices.push_back(v);
        }
        for (auto tri : {std::array<uint16_t, 3>{0, 1, 2}, std::array<uint16_t, 3>{0, 2, 3}})
        {
            Ms3dFixture::Triangle t{};
            for (int k = 0; k < 3; k++)
            {
                t.v[k] = (uint16_t)(base + tri[k]);
                t.normal[k][face.n] = face.sign;
            }
            f.groups[0].triangles.push_back((uint16_t)f.triangles.size());
            f.triangles.push_back(t);
        }
    }
    Ms3dFixture::Material m;
    m.ambient[0] = r * 0.4f, m.ambient[1] = g * 0.4f, m.ambient[2] = b * 0.4f;
    m.diffuse[0] = r, m.diffuse[1] = g, m.diffuse[2] = b;
    f.materials = {m};
    return f.Bytes();
}

struct Rgb
{
    int r, g, b;
    int Sum() const { return r + g + b; }
};

class EntityShadows : public EntityTest
{
protected:
    FakeClock clock{0};
    std::unique_ptr<CompiledLevel> L;
    GLReadback back;
    std::vector<uint32_t> px;

    void SetUp() override
    {
        EntityTest::SetUp();
        TestGraphicsOptions o;
        o.gl = o.popup = true;
        o.width = kW, o.height = kH;
        L = std::make_unique<CompiledLevel>(o);
        back.Attach(GFXDevice(), kW, kH);
        GFXSetAmbient(0xFF404040);
        LightSetMax(3);
        ShadowTextureCreate();
    }
    void TearDown() override
    {
        EntityTest::TearDown();
        ShadowTextureFree();
        back.Detach();
        L.reset();
    }
    Rgb At(vec3 p) const
    {
        D9Vector3 ndc;
        D9XVec3TransformCoord(&ndc, &p, &GFXViewProj);
        int x = (int)((ndc.x + 1) * 0.5f * kW), y = (int)((1 - ndc.y) * 0.5f * kH);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < kW && y < kH);
        uint32_t c = x >= 0 && y >= 0 && x < kW && y < kH ? px[y * kW + x] : 0;
        return {(int)((c >> 16) & 0xFF), (int)((c >> 8) & 0xFF), (int)(c & 0xFF)};
    }
};

} // namespace

TEST_F(EntityShadows, CubesRestOnTheirBlobShadows)
{
    // A pale floor and grey walls, each from an image of its own.
    for (const auto& [name, colour] : {std::pair<const char*, uint32_t>{"floor", 0xFFD8D0B0},
                                       {"wall", 0xFF8090A0},
                                       {"ceiling", 0xFF606060}})
    {
        std::string path = L->Dir() / (std::string("Main/test/") + name + ".tga");
        ASSERT_TRUE(WriteFile(path, ""));
        D9XImage image;
        image.width = image.height = 16;
        image.pixels.assign(256, colour);
        for (int i = 0; i < 256; i += 17) image.pixels[i] = colour - 0x00101010; // a little grain
        ASSERT_EQ(1, D9XImageSaveFile(path.c_str(), image, D9XIFF_TGA));
    }
    QBSP* level = L->Load(MapFixtureRoom(), true);
    ASSERT_NE(nullptr, level);
    UseLevel(level);

    D9Light sun = {};
    sun.Type = D9LIGHT_DIRECTIONAL;
    sun.Diffuse = {1, 1, 1, 1};
    sun.Direction = {0.3f, -1, -0.4f};
    D9XVec3Normalize(&sun.Direction, &sun.Direction);
    GFXHandle light;
    LightAdd(&light, &sun);

    struct
    {
        const char* file;
        float half;
        vec3 at;
        float r, g, b;
    } cubes[] = {{"red.ms3d", 14, {170, 60, -300}, 0.9f, 0.15f, 0.1f},
                 {"blue.ms3d", 18, {262, 90, -240}, 0.15f, 0.3f, 0.9f},
                 {"green.ms3d", 10, {350, 40, -320}, 0.2f, 0.8f, 0.2f}};
    std::vector<std::unique_ptr<TestEntity>> entities;
    for (const auto& c : cubes)
    {
        std::string path = L->Dir() / c.file;
        ASSERT_TRUE(WriteFile(path, Cube(c.half, c.r, c.g, c.b)));
        Model* model = ModelLoad(0, path.c_str());
        ASSERT_NE(nullptr, model);
        auto e = std::make_unique<TestEntity>(c.file, ENTITY_KIVKIV, 0, c.at,
                                              vec3{c.half, c.half, c.half});
        e->SetModel(InstanceCreate(0, model, c.at.x, c.at.y, c.at.z, 0, nullptr));
        ModelRelease(&model); // the instance holds it
        ASSERT_NE(nullptr, e->GetModel());
        e->SetPosition(c.at);
        e->flags |= EF_SHADOW;
        e->box.radius = c.half * 2.2f; // the shadow reaches out past the base
        e->gravityAnswer = 1;
        entities.push_back(std::move(e));
    }

    // They fall and come to rest on the floor.
    EntitySetDownSpeed(600);
    for (int frame = 0; frame < 60; frame++)
    {
        clock.AdvanceMs(10);
        EntityGravity();
        EntityUpdateAll();
        EntityPhysicsStep(level);
    }
    for (size_t i = 0; i < entities.size(); i++)
    {
        SCOPED_TRACE(cubes[i].file);
        EXPECT_NEAR(cubes[i].half, entities[i]->position.y, 0.1) << "resting on the floor";
        EXPECT_LT(entities[i]->groundFraction, 1.0f);
        EXPECT_NEAR(0, entities[i]->groundPoint.y, 0.05);
        EXPECT_EQ(1, entities[i]->moveStates.back());
    }

    // The world's camera, arrived, and one frame as the world draws it.
    View view;
    view.SetDelay(0);
    view.MoveLoc({256, 150, -20});
    view.MoveTarget({256, 0, -290});
    view.Update();
    GFXClear(0, nullptr, 0xFF000000);
    GFXBeginScene();
    view.Apply();
    QBSPRender(level, view.camera);
    InstanceAnimateAll();
    InstanceRenderAll();
    EntityDrawShadows();
    GFXEndScene();
    px = back.Read("entities_on_shadows");
    GFXUpdate(nullptr, nullptr, nullptr);
    EXPECT_TRUE(GFXGetLighting()) << "lighting is back on after the shadows";

    Rgb open = At({256, 0, -420}); // bare floor far from every cube
    EXPECT_GT(open.Sum(), 450);
    for (size_t i = 0; i < entities.size(); i++)
    {
        SCOPED_TRACE(cubes[i].file);
        const vec3 p = entities[i]->position;
        float h = cubes[i].half;
        // On the floor in front of the cube, inside the shadow's reach: darker than bare floor.
        Rgb shade = At({p.x, 0.05f, p.z + h * 1.2f});
        EXPECT_LT(shade.Sum(), open.Sum() - 150);
        // The cube's front face shows its own colour.
        Rgb face = At({p.x, p.y, p.z + h + 0.5f});
        int want[3] = {(int)(cubes[i].r * 255), (int)(cubes[i].g * 255), (int)(cubes[i].b * 255)};
        int strongest =
            want[0] > want[1] ? (want[0] > want[2] ? 0 : 2) : (want[1] > want[2] ? 1 : 2);
        int got[3] = {face.r, face.g, face.b};
        for (int k = 0; k < 3; k++)
        {
            if (k == strongest) continue;
            EXPECT_GT(got[strongest], got[k] + 40) << k;
        }
    }
}
