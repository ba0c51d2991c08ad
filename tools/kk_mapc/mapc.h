// kk_mapc, the level compiler: turns a level drawn in the Quake ".map" text
// format into a version-46 Quake III BSP file that the game loads.
// Reads the standard and the Valve 220 brush formats. Left out: patches and
// "brushDef" brush primitives (skipped with a warning), detail brushes (every
// brush is structural), curved surfaces, fog and the light grid.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MapCompileOptions
{
    std::string textureDir; // folder whose images give the texture sizes; empty: 64 x 64 each
    int blockSize = 1024;   // the world is first cut on this grid (x and y), so no leaf grows huge
    bool lighting = true;   // false: every face full bright (quick test builds)
    bool warningsFail = false; // true: a warning fails the compile, as the demo levels' build does
};

// Compiles map text into BSP bytes; warnings and errors (with line numbers) go to log. 1 or 0.
int MapCompile(const std::string& mapText, const MapCompileOptions& options,
               std::vector<uint8_t>* bsp, std::string* log);
// The same from a file to a file.
int MapCompileFile(const char* mapPath, const char* bspPath, const MapCompileOptions& options,
                   std::string* log);
