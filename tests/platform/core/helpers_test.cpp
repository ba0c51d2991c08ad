/*
 * Checks the small helpers for reading whole files, drawing random integers and changing flag
 * bits.
 */
#include "platform/core/helpers.h"
#include "support/testing.h"
#include "sys/files/files.h"

#include <gtest/gtest.h>

TEST(Helpers, FileReadAllKeepsEveryByte)
{
    TempDir dir;
    // The explicit length keeps the zero byte and the c after it; without it the string would end
    // at b.
    const std::string bytes("a\r\nb\0c", 6);
    WriteFile(dir / "desc.txt", bytes);
    std::string out;
    ASSERT_EQ(FileReadAll((dir / "desc.txt").c_str(), out), 1);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(FileReadAll((dir / "none.txt").c_str(), out), 0);
}

TEST(Helpers, RandomIntStaysInItsRange)
{
    SysSrand(7);
    bool seen[3] = {};
    for (int i = 0; i < 200; ++i)
    {
        int r = RandomInt(0, 2);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 2);
        seen[r] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_EQ(RandomInt(6, 5), 5); // an empty range does not divide by zero
}

TEST(Helpers, FlagsSet)
{
    uint32_t flags = 0x5;
    // Setting 0x2 in 0x5 gives 0x7; clearing 0x5 from that leaves 0x2.
    FlagsSet(&flags, 0x2, true);
    EXPECT_EQ(flags, 0x7u);
    FlagsSet(&flags, 0x5, false);
    EXPECT_EQ(flags, 0x2u);
}
