/*
 * Hands out handles for objects and turns them back into pointers, without owning the objects.
 * Slots sit in blocks of 32, and a handle pairs a slot's index with the serial given at
 * allocation. Freed slots are reused under a new serial, so an old handle finds null instead of
 * the new occupant. All calls share the static tables without locking.
 */
#include "platform/core/idpool.h"

#include <cstdlib>
#include <cstring>

struct _IDSlot
{
    void* object;
    uint64_t serial;
};

struct _IDBlock
{
    uint32_t used; // bit i set: slot i in use
    _IDSlot slots[32];
};

static _IDBlock** s_blocks;
static int s_capacity;
static int s_blockCount;
static int s_live;
static uint64_t s_serial = 1; // never restarts, not even after IDPoolClear

void IDPoolAlloc(void* object, ObjectID* out)
{
    _IDBlock* block = nullptr;
    int blockNo = 0;
    // Equality means every slot is taken. Otherwise some block has a clear bit, so the search
    // below must find one; s_live therefore has to match the used bits exactly.
    if (s_live == s_blockCount * 32)
    {
        if (s_blockCount == s_capacity)
        {
            // Grows one entry at a time; blocks themselves never move.
            _IDBlock** grown = (_IDBlock**)calloc((size_t)s_capacity + 1, sizeof(_IDBlock*));
            if (s_blocks) memcpy(grown, s_blocks, sizeof(_IDBlock*) * (size_t)s_capacity);
            free(s_blocks);
            s_blocks = grown;
            s_capacity++;
        }
        block = (_IDBlock*)calloc(1, sizeof(_IDBlock));
        blockNo = s_blockCount;
        s_blocks[s_blockCount++] = block;
    }
    else
    {
        for (blockNo = 0; blockNo < s_blockCount; ++blockNo)
            if (s_blocks[blockNo]->used != 0xFFFFFFFFu)
            {
                block = s_blocks[blockNo];
                break;
            }
    }
    // Picks the lowest free slot: used 0x7 gives bit 3. The block can't be full here, which
    // matters because the builtin is undefined for zero.
    int bit = __builtin_ctz(~block->used);
    block->used |= 1u << bit;
    block->slots[bit].object = object;
    s_serial++;
    block->slots[bit].serial = s_serial;
    out->serial = s_serial;
    // Block 2, bit 5 becomes index 69; IDPoolFind splits it back with 69 >> 5 = 2 and 69 & 31 = 5.
    out->index = (uint32_t)blockNo * 32u + (uint32_t)bit;
    s_live++;
}

void* IDPoolFind(uint32_t index, uint64_t* outSerial)
{
    uint32_t blockNo = index >> 5, bit = index & 31u;
    if (blockNo >= (uint32_t)s_blockCount) return nullptr;
    _IDBlock* block = s_blocks[blockNo];
    if (!(block->used & (1u << bit))) return nullptr;
    if (outSerial) *outSerial = block->slots[bit].serial;
    return block->slots[bit].object;
}

void* IDPoolGetObject(const ObjectID* id)
{
    if (!id) return nullptr;
    uint64_t serial = 0;
    void* object = IDPoolFind(id->index, &serial);
    if (!object || serial != id->serial) return nullptr;
    return object;
}

void IDPoolFree(const ObjectID* id)
{
    uint32_t blockNo = id->index >> 5, bit = id->index & 31u;
    // After IDPoolClear the slot is gone already; objects outliving the pool free nothing.
    if (blockNo >= (uint32_t)s_blockCount) return;
    _IDBlock* block = s_blocks[blockNo];
    // The serial must match too, or a second free through an old handle would release the slot's
    // new occupant and upset s_live.
    if (!(block->used & (1u << bit)) || block->slots[bit].serial != id->serial) return;
    block->used &= ~(1u << bit);
    s_live--;
}

void IDPoolClear()
{
    for (int i = 0; i < s_blockCount; ++i) free(s_blocks[i]);
    free(s_blocks);
    s_blocks = nullptr;
    s_capacity = s_blockCount = s_live = 0;
}

int IDPoolLiveCount()
{
    return s_live;
}

int IDPoolBlockCount()
{
    return s_blockCount;
}
