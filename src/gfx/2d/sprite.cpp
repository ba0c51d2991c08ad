// Sprite sheets: frames, states, stepping and drawing.
#include "gfx/2d/sprite.h"

#include "gfx/2d/sprite_local.h"
#include "gfx/2d/texture.h"
#include "platform/core/errorlog.h"

// Whether every frame rectangle of the sheet, corners included, lies within
// SPRITE_MAX_COORD of the texture's corner: worked out before any rectangle is.
static bool _SpriteSheetFits(int frameCount, int frameWidth, int frameHeight, int perRow,
                             GFXPoint origin)
{
    // With at most 65536 frames of at most 65536 texels a side, the products below reach 2^32 at
    // most, which int64_t holds and a 32-bit int would not.
    if (frameWidth > SPRITE_MAX_SIZE || frameHeight > SPRITE_MAX_SIZE) return false;
    int64_t cols = perRow < frameCount ? perRow : frameCount;
    // Rounds up so that a part-filled last row counts: 10 frames at 4 a row give 9 / 4 + 1 = 3
    // rows. perRow must already be at least 1, which SpriteCreate sees to.
    int64_t rows = (frameCount - 1) / perRow + 1;
    int64_t right = (int64_t)origin.x + cols * frameWidth;
    int64_t bottom = (int64_t)origin.y + rows * frameHeight;
    return origin.x >= -SPRITE_MAX_COORD && origin.y >= -SPRITE_MAX_COORD &&
           right <= SPRITE_MAX_COORD && bottom <= SPRITE_MAX_COORD;
}

Sprite* SpriteCreate(Texture* texture, int frameCount, int frameWidth, int frameHeight,
                     double delayMs, int perRow, const GFXPoint* origin, int stateCount,
                     const int states[][3])
{
    if (!texture) return nullptr;
    bool ok = frameCount > 0 && frameCount <= SPRITE_MAX_FRAMES && frameWidth > 0 &&
              frameHeight > 0 && stateCount > 0 && stateCount <= SPRITE_MAX_STATES && states;
    // Entries are read only while ok holds, so never through a null table. All three columns must
    // be frame indices, the third being the state's starting frame.
    for (int i = 0; ok && i < stateCount; i++)
        for (int k = 0; k < 3; k++) ok = ok && states[i][k] >= 0 && states[i][k] < frameCount;
    if (!ok)
    {
        // Drawing or stepping would read frames that the sheet does not have.
        ErrorLogAdd("SpriteCreate", "Sprite sizes, counts or states out of range");
        return nullptr;
    }
    if (perRow < 1) perRow = (int)TextureGetWidth(texture) / frameWidth;
    if (perRow < 1) perRow = 1; // a texture narrower than one frame
    GFXPoint at = origin ? *origin : GFXPoint{0, 0};
    if (!_SpriteSheetFits(frameCount, frameWidth, frameHeight, perRow, at))
    {
        // The frame rectangles would not fit in their coordinates.
        ErrorLogAdd("SpriteCreate", "Sprite frames reach beyond any texture");
        return nullptr;
    }
    // Value-initialised, so the sheet starts in state 0. The texture reference is taken only now,
    // so the refusals above have nothing to give back.
    Sprite* s = new Sprite{};
    s->texture = TextureAddRef(texture);
    s->frameCount = frameCount;
    s->stateCount = stateCount;
    s->frameWidth = frameWidth;
    s->frameHeight = frameHeight;
    s->perRow = perRow;
    s->origin = at;
    TimerInit(&s->timer, delayMs);
    s->frames.resize(frameCount);
    // Frames run left to right, then down. With origin (8, 0), 32 x 32 frames and 4 a row, frame 5
    // is column 1, row 1: left 40, top 32, right 72, bottom 64.
    for (int i = 0; i < frameCount; i++)
    {
        D9WinRect& r = s->frames[i];
        r.left = s->origin.x + frameWidth * (i % s->perRow);
        r.top = s->origin.y + frameHeight * (i / s->perRow);
        r.right = r.left + frameWidth;
        r.bottom = r.top + frameHeight;
    }
    s->states.resize(stateCount);
    for (int i = 0; i < stateCount; i++) s->states[i] = {states[i][0], states[i][1], states[i][2]};
    return s;
}

Sprite* SpriteLoad(Texture* texture, int perRow, const GFXPoint* origin, const char* path)
{
    SpriteFileInfo info;
    if (!_SpriteReadFile(path, &info)) return nullptr;
    std::vector<int> states(info.first.size() * 3);
    for (size_t i = 0; i < info.first.size(); i++)
    {
        states[i * 3] = info.first[i];
        states[i * 3 + 1] = info.last[i];
        states[i * 3 + 2] = 0;
    }
    // The flat vector holds three consecutive ints per state, the layout the cast expects. It need
    // only outlive this call, as SpriteCreate copies the values.
    return SpriteCreate(texture, info.frameCount, info.frameWidth, info.frameHeight, info.delay,
                        perRow, origin, (int)info.first.size(), (const int(*)[3])states.data());
}

void SpriteDestroy(Sprite** sprite)
{
    if (!sprite || !*sprite) return;
    TextureRelease(&(*sprite)->texture);
    delete *sprite;
}

void SpriteUpdate(Sprite* sprite)
{
    if (!sprite || !TimerExpired(&sprite->timer)) return;
    SpriteState& st = sprite->states[sprite->state];
    // Moves at most one frame per call. With first 2 and last 4, frame 4 becomes 5, which is past
    // last, and returns to 2.
    if (++st.current > st.last) st.current = st.first;
}

int SpriteSetState(Sprite* sprite, int state)
{
    if (!sprite || state < 0 || state >= sprite->stateCount) return SPRITE_BADSTATE;
    sprite->state = state;
    // Rewinds even when this state is already current, so choosing it again before every update
    // keeps restarting the animation.
    sprite->states[state].current = sprite->states[state].first;
    return 1;
}

uint64_t SpriteGetFrameSize(const Sprite* sprite)
{
    if (!sprite) return 0;
    // Going through uint32_t keeps a sign from spreading into the other half. A 64 x 32 frame
    // gives 0x0000002000000040.
    return (uint64_t)(uint32_t)sprite->frameWidth | (uint64_t)(uint32_t)sprite->frameHeight << 32;
}

void SpriteDraw(Sprite* sprite, const float position[2], float width, float height,
                const D9Color* color, float angle)
{
    if (!sprite || !position) return;
    const SpriteState& st = sprite->states[sprite->state];
    TextureBltStretch(sprite->texture, position[0], position[1], width, height,
                      &sprite->frames[st.current], color, angle);
}
