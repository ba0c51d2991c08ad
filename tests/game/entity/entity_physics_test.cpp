// The physics step on compiled levels: gravity, walls and sliding, steps and
// ramps, landing, projectiles and their owners, non-solid entities, ground
// points for the blob shadows, the movers, and level rays.
// The room inside is x 0..512, y 0..256 (up) and z -512..0; the floor's top is y = 0.
#include "../game_levels.h"
#include "entity_testing.h"

#include <algorithm>
#include <cmath>

namespace
{

const float kMargin = 0.03125f; // level traces stop this far short of a face
const float kBackOff = 0.003f;  // and the response this part of the move before that

// A room with a block of the given height over its far half (x from 256 to 512).
std::string RoomWithStep(double height)
{
    return MapFixtureRoom(MapBrushBox(256, 0, 0, 512, 512, height, "test/step"));
}

class Physics : public EntityTest
{
protected:
    std::unique_ptr<CompiledLevel> L;
    void Load(const std::string& map)
    {
        L = std::make_unique<CompiledLevel>(map);
        ASSERT_NE(nullptr, L->level);
    }
    void TearDown() override
    {
        EntityTest::TearDown();
        L.reset();
    }
    // One frame as the world runs it: gravity, the updates, the physics step.
    void Frame()
    {
        EntityGravity();
        EntityUpdateAll();
        EntityPhysicsStep(L->level);
    }
};

} // namespace

TEST_F(Physics, AWalkIntoAWallStopsShortAndSlidesAlongItOnTheSecondPass)
{
    Load(MapFixtureRoom());
    // 16 units from the x = 512 wall, walking into it at a slant.
    TestEntity e("walker", ENTITY_KIVKIV, 0, {480, 16.5f, -256});
    e.velocity = {20, 0, 10};
    EntityPhysicsStep(L->level);
    float f = (16 - kMargin) / 20 - kBackOff;
    EXPECT_NEAR(480 + 20 * f, e.position.x, 1e-3);
    EXPECT_NEAR(-256 + 10 * f + 10, e.position.z, 1e-3) << "the whole slide along the wall";
    EXPECT_EQ(16.5f, e.position.y);
    EXPECT_TRUE(e.IsAtRest());
    EXPECT_FALSE(e.inMotion);
    EXPECT_EQ(std::vector<int>{2}, e.moveStates) << "the second pass walked on";
    EXPECT_GE(e.mapHits, 1);
    EXPECT_NEAR(-1, e.lastMapHit.normal.x, 1e-6);
    EXPECT_FALSE(e.hitFlag);
}

TEST_F(Physics, AWalkStraightIntoAWallStopsWithNothingLeft)
{
    Load(MapFixtureRoom());
    TestEntity e("walker", ENTITY_KIVKIV, 0, {480, 16.5f, -256});
    e.velocity = {20, 0, 0};
    EntityPhysicsStep(L->level);
    EXPECT_NEAR(480 + 20 * ((16 - kMargin) / 20 - kBackOff), e.position.x, 1e-3);
    EXPECT_TRUE(e.IsAtRest());
    EXPECT_TRUE(e.moveStates.empty());
    // Pressing on: the next frame starts within the back-off and backs out of it.
    for (int i = 0; i < 5; i++)
    {
        e.velocity = {20, 0, 0};
        EntityPhysicsStep(L->level);
        EXPECT_LT(e.position.x + 16, 512 - kMargin + 1e-4) << "frame " << i;
        EXPECT_GT(e.position.x + 16, 512 - 1) << "frame " << i;
    }
}

TEST_F(Physics, StepsWithinTheRadiusAreClimbedHigherOnesBlock)
{
    struct
    {
        const char* what;
        double step;
        float radius;
        bool climbs;
    } cases[] = {
        {"24 high, radius 32", 24, 32, true},
        {"24 high, radius 16", 24, 16, false},
        {"40 high, radius 32", 40, 32, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Load(RoomWithStep(c.step));
        // 10 units from the step's face at x = 256, walking into it.
        TestEntity e("climber", ENTITY_KIVKIV, 0, {230, 16.5f, -256});
        e.box.radius = c.radius;
        e.velocity = {30, 0, 0};
        EntityPhysicsStep(L->level);
        float f = (10 - kMargin) / 30 - kBackOff;
        if (c.climbs)
        {
            EXPECT_EQ(std::vector<int>{2}, e.moveStates);
            EXPECT_NEAR(230 + 30 * f + 30, e.position.x, 1e-3);
            EXPECT_NEAR(c.step + 16 + kMargin, e.position.y, 1e-3) << "on the step's top";
        }
        else
        {
            EXPECT_TRUE(e.moveStates.empty());
            EXPECT_NEAR(230 + 30 * f, e.position.x, 1e-3);
            EXPECT_EQ(16.5f, e.position.y);
        }
        EXPECT_TRUE(e.IsAtRest());
    }
}

TEST_F(Physics, AFallLandsWithItsGroundPointFromTheBoxTop)
{
    Load(MapFixtureRoom());
    TestEntity e("faller", ENTITY_KIVKIV, 0, {256, 40, -256});
    e.velocity = {0, -30, 0};
    EntityPhysicsStep(L->level);
    EXPECT_EQ(std::vector<int>{1}, e.moveStates);
    EXPECT_TRUE(e.IsAtRest());
    EXPECT_NEAR(40 - 30 * ((24 - kMargin) / 30 - kBackOff), e.position.y, 1e-3);
    EXPECT_EQ(256, e.position.x);
    EXPECT_EQ(-256, e.position.z);
    // Found in the pass that hit, from where it stood then and the box's upper y bound.
    EXPECT_EQ(0.0f, e.groundFraction);
    EXPECT_NEAR(40 - 16.01f, e.groundPoint.y, 1e-4);
    EXPECT_EQ(256, e.groundPoint.x);
}

TEST_F(Physics, GravityOnlyForEntitiesAtRestThatAnswer)
{
    Load(MapFixtureRoom());
    EntitySetDownSpeed(300); // 3 units in a 10 ms frame
    TestEntity willing("willing", ENTITY_KIVKIV, 0, {100, 100, -100});
    TestEntity unwilling("unwilling", ENTITY_KIVKIV, 0, {200, 100, -100});
    TestEntity moving("moving", ENTITY_KIVKIV, 0, {300, 100, -100});
    TestEntity mover("mover", ENTITY_OBJECT, MAPOBJECT_DOODAD, {400, 100, -100});
    willing.gravityAnswer = moving.gravityAnswer = mover.gravityAnswer = 1;
    willing.inMotion = true; // cleared for an entity at rest
    moving.velocity = {1, 0, 0};
    EntityGravity();
    EXPECT_FLOAT_EQ(-3, willing.velocity.y);
    EXPECT_FALSE(willing.inMotion);
    EXPECT_TRUE(unwilling.IsAtRest());
    EXPECT_EQ(1, std::count(unwilling.messages.begin(), unwilling.messages.end(), MSG_GRAVITY));
    EXPECT_EQ(0, std::count(moving.messages.begin(), moving.messages.end(), MSG_GRAVITY));
    EXPECT_EQ(0, std::count(mover.messages.begin(), mover.messages.end(), MSG_GRAVITY));
    EXPECT_TRUE(mover.IsAtRest());
    // The willing one falls to the floor frame by frame and lands there, again and again.
    for (int i = 0; i < 40; i++) Frame();
    EXPECT_NEAR(16, willing.position.y, 0.1);
    EXPECT_GT(willing.position.y, 16);
    EXPECT_EQ(1, willing.moveStates.back());
    EXPECT_EQ(100, unwilling.position.y);
}

TEST_F(Physics, AProjectilePassesItsOwnerAndHitsAFoe)
{
    Load(MapFixtureRoom());
    TestEntity owner("owner", ENTITY_KIVKIV, 0, {256, 16.5f, -256});
    TestEntity foe("foe", ENTITY_ENEMY, 0, {320, 16.5f, -256});
    TestProjectile shot("shot", owner.GetHandle(), {200, 16.5f, -256});
    EXPECT_TRUE(shot.flags & EF_NONSOLID);
    shot.velocity = {120, 0, 0};
    EntityPhysicsStep(L->level);
    EXPECT_TRUE(owner.collidedWith.empty());
    EXPECT_TRUE(std::find(shot.nearBy.begin(), shot.nearBy.end(), "owner") == shot.nearBy.end())
        << "not even near its owner";
    EXPECT_EQ(std::vector<std::string>{"shot"}, foe.collidedWith);
    EXPECT_EQ(std::vector<std::string>{"foe"}, shot.collidedWith) << "a non-solid mover is told";
    EXPECT_TRUE(ObjectIDEqual(foe.GetHandle(), shot.hitEntity));
    EXPECT_TRUE(shot.hitFlag);
    float f = (304 - 4 - 200 - kMargin) / 120;
    EXPECT_NEAR(f, foe.lastCollide.fraction, 1e-5);
    EXPECT_NEAR(200 + 120 * (f - kBackOff), shot.position.x, 1e-3);
}

TEST_F(Physics, AProjectileWhoseOwnerIsGoneDiesAtOnce)
{
    TestEntity* owner = new TestEntity("owner");
    ObjectID id = owner->GetHandle();
    delete owner;
    TestProjectile shot("shot", id, {0, 0, 0});
    EXPECT_TRUE(shot.flags & EF_DEAD);
    EXPECT_TRUE(ObjectIDEqual(id, shot.GetOwner()));
}

TEST_F(Physics, NonSolidEntitiesArePassedThroughUnlessTheMoverTouchesThem)
{
    Load(MapFixtureRoom());
    for (bool touches : {false, true})
    {
        SCOPED_TRACE(touches ? "touching non-solid" : "solid mover");
        TestEntity ghost("ghost", ENTITY_ENEMY, 0, {300, 16.5f, -256});
        ghost.flags |= EF_NONSOLID;
        TestEntity walker("walker", ENTITY_KIVKIV, 0, {240, 16.5f, -256});
        if (touches) walker.flags |= EF_TOUCHNONSOLID;
        walker.velocity = {120, 0, 0}; // right through it, if it lets it
        EntityPhysicsStep(L->level);
        if (touches)
        {
            // The first pass, and the step-up's try at going on, both meet it.
            ASSERT_FALSE(ghost.collidedWith.empty());
            for (const std::string& who : ghost.collidedWith) EXPECT_EQ("walker", who);
            EXPECT_TRUE(walker.collidedWith.empty()) << "a solid mover is not told itself";
            EXPECT_NEAR(240 + 120 * ((300 - 16 - 256 - kMargin) / 120 - kBackOff),
                        walker.position.x, 1e-3);
        }
        else
        {
            EXPECT_TRUE(ghost.collidedWith.empty());
            EXPECT_TRUE(walker.nearBy.empty()) << "not even near";
            EXPECT_EQ(360, walker.position.x);
        }
    }
}

TEST_F(Physics, AContactNotHitIsNear)
{
    Load(MapFixtureRoom());
    TestEntity walker("walker", ENTITY_KIVKIV, 0, {200, 16.5f, -256});
    TestEntity beside("beside", ENTITY_ENEMY, 0, {200, 16.5f, -220});
    walker.velocity = {-10, 0, 0};
    EntityPhysicsStep(L->level);
    EXPECT_EQ(std::vector<std::string>{"beside"}, walker.nearBy);
    EXPECT_TRUE(beside.collidedWith.empty());
    EXPECT_EQ(190, walker.position.x);
}

TEST_F(Physics, EntitiesMadeAndDeletedInsideTheStep)
{
    Load(MapFixtureRoom());
    TestEntity walker("walker", ENTITY_KIVKIV, 0, {240, 16.5f, -256});
    TestEntity wall("wall", ENTITY_ENEMY, 0, {300, 16.5f, -256});
    std::vector<Entity*> made;
    wall.onCollide = [&](TestEntity*, Entity*)
    {
        // A drop listed at once, and a creature the factory gives up on.
        made.push_back(new TestEntity("drop", ENTITY_ITEM, 0, {100, 16.5f, -100}));
        delete new TestEntity("failed", ENTITY_KIVKIV, 0, {100, 16.5f, -300});
    };
    walker.velocity = {40, 0, 0};
    EntityPhysicsStep(L->level);
    ASSERT_GE(made.size(), 1u);
    std::string want;
    for (size_t i = 0; i < made.size(); i++) want += "drop ";
    EXPECT_EQ(want + "walker wall", Names(EntityList));
    EXPECT_FALSE(ObjectIDEqual(NULL_OBJECTID, EntityFind("drop")));
    EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, EntityFind("failed")));
    wall.onCollide = nullptr;
    Frame();
    for (Entity* e : made) delete e;
}

TEST_F(Physics, AMoveThatStartsInSolidKeepsItsVelocity)
{
    Load(MapFixtureRoom());
    // Sunk 4 units into the x = 512 wall, moving out of it: it stays, velocity and all, until
    // something places it.
    TestEntity stuck("stuck", ENTITY_KIVKIV, 0, {500, 100, -256});
    stuck.velocity = {-10, 0, 0};
    EntityPhysicsStep(L->level);
    EXPECT_EQ(1, stuck.hit.startSolid);
    EXPECT_EQ(-10, stuck.velocity.x);
    EXPECT_TRUE(stuck.inMotion);
    EXPECT_FALSE(stuck.SetVelocity({0, 0, 0}));
    EXPECT_EQ(500, stuck.position.x);
}

TEST_F(Physics, WalkingIntoARampClimbsItAndNeverSinksIn)
{
    Load(MapFixtureSlope());
    // The ramp rises along +x from y = 0 at x = 128 to y = 128 at x = 384, z -384..-128.
    TestEntity e("climber", ENTITY_KIVKIV, 0, {100, 16.5f, -256});
    for (int i = 0; i < 25; i++)
    {
        e.velocity = {6, 0, 0};
        EntityPhysicsStep(L->level);
        float front = e.position.x + 16;
        float surface = front <= 128 ? 0 : (front - 128) * 0.5f;
        EXPECT_GE(e.position.y - 16, surface - 0.1f) << "frame " << i;
    }
    EXPECT_GT(e.position.x, 200);
    EXPECT_GT(e.position.y - 16, (e.position.x + 16 - 128) * 0.5f - 1);
}

TEST_F(Physics, GroundPointsForTheBlobShadows)
{
    std::string tall =
        MapEntityText(MapKey("classname", "worldspawn"), MapRoomBrushes(0, 0, 0, 512, 512, 1400));
    Load(tall);
    struct
    {
        const char* what;
        float height;
        uint32_t flags;
        float radius;
        bool shadow;
    } cases[] = {
        {"above the floor", 100, EF_SHADOW, 16, true},
        {"high above it", 900, EF_SHADOW, 16, true},
        {"more than 1000 above it", 1200, EF_SHADOW, 16, false},
        {"no shadow wanted", 100, 0, 16, false},
        {"no level collision", 100, EF_SHADOW | EF_NOMAPCOLLIDE, 16, false},
        {"no radius", 100, EF_SHADOW, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestEntity e("hover", ENTITY_KIVKIV, 0, {256, c.height, -256});
        e.flags |= c.flags;
        e.box.radius = c.radius;
        EntityPhysicsStep(L->level);
        EXPECT_EQ(c.shadow, e.groundFraction < 1.0f);
        if (c.shadow)
        {
            EXPECT_NEAR(0, e.groundPoint.y, 0.05);
            EXPECT_EQ(256, e.groundPoint.x);
            EXPECT_EQ(-256, e.groundPoint.z);
        }
    }
    // Something solid underneath takes the shadow; something non-solid does not.
    for (bool solid : {true, false})
    {
        TestEntity e("hover", ENTITY_KIVKIV, 0, {256, 100, -256});
        e.flags |= EF_SHADOW;
        TestEntity crate("crate", ENTITY_OBJECT, 0, {256, 40, -256});
        if (!solid) crate.flags |= EF_NONSOLID;
        EntityPhysicsStep(L->level);
        ASSERT_LT(e.groundFraction, 1.0f);
        EXPECT_NEAR(solid ? 56 : 0, e.groundPoint.y, 0.05) << (solid ? "solid" : "non-solid");
    }
}

TEST_F(Physics, MoversMoveByTheirVelocityAloneFirst)
{
    Load(MapFixtureRoom());
    TestEntity door("door", ENTITY_OBJECT, MAPOBJECT_DOODAD, {500, 100, -256});
    door.velocity = {100, 0, 0}; // through the wall: movers are not stopped
    TestEntity walker("walker", ENTITY_KIVKIV, 0, {560, 100, -256});
    EntityPhysicsStep(L->level);
    EXPECT_EQ(600, door.position.x);
    EXPECT_TRUE(door.IsAtRest());
    EXPECT_TRUE(door.collidedWith.empty());
    EXPECT_TRUE(walker.collidedWith.empty()) << "movers are nobody's contacts";
}

TEST_F(Physics, WorldTraceRayNeedsALevel)
{
    float fraction = -5, normal[3] = {-5, -5, -5};
    const float from[3] = {256, 100, -256}, to[3] = {256, -100, -256};
    EXPECT_FALSE(WorldTraceRay(from, to, &fraction, normal));
    EXPECT_EQ(-5, fraction);
    EXPECT_EQ(-5, normal[1]);
    Load(MapFixtureRoom());
    UseLevel(L->level);
    EXPECT_TRUE(WorldTraceRay(from, to, &fraction, normal));
    EXPECT_NEAR((100 - kMargin) / 200, fraction, 1e-5);
    EXPECT_NEAR(1, normal[1], 1e-6);
    const float up[3] = {256, 200, -256};
    EXPECT_FALSE(WorldTraceRay(from, up, &fraction, normal));
    EXPECT_EQ(1.0f, fraction);
}

// A creature's box (19 x 24 x 19, radius 8) walking and running up ramps of a range of slopes
// to a ledge, with gravity pulling as in play (300 units a second in frames of 10 ms, against a
// walk of 60 and a run of 120): every slope it can stand on is walked up at the walk's own pace
// and on its feet, never off the ground; a steeper one is a wall.
TEST_F(Physics, RampsItCanStandOnAreWalkedUpSteeperOnesStopIt)
{
    struct
    {
        double rise; // over 192 units
        bool climbs;
    } ramps[] = {{48, true}, {96, true}, {192, true}, {224, false}};
    for (const auto& ramp : ramps)
        for (float speed : {0.6f, 1.2f})
        {
            SCOPED_TRACE(testing::Message() << atan(ramp.rise / 192) * 57.29578 << " degrees, "
                                            << speed << " a frame");
            // The ramp from x = 128 up to x = 320, the ledge behind it to the far wall.
            Load(MapFixtureRoom(MapBrushWedge(128, 128, 0, 320, 384, ramp.rise) +
                                MapBrushBox(320, 128, 0, 512, 384, ramp.rise, "test/step")));
            EntitySetDownSpeed(300);
            TestEntity& e =
                *new TestEntity("walker", ENTITY_KIVKIV, 0, {100, 12.1f, -256}, {9.5f, 12, 9.5f});
            e.box.radius = 8;
            e.gravityAnswer = 1;
            e.onUpdate = [speed](TestEntity* t) {
                t->SetVelocity({t->velocity.x + speed, t->velocity.y, t->velocity.z});
            };
            // Up to the ledge's edge at the walk's pace, and a little over.
            int frames = (int)((320 - 100) / speed) + 20;
            for (int i = 0; i < frames; ++i) Frame();
            if (ramp.climbs)
            {
                EXPECT_NEAR(ramp.rise + 12 + kMargin, e.position.y, 0.01) << "on the ledge";
                EXPECT_GT(e.position.x, 320 + 9.5f);
                EXPECT_EQ(e.moveStates.end(), std::find_if(e.moveStates.begin(), e.moveStates.end(),
                                                           [](int s) { return s != 2; }))
                    << "walking every frame: never in the air, never stopped";
            }
            else
            {
                EXPECT_LT(e.position.x, 128) << "stopped at the foot";
                EXPECT_LT(e.position.y, 12 + 1);
            }
            EntityDestroyAllLists();
        }
}

// A creature standing on a floor or on a ramp, in frames of uneven lengths as the game runs
// them, keeps its place to the last bit: the fall that gravity starts every frame does not lift
// and lower it by a part of that frame's fall.
TEST_F(Physics, StandingStaysExactlyInFramesOfUnevenLength)
{
    Load(MapFixtureRoom(MapBrushWedge(128, 128, 0, 320, 384, 48)));
    EntitySetDownSpeed(300);
    for (float x : {60.0f, 220.0f})
    {
        SCOPED_TRACE(x < 128 ? "on the floor" : "on the ramp");
        TestEntity& e =
            *new TestEntity("stander", ENTITY_KIVKIV, 0, {x, 40, -256}, {9.5f, 12, 9.5f});
        e.box.radius = 8;
        e.gravityAnswer = 1;
        for (int i = 0; i < 60; ++i) Frame(); // landed
        const vec3 p = e.position;
        const double lengths[] = {16, 17, 16, 33, 8, 17, 50, 16};
        for (int i = 0; i < 80; ++i)
        {
            FrameDelta = lengths[i % 8];
            Frame();
            ASSERT_EQ(p.y, e.position.y) << "frame " << i;
            ASSERT_EQ(p.x, e.position.x);
            ASSERT_TRUE(e.IsAtRest());
        }
        FrameDelta = 10;
        EntityDestroyAllLists();
    }
}
