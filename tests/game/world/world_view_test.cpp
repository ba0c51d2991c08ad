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

// The player's camera behind a creature in the room, as the World asks for it: 160 away, 20
// degrees over it, behind its facing.
struct Follower
{
    explicit Follower(QBSP* level) : level(level) {}
    // One frame of the given length with the creature at `at` facing `degrees` (0: toward -z),
    // the eye asked for behind it (the way turned by `orbit` more degrees).
    void Frame(const vec3& at, float degrees, double ms, bool cut = false, float orbit = 0)
    {
        creature.e.SetPosition(at);
        const float a = degrees * 0.017453292f, o = (degrees + orbit) * 0.017453292f;
        const float up = 20 * 0.017453292f;
        const vec3 facing = {-sinf(a), 0, -cosf(a)};
        const vec3 way = {sinf(o) * cosf(up), sinf(up), cosf(o) * cosf(up)};
        const ViewBox box = {at, {-9.5f, -12, -9.5f}, {9.5f, 12, 9.5f}};
        view.Follow(level, solids, {box, facing, way, 160, ms, cut, false});
    }
    // The eye's turn about the creature from straight behind it, and its pitch over it, degrees.
    float Yaw(float degrees) const
    {
        const vec3 d = {view.eye.x - view.target.x, 0, view.eye.z - view.target.z};
        float y = atan2f(d.x, d.z) * 57.29578f - degrees;
        while (y > 180) y -= 360;
        while (y < -180) y += 360;
        return y;
    }
    float Pitch() const
    {
        const vec3 d = {view.eye.x - view.target.x, view.eye.y - view.target.y,
                        view.eye.z - view.target.z};
        return atan2f(d.y, sqrtf(d.x * d.x + d.z * d.z)) * 57.29578f;
    }
    float Arm() const { return Distance(view.eye, view.target); }

    QBSP* level;
    std::vector<ViewBox> solids;
    Followed creature{{0, 0, 0}};
    View view;
};

} // namespace

// Where the player's camera settles behind a creature, put down at once: in the open at its
// distance and pitch; cut short by a wall behind, by the pillar, and backed against the wall,
// where the eye stays behind the creature (a little to a side at most), never looks down
// steeply, stays clear of the walls and out of the creature's box, and the creature is drawn
// see-through only when the eye has come that close.
TEST_F(WorldViewClipTest, TheArmSettlesBehindTheCreatureWithinTheRoomItHas)
{
    CompiledLevel L;
    QBSP* level = RoomWithPillar(L);
    ASSERT_NE(nullptr, level);
    struct
    {
        const char* what;
        vec3 at;
        float degrees;  // facing; 90: toward -x, the arm toward +x
        float arm[2];   // the arm's length from, to
        float steepest; // pitch at most
        bool closeUp;
    } cases[] = {
        {"in the open", {400, 12.05f, -400}, 0, {160, 160}, 20.01f, false},
        {"a wall 100 behind", {100, 12.05f, -256}, 270, {90, 160}, 50, false},
        {"the pillar behind", {250, 12.05f, -260}, 0, {40, 160}, 50, false},
        {"backed against the wall", {9.6f, 12.05f, -256}, 270, {11, 40}, 60, true},
        {"backed into a corner", {9.6f, 12.05f, -9.6f}, 315, {11, 40}, 60, true},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        Follower f(level);
        f.Frame(k.at, k.degrees, 16, true);
        for (int i = 0; i < 60; ++i) f.Frame(k.at, k.degrees, 16);
        EXPECT_LE(std::fabs(f.Yaw(k.degrees)), 25) << "behind the creature";
        EXPECT_LE(f.Pitch(), k.steepest);
        EXPECT_GE(f.Arm(), k.arm[0]);
        EXPECT_LE(f.Arm(), k.arm[1] + 0.01f);
        EXPECT_EQ(k.closeUp, f.view.closeUp);
        const vec3 min = f.creature.Min(), max = f.creature.Max();
        ExpectClearEye(level, f.view.target, f.view.eye, {min.x + 3, min.y + 3, min.z + 3},
                       {max.x - 3, max.y - 3, max.z - 3});
        EXPECT_TRUE(f.view.IsDone()) << "no glide of its own";
        EXPECT_EQ(f.view.eye.x, f.view.camera->eye.x) << "drawn where it is";
        EXPECT_EQ(f.view.target.z, f.view.camera->target.z);
    }
}

// The arm turns with the creature at once; an orbit let go swings it back no faster than the
// view can follow (9 degrees a frame) and it is behind again within 0.75 s, at any frame length.
// Set down far away (a teleport) it is behind at once.
TEST_F(WorldViewClipTest, TheArmTurnsWithTheCreatureAndTakesUpTheRestSmoothly)
{
    CompiledLevel L;
    QBSP* level = RoomWithPillar(L);
    ASSERT_NE(nullptr, level);
    const vec3 at = {256, 12.05f, -400};
    for (double ms : {7.0, 16.7, 45.0})
    {
        SCOPED_TRACE(ms);
        Follower f(level);
        f.Frame(at, 0, ms, true);
        for (float a = 0; a <= 90; a += 3) f.Frame(at, a, ms);
        EXPECT_NEAR(f.Yaw(90), 0, 0.01f) << "turned with the creature";
        for (int i = 0; i < 40; ++i) f.Frame(at, 90, ms, false, 120);
        double t = 0;
        float last = f.Yaw(90);
        while (std::fabs(f.Yaw(90)) > 25 && t < 2000)
        {
            f.Frame(at, 90, ms);
            t += ms;
            EXPECT_LE(std::fabs(f.Yaw(90) - last), 9.01f) << "at " << t << " ms";
            last = f.Yaw(90);
        }
        EXPECT_LE(t, 750) << "behind again";
        f.Frame({400, 12.05f, -300}, 0, ms);
        EXPECT_NEAR(f.Yaw(0), 0, 0.01f) << "behind at once after a leap";
        EXPECT_NEAR(f.Arm(), 160, 0.01f);
    }
}

// A gate comes down between the creature and the eye: the arm is cut short that frame; lifted,
// the arm grows back out smoothly, as fast at any frame length.
TEST_F(WorldViewClipTest, TheArmIsCutShortAtOnceAndGrowsBackSmoothly)
{
    CompiledLevel L;
    D9XImage image;
    image.width = image.height = 8;
    image.pixels.assign(64, 0xFF808080);
    for (const char* name : {"wall", "floor", "ceiling"})
    {
        const std::string path = L.Dir() / (std::string("Main/test/") + name + ".tga");
        ASSERT_TRUE(WriteFile(path, ""));
        ASSERT_EQ(1, D9XImageSaveFile(path.c_str(), image, D9XIFF_TGA));
    }
    QBSP* level = L.Load(
        MapFixtureRoom("", MapEntityText(MapKey("classname", "Platform"),
                                         MapBrushBox(0, 300, 0, 512, 310, 256, "test/wall"))),
        true);
    ASSERT_NE(nullptr, level);
    const vec3 at = {256, 12.05f, -230};
    float after[3] = {};
    int n = 0;
    for (double ms : {7.0, 16.7, 45.0})
    {
        SCOPED_TRACE(ms);
        Follower f(level);
        QBSPModelShow(level, 1, false);
        f.Frame(at, 180, ms, true);
        EXPECT_NEAR(f.Arm(), 160, 0.01f);
        QBSPModelShow(level, 1, true);
        f.Frame(at, 180, ms);
        EXPECT_LT(f.Arm(), 90) << "cut short at the gate that frame";
        QBSPModelShow(level, 1, false);
        f.Frame(at, 180, ms);
        EXPECT_LT(f.Arm(), 110) << "not back out at once";
        for (double t = ms; t < 300; t += ms) f.Frame(at, 180, ms);
        after[n++] = f.Arm();
        for (double t = 0; t < 1500; t += ms) f.Frame(at, 180, ms);
        EXPECT_NEAR(f.Arm(), 160, 1) << "back out";
    }
    EXPECT_NEAR(after[0], after[2], 8) << "as fast at 7 ms frames as at 45";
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
