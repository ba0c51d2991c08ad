// D3DX sprite-batch stand-in: rectangles of textures drawn on the screen in
// pixels (y down), gathered and drawn together as pre-transformed quads. Begin
// saves the device states the batch changes and End puts them back; every
// flush sets the batch's own states again, so draws between sprites cannot
// leak into them. A sprite's corners are moved by the batch transform (row
// vectors) and shifted by half a pixel, so that texels land on pixels.
// Blending is always on: the game's fades draw sprites with alpha.
// Depth testing is off inside the batch, whose sprites all lie at depth 0.
// Left out: D9XSPRITE_OBJECTSPACE, D9XSPRITE_BILLBOARD and the sort flags.
#pragma once
#include <vector>

#include "sys/d3d/d3d.h"

#define D9XSPRITE_DONOTSAVESTATE 0x1
#define D9XSPRITE_DONOTMODIFY_RENDERSTATE 0x2
#define D9XSPRITE_ALPHABLEND 0x10

class D9XSprite
{
public:
    uint32_t AddRef();
    uint32_t Release();
    D9Result GetDevice(D9Device** out); // adds a reference
    D9Result Begin(uint32_t flags);
    // src null: the whole texture; center null: (0, 0, 0); position null: (0, 0, 0).
    D9Result Draw(D9Texture* texture, const D9WinRect* src, const D9Vector3* center,
                  const D9Vector3* position, D9Color color);
    D9Result Flush(); // draws what is gathered
    D9Result End();   // flushes, then restores the states saved by Begin
    D9Result SetTransform(const D9Matrix* m);
    D9Result GetTransform(D9Matrix* m);
    D9Result OnLostDevice();  // releases the saved states
    D9Result OnResetDevice(); // records them again

    struct Vertex // pre-transformed, 28 bytes
    {
        float x, y, z, rhw;
        D9Color color;
        float u, v;
    };

private:
    explicit D9XSprite(D9Device* device);
    ~D9XSprite();
    D9XSprite(const D9XSprite&) = delete;
    D9XSprite& operator=(const D9XSprite&) = delete;
    D9Result _MakeBlocks();
    void _ReleaseBlocks();
    friend D9Result D9XCreateSprite(D9Device* device, D9XSprite** out);
    // The stages of textured 2D drawing, as the sprite batch and the fonts set them: stage 0
    // modulates the texture by the vertex colour (colour and alpha) from texture coordinate set 0
    // untransformed, stage 1 and those after it off.
    void D9XSetTextured2DStages(D9Device* device);

    uint32_t m_refs = 1;
    D9Device* m_device;
    D9StateBlock* m_saved = nullptr; // the caller's values, captured at Begin
    D9StateBlock* m_draw = nullptr;  // the batch's own values
    D9Matrix m_transform;
    bool m_begun = false;
    uint32_t m_flags = 0;
    D9Texture* m_texture = nullptr; // of the gathered quads (referenced)
    std::vector<Vertex> m_vertices;
};

D9Result D9XCreateSprite(D9Device* device, D9XSprite** out);
// The stages of textured 2D drawing, as the sprite batch and the fonts set them: stage 0
// modulates the texture by the vertex colour (colour and alpha) from texture coordinate set 0
// untransformed, stage 1 and those after it off.
void D9XSetTextured2DStages(D9Device* device);
