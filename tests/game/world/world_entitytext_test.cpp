// The entity text of a level: blocks parsed into pairs, kept in class order,
// loaded with a log line for each that fails; the keys every map object reads
// on a compiled room with brush models; the loaders of targets, path points,
// lights, sound emitters and the Start block.
#include "game/entity/waypoint.h"
#include "gfx/scene/light.h"
#include "platform/audio/audio.h"
#include "platform/core/ini.h"
#include "world_testing.h"

#include <cmath>

namespace
{

class EntityTextTest : public WorldTest
{
protected:
    void TearDown() override
    {
        ParsedEntities.clear();
        WorldTest::TearDown();
    }
    static void Parse(const std::string& blocks)
    {
        // The BSP loader hands each block without its braces.
        size_t at = 0;
        while ((at = blocks.find("{\n", at)) != std::string::npos)
        {
            size_t end = blocks.find("}\n", at);
            std::string inner = blocks.substr(at + 2, end - at - 2);
            WorldEntityParse(inner.c_str(), nullptr, nullptr);
            at = end + 2;
        }
    }
    static std::string Order()
    {
        std::string s;
        for (const EntityDef& d : ParsedEntities)
        {
            const char* c = EntityKeyGet(&d, "classname");
            const char* id = EntityKeyGet(&d, "ID");
            s += std::string(s.empty() ? "" : " ") + (c ? c : "?") +
                 (id ? std::string(":") + id : "");
        }
        return s;
    }
};

} // namespace

TEST_F(EntityTextTest, PairsAreReadAsTheTextGivesThem)
{
    struct Case
    {
        const char* text;
        const char* key;
        const char* expected; // null: missing
    } cases[] = {
        {"\"classname\" \"Button\"\n\"ID\" \"b1\"\n", "id", "b1"},
        {"\"classname\" \"Button\"\n\"classname\" \"Lever\"\n", "classname", "Button"},
        {"\"origin\" \"1 2 3\"", "ORIGIN", "1 2 3"},
        {"\"empty\" \"\"\n", "empty", ""},
        {"\"classname\" \"Button\"\n", "target", nullptr},
        {"\"key\" \"value without its quote", "key", "value without its quote"},
        {"\"lonely", "lonely", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EntityDef def;
        EntityKeyParse(&def, c.text);
        const char* v = EntityKeyGet(&def, c.key);
        if (!c.expected)
            EXPECT_EQ(nullptr, v);
        else
            EXPECT_STREQ(c.expected, v);
    }
}

TEST_F(EntityTextTest, ALongValueKeepsItsFirst254Characters)
{
    std::string value(300, 'v');
    EntityDef def;
    EntityKeyParse(&def, ("\"message\" \"" + value + "\"\n\"next\" \"1\"\n").c_str());
    const char* v = EntityKeyGet(&def, "message");
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(value.substr(0, 254), v);
}

TEST_F(EntityTextTest, BlocksAreKeptInClassOrderAndTextOrderWithinAClass)
{
    Parse(MapEntityText(MapKey("classname", "worldspawn")) +
          MapEntityText(MapKey("classname", "Goal")) +
          MapEntityText(MapKey("classname", "Info_Null") + MapKey("ID", "a")) +
          MapEntityText(MapKey("classname", "BUTTON")) +
          MapEntityText(MapKey("classname", "Info_Null") + MapKey("ID", "b")) +
          MapEntityText(MapKey("classname", "Door")) + MapEntityText(MapKey("ID", "bare")));
    EXPECT_EQ("Door ?:bare Info_Null:a Info_Null:b BUTTON Goal worldspawn", Order());
}

TEST_F(EntityTextTest, UnknownAndFailingBlocksAreLoggedAndTheRestLoads)
{
    Parse(MapEntityText(MapKey("classname", "worldspawn")) +
          MapEntityText(MapKey("classname", "Door")) + MapEntityText(MapKey("ID", "noclass")) +
          MapEntityText(MapKey("classname", "Info_Null") + MapKey("targetname", "")) +
          TargetBlock("here", "1 2 3"));
    WorldEntityLoadAll(world);
    EXPECT_EQ((std::vector<std::string>{"WorldEntityLoadAll Unknown Entity: Door",
                                        "WorldEntityLoadAll Unknown Entity: ",
                                        "WorldEntityLoadAll Error Loading: Info_Null"}),
              Log());
    vec3 at;
    ASSERT_TRUE(world->GetTarget("here", &at));
    EXPECT_EQ(1, at.x);
    EXPECT_EQ(3, at.y);
    EXPECT_EQ(-2, at.z);
}

TEST_F(EntityTextTest, CommonKeysOnAMapObject)
{
    CompiledLevel room(MapFixtureBrushModels());
    ASSERT_NE(nullptr, room.level);
    world->level = room.level;
    vec3 lift;
    QBSPModelGetOffset(room.level, 1, &lift);
    const float pi = 3.14159265f;
    struct Case
    {
        std::string keys;
        vec3 position, direction;
        int brushModel;
        uint32_t flags;
    } cases[] = {
        {MapKey("origin", "10 20 30"), {10, 30, -20}, {0, 0, -1}, -1, 0},
        {MapKey("angle", "90"), {0, 0, 0}, {cosf(pi / 2), 0, -1}, -1, 0},
        {MapKey("angle", "0") + MapKey("bActive", "1"), {0, 0, 0}, {1, 0, 0}, -1, 0},
        {MapKey("bActive", "0"), {0, 0, 0}, {0, 0, -1}, -1, EF_INACTIVE},
        {MapKey("model", "*1") + MapKey("origin", "500 500 500"), lift, {0, 0, -1}, 1, 0},
        // Beyond the level's brush models: no brush model, and origin is not read either.
        {MapKey("model", "*9") + MapKey("origin", "500 500 500"), {0, 0, 0}, {0, 0, -1}, -1, 0},
        {MapKey("modelFile", "..\\..\\etc\\passwd") + MapKey("origin", "1 1 1"),
         {1, 1, -1},
         {0, 0, -1},
         -1,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        EntityDef def;
        EntityKeyParse(&def, c.keys.c_str());
        Entity e(ENTITY_OBJECT, 0);
        EXPECT_EQ(1, WorldEntityLoadCommon(world, room.level, &def, &e));
        EXPECT_NEAR(c.position.x, e.position.x, 1e-4);
        EXPECT_NEAR(c.position.y, e.position.y, 1e-4);
        EXPECT_NEAR(c.position.z, e.position.z, 1e-4);
        EXPECT_NEAR(c.direction.x, e.direction.x, 1e-4);
        EXPECT_NEAR(c.direction.z, e.direction.z, 1e-4);
        EXPECT_EQ(c.brushModel, e.box.brushModel);
        EXPECT_EQ(c.flags, e.flags);
        EXPECT_EQ(e.position.x, e.home.x);
        EXPECT_EQ(e.position.y, e.home.y);
        EXPECT_EQ(nullptr, e.GetModel());
    }
    world->level = nullptr;
}

TEST_F(EntityTextTest, ABrushModelObjectTakesTheModelsBoundsAroundItsPosition)
{
    CompiledLevel room(MapFixtureBrushModels());
    world->level = room.level;
    EntityDef def;
    EntityKeyParse(&def, (MapKey("model", "*1") + MapKey("ID", "lift") + MapKey("StageReq", "2,3") +
                          MapKey("CollectionReq", "gem"))
                             .c_str());
    Entity e(ENTITY_OBJECT, 0);
    WorldEntityLoadCommon(world, room.level, &def, &e);
    vec3 lo, hi;
    QBSPModelGetMin(room.level, 1, &lo);
    QBSPModelGetMax(room.level, 1, &hi);
    EXPECT_EQ("lift", e.name);
    EXPECT_EQ(2, e.stageReq);
    EXPECT_EQ(3, e.levelReq);
    EXPECT_EQ("gem", e.collectionReq);
    EXPECT_FLOAT_EQ(lo.x, e.position.x + e.box.min[0]);
    EXPECT_FLOAT_EQ(hi.y, e.position.y + e.box.max[1]);
    EXPECT_FLOAT_EQ(hi.z, e.position.z + e.box.max[2]);
    EXPECT_LT(e.box.min[1], 0);
    world->level = nullptr;
}

TEST_F(EntityTextTest, ObjectsWithoutIDGetNamesOfTheirOwn)
{
    EntityDef def;
    EntityKeyParse(&def, MapKey("ID", "").c_str());
    Entity a(ENTITY_OBJECT, 0), b(ENTITY_OBJECT, 0);
    WorldEntityLoadCommon(world, nullptr, &def, &a);
    WorldEntityLoadCommon(world, nullptr, &def, &b);
    EXPECT_EQ(0u, a.name.rfind("obj_", 0));
    EXPECT_NE(a.name, b.name);
}

TEST_F(EntityTextTest, WaypointsMakeNamedPathsInIndexOrderLookingAtTargets)
{
    Parse(TargetBlock("look", "0 100 0") +
          MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "walk") +
                        MapKey("Index", "2") + MapKey("origin", "20 0 0")) +
          MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "walk") +
                        MapKey("Index", "1") + MapKey("origin", "10 0 0") + MapKey("delay", "250") +
                        MapKey("target", "look")) +
          MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "Walk") +
                        MapKey("Index", "1") + MapKey("target", "nowhere")));
    WorldEntityLoadAll(world);
    EXPECT_TRUE(Log().empty());
    WaypointPath* walk = IDPoolGet<WaypointPath>(world->FindWaypointPath("walk"));
    WaypointPath* other = IDPoolGet<WaypointPath>(world->FindWaypointPath("Walk"));
    ASSERT_NE(nullptr, walk);
    ASSERT_NE(nullptr, other);
    EXPECT_NE(walk, other) << "letter case counts";
    ASSERT_EQ(2u, walk->points.size());
    EXPECT_EQ(10, walk->points[0].position.x);
    EXPECT_EQ(250, walk->points[0].delay);
    EXPECT_EQ(-100, walk->points[0].look.z);
    EXPECT_EQ(20, walk->points[1].position.x);
    EXPECT_EQ(0, other->points[0].look.z);
}

TEST_F(EntityTextTest, LightsAndSoundEmitters)
{
    int lights = LightCount();
    Parse(TargetBlock("ear", "0 50 0") +
          MapEntityText(MapKey("classname", "Light") + MapKey("origin", "1 2 3") +
                        MapKey("light", "300") + MapKey("_color", "1 0.5 0.25")) +
          MapEntityText(MapKey("classname", "AmbientSound") + MapKey("ID", "aimed") +
                        MapKey("target", "ear") + MapKey("minLength", "4")) +
          MapEntityText(MapKey("classname", "AmbientSound") + MapKey("bLoop", "1") +
                        MapKey("sound", "..\\outside.wav")));
    WorldEntityLoadAll(world);
    EXPECT_EQ(lights + 1, LightCount());
    // Neither emitter has a sample to play: the next update drops them.
    ASSERT_EQ(2u, world->sounds.size());
    AmbientSound* aimed = IDPoolGet<AmbientSound>(world->sounds[0]);
    AmbientSound* plain = IDPoolGet<AmbientSound>(world->sounds[1]);
    ASSERT_NE(nullptr, aimed);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ("aimed", aimed->name);
    EXPECT_EQ("huh", plain->name);
    EXPECT_TRUE(plain->loop);
    EXPECT_NEAR(1, aimed->orient.z, 1e-6) << "(0, 0, -1) in audio space";
    world->Update();
    EXPECT_TRUE(world->sounds.empty());
}

TEST_F(EntityTextTest, TheStartBlockSetsTheLevelsSceneDescriptionAndMusic)
{
    world->mapPath = "Main\\Maps\\level1.bsp";
    WriteFile(dir / "Main/Maps/level1.scn", "[intro_begin]\nint x\ninc_i ( x )\n[intro_end]\n");
    WriteFile(dir / "Main/Maps/level1.txt", "Islands in the sky.");
    Parse(MapEntityText(MapKey("classname", "Start") + MapKey("sceneScript", "intro") +
                        MapKey("descFile", "Maps\\level1.txt") +
                        MapKey("musicFile", "Music\\loop.ogg") + MapKey("skyTop", "a.tga") +
                        MapKey("skyBottom", "a.tga") + MapKey("skyFront", "a.tga") +
                        MapKey("skyBack", "a.tga") + MapKey("skyLeft", "a.tga")));
    WorldEntityLoadAll(world);
    EXPECT_TRUE(Log().empty());
    EXPECT_NE(nullptr, world->runningScene);
    EXPECT_STREQ("Islands in the sky.", world->GetDescription());
    EXPECT_EQ("Main\\Music\\loop.ogg", world->musicFile) << "remembered without a stream";
}

TEST_F(EntityTextTest, StartKeysOutsideTheDataFolderLoadNothing)
{
    world->mapPath = "Main\\Maps\\level1.bsp";
    WriteFile(dir / "secret.txt", "outside");
    WriteFile(dir / "outside.scn", "int x\n");
    Parse(MapEntityText(MapKey("classname", "Start") + MapKey("sceneScript", "intro") +
                        MapKey("sceneFile", "..\\outside.scn") +
                        MapKey("descFile", "..\\secret.txt") +
                        MapKey("musicFile", "C:\\music.ogg")));
    WorldEntityLoadAll(world);
    EXPECT_EQ(nullptr, world->runningScene);
    EXPECT_EQ(nullptr, world->GetDescription());
    EXPECT_EQ("none", world->musicFile);
}
