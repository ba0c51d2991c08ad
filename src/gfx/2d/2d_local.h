// The 2D module's own helpers, shared by its files and its tests.
#pragma once
#include "sys/d3d/d3d.h"

class D9XSprite;
struct Font;
struct Texture;

// The texture cache.
Texture* _TextureFind(const char* path); // the cached texture of this path (any case), or null
D9Result _TextureLoad(Texture* texture);

// Blits: the sprite batch, the blit shader and the two quads.
int _TextureInitVtxBuff();
int _TextureVSInit();
void _TextureFreeVtxBuff();
D9XSprite* _TextureSprite(); // the shared 2D batch that GFXBeginSprite opens

D9Result _FontInitDevice(Font* font);

// A tile of the screen capture; null outside the grid or when released.
Texture* _GFXScreenCaptureTile(int row, int column);

// Solid pre-transformed shapes (filled rectangles, the fade quad) wind anticlockwise on screen
// and carry no texture coordinates: while one of these lives, stage 0 has no texture and
// nothing is culled; the two states are put back when it goes.
class _GFX2DPlainDraw
{
public:
    explicit _GFX2DPlainDraw(D9Device* dev);
    ~_GFX2DPlainDraw();

private:
    D9Device* m_dev;
    D9Texture* m_texture = nullptr;
    uint32_t m_cull = D9CULL_CCW;
};

class BitmapFont;
// Word wrapping: where each word of the text goes in the box (FontPrintWrapped prints them there).
void _FontWrap(BitmapFont* font, float left, float top, float right, float bottom, const char* text,
               void (*place)(const char* word, float x, float y, void* user), void* user);
