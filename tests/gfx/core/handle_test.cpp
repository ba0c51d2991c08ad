// The graphics handle table and the result check.
#include <gtest/gtest.h>

#include "gfx/core/gfx_handle.h"

namespace
{

// Checks that a handle, a slot index paired with a serial, resolves only while that very
// allocation is live, and that GFXCheckError treats just a fixed set of codes as failures. The
// table is shared by the whole process, so each table test empties it afterwards. Serials carry on
// from one test to the next, which is why the tests compare them with each other and never with
// fixed numbers.
class HandleTable : public ::testing::Test
{
protected:
    void TearDown() override { GFXHandleClear(); }
};

TEST_F(HandleTable, SlotsAreReusedLowestFirstWithNewSerials)
{
    int objects[40];
    GFXHandle h[40];
    GFXHandleAlloc(&objects[0], &h[0]);
    EXPECT_EQ(h[0].index, 0u);
    uint64_t first = h[0].serial;
    // Indices 0 to 31 fill page 0, so index 32 is the first slot of page 1.
    for (int i = 1; i < 33; ++i) GFXHandleAlloc(&objects[i], &h[i]);
    // The 33rd live handle opens a second page.
    EXPECT_EQ(h[32].index, 32u);
    EXPECT_EQ(GFXHandlePageCount(), 2);
    EXPECT_EQ(h[32].serial, first + 32);
    GFXHandleFree(&h[5]);
    GFXHandle again;
    GFXHandleAlloc(&objects[39], &again);
    EXPECT_EQ(again.index, 5u); // page 0 again
    EXPECT_GT(again.serial, h[32].serial);
    EXPECT_EQ(GFXHandleResolve(&h[5]), nullptr); // the old handle is stale
    EXPECT_EQ(GFXHandleResolve(&again), &objects[39]);
    EXPECT_EQ(GFXHandleResolve(&h[32]), &objects[32]);
    uint64_t serial = 0;
    EXPECT_EQ(GFXHandleGet(5, &serial), &objects[39]);
    EXPECT_EQ(serial, again.serial);
    // Two pages cover indices 0 to 63, so 64 is the first index past the end.
    EXPECT_EQ(GFXHandleGet(64, nullptr), nullptr); // a page that does not exist
    // The serial is a live one, so only the index can make this handle fail.
    GFXHandle far = {1000, again.serial};
    EXPECT_EQ(GFXHandleResolve(&far), nullptr);
    EXPECT_EQ(GFXHandleResolve(&GFX_NULL_HANDLE), nullptr);
    // 33 allocated, one freed, one added.
    EXPECT_EQ(GFXHandleLiveCount(), 33);
}

TEST_F(HandleTable, AStaleFreeLeavesTheNewOwnerAlone)
{
    int a, b;
    GFXHandle ha, hb;
    GFXHandleAlloc(&a, &ha);
    GFXHandleFree(&ha);
    GFXHandleAlloc(&b, &hb); // same slot, new serial
    // Index 0 matches the new owner's slot; only the differing serial keeps this free from
    // removing b.
    GFXHandleFree(&ha);      // the old owner frees again
    EXPECT_EQ(GFXHandleResolve(&hb), &b);
    EXPECT_EQ(GFXHandleLiveCount(), 1);
}

TEST_F(HandleTable, SerialsNeverRestartAfterClear)
{
    int a;
    GFXHandle h1, h2;
    GFXHandleAlloc(&a, &h1);
    EXPECT_EQ(GFXHandleClear(), 0);
    EXPECT_EQ(GFXHandlePageCount(), 0);
    EXPECT_EQ(GFXHandleResolve(&h1), nullptr);
    GFXHandleAlloc(&a, &h2);
    EXPECT_EQ(h2.index, 0u);
    // Were the count to restart, h1 would match the reused slot 0 and resolve again.
    EXPECT_GT(h2.serial, h1.serial);
}

TEST(GFXCheckError, TheFixedListOfFailures)
{
    struct
    {
        D9Result code;
        bool failure;
    } cases[] = {
        {D9_OK, false},
        {D9OK_NOAUTOGEN, false},
        {(D9Result)0x88760001u, false}, // a failure code not on the list
        {D9ERR_WASSTILLDRAWING, false},
        {D9E_FAIL, true},
        {D9E_OUTOFMEMORY, true},
        {D9E_INVALIDARG, true},
        {D9ERR_OUTOFVIDEOMEMORY, true},
        {D9ERR_MOREDATA, true},
        {D9ERR_DEVICELOST, true},
        {D9ERR_DEVICENOTRESET, true},
        {D9ERR_INVALIDCALL, true},
        {D9ERR_CONFLICTINGTEXTUREPALETTE, true},
    };
    // The unlisted code 0x88760001 has its top bit set, as failure codes do, and still counts as
    // no failure, so a plain test of the sign would not pass here.
    for (auto c : cases)
        EXPECT_EQ(GFXCheckError(c.code, 1, "Error in a test"), c.failure) << std::hex << c.code;
}

} // namespace
