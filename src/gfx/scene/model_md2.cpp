// Quake II files: reading and checking the file image and the mesh of each frame.
#include "gfx/scene/scene_local.h"

#include <algorithm>
#include <cstring>

// Turns a Quake II file image into mesh data, one frame at a time. The parse takes over the bytes,
// checks the header, block ranges and indices, and unpacks the triangles and texture pairs; the
// frames stay packed in the image until asked for. The frame functions rely on those checks, so
// they need a record that the parse accepted. One builds a whole mesh with its indices, the other
// only new positions and normals, with the texture pairs copied from a mesh built before.
#define MD2_HEADER 68
#define MD2_FRAMEHEAD 40 // scale, translate, name

// Compares by subtraction, so that no sum can overflow: in a file of 100 bytes, offset 90 with
// length 20 fails because 20 > 10.
static bool _InFile(size_t size, int64_t offset, int64_t length)
{
    return offset >= 0 && length >= 0 && offset <= (int64_t)size &&
           length <= (int64_t)size - offset;
}

int _MD2Parse(std::string&& data, _MD2File* f)
{
    f->data = std::move(data);
    _ByteReader r = {(const uint8_t*)f->data.data(), f->data.size(), 0, true};
    char id[5];
    r.Text(id, 4);
    int32_t version = r.I32();
    if (!r.ok || std::memcmp(id, "IDP2", 4) != 0 || version != 8) return 0;
    f->skinWidth = r.I32();
    f->skinHeight = r.I32();
    f->frameSize = r.I32();
    r.I32(); // skins
    f->numXyz = r.I32();
    f->numSt = r.I32();
    f->numTris = r.I32();
    r.I32(); // OpenGL commands
    f->numFrames = r.I32();
    r.I32(); // skins offset
    int32_t ofsSt = r.I32();
    int32_t ofsTris = r.I32();
    f->ofsFrames = r.I32();
    if (!r.ok) return 0;

    // Every count and offset must describe data inside the file.
    if (f->numXyz <= 0 || f->numXyz > 65535 || f->numTris <= 0 || f->numSt <= 0 ||
        f->numFrames <= 0 || f->skinWidth <= 0 || f->skinHeight <= 0)
        return 0;
    // Frames are stepped by frameSize, which may exceed its contents but not fall short: 3
    // vertices need 40 + 12 = 52 bytes.
    if (f->frameSize < MD2_FRAMEHEAD + 4 * (int64_t)f->numXyz) return 0;
    size_t size = f->data.size();
    if (!_InFile(size, f->ofsFrames, (int64_t)f->numFrames * f->frameSize) ||
        !_InFile(size, ofsTris, (int64_t)f->numTris * 12) ||
        !_InFile(size, ofsSt, (int64_t)f->numSt * 4))
        return 0;
    // The furthest end of the three blocks: ends at 900, 1240 and 1000 give 1240.
    f->used =
        std::max({(size_t)f->ofsFrames + (size_t)f->numFrames * f->frameSize,
                  (size_t)ofsTris + (size_t)f->numTris * 12, (size_t)ofsSt + (size_t)f->numSt * 4});

    r.pos = (size_t)ofsTris;
    f->triangles.resize((size_t)f->numTris);
    for (_MD2Triangle& t : f->triangles)
    {
        for (int c = 0; c < 3; c++) t.xyz[c] = r.U16();
        for (int c = 0; c < 3; c++) t.st[c] = r.U16();
        // Checked once here, since the frame functions index with these values directly.
        for (int c = 0; c < 3; c++)
            if (t.xyz[c] >= f->numXyz || t.st[c] >= f->numSt) return 0;
    }
    r.pos = (size_t)ofsSt;
    f->st.resize((size_t)f->numSt * 2);
    for (int16_t& v : f->st) v = r.I16();
    if (!r.ok) return 0;

    // Normal indices of every frame must name an entry of the table.
    for (int i = 0; i < f->numFrames; i++)
    {
        // Four bytes a vertex, the normal index last: vertex 2 has it in byte 11.
        const uint8_t* v = (const uint8_t*)f->data.data() + f->ofsFrames +
                           (size_t)i * f->frameSize + MD2_FRAMEHEAD;
        for (int k = 0; k < f->numXyz; k++)
            if (v[k * 4 + 3] >= MD2_NUMNORMALS) return 0;
    }
    return 1;
}

// Frame i's scale, translation and name; its packed vertices follow (checked by the parse).
static const uint8_t* _MD2FrameHead(const _MD2File& f, int i, float scale[3], float translate[3],
                                    char* name)
{
    const uint8_t* p = (const uint8_t*)f.data.data() + f.ofsFrames + (size_t)i * f.frameSize;
    // Copied out, as a frame's place in the file need not be aligned for floats.
    std::memcpy(scale, p, 12);
    std::memcpy(translate, p + 12, 12);
    if (name)
    {
        // The 16 characters may fill the field without a terminator, so name needs room for 17.
        std::memcpy(name, p + 24, 16);
        name[16] = 0;
    }
    return p + MD2_FRAMEHEAD;
}

// Position and normal of one packed vertex: byte coordinates scaled and moved, normal from the
// table.
static inline void _MD2Unpack(const uint8_t* packed, const float scale[3], const float translate[3],
                              MeshVertex* v)
{
    // A byte of 128 with scale 0.5 and translation -20 gives 44.
    for (int a = 0; a < 3; a++) v->pos[a] = packed[a] * scale[a] + translate[a];
    const float* n = MD2Normals[packed[3] < MD2_NUMNORMALS ? packed[3] : 0];
    for (int a = 0; a < 3; a++) v->normal[a] = n[a];
}

int _MD2FrameData(const _MD2File& f, int i, _MeshData* out, char* name)
{
    if (i < 0 || i >= f.numFrames) return 0;
    float scale[3], translate[3];
    const uint8_t* packed = _MD2FrameHead(f, i, scale, translate, name);
    out->vertices.assign((size_t)f.numXyz, MeshVertex{});
    out->joints.assign((size_t)f.numXyz, MESH_NOJOINT);
    for (MeshVertex& v : out->vertices)
    {
        _MD2Unpack(packed, scale, translate, &v);
        packed += 4;
    }

    out->groups.assign(1, _MeshGroupData{"MD2", 0, {}});
    std::vector<uint16_t>& ind = out->groups[0].indices;
    ind.resize(f.triangles.size() * 3);
    uint16_t* w = ind.data();
    float sw = (float)f.skinWidth, sh = (float)f.skinHeight;
    for (const _MD2Triangle& t : f.triangles)
    {
        // The file winds its triangles the other way round.
        for (int c = 2; c >= 0; c--) *w++ = t.xyz[c];
        // Vertices are not split by texture pair: one shared by several corners keeps the pair
        // written last. That leaves them in the file's order, which the other frames rely on.
        for (int c = 0; c < 3; c++)
        {
            MeshVertex& v = out->vertices[t.xyz[c]];
            float s = f.st[t.st[c] * 2] / sw, tt = f.st[t.st[c] * 2 + 1] / sh;
            for (int k = 0; k < 3; k++) v.tex[k][0] = s, v.tex[k][1] = tt;
        }
    }
    return 1;
}

void _MD2FrameVertices(const _MD2File& f, int i, const MeshVertex* tex, MeshVertex* out, char* name)
{
    float scale[3], translate[3];
    const uint8_t* packed = _MD2FrameHead(f, i, scale, translate, name);
    for (int k = 0; k < f.numXyz; k++, packed += 4)
    {
        _MD2Unpack(packed, scale, translate, &out[k]);
        // Matching by index works because tex was built from the same file in the same vertex
        // order; it must hold numXyz vertices, as must out.
        std::memcpy(out[k].tex, tex[k].tex, sizeof(out[k].tex));
    }
}
