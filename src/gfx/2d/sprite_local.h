// Sprite sheets: what a ".spr" file holds, read before a sheet is built.
#pragma once
#include <vector>

#define SPRITE_MAX_FRAMES 65536
#define SPRITE_MAX_STATES 65536
#define SPRITE_MAX_SIZE 65536      // texels of one frame across or down: more than any texture
#define SPRITE_MAX_COORD (1 << 28) // frame corners stay this close to the texture's corner

struct SpriteFileInfo
{
    int frameWidth, frameHeight; // texels
    int delay;                   // ms per frame
    int frameCount;
    std::vector<int> first, last; // one pair per state, state 0 first
};

// Reads a ".spr" file. 0 when it cannot be opened, or, with a log entry, when a line
// is missing or malformed, a number does not fit, a size or count is out of range,
// or a state names a frame outside the sheet.
int _SpriteReadFile(const char* path, SpriteFileInfo* out);
