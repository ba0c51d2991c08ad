// The Item blocks of a compiled level read into their settings, and the
// level's count of collection items with the ones the profile has found.
#include "entities_loaders_testing.h"
#include "game/entities/item.h"

TEST_F(LoadersTest, CollectionItemsAreCountedAndTheOnesFoundBeforeCountAsFound)
{
    EXPECT_EQ(2, world->collectionsInLevel);
    EXPECT_EQ(1, world->collectionsFound);
}

TEST_F(LoadersTest, Items)
{
    struct Case
    {
        int n;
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
    world->profile = nullptr;
    ItemSettings s;
    WorldEntityReadItem(world, Def("Item", 1), &s);
    EXPECT_FALSE(s.collected);
}
