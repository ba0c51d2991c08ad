// The map's creatures and the profile's team.
#include "../entities/entities_testing.h"
#include "platform/core/ini.h"

#include <gtest/gtest.h>

namespace
{

// Loads small compiled maps into a World and checks which creatures appear, where they stand and
// who gets onto the play list. Block text from the helpers goes through MapFixtureRoom and Map
// into a file that MapLoad reads; creatures are then found by name and resolved through the ID
// pool. They come by two ways: KivKiv blocks in the map, and profile entries matched to Info_Null
// targets. Definition files and the profile have to be in place before MapLoad.
std::string KivKivBlock(const std::string& keys)
{
    return MapEntityText(MapKey("classname", "KivKiv") + keys);
}

// Blocks with the same path name make up one path, ordered by index; a creature joins it by giving
// that name as its waypointID.
std::string WaypointBlock(const char* path, int index, const char* origin)
{
    return MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", path) +
                         MapKey("Index", std::to_string(index)) + MapKey("origin", origin));
}

} // namespace

TEST_F(CreatureTest, KivKivBlocksMakeTheMapsCreatures)
{
    // The replacement goes by position, so it depends on the layout of the text CreatureDefinition
    // returns: seven characters from offset 7 give way to the new key. The tug's hp of 9 below,
    // against the captain's 3, shows that it took.
    Definition("Sturdy", CreatureDefinition("", "").replace(7, 7, "maxhp=9"));
    const std::string map = MapFixtureRoom(
        "", WaypointBlock("round", 0, "100 -100 16") + WaypointBlock("round", 1, "200 -100 16") +
                KivKivBlock(MapKey("origin", "1 2 3")) + // no ID: nothing
                KivKivBlock(MapKey("ID", "KivKivKing") + MapKey("origin", "1 2 3")) +
                KivKivBlock(MapKey("ID", "CaptainKivKiv") + MapKey("origin", "64 -32 16") +
                            MapKey("angle", "180") + MapKey("bNPC", "0")) +
                KivKivBlock(MapKey("ID", "kivkivtug") + MapKey("origin", "10 20 30") +
                            MapKey("bNPC", "1") + MapKey("waypointID", "round") +
                            MapKey("WPMode", "backtrace") + MapKey("datType", "Sturdy")) +
                KivKivBlock(MapKey("ID", "HopKivHop") + MapKey("origin", "0 0 16") +
                            MapKey("datType", "NONE") + MapKey("waypointID", "nowhere") +
                            MapKey("WPMode", "repeat")));
    ASSERT_TRUE(world->MapLoad(Map("creatures.bsp", map).c_str()));
    EXPECT_EQ(std::vector<std::string>{}, Log())
        << "a path that is not there is not told, as any name that finds nothing";

    Creature* captain = IDPoolGet<Creature>(EntityFind("CaptainKivKiv"));
    // The map spells this ID in lower case, so finding it here also shows that the lookup ignores
    // case.
    Creature* tug = IDPoolGet<Creature>(EntityFind("KivKivTug"));
    Creature* hop = IDPoolGet<Creature>(EntityFind("HopKivHop"));
    ASSERT_TRUE(captain && tug && hop);
    EXPECT_EQ(tug->name, "kivkivtug") << "named as the map writes the kind";
    EXPECT_EQ(tug->subtype, KIVKIV_TUG);
    EXPECT_EQ(IDPoolGet<Creature>(EntityFind("KivKivKing")), nullptr);

    // Map (x, y, z) becomes world (x, z, -y): the captain's "64 -32 16" ends up at 64, 16, 32.
    EXPECT_FLOAT_EQ(captain->GetPosition().x, 64);
    EXPECT_FLOAT_EQ(captain->GetPosition().y, 16);
    EXPECT_FLOAT_EQ(captain->GetPosition().z, 32);
    EXPECT_FLOAT_EQ(captain->home.z, 32);
    // An angle of 180 faces -x; the tolerance takes up float rounding. The hop below has no angle
    // and faces -z.
    EXPECT_NEAR(captain->GetDirection().x, -1, 1e-6);
    EXPECT_NEAR(captain->GetDirection().z, 0, 1e-6);
    EXPECT_EQ(captain->hp, 3);

    EXPECT_EQ(tug->hp, 9) << "its own definition file";
    // Asserted, not expected, because the next line reads through the pointer.
    ASSERT_NE(tug->path.follower, nullptr);
    EXPECT_EQ(tug->path.follower->mode, WAYPOINT_BACKTRACE);
    EXPECT_EQ(hop->path.follower, nullptr) << "an unknown path";
    EXPECT_NEAR(hop->GetDirection().z, -1, 1e-6);

    // The team: bNPC 0 and a block without it; the one outside the team walks on its own.
    EXPECT_TRUE(ObjectIDEqual(world->GetPlayListSlot(0), captain->GetHandle()));
    // The tug's block stands between these two in the map but takes no slot, so the hop moves up
    // to slot 1 and no gap is left.
    EXPECT_TRUE(ObjectIDEqual(world->GetPlayListSlot(1), hop->GetHandle()));
    EXPECT_FALSE(world->IsOnPlayList("KivKivTug"));
    EXPECT_EQ(IDPoolGet<Creature>(world->GetPlayListSlot(2)), nullptr);
}

TEST_F(CreatureTest, AFullTeamLeavesANewcomerOut)
{
    std::string blocks;
    const char* kinds[] = {"CaptainKivKiv", "KivKivTug", "TinkerKiv", "KivKivTrample", "HopKivHop"};
    // None of the blocks has bNPC, so all five ask for a place: the first four fill slots 0 to 3
    // and the last finds the team full.
    for (const char* k : kinds) blocks += KivKivBlock(MapKey("ID", k) + MapKey("origin", "0 0 16"));
    ASSERT_TRUE(world->MapLoad(Map("five.bsp", MapFixtureRoom("", blocks)).c_str()));
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(IDPoolGet<Creature>(world->GetPlayListSlot(i))->GetSubTypeName(), kinds[i]);
    EXPECT_FALSE(world->IsOnPlayList("HopKivHop"));
    EXPECT_NE(IDPoolGet<Creature>(EntityFind("HopKivHop")), nullptr) << "made all the same";
}

TEST_F(CreatureTest, TeamComesFromTheProfileToItsTargets)
{
    // An entry brings a creature only if it is set to 1, a target has exactly its name and the map
    // has no creature of that name already. Each entry after the tug's fails one of these:
    // HopKivHop is 0, FrostKiv has no target, ParaKivKiv is in the map, and kivvatar differs from
    // its target in case.
    WriteFile(dir / "profile.ini", "[KivKiv]\nCaptainKivKiv=1\nKivKivTug=1\nHopKivHop=0\n"
                                   "FrostKiv=1\nParaKivKiv=1\nkivvatar=1\n");
    world->profile = IniOpen((dir / "profile.ini").c_str());
    std::string blocks =
        TargetBlock("CaptainKivKiv", "100 -100 16") + TargetBlock("KivKivTug", "200 -100 16") +
        TargetBlock("HopKivHop", "300 -100 16") + TargetBlock("ParaKivKiv", "300 -300 16") +
        TargetBlock("KivVatar", "300 -300 16") +
        KivKivBlock(MapKey("ID", "ParaKivKiv") + MapKey("origin", "50 -50 16") +
                    MapKey("bNPC", "1"));
    ASSERT_TRUE(world->MapLoad(Map("team.bsp", MapFixtureRoom("", blocks)).c_str()));
    Creature* captain = IDPoolGet<Creature>(EntityFind("CaptainKivKiv"));
    Creature* tug = IDPoolGet<Creature>(EntityFind("KivKivTug"));
    ASSERT_TRUE(captain && tug);
    EXPECT_FLOAT_EQ(captain->GetPosition().x, 100);
    EXPECT_FLOAT_EQ(captain->GetPosition().z, 100);
    EXPECT_FLOAT_EQ(tug->GetPosition().x, 200);
    EXPECT_EQ(IDPoolGet<Creature>(EntityFind("HopKivHop")), nullptr) << "not in the team";
    EXPECT_EQ(IDPoolGet<Creature>(EntityFind("FrostKiv")), nullptr) << "no target of its name";
    EXPECT_EQ(IDPoolGet<Creature>(EntityFind("KivVatar")), nullptr) << "profile keys keep case";
    Creature* para = IDPoolGet<Creature>(EntityFind("ParaKivKiv"));
    ASSERT_NE(para, nullptr);
    EXPECT_FLOAT_EQ(para->GetPosition().x, 50) << "the map's own; one of that name is there";
    // The team is the player's: on the play list in kind order.
    EXPECT_TRUE(ObjectIDEqual(world->GetPlayListSlot(0), captain->GetHandle()));
    EXPECT_TRUE(ObjectIDEqual(world->GetPlayListSlot(1), tug->GetHandle()));
    // The map's own ParaKivKiv has bNPC 1, which keeps it off the list; a second one from the
    // profile would have been on it.
    EXPECT_FALSE(world->IsOnPlayList("ParaKivKiv")) << "so none was spawned";
    EXPECT_TRUE(IDPoolGet<Creature>(world->GetPlayListSlot(2)) == nullptr);

    // Without a profile nobody comes.
    IniClose(&world->profile);
    world->profile = nullptr;
    // Loading again also drops the first load's creatures, or the captain would still be found.
    ASSERT_TRUE(world->MapLoad(Map("team.bsp", MapFixtureRoom("", blocks)).c_str()));
    EXPECT_EQ(IDPoolGet<Creature>(EntityFind("CaptainKivKiv")), nullptr);
}
