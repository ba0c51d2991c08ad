// The entity text of a level: blocks parsed into pairs, kept in class order,
// loaded with a log line for each that fails; the loaders of targets, path
// points, lights, sound emitters and the Start block.
#include "game/entities/mapobjects/block.h"
#include "game/entities/mapobjects/movers.h"
#include "game/entities/mapobjects/switches.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/entity/waypoint.h"
#include "gfx/scene/light.h"
#include "platform/audio/audio.h"
#include "platform/core/ini.h"
#include "world_testing.h"

#include <cmath>
#include <functional>

namespace
{

// The tests run level text through three steps: Parse feeds blocks to WorldEntityParse, which adds
// them to the shared list ParsedEntities, and WorldEntityLoadAll then turns that list into
// targets, paths, lights, sounds and scene state in the fixture's world. Order renders the list as
// one string, so a test of the sorting needs a single comparison. Files a block names must be
// written, and world->mapPath set, before the load, and what is checked afterwards is the world,
// the log or both. Because the list outlives a test's world, TearDown has to empty it.
class EntityTextTest : public WorldTest
{
protected:
    void TearDown() override
    {
        // Parsing adds to this list and does not replace it, so blocks left here would be loaded
        // into the next test's world as well.
        ParsedEntities.clear();
        WorldTest::TearDown();
    }
    static void Parse(const std::string& blocks)
    {
        // The BSP loader hands each block without its braces.
        size_t at = 0;
        // Each "{\n" needs a "}\n" after it, since the end is used without a check. For "{\nA}\n"
        // at is 0 and end is 3, so inner is the one character "A" and the next search starts at 5,
        // just past the block.
        while ((at = blocks.find("{\n", at)) != std::string::npos)
        {
            size_t end = blocks.find("}\n", at);
            std::string inner = blocks.substr(at + 2, end - at - 2);
            WorldEntityParse(inner.c_str(), nullptr, nullptr);
            at = end + 2;
        }
    }
    // A block without a class shows as "?" and one without an ID has no colon part, so a block
    // that holds nothing but the ID "bare" reads "?:bare".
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
        // The rows fix these rules: a key is found whatever its letter case, the first of two
        // equal keys wins, the last line needs no newline, and text that ends inside a quote still
        // gives a pair, with an empty value if it ended inside the key.
        const char* text;
        const char* key;
        // An empty string here means the key is present with nothing in it, which must stay
        // distinct from a key that is absent.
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
        // A fresh definition for each row, so that no pair from an earlier text can answer the
        // lookup.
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
    // The value runs 46 characters past the limit and another pair follows it, so the cut happens
    // in the middle of the text and not at its end.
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
    // Door is no known class and the last block has no class at all: both sort to the front and
    // keep their text order between them. BUTTON lands between Info_Null and Goal, so the class is
    // matched without regard to letter case, while the name itself stays as written.
    EXPECT_EQ("Door ?:bare Info_Null:a Info_Null:b BUTTON Goal worldspawn", Order());
}

TEST_F(EntityTextTest, ManyBlocksAreKeptByClassAndInTextOrderWhateverTheOrderTheyCameIn)
{
    // Classes from the last row to the first and back, each block numbered in text order; read
    // once halfway, so that later blocks join a list already in order.
    std::vector<int> classes;
    // Even rounds count down and odd rounds count up. With three rows the sequence would be 2 1 0
    // 0 1 2 2 1 0 and so on, so blocks arrive both against and along the wanted order, and each
    // class comes up 20 times.
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < EntitySpawnCount; ++i)
            classes.push_back(round % 2 ? i : EntitySpawnCount - 1 - i);
    std::string firstHalf, secondHalf;
    for (size_t n = 0; n < classes.size(); ++n)
    {
        // Row 0 stands for blocks of no known class, so a name the table lacks is used to reach
        // it.
        const char* classname = classes[n] ? EntitySpawnTable[classes[n]].classname : "Door";
        // The ID is the block's place in the text and also its index in classes, which lets the
        // loop below look up the class it was made with.
        std::string block =
            MapEntityText(MapKey("classname", classname) + MapKey("ID", std::to_string(n).c_str()));
        (n < classes.size() / 2 ? firstHalf : secondHalf) += block;
    }
    Parse(firstHalf);
    EXPECT_EQ(classes.size() / 2, ParsedEntities.size());
    // Index 0 must be first already, although the very first block parsed was of the last row.
    EXPECT_EQ(0, ParsedEntities.begin()->classIndex);
    Parse(secondHalf);
    ASSERT_EQ(classes.size(), ParsedEntities.size());
    int lastClass = 0, lastNumber = -1;
    for (const EntityDef& d : ParsedEntities)
    {
        const int number = atoi(EntityKeyGet(&d, "ID"));
        EXPECT_EQ(classes[number], d.classIndex) << number;
        ASSERT_GE(d.classIndex, lastClass) << "by class";
        // Numbers are compared within one class, because they may drop where the class changes.
        // With three rows class 0 would hold 2, 3, 8, 9 and onwards, and class 1 would start again
        // at 1.
        if (d.classIndex == lastClass)
        {
            EXPECT_GT(number, lastNumber) << "in text order";
        }
        lastClass = d.classIndex;
        lastNumber = number;
    }
}

TEST_F(EntityTextTest, OriginsThatDoNotReadStandAtTheMapsOrigin)
{
    // One bad or missing part costs the whole origin: "far" has a readable 1 and 3 but still ends
    // at 0 0 0.
    Parse(TargetBlock("nowhere", "nan 0 0") + TargetBlock("far", "1 inf 3") +
          TargetBlock("short", "1 2") +
          MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "walk") +
                        MapKey("Index", "nan") + MapKey("origin", "nan nan nan") +
                        MapKey("delay", "inf")));
    WorldEntityLoadAll(world);
    for (const char* name : {"nowhere", "far", "short"})
    {
        SCOPED_TRACE(name);
        // Starting from 7 proves that GetTarget wrote the zeros; a vector left untouched would
        // fail.
        vec3 at = {7, 7, 7};
        ASSERT_TRUE(world->GetTarget(name, &at));
        EXPECT_EQ(0, at.x);
        EXPECT_EQ(0, at.y);
        EXPECT_EQ(0, at.z);
    }
    WaypointPath* walk = IDPoolGet<WaypointPath>(world->FindWaypointPath("walk"));
    ASSERT_NE(nullptr, walk);
    // Stops the test before points[0] is read from an empty path.
    ASSERT_EQ(1u, walk->points.size());
    EXPECT_EQ(0, walk->points[0].Index);
    EXPECT_EQ(0, walk->points[0].position.x);
    EXPECT_EQ(0, walk->points[0].position.z);
    EXPECT_EQ(0, walk->points[0].delay);
}

TEST_F(EntityTextTest, LightNumbersThatDoNotReadKeepTheirDefaults)
{
    Parse(MapEntityText(MapKey("classname", "Light") + MapKey("origin", "1 2 3") +
                        MapKey("light", "nan") + MapKey("_color", "1 inf 1")));
    WorldEntityLoadAll(world);
    const D9Light* found = nullptr;
    for (int i = 0; i < LightCount(); ++i)
    {
        const D9Light& l = LightGet(i)->light;
        // The light is found by its place, as others may exist. A map origin "x y z" becomes (x,
        // z, -y) in the world, so "1 2 3" is looked for at (1, 3, -2).
        if (l.Position.x == 1 && l.Position.y == 3 && l.Position.z == -2) found = &l;
    }
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(0, found->Range) << "no reach, not one that is not a number";
    // Red reads as 1 in the text, but the inf in green drops the whole colour, so red is 0 too.
    EXPECT_EQ(0, found->Diffuse.r);
    EXPECT_EQ(0, found->Diffuse.g);
    EXPECT_EQ(1.0f, found->Attenuation0);
}

TEST_F(EntityTextTest, UnknownAndFailingBlocksAreLoggedAndTheRestLoads)
{
    Parse(MapEntityText(MapKey("classname", "worldspawn")) +
          MapEntityText(MapKey("classname", "Door")) + MapEntityText(MapKey("ID", "noclass")) +
          MapEntityText(MapKey("classname", "Info_Null") + MapKey("targetname", "")) +
          TargetBlock("here", "1 2 3"));
    WorldEntityLoadAll(world);
    // The lines come in list order and not in text order alone: the two blocks of no known class
    // first, then Info_Null. A missing class leaves the name after the colon empty, and worldspawn
    // is passed over without a line.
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

TEST_F(EntityTextTest, WaypointsMakeNamedPathsInIndexOrderLookingAtTargets)
{
    // Index 2 stands before index 1 in the text, so the order of the points below can come only
    // from sorting by Index.
    Parse(TargetBlock("look", "0 100 0") +
          MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "walk") +
                        MapKey("Index", "2") + MapKey("origin", "20 0 0")) +
          MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "walk") +
                        MapKey("Index", "1") + MapKey("origin", "10 0 0") + MapKey("delay", "250") +
                        MapKey("target", "look")) +
          MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "Walk") +
                        MapKey("Index", "1") + MapKey("target", "nowhere")));
    WorldEntityLoadAll(world);
    EXPECT_EQ(std::vector<std::string>{}, Log())
        << "the look that names nothing is not told; the rest is as the author wrote it";
    WaypointPath* walk = IDPoolGet<WaypointPath>(world->FindWaypointPath("walk"));
    WaypointPath* other = IDPoolGet<WaypointPath>(world->FindWaypointPath("Walk"));
    ASSERT_NE(nullptr, walk);
    ASSERT_NE(nullptr, other);
    EXPECT_NE(walk, other) << "letter case counts";
    ASSERT_EQ(2u, walk->points.size());
    EXPECT_EQ(10, walk->points[0].position.x);
    EXPECT_EQ(250, walk->points[0].delay);
    // The target's "0 100 0" becomes (0, 0, -100) in the world.
    EXPECT_EQ(-100, walk->points[0].look.z);
    EXPECT_EQ(20, walk->points[1].position.x);
    // A target that is not found leaves the look at zero.
    EXPECT_EQ(0, other->points[0].look.z);
}

TEST_F(EntityTextTest, LightsAndSoundEmitters)
{
    // Counted before the load, so that lights already present do not matter.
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
    // The name an emitter gets when its block has no ID.
    EXPECT_EQ("huh", plain->name);
    EXPECT_TRUE(plain->loop);
    // The emitter has no origin and the ear is at (0, 0, -50), so the unit direction is (0, 0,
    // -1); audio space turns the sign of z, which gives 1.
    EXPECT_NEAR(1, aimed->orient.z, 1e-6) << "(0, 0, -1) in audio space";
    // The pointers aimed and plain are not used past this call, since it removes both emitters
    // from the world's list.
    world->Update();
    EXPECT_TRUE(world->sounds.empty());
}

TEST_F(EntityTextTest, TheStartBlockSetsTheLevelsSceneDescriptionAndMusic)
{
    // The block names no sceneFile, so the script is taken from beside the map: level1.bsp leads
    // to level1.scn. The paths in the other keys are relative to Main.
    world->mapPath = "Main\\Maps\\level1.bsp";
    WriteFile(dir / "Main/Maps/level1.scn", "[intro_begin]\nint x\ninc_i ( x )\n[intro_end]\n");
    WriteFile(dir / "Main/Maps/level1.txt", "Islands in the sky.");
    WriteFile(dir / "Main/a.tga", TgaPicture(4, 4, 0xFF8080FF));
    // The content cannot be played on purpose: the file name must still be kept, and nothing
    // logged.
    WriteFile(dir / "Main/Music/loop.ogg", "not a stream");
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
    // The file really exists one level above Main, so a missing description shows that the path
    // was refused and not that the file was absent.
    WriteFile(dir / "secret.txt", "outside");
    WriteFile(dir / "outside.scn", "int x\n");
    Parse(MapEntityText(MapKey("classname", "Start") + MapKey("sceneScript", "intro") +
                        MapKey("sceneFile", "..\\outside.scn") +
                        MapKey("descFile", "..\\secret.txt") +
                        MapKey("musicFile", "C:\\music.ogg")));
    WorldEntityLoadAll(world);
    EXPECT_EQ(nullptr, world->runningScene);
    EXPECT_EQ(nullptr, world->GetDescription());
    // The refused path is not stored; the name reads "none".
    EXPECT_EQ("none", world->musicFile);
}

namespace
{

// One entity whose value the loader cannot take: the line the level's author reads, and the
// reader's default that stays.
struct UntakenValue
{
    // Becomes the last part of the test's name, so it must be unique among the rows and made of
    // letters, digits or underscores.
    const char* name;
    std::string block;
    const char* classname;
    // Null for a block without an ID; Find then takes the first entity of the class.
    const char* id;
    const char* line; // the one line of this entity; null: none
    // Run after the load. Most rows read the entity again with its class's reader, so the test can
    // also see whether a second read logs again.
    std::function<void(World*, const EntityDef*)> kept;
};

std::string Text(const char* classname, const char* id, const std::string& keys)
{
    return MapEntityText(MapKey("classname", classname) + MapKey("ID", id) + keys);
}

// Rows with a line cover values that cannot be read or files that cannot be used. Rows with null
// cover what must stay silent: names that find nothing, the word none, and an entity with nothing
// wrong. Where defaults matter they are compared with a freshly made settings object, so changing
// a default does not break a row.
const UntakenValue kUntaken[] = {
    {"AGarbledNumber",
     Text("Platform", "lift", MapKey("waypointID", "route") + MapKey("spdDelay", "fast")),
     "Platform", "lift", "Platform: lift: spdDelay does not read as a number: fast",
     [](World* w, const EntityDef* d)
     {
         PlatformSettings s;
         WorldEntityReadPlatform(w, d, &s);
         EXPECT_EQ(PlatformSettings().speed, s.speed);
         EXPECT_NE(nullptr, IDPoolGet<WaypointPath>(s.path)) << "its good keys are taken";
     }},
    {"ANumberThatIsNotFinite",
     Text("Waypoint", "walk", MapKey("Index", "0") + MapKey("delay", "nan")), "Waypoint", "walk",
     "Waypoint: walk: delay does not read as a number: nan",
     [](World* w, const EntityDef*)
     {
         WaypointPath* walk = IDPoolGet<WaypointPath>(w->FindWaypointPath("walk"));
         ASSERT_NE(nullptr, walk);
         EXPECT_EQ(0, walk->points[0].delay);
     }},
    {"APositionOutOfRange", Text("Block", "crate", MapKey("origin", "1 1e99 3")), "Block", "crate",
     "Block: crate: origin does not read as a number: 1 1e99 3",
     [](World* w, const EntityDef* d)
     {
         MapObjectPlacement at;
         WorldEntityReadPlacement(w->level, d, &at);
         // The 1 in front is readable, yet x is 0: a position is taken whole or not at all.
         EXPECT_EQ(0, at.position.x);
         EXPECT_EQ(0, at.position.z);
     }},
    {"AColourShortOfItsParts", Text("Teleport", "ring", MapKey("clrFX", "10,20")), "Teleport",
     "ring", "Teleport: ring: clrFX does not read as a number: 10,20",
     [](World* w, const EntityDef* d)
     {
         TeleportSettings s;
         WorldEntityReadTeleport(w, d, &s);
         // Unlike a position, a colour is taken part by part: 10 and 20 are kept and just the
         // absent third part has its default.
         EXPECT_EQ(10, s.color[0]);
         EXPECT_EQ(20, s.color[1]);
         EXPECT_EQ(TeleportSettings().color[2], s.color[2]);
     }},
    // A name that finds nothing is not told, as anywhere in the game.
    {"ATargetThatNamesNothing", Text("Lever", "lever", MapKey("target", "nowhere")), "Lever",
     "lever", nullptr,
     [](World* w, const EntityDef* d)
     {
         LeverSettings s;
         WorldEntityReadLever(w, d, {4, 5, 6}, &s);
         EXPECT_EQ(4, s.switched.x) << "the rest position, as without a target";
         EXPECT_EQ(6, s.switched.z);
     }},
    {"AWaypointPathThatNamesNothing", Text("Doodad", "drifter", MapKey("waypointID", "Route")),
     "Doodad", "drifter", nullptr,
     [](World* w, const EntityDef* d)
     {
         DoodadSettings s;
         WorldEntityReadDoodad(w, d, &s);
         // The test does create a path, but as "route"; the capital R alone makes this name find
         // nothing.
         EXPECT_EQ(nullptr, IDPoolGetObject(&s.path)) << "it stands still";
     }},
    {"APathToAFolder", Text("Sign", "notice", MapKey("image", "Models")), "Sign", "notice",
     "Sign: notice: image names no file: Models",
     [](World* w, const EntityDef* d)
     {
         SignSettings s;
         WorldEntityReadSign(w, d, &s);
         // Models exists as a folder, because the test writes a file into it, and a folder does
         // not count as an image file.
         EXPECT_FALSE(s.hasImage) << "no picture, as without the key";
         EXPECT_EQ(SignSettings().left, s.left);
     }},
    {"APathToNothing", Text("Block", "crate", MapKey("debrisModel", "Models\\gone.ms3d")), "Block",
     "crate", "Block: crate: debrisModel names no file: Models\\gone.ms3d",
     [](World* w, const EntityDef* d)
     {
         BlockSettings s;
         WorldEntityReadBlock(w, d, &s);
         EXPECT_EQ("Main\\Models\\gone.ms3d", s.debrisModel)
             << "handed on as written: the pieces' loader finds nothing and shows none";
     }},
    {"APathOutOfTheDataFolder", Text("Block", "crate", MapKey("debrisModel", "..\\debris.ms3d")),
     "Block", "crate", "Block: crate: debrisModel leaves the data folder: ..\\debris.ms3d",
     [](World* w, const EntityDef* d)
     {
         BlockSettings s;
         WorldEntityReadBlock(w, d, &s);
         // A path out of the data folder is dropped, whereas the missing file in the row above is
         // handed on.
         EXPECT_EQ("", s.debrisModel);
     }},
    {"AnEntityWithoutID",
     MapEntityText(MapKey("classname", "Doodad") + MapKey("origin", "1 2 3") +
                   MapKey("spdDelay", "slow")),
     "Doodad", nullptr, "Doodad: (no ID, origin 1 2 3): spdDelay does not read as a number: slow",
     [](World* w, const EntityDef* d)
     {
         DoodadSettings s;
         // With no ID to name it by, the log line identifies the entity by its origin as the text
         // gives it.
         WorldEntityReadDoodad(w, d, &s);
         EXPECT_EQ(DoodadSettings().speed, s.speed);
     }},
    {"TheWordNoneNamesNothingOnPurpose",
     Text("Doodad", "idle", MapKey("waypointID", "none") + MapKey("modelFileAnim", "none")),
     "Doodad", "idle", nullptr,
     [](World* w, const EntityDef* d)
     {
         DoodadSettings s;
         WorldEntityReadDoodad(w, d, &s);
         EXPECT_EQ(nullptr, IDPoolGetObject(&s.path));
     }},
    {"AnEntityAsTheAuthorMeantIt",
     Text("Platform", "lift",
          MapKey("waypointID", "route") + MapKey("spdDelay", "50") + MapKey("origin", "1 2 3")),
     "Platform", "lift", nullptr,
     [](World* w, const EntityDef* d)
     {
         PlatformSettings s;
         WorldEntityReadPlatform(w, d, &s);
         EXPECT_EQ(50, s.speed);
     }},
};

class UntakenValues : public EntityTextTest, public ::testing::WithParamInterface<UntakenValue>
{
protected:
    // The lines of the log about the row's entity.
    std::vector<std::string> About(const UntakenValue& v) const
    {
        std::vector<std::string> lines;
        // Matching at position 0 with the colon and space included keeps out classes whose names
        // merely begin the same. Lines are chosen by class and not by ID, so the test's own
        // "route" waypoint would count in the Waypoint row if it logged anything.
        for (const std::string& line : Log())
            if (line.rfind(std::string(v.classname) + ": ", 0) == 0) lines.push_back(line);
        return lines;
    }
    // The result points into ParsedEntities, so it must not be used after the list changes. Class
    // and ID are compared exactly, letter case included; the ID is what tells the "walk" waypoint
    // from "route".
    const EntityDef* Find(const UntakenValue& v) const
    {
        for (const EntityDef& d : ParsedEntities)
        {
            const char* c = EntityKeyGet(&d, "classname");
            const char* id = EntityKeyGet(&d, "ID");
            if (c && strcmp(c, v.classname) == 0 && (!v.id || (id && strcmp(id, v.id) == 0)))
                return &d;
        }
        return nullptr;
    }
};

std::string UntakenName(const ::testing::TestParamInfo<UntakenValue>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(UntakenValues, EachIsToldOnceWithTheEntitysClassAndNameAndTheDefaultStays)
{
    const UntakenValue& v = GetParam();
    // This also creates the Models folder, which the row with a path to a folder depends on.
    ASSERT_TRUE(WriteFile(dir / "Main/Models/readme.txt", "a folder of models\n"));
    // A path and its point for the movers, a target for the switches.
    Parse(TargetBlock("up", "10 20 30") +
          MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "route") +
                        MapKey("Index", "0") + MapKey("origin", "0 0 0")) +
          v.block);
    WorldEntityLoadAll(world);
    // A row without a line expects an empty list, so silence is checked as strictly as a message.
    const std::vector<std::string> expected =
        v.line ? std::vector<std::string>{v.line} : std::vector<std::string>{};
    EXPECT_EQ(expected, About(v)) << "the load";
    const EntityDef* def = Find(v);
    ASSERT_NE(nullptr, def);
    // The same entity read again: it was told already.
    v.kept(world, def);
    EXPECT_EQ(expected, About(v)) << "once per key and entity";
    // Nothing else is told, but the image loader's own word on a file it cannot read.
    size_t others = 0;
    // Each comparison adds 0 or 1. With one expected line and one from TextureCreate the sum is 1,
    // which matches; a line about some other entity would make it 2 and fail.
    for (const std::string& line : Log()) others += line.rfind("TextureCreate: ", 0) != 0;
    EXPECT_EQ(expected.size(), others) << "nothing else is told";
}

INSTANTIATE_TEST_SUITE_P(EntityText, UntakenValues, ::testing::ValuesIn(kUntaken), UntakenName);
