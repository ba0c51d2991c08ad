// Private records of the model readers and the text scanner they share.
// Tests include this header to reach the readers' intermediate results.
#pragma once
#include "gfx/scene/anim.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/mfx.h"
#include "gfx/scene/skeleton.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Formatted input over a text in memory, read as the runtime's scanf reads:
// a blank in the format matches any run of white space (or none); %d stores a
// signed decimal into an int64_t (saturating), %f a float, %c one char (no
// skipping); other characters must match. Returns the number of conversions
// stored; the cursor moves past what was consumed.
int _SceneScan(const char** cursor, const char* fmt, ...);

// The states of an ".anm" file. Every first and last frame must lie below
// frameLimit, or below ANIM_MAXFRAMES when it is 0. 0 when the file cannot be
// read, or, with a log entry, when it is refused.
int _AnimRead(const char* path, uint32_t frameLimit, std::vector<AnimState>& out);

// Little-endian reader over a file image; any read past the end sets ok false.
struct _ByteReader
{
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool ok;

    bool Take(void* out, size_t n)
    {
        if (!ok || n > size - pos)
        {
            ok = false;
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    template <class T> T Get()
    {
        T v;
        Take(&v, sizeof(v));
        return v;
    }
    uint8_t U8() { return Get<uint8_t>(); }
    uint16_t U16() { return Get<uint16_t>(); }
    int16_t I16() { return Get<int16_t>(); }
    int32_t I32() { return Get<int32_t>(); }
    float F32() { return Get<float>(); }
    void Floats(float* out, int n);
    void Text(char* out, size_t field); // fixed field, out holds field + 1, always terminated
};

// A mesh in memory, before it goes into vertex and index buffers.
struct _MeshGroupData
{
    std::string name;
    int material; // -1: none
    std::vector<uint16_t> indices;
};
struct _MeshData
{
    std::vector<MeshVertex> vertices;
    std::vector<uint8_t> joints; // one per vertex, MESH_NOJOINT for none
    std::vector<_MeshGroupData> groups;
};

// MilkShape 3D file image (versions 3 and 4). The vertex and triangle records, and the
// groups' triangle lists, are read where they lie in the file image: it must outlive
// the record.
#define MS3D_VERTEXSIZE 15   // flags, position, bone, reference count
#define MS3D_TRIANGLESIZE 70 // flags, vertices, normals, s, t, smoothing group, group
struct _MS3DVertex
{
    float pos[3];
    uint8_t bone; // 255: none
};
#pragma pack(push, 1)
struct _MS3DTriangle // as stored
{
    uint16_t flags;
    uint16_t v[3];
    float normal[3][3];
    float s[3], t[3];
    uint8_t smoothing, group;
};
#pragma pack(pop)
static_assert(sizeof(_MS3DTriangle) == MS3D_TRIANGLESIZE, "triangle records are 70 bytes");
struct _MS3DGroup
{
    char name[33];
    const uint8_t* triangles; // triangle numbers, 16-bit, in the file image
    uint16_t triangleCount;
    int material; // -1: none
};
struct _MS3DMaterial
{
    char name[33];
    float ambient[4], diffuse[4], specular[4], emissive[4];
    float shininess;
    char texture[129]; // as stored, not yet resolved against the model's folder
};
struct _MS3DKey
{
    float frame; // key time turned into frames
    float v[3];
};
struct _MS3DJoint
{
    char name[33];
    char parentName[33];
    float rotation[3], position[3];
    std::vector<_MS3DKey> rotKeys, transKeys;
};
struct _MS3DFile
{
    int version;
    const uint8_t* vertices; // vertexCount records of MS3D_VERTEXSIZE bytes
    uint32_t vertexCount;
    const uint8_t* triangles; // triangleCount records of MS3D_TRIANGLESIZE bytes
    uint32_t triangleCount;
    std::vector<_MS3DGroup> groups;
    std::vector<_MS3DMaterial> materials;
    float fps;
    int32_t totalFrames;
    std::vector<_MS3DJoint> joints;
    size_t used; // bytes read: what follows (version 4 extras) is not needed
};

inline _MS3DVertex _MS3DVertexAt(const _MS3DFile& f, uint32_t i)
{
    const uint8_t* p = f.vertices + (size_t)i * MS3D_VERTEXSIZE;
    _MS3DVertex v;
    std::memcpy(v.pos, p + 1, 12);
    v.bone = p[13];
    return v;
}
inline uint16_t _MS3DGroupTriangle(const _MS3DGroup& g, uint32_t k)
{
    uint16_t t;
    std::memcpy(&t, g.triangles + (size_t)k * 2, 2);
    return t;
}

#define MS3D_MAXFRAMES 65535    // frames of one skeleton
#define MS3D_MAXKEYS (1u << 22) // joints x frames: resampled keys of one model

// The unique vertices of a MilkShape 3D file, before they are written out: for each one
// its file vertex, its texture pair and the triangle corner whose normal it keeps; for
// each triangle corner (triangle x 3 + corner) its unique vertex.
struct _MS3DVertexSet
{
    uint32_t count;
    std::vector<uint16_t> source;     // file vertex
    std::vector<float> st;            // s, t
    std::vector<uint32_t> normalFrom; // triangle corner, or MS3D_NONORMAL
    std::vector<uint16_t> corners;
    // Working tables of the search, kept between loads.
    std::vector<uint32_t> slots, same, head, next;
};
#define MS3D_NONORMAL 0xFFFFFFFFu

// Reads and checks every count and index of the file. 0 on a bad file.
int _MS3DParse(const uint8_t* data, size_t size, _MS3DFile* out);
// Finds the unique vertices of every triangle corner; 0 when there are none or too many.
int _MS3DFindVertices(const _MS3DFile& f, _MS3DVertexSet* set);
// Group g's indices (3 x its triangle count) in corner order; its corners' normals are
// taken over by the vertices they name. Groups must come in file order.
void _MS3DWriteGroupIndices(const _MS3DFile& f, _MS3DVertexSet* set, uint32_t g, uint16_t* out);
// Every unique vertex (set->count) with its normal, and its joint byte.
void _MS3DWriteVertices(const _MS3DFile& f, const _MS3DVertexSet& set, MeshVertex* out,
                        uint8_t* joints);
// Unique vertices, groups and their indices, normals as the groups write them.
int _MS3DBuildVertices(const _MS3DFile& f, _MeshData* out);
// The value of one key kind at frame f (translation, or rotation as a quaternion).
void _MS3DKeyAtFrame(const std::vector<_MS3DKey>& keys, float f, bool rotation, float out[4]);
int _MS3DFindJoint(const _MS3DFile& f, int self, const char* name);
// Joints with their parents and resampled keys, bind pose computed.
int _MS3DBuildJoints(const _MS3DFile& f, Joint** joints, uint32_t* count, uint32_t* frames);

// Quake II file image (version 8).
struct _MD2Triangle
{
    uint16_t xyz[3];
    uint16_t st[3];
};
struct _MD2File
{
    std::string data; // the whole file
    int32_t skinWidth, skinHeight, frameSize;
    int32_t numXyz, numSt, numTris, numFrames;
    int32_t ofsFrames;
    std::vector<_MD2Triangle> triangles;
    std::vector<int16_t> st; // s, t pairs
    size_t used;             // end of the last part read; commands and skins are not
};
#define MD2_NUMNORMALS 162
extern const float MD2Normals[MD2_NUMNORMALS][3];

int _MD2Parse(std::string&& data, _MD2File* out);
// The mesh of frame i (one group "MD2", material 0, reversed winding); name gets 16 + 1 chars.
int _MD2FrameData(const _MD2File& f, int i, _MeshData* out, char* name);
// The vertices of frame i of a checked file: positions and normals of the frame, texture
// pairs copied from tex (numXyz vertices each); name gets 16 + 1 chars.
void _MD2FrameVertices(const _MD2File& f, int i, const MeshVertex* tex, MeshVertex* out,
                       char* name);

// Where the models get their textures: the engine's texture cache (create
// loads without a colour key). Tests may put their own in.
struct _SceneTextureHooks
{
    Texture* (*create)(const char* path); // a new reference, or null
    void (*addRef)(Texture*);
    void (*release)(Texture*);
    void (*bind)(Texture*, uint32_t stage); // puts it on a texture stage of the device
};
extern _SceneTextureHooks _sceneTextures;

// The mesh groups an ".mfx" file is read into: a group index by exact name
// (-1 for none), and the group's record slot.
struct _MFXGroups
{
    void* user;
    int (*find)(void* user, const char* name);
    MaterialFX** (*record)(void* user, int group);
};
int _MFXParse(const char* text, const char* mfxPath, const _MFXGroups& groups); // 1
void _MFXParseBody(const std::string& body, MaterialFX* fx, const char* mfxPath);
void _MFXParseStatement(const char* text, MaterialFX* fx, const char* mfxPath);

// What drawing instances needs of the camera and the lights: the view frustum,
// the eye of the camera last applied and the nearest-light choice. Tests may
// put their own in.
struct _SceneView
{
    bool (*boxVisible)(const float min[3], const float max[3]); // inside the view frustum
    bool (*eye)(float out[3]);                                  // the eye last applied, if any
    void (*selectLights)(const float pos[3]);                   // nearest lights for an object
};
extern _SceneView _sceneView;

// One vertex through a joint matrix: position and normal.
void _MeshTransformVertex(const MeshVertex* src, const Mat4* m, MeshVertex* out);
