// Vertex and index buffer storage of the meshes.
#include "gfx/scene/scene_local.h"

#include <cstdlib>

// Until the meshes draw through the graphics device, a buffer is its bytes in memory.
struct _MeshBuffer
{
    uint32_t bytes;
    uint8_t* data;
};

_MeshBuffer* _MeshBufferCreate(uint32_t bytes)
{
    if (bytes == 0) return nullptr;
    _MeshBuffer* b = (_MeshBuffer*)std::calloc(1, sizeof(_MeshBuffer));
    if (!b) return nullptr;
    b->data = (uint8_t*)std::calloc(bytes, 1);
    if (!b->data)
    {
        std::free(b);
        return nullptr;
    }
    b->bytes = bytes;
    return b;
}

int _MeshBufferLock(_MeshBuffer* b, uint32_t, void** out)
{
    *out = b->data;
    return 1;
}

void _MeshBufferUnlock(_MeshBuffer*) {}

void _MeshBufferRelease(_MeshBuffer* b)
{
    if (!b) return;
    std::free(b->data);
    std::free(b);
}
