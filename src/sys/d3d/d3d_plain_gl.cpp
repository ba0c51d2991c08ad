// The measuring stick for the device: the same draws issued straight in GL,
// as a hand-written renderer would, on the GL backend's context and into its
// back buffer, with GL copies of the device's buffers and textures.
#include <cstring>

#include "sys/d3d/d3d_local.h"
#include "sys/d3d/d3d_translate.h"

static const uint32_t _D9_PLAIN_STRIDE = 24; // x, y, z, colour, u, v

struct D9PlainGL
{
    D9Device* device;
    GLuint vbo, ibo;
    uint64_t vertices, indices; // how many each buffer holds
    std::vector<GLuint> textures;
};

// GL no longer holds what the device set: its next draw sets everything again.
static void _D9PlainGLHandBack(D9Device* device)
{
    _D9DeviceData* d = _D9Access::Data(device);
    d->backend->ForgetState();
    d->dirty = _D9D_ALL;
    d->dirtyStages = d->dirtySamplers = 0xFF;
}

D9PlainGL* D9PlainGLCreate(D9Device* device, D9VertexBuffer* vb, D9IndexBuffer* ib,
                           D9Texture* const* textures, uint32_t count)
{
    if (!device || !vb || !ib || _D9Access::Data(device)->backendKind != D9BACKEND_GL)
        return nullptr;
    if (_D9Access::IndexFormat(ib) != D9FMT_INDEX16 || (count && !textures)) return nullptr;
    _D9Access::Data(device)->backend->Flush(); // what the device holds back is drawn first
    // Only four-byte texels are copied: any other texture would be read past its end.
    for (uint32_t k = 0; k < count; ++k)
        if (!textures[k] || _D9Access::Format(textures[k]) != D9FMT_A8R8G8B8) return nullptr;
    const std::vector<uint8_t>& v = _D9Access::Bytes(vb);
    const std::vector<uint8_t>& i = _D9Access::Bytes(ib);
    D9PlainGL* p = new D9PlainGL{device, 0, 0, v.size() / _D9_PLAIN_STRIDE, i.size() / 2, {}};
    glGenBuffers(1, &p->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, p->vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)v.size(), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &p->ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)i.size(), i.data(), GL_STATIC_DRAW);
    for (uint32_t k = 0; k < count; ++k)
    {
        // Level 0 of an A8R8G8B8 texture, sampled linearly.
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        const auto& l0 = _D9Access::Levels(textures[k])[0];
        glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(l0.pitch / 4));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)l0.width, (GLsizei)l0.height, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, _D9Access::LevelBits(textures[k], 0));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        p->textures.push_back(name);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    _D9PlainGLHandBack(device);
    return p;
}

void D9PlainGLDraw(D9PlainGL* p, const D9Matrix* view, const D9Matrix* proj,
                   const D9PlainDraw* draws, uint32_t count)
{
    if (!p || !view || !proj) return;
    _D9Access::Data(p->device)->backend->Flush();
    // What the frame needs, set once.
    D9Viewport vp;
    p->device->GetViewport(&vp);
    uint32_t w = 0, h = 0;
    _D9Access::Data(p->device)->backend->BackBufferSize(&w, &h);
    glViewport((GLint)vp.X, (GLint)h - (GLint)(vp.Y + vp.Height), (GLsizei)vp.Width,
               (GLsizei)vp.Height);
    D9Matrix remap, glProj, mv;
    memset(&remap, 0, sizeof remap);
    remap.m[0][0] = remap.m[1][1] = remap.m[3][3] = 1.0f;
    remap.m[2][2] = 2.0f;
    remap.m[3][2] = -1.0f;
    _D9Mul(*proj, remap, &glProj);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&glProj.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    bool cullOn;
    uint32_t front;
    _D9GLCull(D9CULL_CCW, &cullOn, &front);
    glFrontFace(front);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClientActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, p->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p->ibo);
    const GLsizei stride = (GLsizei)_D9_PLAIN_STRIDE;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, (const void*)0);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, (const void*)12);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, (const void*)16);
    glDisableClientState(GL_NORMAL_ARRAY);
    // Then every draw's texture, states and transform; a switch is only thrown when it changes,
    // as a careful renderer does.
    int blend = -1, cull = -1;
    for (uint32_t k = 0; k < count; ++k)
    {
        const D9PlainDraw& d = draws[k];
        // A draw that reaches past either buffer is left out, as the device refuses it.
        int64_t first = (int64_t)d.baseVertex + d.minIndex;
        if (first < 0 || d.numVertices == 0 || (uint64_t)first + d.numVertices > p->vertices ||
            (uint64_t)d.startIndex + (uint64_t)d.primitiveCount * 3 > p->indices)
            continue;
        glBindTexture(GL_TEXTURE_2D, d.texture < p->textures.size() ? p->textures[d.texture] : 0);
        if (d.blend != blend)
        {
            if (d.blend)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            blend = d.blend;
        }
        if (d.cull != cull)
        {
            if (d.cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            cull = d.cull;
        }
        _D9Mul(d.world, *view, &mv);
        glLoadMatrixf(&mv.m[0][0]);
        glDrawRangeElementsBaseVertex(GL_TRIANGLES, d.minIndex, d.minIndex + d.numVertices - 1,
                                      (GLsizei)(d.primitiveCount * 3), GL_UNSIGNED_SHORT,
                                      (const void*)(uintptr_t)(d.startIndex * 2u), d.baseVertex);
    }
    _D9PlainGLHandBack(p->device);
}

void D9PlainGLDestroy(D9PlainGL* p)
{
    if (!p) return;
    _D9Access::Data(p->device)->backend->Flush();
    glDeleteBuffers(1, &p->vbo);
    glDeleteBuffers(1, &p->ibo);
    if (!p->textures.empty()) glDeleteTextures((GLsizei)p->textures.size(), p->textures.data());
    _D9PlainGLHandBack(p->device);
    delete p;
}

void D9DebugFinish(D9Device* device)
{
    if (!device || _D9Access::Data(device)->backendKind != D9BACKEND_GL) return;
    _D9Access::Data(device)->backend->Flush();
    glFinish();
}
