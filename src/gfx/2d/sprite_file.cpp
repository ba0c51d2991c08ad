// ".spr" files: five kinds of line, read in a fixed order.
#include "gfx/2d/sprite_local.h"

#include "platform/core/errorlog.h"
#include "sys/files/files.h"

#include <climits>
#include <cstdio>
#include <string>

static int _SpriteRefuse(FILE* f, const char* path, const char* why)
{
    fclose(f);
    std::string msg = std::string(why) + ": " + (path ? path : "");
    ErrorLogAdd("SpriteLoad", msg.c_str());
    return 0;
}

// One "%ld" number of a line, which must fit an int: the runtime's "%d" would
// wrap a longer one into something that looks sound.
static bool _SpriteFits(long v, int* out)
{
    if (v < INT_MIN || v > INT_MAX) return false;
    *out = (int)v;
    return true;
}

int _SpriteReadFile(const char* path, SpriteFileInfo* out)
{
    FILE* f = SysFileOpen(path, "rt");
    if (!f) return 0;
    long w = 0, h = 0, delay = 0, frames = 0, states = 0;
    if (fscanf(f, "framesize x=%ld y=%ld\n", &w, &h) != 2 ||
        fscanf(f, "aniDelay=%ld\n", &delay) != 1 || fscanf(f, "numFrames=%ld\n", &frames) != 1 ||
        fscanf(f, "numStates=%ld\n", &states) != 1)
        return _SpriteRefuse(f, path, "Malformed sprite file");
    if (!_SpriteFits(w, &out->frameWidth) || !_SpriteFits(h, &out->frameHeight) ||
        !_SpriteFits(delay, &out->delay) || !_SpriteFits(frames, &out->frameCount))
        return _SpriteRefuse(f, path, "Sprite sizes or counts out of range");
    // A zero frame size would divide the sheet's width; counts drive allocations; the
    // frame rectangles must fit in their coordinates.
    if (out->frameWidth < 1 || out->frameHeight < 1 || out->frameWidth > SPRITE_MAX_SIZE ||
        out->frameHeight > SPRITE_MAX_SIZE || out->frameCount < 1 ||
        out->frameCount > SPRITE_MAX_FRAMES || states < 1 || states > SPRITE_MAX_STATES)
        return _SpriteRefuse(f, path, "Sprite sizes or counts out of range");
    out->first.resize(states);
    out->last.resize(states);
    for (long i = 0; i < states; i++)
    {
        long first = 0, last = 0;
        if (fscanf(f, "State first=%ld last=%ld\n", &first, &last) != 2)
            return _SpriteRefuse(f, path, "Malformed sprite file");
        if (first < 0 || first >= out->frameCount || last < 0 || last >= out->frameCount)
            return _SpriteRefuse(f, path, "Sprite state outside its frames");
        out->first[i] = (int)first;
        out->last[i] = (int)last;
    }
    fclose(f);
    return 1;
}
