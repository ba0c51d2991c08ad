// The 2D images a test drew, read back from the recording device: each sprite
// of the batch as its texture, its rectangle in pixels and its colour.
#pragma once
#include <string>
#include <vector>

#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "sys/d3dx/d3dxsprite.h"

struct SpriteQuad
{
    const D9Texture* texture;
    float x, y, w, h;
    D9Color color;
    bool Is(const Texture* t) const { return t && texture == t->texture; }
};

// Every sprite drawn since the device's record was last cleared, in order.
inline std::vector<SpriteQuad> SpriteQuads()
{
    std::vector<SpriteQuad> out;
    for (const D9DrawRecord& d : D9RecordDraws(GFXDevice()))
    {
        if (!d.userPointer || d.stride != sizeof(D9XSprite::Vertex)) continue;
        const D9XSprite::Vertex* v = (const D9XSprite::Vertex*)d.vertices.data();
        size_t n = d.vertices.size() / sizeof(D9XSprite::Vertex);
        for (size_t i = 0; i + 6 <= n; i += 6)
        {
            // Corners lie half a pixel up and left of the rectangle asked for.
            const D9XSprite::Vertex& tl = v[i];
            const D9XSprite::Vertex& br = v[i + 2];
            out.push_back(
                {d.textures[0], tl.x + 0.5f, tl.y + 0.5f, br.x - tl.x, br.y - tl.y, tl.color});
        }
    }
    return out;
}

// The sprites of one texture.
inline std::vector<SpriteQuad> SpriteQuadsOf(const Texture* t)
{
    std::vector<SpriteQuad> out;
    for (const SpriteQuad& q : SpriteQuads())
        if (q.Is(t)) out.push_back(q);
    return out;
}
