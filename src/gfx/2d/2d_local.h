// The 2D module's own helpers, shared by its files and its tests.
#pragma once
#include "sys/d3d/d3d.h"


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
