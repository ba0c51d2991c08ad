// What the level shows: vertex colours or lightmaps, and the leaf and texture lookups.
#include "gfx/level/qbsp/qbsp_local.h"

void QBSPUseVertexColors(QBSP* level, bool on)
{
    if (!level || !level->vertices) return;
    for (int i = 0; i < level->vertexCount; i++)
    {
        const uint8_t* c = level->vertexColors + (size_t)i * 4;
        uint32_t a = (uint32_t)c[3] << 24;
        level->vertices[i].diffuse =
            on ? a | ((uint32_t)c[0] << 16) | ((uint32_t)c[1] << 8) | c[2] : a | 0xFFFFFFu;
    }
    if (on)
        level->flags |= QBSP_VERTEXCOLORS;
    else
        level->flags &= ~QBSP_VERTEXCOLORS;
}

int QBSPFindLeaf(QBSP* level, const vec3* point)
{
    if (!level || !point) return 0;
    int node = 0;
    while (node >= 0)
    {
        const QBSPNode& n = level->nodes[node];
        const QBSPPlane& p = level->planes[n.plane];
        float d = p.normal.x * point->x + p.normal.y * point->y + p.normal.z * point->z - p.dist;
        node = n.children[d >= 0 ? 0 : 1];
    }
    return -(node + 1);
}

Texture* QBSPGetTexture(QBSP* level, int slot)
{
    if (!level || slot < 0 || slot >= level->textureCount) return nullptr;
    return level->textures[slot].texture;
}
