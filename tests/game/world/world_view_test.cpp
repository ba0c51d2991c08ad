// The world's eye kept out of what is solid on the fixed clock: the wall clip against textured
// walls and walls whose texture did not load, brush models and the boxes of solid map objects,
// and the creature followed.
#include "../game_levels.h"
#include "game/entity/entity.h"
#include "game/world/world.h"
#include "gfx/level/camera.h"
#include "gfx/level/view.h"
#include "sys/d3dx/d3dximage.h"

#include <cmath>

namespace
{

class WorldViewClipTest : public ::testing::Test
{
protected:
    FakeClock clock;
    TestGraphics graphics;
};

} // namespace

// Walls in the room: x = 0 and z = -512 with an image, x = 512 whose image is missing, and
// z = 0 of the invisible texture, which the level never draws.
TEST_F(WorldViewClipTest, ClipToMapPullsTheEyeInOnlyAtTexturedWalls)
{
    std::string world = MapBrushBox(-16, -16, -16, 528, 528, 0, "test/floor") +
                        MapBrushBox(-16, -16, 256, 528, 528, 272, "test/floor") +
                        MapBrushBox(-16, -16, 0, 0, 528, 256, "test/wall") +
                        MapBrushBox(512, -16, 0, 528, 528, 256, "test/glass") +
                        MapBrushBox(0, -16, 0, 512, 0, 256, "invisible") +
                        MapBrushBox(0, 512, 0, 512, 528, 256, "test/wall");
    CompiledLevel L;
    D9XImage image;
    image.width = image.height = 8;
    image.pixels.assign(64, 0xFF808080);
    ASSERT_TRUE(WriteFile(L.Dir() / "Main/invisible.tga", "never decoded"));
    ASSERT_TRUE(WriteFile(L.Dir() / "Main/test/wall.tga", "")); // the folder for the images
    ASSERT_EQ(1, D9XImageSaveFile((L.Dir() / "Main/test/wall.tga").c_str(), image, D9XIFF_TGA));
    ASSERT_EQ(1, D9XImageSaveFile((L.Dir() / "Main/test/floor.tga").c_str(), image, D9XIFF_TGA));
    QBSP* level = L.Load(MapEntityText(MapKey("classname", "worldspawn"), world), true);
    ASSERT_NE(nullptr, level);

    // The eye stops short of a wall by its box and the trace's margin.
    const float m = VIEW_EYE_RADIUS + 0.03125f;
    const vec3 target = {256, 100, -256};
    struct
    {
        const char* what;
        vec3 eye, want;
        float tolerance;
        bool wall; // a wall stands in between
    } cases[] = {
        {"a textured wall", {-100, 100, -256}, {m, 100, -256}, 1e-3f, true},
        {"the other textured wall", {256, 100, -700}, {256, 100, -512 + m}, 1e-3f, true},
        {"a wall whose image is missing", {700, 100, -256}, {700, 100, -256}, 0, true},
        {"an invisible wall", {256, 100, 200}, {256, 100, 200}, 0, true},
        {"nothing in between", {300, 150, -300}, {300, 150, -300}, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HitRecord h;
        QBSPTrace(level, nullptr, nullptr, &target, &c.eye, &h, 1.0f);
        EXPECT_EQ(c.wall, h.fraction < 1.0f) << "the walls stop a trace, drawn or not";
        View v;
        v.MoveTarget(target);
        v.MoveLoc(c.eye);
        WorldViewClip(v, level);
        EXPECT_NEAR(c.want.x, v.eyeDest.x, c.tolerance);
        EXPECT_NEAR(c.want.y, v.eyeDest.y, c.tolerance);
        EXPECT_NEAR(c.want.z, v.eyeDest.z, c.tolerance);
        WorldViewClip(v, nullptr); // without a level nothing changes
        EXPECT_NEAR(c.want.x, v.eyeDest.x, c.tolerance);
    }
}

namespace
{

// A room 512 wide and 256 high (map z) with textured walls, and a pillar standing in it at map
// x 240..260, y 190..210.
QBSP* RoomWithPillar(CompiledLevel& L)
{
    D9XImage image;
    image.width = image.height = 8;
    image.pixels.assign(64, 0xFF808080);
    for (const char* name : {"wall", "floor", "ceiling"})
    {
        std::string path = L.Dir() / (std::string("Main/test/") + name + ".tga");
        EXPECT_TRUE(WriteFile(path, ""));
        EXPECT_EQ(1, D9XImageSaveFile(path.c_str(), image, D9XIFF_TGA));
    }
    return L.Load(MapFixtureRoom(MapBrushBox(240, 190, 0, 260, 210, 256, "test/wall")), true);
}

// The eye as a player sees it: outside the box around the creature widened by the eye's own,
// and with nothing drawn between it and the creature, one unit around it (the near plane).
void ExpectClearEye(QBSP* level, const vec3& target, const vec3& eye, const vec3& min,
                    const vec3& max)
{
    const float r = VIEW_EYE_RADIUS;
    bool inside = eye.x > min.x - r && eye.x < max.x + r && eye.y > min.y - r &&
                  eye.y < max.y + r && eye.z > min.z - r && eye.z < max.z + r;
    EXPECT_FALSE(inside) << "eye " << eye.x << " " << eye.y << " " << eye.z;
    const vec3 one = {1, 1, 1}, minusOne = {-1, -1, -1};
    HitRecord h;
    QBSPTrace(level, &minusOne, &one, &target, &eye, &h, 1.0f);
    EXPECT_EQ(1.0f, h.fraction) << "a wall before the eye: " << eye.x << " " << eye.y << " "
                                << eye.z;
}

// A creature as the World follows it: a box 19 x 24 x 19 around its position.
struct Followed
{
    explicit Followed(const vec3& at)
    {
        const float min[3] = {-9.5f, -12, -9.5f}, max[3] = {9.5f, 12, 9.5f};
        for (int i = 0; i < 3; ++i)
        {
            e.box.min[i] = min[i];
            e.box.max[i] = max[i];
        }
        e.SetPosition(at);
    }
    vec3 Min() const { return {e.position.x - 9.5f, e.position.y - 12, e.position.z - 9.5f}; }
    vec3 Max() const { return {e.position.x + 9.5f, e.position.y + 12, e.position.z + 9.5f}; }
    Entity e{ENTITY_KIVKIV, 0};
};

float Distance(const vec3& a, const vec3& b)
{
    return sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The nearest the eye keeps to that creature where the walls let it: where its box, seen from
// any side, takes a quarter of the frame (2 tan 22.5 is the frame's height at distance 1).
const float kNearest = sqrtf(24 * 24 + 19 * 19) / (0.82842712f * 0.25f);

} // namespace

// The creature's eye asked for beyond a wall, under the floor or in the open. Where the walls
// would pull the eye in close to the creature, it rises over it instead, as far as it is
// asked or at least as far as the creature takes a quarter of the frame from.
TEST_F(WorldViewClipTest, TheEyeStopsShortOfWallsAndRisesOutOfTheCreature)
{
    CompiledLevel L;
    QBSP* level = RoomWithPillar(L);
    ASSERT_NE(nullptr, level);
    struct
    {
        const char* what;
        vec3 target, asked;
        float distance; // from the creature, at least
        bool rises;     // over the place asked for
    } cases[] = {
        // Backed against the wall x = 0: nearly straight over the creature.
        {"against a wall", {9.6f, 12.05f, -100}, {-150, 60, -100}, kNearest, true},
        // Orbited down: the floor stops it under the creature; it comes up to the least pitch
        // from which it is clear as far as it is asked.
        {"under the floor", {100, 12.05f, -100}, {100, -80, -98}, 92, true},
        // A wall 100 behind: up the least pitch at which it is far enough from the creature.
        {"a wall behind", {100, 12.05f, -100}, {-60, 60, -100}, kNearest, true},
        {"in the open", {100, 12.05f, -100}, {100, 60, -300}, 205.6f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Followed creature(c.target);
        View v;
        v.SetDelay(0);
        v.MoveTarget(c.target);
        v.MoveLoc(c.asked);
        v.Update();
        WorldViewClip(v, level, &creature.e);
        ExpectClearEye(level, c.target, v.eyeDest, creature.Min(), creature.Max());
        ExpectClearEye(level, c.target, v.eye, creature.Min(), creature.Max());
        EXPECT_GE(Distance(v.eyeDest, c.target), c.distance - 0.1f);
        EXPECT_LE(Distance(v.eyeDest, c.target), Distance(c.asked, c.target) + 0.01f);
        EXPECT_EQ(c.rises, v.eyeDest.y > c.asked.y + 1) << v.eyeDest.y;
        if (!c.rises)
        {
            EXPECT_EQ(c.asked.x, v.eyeDest.x);
            EXPECT_EQ(c.asked.y, v.eyeDest.y);
        }
        vec3 cam;
        CameraGetPosition(v.camera, &cam);
        EXPECT_EQ(v.eye.x, cam.x) << "drawn where it was put";
        EXPECT_EQ(v.eye.y, cam.y);
        EXPECT_EQ(c.target.x, v.camera->target.x) << "and looking at the creature";
        EXPECT_EQ(c.target.y, v.camera->target.y);
    }
}

// The eye's glide between two places in sight of the creature passes behind the pillar: on
// the way it is drawn in front of it, frame after frame.
TEST_F(WorldViewClipTest, TheEyeOnItsGlideStaysInSight)
{
    CompiledLevel L;
    QBSP* level = RoomWithPillar(L);
    ASSERT_NE(nullptr, level);
    const vec3 target = {250, 12.05f, -250};
    Followed creature(target);
    const vec3 min = creature.Min(), max = creature.Max();
    View v;
    v.SetDelay(0);
    v.MoveTarget(target);
    v.MoveLoc({350, 40, -150});
    v.Update();
    WorldViewClip(v, level, &creature.e);
    EXPECT_EQ(350, v.eye.x) << "in sight to begin with";
    v.SetDelay(500);
    bool cut = false;
    for (int frame = 0; frame < 40; ++frame)
    {
        SCOPED_TRACE(frame);
        v.MoveTarget(target);
        v.MoveLoc({150, 40, -150});
        clock.AdvanceMs(16);
        v.Update();
        WorldViewClip(v, level, &creature.e);
        ExpectClearEye(level, target, v.eye, min, max);
        vec3 cam;
        CameraGetPosition(v.camera, &cam);
        EXPECT_EQ(v.eye.z, cam.z);
        cut = cut || v.eye.z < -180;
    }
    EXPECT_TRUE(cut) << "the pillar came between";
    EXPECT_TRUE(v.IsDone());
    EXPECT_EQ(150, v.eye.x);
}

// Near a wall the same place is asked for every frame and cut short every frame: the glide
// still runs out in its delay, and the eye comes to rest.
TEST_F(WorldViewClipTest, AnEyeCutShortEveryFrameArrivesInItsDelay)
{
    CompiledLevel L;
    QBSP* level = RoomWithPillar(L);
    ASSERT_NE(nullptr, level);
    const vec3 target = {100, 12.05f, -100};
    View v;
    v.SetDelay(0);
    v.MoveTarget(target);
    v.MoveLoc({100, 40, -200});
    v.Update();
    v.SetDelay(500);
    for (int frame = 0; frame < 32; ++frame)
    {
        v.MoveTarget(target);
        v.MoveLoc({-60, 40, -100});
        clock.AdvanceMs(16);
        v.Update();
        WorldViewClip(v, level);
    }
    EXPECT_TRUE(v.IsDone()) << "512 ms";
    EXPECT_NEAR(VIEW_EYE_RADIUS + 0.03125f, v.eye.x, 0.01f);
    const vec3 rest = v.eye;
    for (int frame = 0; frame < 10; ++frame)
    {
        v.MoveTarget(target);
        v.MoveLoc({-60, 40, -100});
        clock.AdvanceMs(16);
        v.Update();
        WorldViewClip(v, level);
    }
    EXPECT_EQ(rest.x, v.eye.x);
    EXPECT_EQ(rest.y, v.eye.y);
}

// Between the creature and the eye: a drawn brush model (a gate), one whose image is missing, and
// the boxes of a solid map object, of a non-solid one and of an item. The eye stops short of
// what is drawn and solid only, and comes back out when the gate is hidden (opened).
TEST_F(WorldViewClipTest, TheEyeStopsShortOfBrushModelsAndSolidBoxes)
{
    CompiledLevel L;
    D9XImage image;
    image.width = image.height = 8;
    image.pixels.assign(64, 0xFF808080);
    for (const char* name : {"wall", "floor", "ceiling", "gate"})
    {
        std::string path = L.Dir() / (std::string("Main/test/") + name + ".tga");
        ASSERT_TRUE(WriteFile(path, ""));
        ASSERT_EQ(1, D9XImageSaveFile(path.c_str(), image, D9XIFF_TGA));
    }
    // Model 1, the gate, across the room at map x 100..110; model 2 at x 300..310, its image
    // missing.
    QBSP* level =
        L.Load(MapFixtureRoom(
                   "", MapEntityText(MapKey("classname", "Platform") + MapKey("ID", "gate"),
                                     MapBrushBox(100, 0, 0, 110, 512, 256, "test/gate")) +
                           MapEntityText(MapKey("classname", "Platform") + MapKey("ID", "ghost"),
                                         MapBrushBox(300, 0, 0, 310, 512, 256, "test/ghost"))),
               true);
    ASSERT_NE(nullptr, level);
    ASSERT_EQ(3, QBSPModelCount(level));
    const float m = VIEW_EYE_RADIUS + 0.03125f;
    auto eyeX = [&](const vec3& target, const vec3& asked)
    {
        View v;
        v.SetDelay(0);
        v.MoveTarget(target);
        v.MoveLoc(asked);
        v.Update();
        WorldViewClip(v, level);
        return v.eyeDest.x;
    };
    const vec3 target = {200, 40, -256}, asked = {0, 40, -256};
    const vec3 beyond = {400, 40, -256}, far = {600, 40, -256};
    EXPECT_NEAR(eyeX(target, asked), 110 + m, 0.05f) << "short of the gate";
    EXPECT_NEAR(eyeX(target, far), 512 - m, 1e-2f) << "through the model whose image is missing";
    QBSPModelShow(level, 1, false);
    EXPECT_NEAR(eyeX(target, asked), m, 1e-2f) << "the gate hidden";
    QBSPModelShow(level, 1, true);

    // Boxes 20 wide at map x 150 (between the creature and the eye) and x 250.
    Entity block(ENTITY_OBJECT, MAPOBJECT_BLOCK), field(ENTITY_OBJECT, MAPOBJECT_OUCHFIELD);
    Entity item(ENTITY_ITEM, ITEM_RESOURCE);
    for (Entity* e : {&block, &field, &item})
        for (int i = 0; i < 3; ++i)
        {
            e->box.min[i] = -10;
            e->box.max[i] = 10;
        }
    field.flags |= EF_NONSOLID;
    block.SetPosition({250, 40, -256});
    field.SetPosition({150, 40, -256});
    item.SetPosition({160, 40, -256});
    EXPECT_NEAR(eyeX(target, asked), 110 + m, 0.05f) << "through the field and the item";
    EXPECT_NEAR(eyeX(target, beyond), 240 - m, 1e-2f) << "short of the block";
    block.flags |= EF_DEAD;
    EXPECT_NEAR(eyeX(target, beyond), 400, 1e-2f) << "a dead block is gone";
    // The look-at point in the block (as it trails out of a creature followed a moment ago): the
    // way out is let through it, but the eye asked inside it goes on to its far side.
    block.flags &= ~EF_DEAD;
    block.SetPosition({200, 40, -256});
    EXPECT_NEAR(eyeX(target, {205, 40, -256}), 210 + m, 1e-2f) << "out of the block";
    EXPECT_NEAR(eyeX(target, {195, 40, -256}), 190 - m, 1e-2f) << "the other way";
    EXPECT_NEAR(eyeX(target, asked), 110 + m, 0.05f) << "asked beyond it, short of the gate";
}
