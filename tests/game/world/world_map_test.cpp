// Loading compiled maps into the World: the road of a load, a map that does
// not load keeping the level that was there, requests carried out at the end
// of the update (the last of a frame, held while paused), the return point,
// and what a level clear leaves standing.
#include "gfx/2d/transition.h"
#include "world_testing.h"

namespace
{

// The map with the target door and a start block with music. Its target tells it from the other
// map after a load.
std::string Hub()
{
    return MapFixtureRoom("", TargetBlock("door", "100 100 16") +
                                  MapEntityText(MapKey("classname", "Start") +
                                                MapKey("musicFile", "Music\\hub.ogg")));
}

// Two targets whose names differ only in the first letter, far apart, so that a lookup that
// ignored the letter case could show in the position.
std::string Level()
{
    return MapFixtureRoom("", TargetBlock("entry", "300 300 16") + TargetBlock("Entry", "1 1 1"));
}

class WorldMapTest : public WorldTest
{
};

} // namespace

TEST_F(WorldMapTest, AMapLoadsItsLevelTargetsAndSettingsAndFadesIn)
{
    std::string hub = Map("hub.bsp", Hub());
    WriteFile(dir / "Main/Music/hub.ogg", "not a stream"); // there, though it does not play
    ASSERT_TRUE(world->MapLoad(hub.c_str()));
    EXPECT_NE(nullptr, world->level);
    EXPECT_EQ(world->level, WorldGetLevel());
    EXPECT_EQ(hub, world->mapPath);
    vec3 door;
    EXPECT_TRUE(world->GetTarget("door", &door));
    // The map's y of 100 becomes -100 on the level's z.
    EXPECT_EQ(-100, door.z);
    EXPECT_EQ("Main\\Music\\hub.ogg", world->musicFile);
    // The parsed blocks are needed only while a map loads and must be gone afterwards, or they
    // could mix with those of the next one.
    EXPECT_TRUE(ParsedEntities.empty());
    ASSERT_NE(nullptr, TransitionGet());
    EXPECT_EQ(TRANSITION_FADEOUTSCREEN, TransitionGet()->type);
    // The fixture's creature block waits for the creatures; nothing else is reported.
    EXPECT_TRUE(Log().empty()) << Log()[0];
}

TEST_F(WorldMapTest, AMapThatDoesNotLoadLeavesTheLevelAsItWas)
{
    std::string hub = Map("hub.bsp", Hub());
    // Begins with the right mark and then ends, so it has to be turned down for its contents.
    WriteFile(dir / "Main/Maps/broken.bsp", "IBSP but nothing more");
    // A sound map in the wrong place: if the path with two dots is refused, the path is the reason
    // and not the file.
    WriteFile(dir / "outside.bsp", ReadFile(dir / "Main/Maps/hub.bsp"));
    ASSERT_TRUE(world->MapLoad(hub.c_str()));
    QBSP* level = world->level;
    // MapLoad takes the full path with Main in front, so the last one fails too, although a
    // request accepts that short form.
    const char* bad[] = {"Main\\Maps\\missing.bsp", "Main\\Maps\\broken.bsp",
                         "Main\\..\\outside.bsp", "/tmp/outside.bsp", "Maps\\hub.bsp"};
    for (const char* path : bad)
    {
        SCOPED_TRACE(path);
        // Emptied each round, so that exactly one line is expected of each failed load.
        ErrorLogClear();
        EXPECT_FALSE(world->MapLoad(path));
        EXPECT_EQ(std::vector<std::string>{"World: MapLoad: Unable to load Map!"}, Log());
        // The pointer is compared, since the old level must stay in place and not be thrown away
        // and read again.
        EXPECT_EQ(level, world->level);
        EXPECT_EQ(hub, world->mapPath);
        EXPECT_TRUE(world->GetTarget("door", nullptr));
        // A failed load must not leave targets behind either.
        EXPECT_EQ(1u, world->targets.size());
        EXPECT_TRUE(ParsedEntities.empty());
    }
}

TEST_F(WorldMapTest, TheLastRequestOfAFrameIsLoadedAtTheEndOfTheUpdate)
{
    Map("hub.bsp", Hub());
    Map("level.bsp", Level());
    world->MapLoadRequest("Maps\\hub.bsp", "door", 0, false);
    // Replaces the request before it completely, the target included: the empty name turns door
    // into none.
    world->MapLoadRequest("Maps\\level.bsp", "", 1.5f, false);
    EXPECT_TRUE(world->flags & WF_MAPPENDING);
    EXPECT_EQ("none", world->startTarget);
    EXPECT_EQ(nullptr, world->level) << "nothing happens before the update ends";
    world->Update();
    EXPECT_EQ("Main\\Maps\\level.bsp", world->mapPath);
    EXPECT_FALSE(world->flags & WF_MAPPENDING);
    vec3 at;
    EXPECT_TRUE(world->GetTarget("entry", &at));
    // The 300 belongs to entry in small letters; Entry lies at 1.
    EXPECT_EQ(300, at.x);
    EXPECT_FALSE(world->GetTarget("door", &at));
}

TEST_F(WorldMapTest, APauseHoldsARequestAndAFailedOneIsDropped)
{
    Map("level.bsp", Level());
    world->MapLoadRequest("Maps\\level.bsp", nullptr, 0, false);
    // Set directly, as the test needs just the flag. Two updates follow, to show that the request
    // is held and not used up by the first.
    world->flags |= WF_PAUSED;
    world->Update();
    world->Update();
    EXPECT_EQ(nullptr, world->level);
    EXPECT_TRUE(world->flags & WF_MAPPENDING);
    world->flags &= ~WF_PAUSED;
    world->Update();
    EXPECT_NE(nullptr, world->level);

    QBSP* level = world->level;
    // The path leads out of the game's directory and cannot load. The flag must still be cleared,
    // or the same failure would come back with each update.
    world->MapLoadRequest("Maps\\..\\..\\level.bsp", nullptr, 0, false);
    world->Update();
    EXPECT_FALSE(world->flags & WF_MAPPENDING);
    EXPECT_EQ(level, world->level);
}

TEST_F(WorldMapTest, TheCloudRequestLoadsTheHub)
{
    std::string hub = Map("hub.bsp", Hub());
    std::string saved = CloudLevelPath;
    // This path is shared by all tests of the program, so it is put back, and not before the
    // update that carries out the request.
    CloudLevelPath = hub;
    world->MapLoadCloudRequest("door", 0, true);
    world->Update();
    CloudLevelPath = saved;
    EXPECT_EQ(hub, world->mapPath);
}

TEST_F(WorldMapTest, TheReturnPointBeforeASaveDoesNothingAndAfterOneLoadsTheMapAgain)
{
    std::string hub = Map("hub.bsp", Hub());
    std::string level = Map("level.bsp", Level());
    // With nothing saved the call still answers 1 and loads no map.
    EXPECT_EQ(1, world->LoadReturnPoint(true, true, true));
    EXPECT_EQ(nullptr, world->level);
    ASSERT_TRUE(world->MapLoad(hub.c_str()));
    world->SaveReturnPoint();
    // Moves on to another map, so that the hub seen below can only come from the return point.
    ASSERT_TRUE(world->MapLoad(level.c_str()));
    EXPECT_EQ(1, world->LoadReturnPoint(true, true, true));
    EXPECT_EQ(hub, world->mapPath);
    EXPECT_TRUE(world->GetTarget("door", nullptr));
}

TEST_F(WorldMapTest, AClearKeepsTheMusicTheReturnPointAndThePlayListSlots)
{
    std::string hub = Map("hub.bsp", Hub());
    ASSERT_TRUE(world->MapLoad(hub.c_str()));
    world->SaveReturnPoint();
    Entity* creature = new Entity(ENTITY_KIVKIV, 0);
    // Taken while the creature lives: the clear destroys it, and the pointer must not be used
    // after that.
    ObjectID id = creature->GetHandle();
    ASSERT_TRUE(world->AddToPlayList(id));
    // The slot and the description get values other than their defaults, so that the reset can be
    // seen.
    world->currentSlot = 2;
    world->description = "the hub";
    world->ClearLevel();
    EXPECT_EQ(nullptr, world->level);
    EXPECT_EQ(nullptr, WorldGetLevel());
    EXPECT_TRUE(world->targets.empty());
    EXPECT_TRUE(world->paths.empty());
    EXPECT_TRUE(world->sounds.empty());
    EXPECT_EQ(nullptr, world->GetDescription());
    EXPECT_EQ(0, world->currentSlot);
    EXPECT_EQ("Main\\Music\\hub.ogg", world->musicFile);
    EXPECT_EQ(hub, world->returnMap);
    // The slot keeps its ID although the ID no longer finds an entity. The list therefore counts
    // as empty while its slots are still filled.
    EXPECT_TRUE(ObjectIDEqual(id, world->GetPlayListSlot(0)));
    EXPECT_EQ(nullptr, IDPoolGet<Entity>(world->GetPlayListSlot(0)));
    EXPECT_TRUE(world->IsPlayListEmpty());
}

TEST_F(WorldMapTest, MapReloadReadsTheMapAgainFromDisk)
{
    std::string level = Map("level.bsp", Level());
    ASSERT_TRUE(world->MapLoad(level.c_str()));
    // Writes other contents under the same name. The path then stays the same, and the targets
    // tell whether the file was really read again.
    Map("level.bsp", Hub());
    ASSERT_TRUE(world->MapReload());
    EXPECT_EQ(level, world->mapPath);
    EXPECT_TRUE(world->GetTarget("door", nullptr));
    EXPECT_FALSE(world->GetTarget("entry", nullptr));
}

// A map that does not load, asked for at the end of an update or as the return point, leaves
// the level's current creature where it stood and as it faced, and its scene playing.
TEST_F(WorldMapTest, AFailedRequestOrReturnLeavesThePlayerAndTheSceneAsTheyWere)
{
    std::string hub = Map("hub.bsp", Hub());
    // A scene of a statement a frame, long enough to outlast the test.
    std::string scene = "int n\n";
    // One statement runs in a frame and each case takes one update, so twenty are plenty for the
    // scene to be still running at the check.
    for (int i = 0; i < 20; ++i) scene += "inc_i ( n )\n";
    ASSERT_TRUE(WriteFile(dir / "Main/Maps/wait.scn", scene));
    struct Case
    {
        const char* name;
        // The lambdas capture nothing and so turn into plain function pointers; they get the world
        // as an argument.
        void (*ask)(World*);
    } cases[] = {
        {"a request to a target, turned, scene stopped",
         [](World* w) { w->MapLoadRequest("Maps\\missing.bsp", "door", 1.5f, true); }},
        {"a request without a target, turned",
         [](World* w) { w->MapLoadRequest("Maps\\missing.bsp", nullptr, 3.0f, true); }},
        {"the hub's request", [](World* w) { w->MapLoadCloudRequest("door", 1.5f, true); }},
        {"the return point, placed and turned",
         [](World* w)
         {
             w->returnMap = "Main\\Maps\\missing.bsp";
             w->returnPosition = {100, 16, -100};
             w->returnDirection = {1, 0, 0};
             w->LoadReturnPoint(true, true, true);
         }},
    };
    std::string savedCloud = CloudLevelPath;
    // The hub's request names no map itself, so the path it uses has to lead nowhere for this case
    // to fail like the others.
    CloudLevelPath = "Main\\Maps\\missing.bsp";
    // Meant to keep the creature from sinking during the update.
    EntitySetDownSpeed(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh load for each case, so that creature, scene and flags of the case before have no
        // part in it.
        ASSERT_TRUE(world->MapLoad(hub.c_str()));
        Entity* creature = new Entity(ENTITY_KIVKIV, 0);
        // Place and facing differ from what the requests ask for. The door is at (100, 16, -100),
        // so a creature moved before the load was known to work would be noticed.
        creature->SetPosition({-40, 16, 20});
        creature->SetDirection({0, 0, -1});
        ASSERT_TRUE(world->AddToPlayList(creature->GetHandle()));
        ASSERT_TRUE(world->SceneLoad("Main\\Maps\\wait.scn", nullptr));
        QBSP* level = world->level;
        c.ask(world);
        // Carries out the requests. The return point has already tried its load by then, and the
        // update must not change anything after it.
        world->Update();
        EXPECT_FALSE(world->flags & WF_MAPPENDING) << "the request is dropped";
        EXPECT_EQ(level, world->level);
        EXPECT_EQ(hub, world->mapPath);
        // Stops here if the current creature is gone, as the lines below read through the pointer.
        ASSERT_EQ(creature, IDPoolGet<Entity>(world->GetCurrent()));
        EXPECT_EQ(-40, creature->GetPosition().x);
        EXPECT_EQ(20, creature->GetPosition().z);
        EXPECT_EQ(0, creature->GetDirection().x);
        EXPECT_EQ(-1, creature->GetDirection().z);
        EXPECT_NE(nullptr, world->runningScene) << "the scene plays on";
    }
    CloudLevelPath = savedCloud;
}
