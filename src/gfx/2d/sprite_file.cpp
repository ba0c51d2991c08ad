// ".spr" files: five kinds of line, read in a fixed order.
#include "gfx/2d/sprite_local.h"

#include "platform/core/errorlog.h"
#include "sys/files/files.h"

#include <cstdio>
#include <string>

static int _SpriteRefuse(FILE* f, const char* path, const char* why)
{
    fclose(f);
    std::string msg = std::string(why) + ": " + (path ? path : "");
    ErrorLogAdd("SpriteLoad", msg.c_str());
    return 0;
}

int _SpriteReadFile(const char* path, SpriteFileInfo* out)
{
    FILE* f = SysFileOpen(path, "rt");
    if (!f) return 0;
    int states = 0;
    if (fscanf(f, "framesize x=%d y=%d\n", &out->frameWidth, &out->frameHeight) != 2 ||
        fscanf(f, "aniDelay=%d\n", &out->delay) != 1 ||
        fscanf(f, "numFrames=%d\n", &out->frameCount) != 1 ||
        fscanf(f, "numStates=%d\n", &states) != 1)
        return _SpriteRefuse(f, path, "Malformed sprite file");
    // A zero frame size would divide the sheet's width; counts drive allocations.
    if (out->frameWidth < 1 || out->frameHeight < 1 || out->frameCount < 1 ||
        out->frameCount > SPRITE_MAX_FRAMES || states < 1 || states > SPRITE_MAX_STATES)
        return _SpriteRefuse(f, path, "Sprite sizes or counts out of range");
    out->first.resize(states);
    out->last.resize(states);
    for (int i = 0; i < states; i++)
    {
        if (fscanf(f, "State first=%d last=%d\n", &out->first[i], &out->last[i]) != 2)
            return _SpriteRefuse(f, path, "Malformed sprite file");
        if (out->first[i] < 0 || out->first[i] >= out->frameCount || out->last[i] < 0 ||
            out->last[i] >= out->frameCount)
            return _SpriteRefuse(f, path, "Sprite state outside its frames");
    }
    fclose(f);
    return 1;
}
