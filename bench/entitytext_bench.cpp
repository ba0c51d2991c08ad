// A level's entity text filed in class order: 40,000 blocks handed over as the
// BSP loader hands them, then read in load order, once with the blocks already
// in class order and once in the reverse order, which is the worst an
// insertion into one ordered list could meet.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/world/mapentity.h"

namespace
{

const int kBlocks = 40000;

// The blocks' texts without braces, classes 1 to 22 (the loaders' rows) in runs of equal size,
// rising or falling.
std::vector<std::string> _Blocks(bool reversed)
{
    const int classes = EntitySpawnCount - 2; // neither row 0 nor "worldspawn"
    std::vector<std::string> blocks;
    blocks.reserve(kBlocks);
    for (int n = 0; n < kBlocks; ++n)
    {
        int row = 1 + (int)((long long)n * classes / kBlocks);
        if (reversed) row = classes + 1 - row;
        blocks.push_back("\"classname\" \"" + std::string(EntitySpawnTable[row].classname) +
                         "\"\n\"ID\" \"block_" + std::to_string(n) +
                         "\"\n\"origin\" \"10 20 30\"\n");
    }
    return blocks;
}

void BM_EntityTextInClassOrder(benchmark::State& state, bool reversed)
{
    const std::vector<std::string> blocks = _Blocks(reversed);
    for (auto _ : state)
    {
        for (const std::string& b : blocks) WorldEntityParse(b.c_str(), nullptr, nullptr);
        int last = 0;
        for (const EntityDef& d : ParsedEntities)
        {
            if (d.classIndex < last) state.SkipWithError("out of class order");
            last = d.classIndex;
        }
        benchmark::DoNotOptimize(last);
        ParsedEntities.clear();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

} // namespace

BENCHMARK_CAPTURE(BM_EntityTextInClassOrder, blocks_40000_in_order, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EntityTextInClassOrder, blocks_40000_reversed, true)
    ->Unit(benchmark::kMillisecond);
