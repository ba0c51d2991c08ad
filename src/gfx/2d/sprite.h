// Sprite sheets: flip-book animations cut from one texture in equal frames,
// grouped into numbered states (ranges of frames), stepped by a timer and
// drawn as stretched, optionally turned blits. Described by ".spr" files.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/timer.h"
#include "sys/d3d/d3d.h"

struct Texture;

#define SPRITE_BADSTATE 666 // SpriteSetState's answer for a state out of range

struct GFXPoint
{
    int32_t x, y;
};

struct SpriteState
{
    int first, last, current;
};

struct Sprite
{
    Texture* texture; // holds a reference
    Timer timer;      // period: the frame delay
    int frameCount, state, stateCount;
    int frameWidth, frameHeight, perRow;
    GFXPoint origin; // texel position of frame 0's top-left corner
    std::vector<D9WinRect> frames;
    std::vector<SpriteState> states;
};

// perRow below 1: texture width / frame width; origin null: (0, 0). Null when a size, count or
// state is out of range (logged) or without a texture.
Sprite* SpriteCreate(Texture* texture, int frameCount, int frameWidth, int frameHeight,
                     double delayMs, int perRow, const GFXPoint* origin, int stateCount,
                     const int states[][3]);
// Reads the ".spr" file and creates the sheet with every state at its first frame.
Sprite* SpriteLoad(Texture* texture, int perRow, const GFXPoint* origin, const char* path);
void SpriteDestroy(Sprite** sprite); // pointer not cleared
void SpriteUpdate(Sprite* sprite);   // the current state's next frame when the timer fires
int SpriteSetState(Sprite* sprite, int state);     // 1, or SPRITE_BADSTATE
uint64_t SpriteGetFrameSize(const Sprite* sprite); // width low, height high
// Inside the 2D batch: the current frame stretched to width x height at the position.
void SpriteDraw(Sprite* sprite, const float position[2], float width, float height,
                const D9Color* color, float angle);
