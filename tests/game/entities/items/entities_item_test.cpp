// The items: spinning and bobbing, what taking one does, and the Item blocks
// of a compiled level, read into their settings and made into items.
#include "../entities_loaders_testing.h"
#include "../entities_testing.h"
#include "game/entities/items/item.h"
#include "gfx/fx/fx.h"

#include <cmath>
#include <gtest/gtest.h>

// The tests reach items from two sides. Those on LoadersTest read the Item blocks of a level into
// ItemSettings and look up the entities made from them. Those on PickupTest write a definition
// file, load an item from it and step frames, with a creature set on the item where it is to be
// taken. Results are read from the world's love and care, its collection counts, its profile and
// the number of effects. A taken item is flagged EF_DEAD in one frame and deleted in the next, so
// tests that run on past the pick-up go by its handle or name instead of its pointer.
TEST_F(LoadersTest, CollectionItemsAreCountedAndTheOnesFoundBeforeCountAsFound)
{
    // Both artifacts of the table in the next test count here, also the one found before, which is
    // why the total is 2 and the found count 1.
    EXPECT_EQ(2, world->collectionsInLevel);
    EXPECT_EQ(1, world->collectionsFound);
}

TEST_F(LoadersTest, Items)
{
    struct Case
    {
        int n;
        // A kind of -1 is what the reader gives for a block that yields no item; its file name is
        // still filled in.
        int kind;
        const char* file;
        float y;
        bool collected;
    } cases[] = {
        {0, 0, "love_small", 10, false},
        {1, 2, "artifact1", 0, true},
        {2, 2, "artifact2", 0, false},
        {3, 1, "egg1", 0, false},
        {4, 0, "", 0, false},
        {5, -1, "gem1", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        ItemSettings s;
        WorldEntityReadItem(world, Def("Item", c.n), &s);
        EXPECT_EQ(c.kind, s.kind);
        EXPECT_EQ(c.file, s.file);
        EXPECT_EQ(c.y, s.position.y);
        EXPECT_EQ(c.collected, s.collected);
    }
    // Without a profile nothing counts as found.
    IniClose(&world->profile);
    // Block 1 is artifact1, read as collected in the table above. With the profile null the same
    // block must come back as not collected.
    world->profile = nullptr;
    ItemSettings s;
    WorldEntityReadItem(world, Def("Item", 1), &s);
    EXPECT_FALSE(s.collected);
}

TEST_F(LoadersTest, TheLevelsItemsAreMadeAtTheirPlacesExceptTheOnesFoundBefore)
{
    Item* love = IDPoolGet<ResourceItem>(EntityFind("love_small"));
    ASSERT_NE(nullptr, love);
    ExpectVec({0, 10, 0}, love->GetPosition());
    // The bob range reaches 4 units to each side of the starting height: 10 - 4 = 6 and 10 + 4 =
    // 14.
    EXPECT_EQ(6, love->bobLow);
    EXPECT_EQ(14, love->bobHigh);
    EXPECT_NE(nullptr, IDPoolGet<CollectionItem>(EntityFind("artifact2")));
    // Of these, artifact1 was found before, egg1 has kind 1 and gem1 kind -1. None of the three
    // leaves an entity behind.
    for (const char* none : {"artifact1", "egg1", "gem1"})
    {
        ObjectID id = EntityFind(none);
        EXPECT_EQ(nullptr, IDPoolGetObject(&id)) << none;
    }
}

namespace
{

// Items in a World with the creature model: definition files written by each test.
class PickupTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The picture lies under Main, while the definitions name it from there as
        // Textures\spark.tga.
        ASSERT_TRUE(WriteFile(dir / "Main/Textures/spark.tga", TgaPicture(8, 8, 0xFFFFFFFF)));
    }
    // An item of the kind from a definition file of the given [special] lines, at the place.
    Item* Make(int kind, const std::string& special, vec3 at = {0, 0, 0},
               const char* file = "thing")
    {
        Definition(file, "[main]\nmodel=Models\\kiv.ms3d\n[special]\n" + special);
        // The cast gives both branches of the conditional one pointer type; without it the two
        // classes would not combine.
        Item* item = kind == ITEM_COLLECTION ? (Item*)new CollectionItem() : new ResourceItem();
        // This is an EXPECT because gtest's ASSERT macros return without a value, which a method
        // returning a pointer cannot do.
        EXPECT_EQ(1, item->Load(file));
        item->SetPosition(at);
        // The range is taken around the current height, so it has to be set after the position.
        item->SetBobRange();
        return item;
    }
    // One frame of the entities alone.
    void Tick(double ms)
    {
        FrameDelta = ms;
        EntityUpdateAll();
        EntityPhysicsStep(nullptr);
    }
};

} // namespace

TEST_F(PickupTest, AnItemFloatsSpinsAndPassesThroughWhatIsPulled)
{
    Item* item = Make(ITEM_RESOURCE, "love=1\n");
    // The mask picks out the three flags under test, so other flags on the item do not matter.
    EXPECT_EQ(EF_NOMAPCOLLIDE | EF_NONSOLID | EF_PULLABLE,
              item->flags & (EF_NOMAPCOLLIDE | EF_NONSOLID | EF_PULLABLE));
    EXPECT_EQ(0, item->OnMessage(MSG_GRAVITY, 0, 0));
    EXPECT_EQ("thing", item->name);
    EXPECT_GT(item->box.radius, 0);
}

TEST_F(PickupTest, ItBobsUpFirstAndTurnsAtEachBound)
{
    Item* item = Make(ITEM_RESOURCE, "", {0, 10, 0});
    float top = 10, bottom = 10, first = 0;
    bool wentDown = false;
    for (int f = 0; f < 200; ++f)
    {
        // At 0.3 units a frame a full bob takes 56 frames, so 200 frames pass each bound several
        // times.
        Tick(20);
        float y = item->GetPosition().y;
        if (f == 0) first = y;
        top = std::max(top, y);
        bottom = std::min(bottom, y);
        wentDown |= y < 10;
    }
    // 0.3 units a frame: it turns on the first frame past a bound.
    EXPECT_NEAR(10.3f, first, 1e-4);
    // Thirteen frames up reach 13.9, still inside 14; the fourteenth reaches 14.2 and turns it. On
    // the way down 6.1 is still inside 6 and the next step gives 5.8.
    EXPECT_NEAR(14.2f, top, 1e-3);
    EXPECT_NEAR(5.8f, bottom, 1e-3);
    EXPECT_TRUE(wentDown);
}

TEST_F(PickupTest, ABoundCrossedInALongFrameIsCorrectedOnTheNext)
{
    Item* item = Make(ITEM_RESOURCE, "", {0, 10, 0});
    Tick(1000);
    // The speed is 15 units a second, so one second moves it from 10 to 25, well past the bound at
    // 14, and nothing clamps it.
    EXPECT_NEAR(25, item->GetPosition().y, 1e-3);
    Tick(20);
    // It comes back at its usual speed, 25 - 0.3 = 24.7, and is not snapped to the bound.
    EXPECT_NEAR(24.7f, item->GetPosition().y, 1e-3);
}

TEST_F(PickupTest, ItTurnsSixRadiansASecondAtAnyFrameRate)
{
    for (double ms : {10.0, 20.0, 50.0, 125.0})
    {
        SCOPED_TRACE(ms);
        Item* item = Make(ITEM_RESOURCE, "");
        // Each step divides 1000 evenly, giving 100, 50, 20 and 8 frames, so every case covers
        // exactly one second and ends at the same angle.
        for (int f = 0; f * ms < 1000; ++f) Tick(ms);
        // From (0, 0, -1), turned to the left by a: (-sin a, 0, -cos a).
        vec3 d = item->GetDirection();
        EXPECT_NEAR(-sinf(6), d.x, 1e-4);
        EXPECT_NEAR(-cosf(6), d.z, 1e-4);
        delete item;
    }
}

TEST_F(PickupTest, TakingAResourceItemAddsItsAmountsAndBursts)
{
    struct Case
    {
        const char* special;
        // These are the totals after the pick-up, not the item's amounts: from 10 and 20, love=3
        // and care=5 give 13 and 25.
        uint16_t love, care;
        // A picture that is missing or lies outside the game's folders costs only the burst; the
        // amounts are still added.
        bool burst;
    } cases[] = {
        {"love=3\ncare=5\nparticleImg=Textures\\spark.tga\n", 13, 25, true},
        // Missing amounts add nothing, negative ones take away.
        {"care=2\n", 10, 22, false},
        {"love=-1\ncare=0\n", 9, 20, false},
        {"love=3\nparticleImg=Textures\\missing.tga\n", 13, 20, false},
        {"love=3\nparticleImg=..\\..\\spark.tga\n", 13, 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.special);
        world->love = 10;
        world->care = 20;
        // Effects of the case before would otherwise be counted with this one's burst.
        FXDestroyAll();
        Item* item = Make(ITEM_RESOURCE, c.special, {0, 20, 0});
        // The handle is taken while the item lives, since the pointer is no longer valid once the
        // second frame has deleted it.
        ObjectID id = item->GetHandle();
        KivKiv* taker = Spawn("KivKivTug", {0, 20, 0});
        Tick(20);
        EXPECT_EQ(c.love, world->love);
        EXPECT_EQ(c.care, world->care);
        EXPECT_EQ(c.burst ? 1 : 0, FXCount());
        Tick(20);
        EXPECT_EQ(nullptr, IDPoolGetObject(&id)) << "the item is gone";
        // The taker is removed too, or it would stand in the same place and take the next case's
        // item along with the new one.
        taker->flags |= EF_DEAD;
        Tick(20);
    }
}

TEST_F(PickupTest, TakingACollectionItemMarksItInTheProfile)
{
    ASSERT_EQ(1, world->ProfileNew("tester"));
    // Starting from 2 shows that the pick-up adds one to the count and does not set it.
    world->collectionsFound = 2;
    // The definition's file name becomes the item's name, and that is the key written under
    // [collection].
    Make(ITEM_COLLECTION, "particleImg=Textures\\spark.tga\n", {0, 20, 0}, "artifact_3");
    Spawn("ParaKivKiv", {0, 20, 0});
    Tick(20);
    EXPECT_EQ(1, IniGetInt(world->GetProfile(), "collection", "artifact_3"));
    EXPECT_EQ(3, world->collectionsFound);
    EXPECT_EQ(1, FXCount());
    // The line the profile's file will hold, which the level's loader reads back.
    EXPECT_NE(std::string::npos, IniText(world->GetProfile()).find("[collection]\nartifact_3=1\n"));
    IniFile* again = IniOpenBytes("again.ini", IniText(world->GetProfile()));
    EXPECT_EQ(1, IniGetInt(again, "collection", "artifact_3"));
    IniClose(&again);
}

TEST_F(PickupTest, ACollectionItemTakenWithoutAProfileBurstsAndWritesNothing)
{
    ASSERT_EQ(nullptr, world->GetProfile());
    Item* item = Make(ITEM_COLLECTION, "particleImg=Textures\\spark.tga\n", {0, 20, 0});
    Spawn("ParaKivKiv", {0, 20, 0});
    Tick(20);
    // Only one frame has run, so the item is flagged but not yet deleted and its pointer can still
    // be read.
    EXPECT_TRUE(item->flags & EF_DEAD);
    EXPECT_EQ(0, world->collectionsFound);
    EXPECT_EQ(1, FXCount());
}

TEST_F(PickupTest, AnItemWithoutAModelIsNotLoaded)
{
    struct Case
    {
        const char* text;
        const char* log;
    } cases[] = {
        {"[main]\nflag=0\n", "Creature::LoadModel: Unable to load model"},
        {"[main]\nmodel=Models\\none.ms3d\n", "Creature::LoadModel: Unable to load model"},
        {"[main]\nmodel=..\\..\\kiv.ms3d\n", "Creature::LoadModel: Unable to load model"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The log is compared as a whole below, so lines of an earlier case must be gone.
        ErrorLogClear();
        Definition("bare", c.text);
        ResourceItem item;
        EXPECT_EQ(0, item.Load("bare"));
        EXPECT_EQ(nullptr, item.GetModel());
        EXPECT_EQ(Log(), std::vector<std::string>{c.log});
    }
    ErrorLogClear();
    ResourceItem item;
    EXPECT_EQ(0, item.Load("nowhere"));
    // Without a definition file the load stops there: no model error follows the first line.
    EXPECT_EQ(Log(), std::vector<std::string>{"Creature::Load: Data File Not Found"});
}

TEST_F(PickupTest, TheMapsItemsThatCannotBeMadeOrKeptAreLeftOut)
{
    Definition("gem", "[main]\nmodel=Models\\kiv.ms3d\n");
    Definition("bare", "[main]\nflag=0\n");
    std::string items;
    // Seven blocks: gem twice, one whose definition has no model, and four whose names are
    // refused.
    for (const char* type : {"gem", "bare", "a=b", "[x]", "two words", "..\\gem", "gem"})
        items += Block("Item", MapKey("ID", "collection") + MapKey("type", type) +
                                   MapKey("origin", "0 0 40"));
    std::string path = Map("items.bsp", MapFixtureRoom("", items));
    ASSERT_TRUE(world->MapLoad(path.c_str()));
    // The two gems and the one without a model count; the refused names do not.
    EXPECT_EQ(3, world->collectionsInLevel);
    int made = 0;
    for (const char* name : {"gem", "bare"})
        if (IDPoolGet<CollectionItem>(EntityFind(name))) made++;
    // This counts names that can be found, not entities, so the two gems add one and bare adds
    // nothing.
    EXPECT_EQ(1, made);
    int refused = 0, noModel = 0;
    for (const std::string& line : Log())
    {
        // A search from position 0 that returns 0 means the line starts with this text; what
        // follows it may differ for each name.
        refused += line.rfind("WorldEntityLoadItem: Refused collection name", 0) == 0;
        noModel += line == "Creature::LoadModel: Unable to load model";
    }
    EXPECT_EQ(4, refused);
    EXPECT_EQ(1, noModel);
}

TEST(ItemNames, OnlyNamesTheProfileReadsBackAreKept)
{
    for (const char* good : {"artifact_1", "Crate-2", "egg.gold", "x"})
        EXPECT_TRUE(ItemCollectionNameIsValid(good)) << good;
    // An equals sign would end the key early, a bracket could pass for a section header and a line
    // break would split the entry.
    for (const char* bad : {"", "a=b", "[x]", "x]", "two words", "a\nb", "a\\b", "a/b", "\tx"})
        EXPECT_FALSE(ItemCollectionNameIsValid(bad)) << bad;
    // The longest name kept is 255 characters; one more is refused.
    EXPECT_TRUE(ItemCollectionNameIsValid(std::string(255, 'a').c_str()));
    EXPECT_FALSE(ItemCollectionNameIsValid(std::string(256, 'a').c_str()));
    EXPECT_FALSE(ItemCollectionNameIsValid(nullptr));
}

TEST_F(PickupTest, TheDemosLoveAndCareAreItemsOfTheGamesOwnModels)
{
    ASSERT_TRUE(AssembleDemoRun(dir.path()));
    // Definitions registered earlier are dropped, so that love and care can only come from the
    // files just put in place.
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    KivKiv* taker = Spawn("KivKivTug", {0, 20, 0});
    world->love = world->care = 0;
    const struct
    {
        const char* file;
        // The world's totals are not reset between the cases, so the second row still holds the 1
        // love of the first.
        uint16_t love, care;
    } cases[] = {{"love", 1, 0}, {"care", 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        FXDestroyAll();
        ResourceItem* item = new ResourceItem();
        ASSERT_EQ(1, item->Load(c.file));
        // About a creature's hand high: it bobs within reach of every kind.
        EXPECT_GT(item->box.radius, 2);
        EXPECT_LT(item->box.radius, 8);
        EXPECT_NE(nullptr, item->burst);
        item->SetPosition(taker->GetPosition());
        item->SetBobRange();
        Tick(20);
        EXPECT_TRUE(item->flags & EF_DEAD);
        EXPECT_EQ(c.love, world->love);
        EXPECT_EQ(c.care, world->care);
        EXPECT_EQ(1, FXCount());
        // This frame deletes the taken item before the next one is made.
        Tick(20);
    }
}

TEST_F(PickupTest, AMapsItemFloatsInPlayWithinItsBobRange)
{
    Definition("gem", "[main]\nmodel=Models\\kiv.ms3d\n[special]\nlove=2\n");
    // Map z 40 is 40 units over the room's floor; play pulls everything else down.
    std::string path =
        Map("float.bsp",
            MapFixtureRoom("", Block("Item", MapKey("ID", "resource") + MapKey("type", "gem") +
                                                 MapKey("origin", "256 256 40"))));
    ASSERT_TRUE(world->MapLoad(path.c_str()));
    ResourceItem* gem = IDPoolGet<ResourceItem>(EntityFind("gem"));
    ASSERT_NE(nullptr, gem);
    float low = 1e9f, high = -1e9f;
    for (int f = 0; f < 150; ++f)
    {
        // Whole frames of play are run here, not the entities alone, so the level and its downward
        // pull take part.
        Frame(20);
        low = std::min(low, gem->GetPosition().y);
        high = std::max(high, gem->GetPosition().y);
    }
    // The range is 40 plus and minus 4. An item can overshoot a bound by up to one step of 0.3,
    // which the tolerance of 0.35 allows for.
    EXPECT_NEAR(36, low, 0.35f);
    EXPECT_NEAR(44, high, 0.35f);
}

TEST_F(PickupTest, ACollectibleTakenIsNotPlacedAgainWhenTheLevelIsPlayedAgain)
{
    ASSERT_EQ(1, world->ProfileNew("tester"));
    Definition("crystal_1", "[main]\nmodel=Models\\kiv.ms3d\n");
    std::string path = Map(
        "gems.bsp",
        MapFixtureRoom("", Block("Item", MapKey("ID", "collection") + MapKey("type", "crystal_1") +
                                             MapKey("origin", "256 256 40"))));
    ASSERT_TRUE(world->MapLoad(path.c_str()));
    EXPECT_EQ(1, world->collectionsInLevel);
    EXPECT_EQ(0, world->collectionsFound);
    CollectionItem* gem = IDPoolGet<CollectionItem>(EntityFind("crystal_1"));
    ASSERT_NE(nullptr, gem);
    // The item's position is read before the frame runs, while the pointer is sure to be valid.
    Spawn("ChiKiv", gem->GetPosition());
    Frame(20);
    EXPECT_EQ(1, world->collectionsFound);
    ASSERT_TRUE(world->MapLoad(path.c_str()));
    // Loading counts the level anew: the item found before is still part of the total although it
    // is not placed.
    EXPECT_EQ(1, world->collectionsInLevel);
    EXPECT_EQ(1, world->collectionsFound) << "found before";
    ObjectID again = EntityFind("crystal_1");
    EXPECT_EQ(nullptr, IDPoolGetObject(&again));
}
