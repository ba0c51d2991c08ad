// The Block blocks of a compiled level read into their settings.
#include "entities_loaders_testing.h"
#include "game/entities/block.h"

TEST_F(LoadersTest, Blocks)
{
    struct BlockCase
    {
        int n;
        const char* debris;
        bool pushable;
    } blocksCases[] = {{0, "Main\\Models\\debris.ms3d", true}, {1, "", false}, {2, "", false}};
    for (const BlockCase& c : blocksCases)
    {
        SCOPED_TRACE(c.n);
        BlockSettings s;
        WorldEntityReadBlock(world, Def("Block", c.n), &s);
        EXPECT_EQ(c.debris, s.debrisModel);
        EXPECT_EQ(c.pushable, s.pushable);
    }
}
