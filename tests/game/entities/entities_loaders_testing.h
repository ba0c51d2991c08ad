// The map of every Enemy, Item and map-object classname in the forms its keys
// take, compiled and loaded, with its blocks kept for the families' readers.
#pragma once
#include "../../gfx/scene/model_fixtures.h"
#include "../world/world_testing.h"
#include "game/entities/mapobjects/mapobject.h"
#include "game/entity/waypoint.h"
#include "gfx/scene/model.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"

#include <cmath>
#include <cstring>
#include <map>

// The classname goes in front of the other keys. Without brushes the block is a point entity,
// placed by its origin key if it has one.
inline std::string Block(const char* classname, const std::string& keys,
                         const std::string& brushes = "")
{
    return MapEntityText(MapKey("classname", classname) + keys, brushes);
}

// Every classname of the Enemy, Item and map-object loaders, each in the forms its keys take:
// all keys given, keys missing, targets and paths not found, numbers garbled. The room's own
// blocks and two targets and a path come first.
inline std::string EveryObject()
{
    std::string b;
    b += TargetBlock("up", "10 20 30");   // (10, 30, -20)
    b += TargetBlock("dest", "100 0 50"); // (100, 50, 0)
    // Two points, 64 units apart, under one ID make the path "route". Blocks that name "nowhere"
    // or "Route" test a path that is not found.
    b += MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "route") +
                       MapKey("Index", "0") + MapKey("origin", "0 0 0"));
    b += MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "route") +
                       MapKey("Index", "1") + MapKey("origin", "64 0 0"));

    // Block 0 gives every key in good form, with the type in lower case, to show that kinds are
    // matched whatever their letter case.
    b += Block("Enemy", MapKey("Type", "fungaspy") + MapKey("scanAngle", "90") +
                            MapKey("scanLength", "300") + MapKey("scanDelay", "1500") +
                            MapKey("scanSpd", "2.5") + MapKey("ID", "spy") +
                            MapKey("origin", "1 2 3") + MapKey("angle", "0") +
                            MapKey("waypointID", "route") + MapKey("WPMode", "backtrace"));
    b += Block("Enemy", MapKey("Type", "ZudodAzid") + MapKey("scanAngle", "90") +
                            MapKey("scanLength", "300") + MapKey("ID", "") +
                            MapKey("waypointID", "Route") + MapKey("WPMode", "repeat"));
    // Bad values on the right kind: a word for a number, a number too large, a number with letters
    // after it, an origin of two numbers and an angle that is a word.
    b += Block("Enemy", MapKey("Type", "FungaSpy") + MapKey("scanAngle", "wide") +
                            MapKey("scanLength", "1e99") + MapKey("scanDelay", "250ms") +
                            MapKey("origin", "1 2") + MapKey("angle", "north") +
                            MapKey("waypointID", "route"));
    b += Block("Enemy", MapKey("Type", "Dragon") + MapKey("ID", "nobody"));
    b += Block("Enemy", MapKey("ID", "untyped"));

    // The ID picks the kind and the type names the definition file. "collection" counts in either
    // letter case, "gem" is no known kind, and one resource has no type at all. The origin's third
    // number, 10, becomes the height y.
    b += Block("Item", MapKey("ID", "resource") + MapKey("type", "love_small") +
                           MapKey("origin", "0 0 10"));
    b += Block("Item", MapKey("ID", "collection") + MapKey("type", "artifact1"));
    b += Block("Item", MapKey("ID", "COLLECTION") + MapKey("type", "artifact2"));
    b += Block("Item", MapKey("ID", "egg") + MapKey("type", "egg1"));
    b += Block("Item", MapKey("ID", "resource"));
    b += Block("Item", MapKey("ID", "gem") + MapKey("type", "gem1"));

    b += Block("Block", MapKey("debrisModel", "Models\\debris.ms3d") + MapKey("bPushable", "1"));
    b += Block("Block", MapKey("debrisModel", "..\\debris.ms3d") + MapKey("bPushable", "0"));
    b += Block("Block", "");

    // Of the three levers, the first and last take their place from a brush box and the middle one
    // from its origin. The middle one also names a target that no block provides.
    b += Block("Lever",
               MapKey("target", "up") + MapKey("bOnce", "1") + MapKey("OnScript", "lever_on") +
                   MapKey("OffScript", "lever_off"),
               MapBrushBox(100, 100, 0, 116, 116, 32, "test/lever"));
    b += Block("Lever", MapKey("origin", "5 6 7") + MapKey("target", "nowhere"));
    b += Block("Lever", MapKey("bOnce", "0"), MapBrushBox(140, 100, 0, 156, 116, 32, "test/lever"));

    b += Block("Button", MapKey("bPushable", "1") + MapKey("bOnce", "0") + MapKey("target", "up") +
                             MapKey("OnScript", "btn_on") + MapKey("OffScript", "btn_off") +
                             MapKey("origin", "1 1 1"));
    b += Block("Button", MapKey("origin", "8 0 0") + MapKey("bPushable", "yes"));

    b += Block("Platform", MapKey("waypointID", "route") + MapKey("bBackward", "1") +
                               MapKey("mode", "backtrace") + MapKey("spdDelay", "50") +
                               MapKey("bDoor", "1"));
    b += Block("Platform", MapKey("waypointID", "nowhere") + MapKey("bBackward", "1") +
                               MapKey("mode", "repeat") + MapKey("spdDelay", "fast"));

    // The first colour has parts outside the byte range, 300 and -5, beside an ordinary 128; the
    // second turret gives one part of three and a word where bActive takes a number.
    b += Block("Turret", MapKey("bActive", "0") + MapKey("ProjModel", "Models\\shot.ms3d") +
                             MapKey("TextureFX", "Textures\\trail.tga") +
                             MapKey("clrFX", "300,-5,128") + MapKey("spd", "200") +
                             MapKey("delay", "1000"));
    b += Block("Turret", MapKey("clrFX", "10") + MapKey("bActive", "off"));

    b += Block("Geyser", MapKey("onDelay", "2000") + MapKey("offDelay", "1000") +
                             MapKey("upSpd", "300") + MapKey("TextureFX", "Textures\\steam.tga") +
                             MapKey("clrFX", "1,2,3"));
    // 1e300 fits a double but is far beyond the largest float, about 3.4e38, and offDelay is left
    // out.
    b += Block("Geyser", MapKey("onDelay", "2000") + MapKey("upSpd", "1e300"));

    b += Block("Teleport", MapKey("target", "dest") + MapKey("TextureFX", "Textures\\ring.tga") +
                               MapKey("clrFX", "10,20,30"));
    b += Block("Teleport", "");
    b += Block("Teleport", MapKey("target", "nowhere"));

    b += Block("Steak", MapKey("ID", "post"));

    // SetUp writes sign.tga as a picture of 200 by 101 pixels and writes no missing.tga, so the
    // third sign names a picture that cannot be found. Its colour has two parts where the first
    // sign gives four.
    b += Block("Sign", MapKey("image", "Textures\\sign.tga") + MapKey("color", "10 20 30 40"));
    b += Block("Sign", "");
    b += Block("Sign", MapKey("image", "Textures\\missing.tga") + MapKey("color", "1 2"));
    b += Block("Sign",
               MapKey("image", "Textures\\sign.tga") + MapKey("imageRect", "0.6 0.05 0.9 0.25"));

    b += Block("Trigger",
               MapKey("bOnce", "1") + MapKey("bAllowMultiple", "1") + MapKey("script", "trig1"));
    b += Block("Trigger", MapKey("bAllowMultiple", "2"));

    b += Block("Goal", MapKey("type", "RESCUE") + MapKey("ID", "baby_1"));
    b += Block("Goal", MapKey("type", "home"));
    b += Block("Goal", MapKey("type", "destroy") + MapKey("ID", "enemy_boss"));

    // The three fields differ in bGas: 0, 1 and 2, the last being neither off nor the plain on
    // value. That one also leaves out hitamt.
    b +=
        Block("OuchField", MapKey("hitamt", "1") + MapKey("bGas", "0") +
                               MapKey("TextureFX", "Textures\\gas.tga") + MapKey("clrFX", "1,2,3"));
    b +=
        Block("OuchField", MapKey("hitamt", "3") + MapKey("bGas", "1") +
                               MapKey("TextureFX", "Textures\\gas.tga") + MapKey("clrFX", "1,2,3"));
    b += Block("OuchField", MapKey("bGas", "2") + MapKey("TextureFX", "Textures\\gas.tga") +
                                MapKey("clrFX", "1,2,3"));

    // The first bolt has a brush box and all of its FX keys; the second has just an origin and a
    // negative count of points.
    b += Block("Lightning",
               MapKey("deactivateDelay", "3000") + MapKey("FXTexture", "Textures\\bolt.tga") +
                   MapKey("FXColor", "200,220,255") + MapKey("FXScale", "8") +
                   MapKey("FXMaxParticle", "10") + MapKey("FXMaxPoint", "5") +
                   MapKey("FXDelayON", "500") + MapKey("FXDelayMove", "200"),
               MapBrushBox(200, 300, 0, 264, 316, 128, "test/bolt"));
    b += Block("Lightning", MapKey("origin", "1 2 3") + MapKey("FXMaxPoint", "-3"));

    b += Block("Doodad", MapKey("waypointID", "route") + MapKey("bActive", "0") +
                             MapKey("bBackward", "1") + MapKey("mode", "repeat") +
                             MapKey("spdDelay", "40"));
    // A delay with a fraction, and neither a path nor a mode.
    b += Block("Doodad", MapKey("bActive", "0") + MapKey("spdDelay", "12.5"));
    return MapFixtureRoom("", b);
}

// Called by QBSPLoad with the text of each block. The user pointer must be a vector of EntityDef,
// to which the parsed block is added, so the vector keeps the order of the map.
inline int CollectBlock(const char* block, QBSP*, void* user)
{
    EntityDef def;
    EntityKeyParse(&def, block);
    static_cast<std::vector<EntityDef>*>(user)->push_back(def);
    return 1;
}

class LoadersTest : public WorldTest
{
protected:
    // The profile, the model and the item files must be there before MapLoad, because the level
    // makes its items and counts its collections while it loads. With artifact1 in the profile,
    // one of the two collection items counts as found.
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(WriteFile(dir / "Main/Textures/sign.tga", TgaPicture(200, 101, 0x808080, 24)));
        ASSERT_TRUE(WriteFile(dir / "Main/profile.ini", "[collection]\nartifact1=1\n"));
        world->profile = IniOpen("Main/profile.ini");
        // The items the level makes.
        ASSERT_TRUE(WriteFile(dir / "Main/Models/item.ms3d", Ms3dFixture::Triangle1().Bytes()));
        for (const char* item : {"love_small", "artifact2"})
            ASSERT_TRUE(WriteFile(dir / (std::string("Main/Data/") + item + ".ini"),
                                  "[main]\nmodel=Models\\item.ms3d\n"));
        // Done after the .ini files are written, so that the folder holds them when it is
        // searched.
        DataFileClear();
        DataFileRegisterAll("Main\\Data", "*.ini");
        path = Map("all.bsp", EveryObject());
        ASSERT_TRUE(world->MapLoad(path.c_str()));
        // The blocks as the level holds them, brush-model keys included.
        QBSP* again = QBSPLoad(path.c_str(), nullptr, CollectBlock, &blocks);
        ASSERT_NE(nullptr, again);
        QBSPDestroy(&again);
    }
    // The n-th block of the classname, in map order.
    const EntityDef* Def(const char* classname, int n)
    {
        for (const EntityDef& def : blocks)
        {
            // The count goes down on a matching classname alone, as n-- stands last in the
            // condition. For Item 1 the first Item lowers n from 1 to 0 and the second is
            // returned. Letter case matters here.
            const char* c = EntityKeyGet(&def, "classname");
            if (c && strcmp(c, classname) == 0 && n-- == 0) return &def;
        }
        // A block not found fails the test but still yields an empty definition, so the caller's
        // reader has something to read and the test runs on.
        ADD_FAILURE() << classname << " " << n;
        static const EntityDef none;
        return &none;
    }
    // The base class cleans up first, so the registered files and the models outlast whatever it
    // takes down.
    void TearDown() override
    {
        WorldTest::TearDown();
        DataFileClear();
        ModelDestroyAll();
    }
    // Where a block comes to rest, by the loaders' own placement reader. The keys are from the
    // second load and the level from the first; both come from one file, so a brush-model key
    // means the same in each.
    vec3 Rest(const char* classname, int n)
    {
        MapObjectPlacement at;
        WorldEntityReadPlacement(world->level, Def(classname, n), &at);
        return at.position;
    }

    std::string path;
    std::vector<EntityDef> blocks;
};

// The tolerance of 1e-5 allows for rounding when a direction is worked out from an angle, and is
// far below any difference between the expected values.
inline void ExpectVec(const vec3& expected, const vec3& v)
{
    EXPECT_NEAR(expected.x, v.x, 1e-5);
    EXPECT_NEAR(expected.y, v.y, 1e-5);
    EXPECT_NEAR(expected.z, v.z, 1e-5);
}

// Compares as many components as the list holds: three numbers leave a fourth byte unchecked. The
// pointer must have at least that many bytes behind it.
inline void ExpectColor(std::vector<int> expected, const uint8_t* c)
{
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], c[i]) << "component " << i;
}
