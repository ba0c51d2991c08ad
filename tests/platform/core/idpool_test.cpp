/*
 * Checks how objects derived from IDObject get a slot and a serial in one shared pool, and how
 * handles lead back to them. Constructing an object takes a slot and destroying it frees the slot;
 * IDPoolGet resolves an ObjectID only while its index and serial both match, and then checks the
 * class.
 */
#include "platform/core/idpool.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct Thing : IDObject
{
    int value = 0;
};

class IDPoolTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The objects go before the pool is cleared, so they give back their own slots and the
        // next test starts at index 0.
        things.clear();
        IDPoolClear();
    }
    std::vector<std::unique_ptr<Thing>> things;
};

TEST_F(IDPoolTest, The33rdObjectOpensASecondBlock)
{
    // A block holds 32 slots: indexes 0 to 31 fill the first, and index 32 needs another.
    for (int i = 0; i < 33; ++i) things.push_back(std::make_unique<Thing>());
    EXPECT_EQ(things[0]->id.index, 0u);
    EXPECT_EQ(things[32]->id.index, 32u);
    EXPECT_EQ(IDPoolBlockCount(), 2);
    EXPECT_EQ(IDPoolLiveCount(), 33);
    for (auto& t : things) EXPECT_EQ(IDPoolGet<Thing>(t->id), t.get());
}

TEST_F(IDPoolTest, AFreedSlotIsReusedWithANewSerialAndTheOldHandleGoesStale)
{
    for (int i = 0; i < 8; ++i) things.push_back(std::make_unique<Thing>());
    ObjectID old = things[5]->id;
    things[5].reset();
    EXPECT_EQ(IDPoolGetObject(&old), nullptr);
    auto fresh = std::make_unique<Thing>();
    EXPECT_EQ(fresh->id.index, 5u);
    // The index is the same as before, so the serial alone tells the old handle from the new one.
    EXPECT_GT(fresh->id.serial, old.serial);
    EXPECT_EQ(IDPoolGetObject(&old), nullptr);
    EXPECT_EQ(IDPoolGet<Thing>(fresh->id), fresh.get());
}

TEST_F(IDPoolTest, HandlesOutOfRangeAndTheNullIdResolveToNothing)
{
    things.push_back(std::make_unique<Thing>()); // slot 0 in use
    // The serial is a live one, so the index alone must make this lookup fail.
    ObjectID far = {1000, things[0]->id.serial};
    EXPECT_EQ(IDPoolGetObject(&far), nullptr);
    EXPECT_EQ(IDPoolGetObject(&NULL_OBJECTID), nullptr);
    EXPECT_EQ(IDPoolGetObject(nullptr), nullptr);
}

TEST_F(IDPoolTest, SerialsNeverRestartAfterClear)
{
    things.push_back(std::make_unique<Thing>());
    uint64_t before = things[0]->id.serial;
    EXPECT_GE(before, 2u);
    things.clear();
    IDPoolClear();
    EXPECT_EQ(IDPoolBlockCount(), 0);
    Thing after;
    EXPECT_GT(after.id.serial, before);
    EXPECT_EQ(after.id.index, 0u);
}

TEST_F(IDPoolTest, AnObjectThatOutlivesTheClearDoesNotFreeAnotherSlot)
{
    auto survivor = std::make_unique<Thing>();
    IDPoolClear();
    Thing newcomer; // takes index 0 again
    // Both objects have index 0, so a release that went by index alone would free the newcomer's
    // slot.
    survivor.reset();
    EXPECT_EQ(IDPoolGet<Thing>(newcomer.id), &newcomer);
    EXPECT_EQ(IDPoolLiveCount(), 1);
}

// A class that stands for one kind of Thing, as an entity class stands for a type and subtype.
struct RedThing : Thing
{
    // IDPoolGet<RedThing> asks this besides checking the class, so painted, with value 2, resolves
    // as a Thing but not as a RedThing.
    static bool IsKind(const RedThing* t) { return t->value == 1; }
};
struct Stranger : IDObject
{
};

TEST_F(IDPoolTest, AHandleBecomesAClassOnlyWhenItIsThatClassAndKind)
{
    Stranger stranger;
    RedThing red, painted;
    red.value = 1;
    painted.value = 2; // a RedThing whose kind says otherwise
    struct Case
    {
        const char* what;
        ObjectID id;
        bool asThing, asRed;
    } cases[] = {
        {"another class", stranger.id, false, false},
        {"the class and its kind", red.id, true, true},
        {"the class, another kind", painted.id, true, false},
        {"the null handle", NULL_OBJECTID, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.asThing, IDPoolGet<Thing>(c.id) != nullptr);
        EXPECT_EQ(c.asRed, IDPoolGet<RedThing>(c.id) != nullptr);
    }
}
