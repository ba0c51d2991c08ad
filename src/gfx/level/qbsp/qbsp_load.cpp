// Loading a level. The file is read whole and nothing in it is trusted: every
// lump must lie inside the file, and every count, index and range is checked
// before it is used, so that a bad map fails to load instead of reading or
// writing past an array.
#include "gfx/level/qbsp/qbsp_local.h"

#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "platform/core/helpers.h"
#include "platform/core/paths.h"
#include "sys/files/files.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct _QBSPFile
{
    const uint8_t* data;
    size_t size;
    BSPFileLump lumps[BSP_LUMP_COUNT];

    const uint8_t* Lump(int i) const { return data + lumps[i].offset; }
    int Count(int i, size_t record) const { return (int)((size_t)lumps[i].length / record); }
};

// Deepest tree the walks may recurse through; real levels stay far below it.
const int kMaxTreeDepth = 1024;

template <class T> T* _Alloc(int count)
{
    return (T*)calloc(count > 0 ? (size_t)count : 1, sizeof(T));
}

// _QBSPScaleColor for many colours at one factor: colours whose brightest channel
// stays in range are only multiplied, which a table per channel value answers.
struct _ColorScaler
{
    float factor;
    uint8_t scaled[256];
    int limit; // the brightest channel value that stays in range
    explicit _ColorScaler(float f) : factor(f), limit(-1)
    {
        for (int c = 0; c < 256; c++)
        {
            uint8_t r = (uint8_t)c, g = r, b = r;
            _QBSPScaleColor(&r, &g, &b, factor);
            scaled[c] = r;
            if ((float)c * factor * 0.003921569f <= 1.0f) limit = c;
        }
    }
    void Scale(uint8_t* r, uint8_t* g, uint8_t* b) const
    {
        int m = *r > *g ? *r : *g;
        if (*b > m) m = *b;
        if (m > limit)
        {
            _QBSPScaleColor(r, g, b, factor);
            return;
        }
        *r = scaled[*r];
        *g = scaled[*g];
        *b = scaled[*b];
    }
};

template <class T> T _Read(const uint8_t* p)
{
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}

// A range [first, first + count) inside an array of size total.
bool _InRange(int first, int count, int total)
{
    return first >= 0 && count >= 0 && (int64_t)first + count <= total;
}

void _SortBox(float mins[3], float maxs[3])
{
    for (int k = 0; k < 3; k++)
        if (mins[k] > maxs[k])
        {
            float t = mins[k];
            mins[k] = maxs[k];
            maxs[k] = t;
        }
}

void _ConvertBox(const float inMins[3], const float inMaxs[3], float mins[3], float maxs[3])
{
    _QBSPConvert(inMins, mins);
    _QBSPConvert(inMaxs, maxs);
    _SortBox(mins, maxs);
}

void _ConvertIntBox(const int32_t inMins[3], const int32_t inMaxs[3], float mins[3], float maxs[3])
{
    float a[3] = {(float)inMins[0], (float)inMins[1], (float)inMins[2]};
    float b[3] = {(float)inMaxs[0], (float)inMaxs[1], (float)inMaxs[2]};
    _ConvertBox(a, b, mins, maxs);
}

// The level's vertices while it loads: brush models move some of them before
// the whole array goes into the vertex buffer.
QBSPVertex* s_vertexScratch;

void _FreeScratch()
{
    free(s_vertexScratch);
    s_vertexScratch = nullptr;
}

int _QBSPLoadVert(QBSP* level, const _QBSPFile& f)
{
    _FreeScratch();
    int n = f.Count(BSP_LUMP_VERTICES, sizeof(BSPFileVertex));
    if (n > 0)
    {
        D9Device* dev = GFXDevice();
        if (!dev || GFXCheckError(dev->CreateVertexBuffer(
                                      (uint32_t)n * sizeof(QBSPVertex), D9USAGE_WRITEONLY, QBSP_FVF,
                                      D9POOL_MANAGED, &level->vertexBuffer, nullptr),
                                  0, "_QBSPLoadVert"))
            return 0;
    }
    s_vertexScratch = _Alloc<QBSPVertex>(n);
    level->vertexColors = _Alloc<uint8_t>(n * 4);
    if (!s_vertexScratch || !level->vertexColors) return 0;
    level->vertexCount = n;
    const uint8_t* p = f.Lump(BSP_LUMP_VERTICES);
    const _ColorScaler colors(4.0f);
    for (int i = 0; i < n; i++)
    {
        BSPFileVertex fv = _Read<BSPFileVertex>(p + (size_t)i * sizeof(BSPFileVertex));
        QBSPVertex& v = s_vertexScratch[i];
        _QBSPConvert(fv.position, v.pos);
        _QBSPConvert(fv.normal, v.normal);
        v.tex[0][0] = fv.texCoord[0];
        v.tex[0][1] = fv.texCoord[1];
        v.tex[1][0] = fv.lightmapCoord[0];
        v.tex[1][1] = fv.lightmapCoord[1];
        uint8_t* c = level->vertexColors + (size_t)i * 4;
        memcpy(c, fv.color, 4);
        colors.Scale(&c[0], &c[1], &c[2]);
    }
    return 1;
}

// The vertices into their buffer; a buffer that cannot be filled fails the load.
int _QBSPFillVertexBuffer(QBSP* level)
{
    if (level->vertexCount == 0) return 1;
    void* data = nullptr;
    if (level->vertexBuffer->Lock(0, 0, &data, 0) != D9_OK || !data) return 0;
    memcpy(data, s_vertexScratch, (size_t)level->vertexCount * sizeof(QBSPVertex));
    level->vertexBuffer->Unlock();
    return 1;
}

// The faces, with every vertex, mesh-index, texture and lightmap reference checked.
int _QBSPLoadFaces(QBSP* level, const _QBSPFile& f)
{
    int textures = f.Count(BSP_LUMP_TEXTURES, sizeof(BSPFileTexture));
    int indices = f.Count(BSP_LUMP_MESHINDICES, 4);
    const uint8_t* p = f.Lump(BSP_LUMP_FACES);
    for (int i = 0; i < level->faceCount; i++)
    {
        BSPFileFace face = _Read<BSPFileFace>(p + (size_t)i * sizeof(BSPFileFace));
        // A lightmap number is checked when the face is drawn: the level keeps the
        // lightmaps it could make, which may be fewer than the file holds.
        if (face.texture >= textures) return 0;
        switch (face.type)
        {
            case BSP_FACE_POLYGON:
            case BSP_FACE_MESH:
                if (!_InRange(face.firstVertex, face.vertexCount, level->vertexCount) ||
                    !_InRange(face.firstMeshIndex, face.meshIndexCount, indices))
                    return 0;
                break;
            case BSP_FACE_BILLBOARD:
                if (face.firstVertex < 0 || face.firstVertex >= level->vertexCount) return 0;
                break;
            default: break; // never drawn nor moved
        }
        float n[3];
        _QBSPConvert(face.normal, n);
        memcpy(face.normal, n, sizeof n);
        level->faces[i] = face;
    }
    return 1;
}

// A texture name from the file, refused when it would lead out of the texture folder.
bool _SafeTextureName(const char* name)
{
    if (!name[0] || name[0] == '/' || name[0] == '\\' || strchr(name, ':')) return false;
    const char* part = name;
    for (const char* c = name;; c++)
        if (*c == 0 || *c == '/' || *c == '\\')
        {
            if (c - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*c == 0) return true;
            part = c + 1;
        }
}

bool _CanOpen(const std::string& path)
{
    FILE* fp = SysFileOpen(path.c_str(), "rb");
    if (!fp) return false;
    fclose(fp);
    return true;
}

int _QBSPLoadTextures(QBSP* level, const _QBSPFile& f, const char* folder)
{
    int n = f.Count(BSP_LUMP_TEXTURES, sizeof(BSPFileTexture));
    level->textures = _Alloc<QBSPTextureSlot>(n);
    if (!level->textures) return 0;
    level->textureCount = n;
    const uint8_t* p = f.Lump(BSP_LUMP_TEXTURES);
    // The paths first, so that the images can be decoded together before they are made.
    std::vector<std::string> paths((size_t)n);
    std::vector<const char*> wanted;
    for (int i = 0; i < n; i++)
    {
        BSPFileTexture t = _Read<BSPFileTexture>(p + (size_t)i * sizeof(BSPFileTexture));
        QBSPTextureSlot& slot = level->textures[i];
        // What the slot's brushes are made of holds whatever becomes of its image.
        slot.contents = t.contentFlags;
        char name[sizeof t.name + 1];
        memcpy(name, t.name, sizeof t.name);
        name[sizeof t.name] = 0;
        if (!_SafeTextureName(name)) continue;
        std::string base = folder ? std::string(folder) + "\\" + name : std::string(name);
        std::string path = base + ".jpg";
        if (!_CanOpen(path))
        {
            path = base + ".tga";
            if (!_CanOpen(path)) continue; // drawn without a texture
        }
        slot.flags = (uint32_t)t.surfaceFlags;
        char file[256] = {};
        PathGetBaseName(path.c_str(), file, sizeof file - 1);
        if (SysStrICmp(file, "invisible") == 0)
        {
            slot.flags |= QBSP_SLOT_NODRAW;
            continue;
        }
        paths[i] = path;
    }
    for (const std::string& path : paths)
        if (!path.empty()) wanted.push_back(path.c_str());
    _QBSPTexturePrefetch(wanted.data(), (int)wanted.size());
    for (int i = 0; i < n; i++)
    {
        if (paths[i].empty()) continue;
        QBSPTextureSlot& slot = level->textures[i];
        slot.texture = _QBSPTextureHooks()->create(paths[i].c_str());
        // An image refused for what it declares (a shared level's oversized pictures) is drawn
        // as a missing one is; one that is no image at all is not drawn.
        if (!slot.texture)
            slot.flags = _QBSPTextureRefused(paths[i].c_str()) ? 0 : slot.flags | QBSP_SLOT_NODRAW;
    }
    _QBSPTexturePrefetch(nullptr, 0);
    return 1;
}

int _QBSPLoadLightmaps(QBSP* level, const _QBSPFile& f)
{
    int n = f.Count(BSP_LUMP_LIGHTMAPS, BSP_LIGHTMAP_BYTES);
    if (n == 0) return 1;
    level->lightmaps = _Alloc<Texture*>(n);
    uint32_t* texels = _Alloc<uint32_t>(BSP_LIGHTMAP_SIZE * BSP_LIGHTMAP_SIZE);
    int ok = level->lightmaps && texels;
    const uint8_t* p = f.Lump(BSP_LUMP_LIGHTMAPS);
    const _ColorScaler colors(3.0f);
    for (int i = 0; ok && i < n; i++)
    {
        const uint8_t* rgb = p + (size_t)i * BSP_LIGHTMAP_BYTES;
        for (int k = 0; k < BSP_LIGHTMAP_SIZE * BSP_LIGHTMAP_SIZE; k++)
        {
            uint8_t r = rgb[k * 3], g = rgb[k * 3 + 1], b = rgb[k * 3 + 2];
            colors.Scale(&r, &g, &b);
            texels[k] = 0xFF000000u | ((uint32_t)r << 16) | ((uint32_t)g << 8) | b;
        }
        Texture* t = _QBSPTextureHooks()->createLightmap(i, texels);
        if (!t)
            ok = 0;
        else
            level->lightmaps[level->lightmapCount++] = t;
    }
    free(texels);
    return ok;
}

int _QBSPLoadNodes(QBSP* level, const _QBSPFile& f)
{
    const uint8_t* p = f.Lump(BSP_LUMP_NODES);
    for (int i = 0; i < level->nodeCount; i++)
    {
        BSPFileNode fn = _Read<BSPFileNode>(p + (size_t)i * sizeof(BSPFileNode));
        if (fn.plane < 0 || fn.plane >= f.Count(BSP_LUMP_PLANES, sizeof(BSPFilePlane))) return 0;
        for (int c : fn.children)
            // Children come after their parent, so no walk can loop.
            if (c >= 0 ? (c <= i || c >= level->nodeCount) : (-(int64_t)c - 1 >= level->leafCount))
                return 0;
        QBSPNode& n = level->nodes[i];
        n.plane = fn.plane;
        n.children[0] = fn.children[0];
        n.children[1] = fn.children[1];
        _ConvertIntBox(fn.mins, fn.maxs, n.mins, n.maxs);
        QBSPTraceNode& t = level->traceNodes[i];
        const QBSPPlane& plane = level->planes[fn.plane];
        memcpy(t.normal, &plane.normal.x, sizeof t.normal);
        t.dist = plane.dist;
        t.children[0] = fn.children[0];
        t.children[1] = fn.children[1];
    }
    // Depth of each subtree, from the last node back (children have higher numbers).
    int* depth = _Alloc<int>(level->nodeCount);
    if (!depth) return 0;
    int ok = 1;
    for (int i = level->nodeCount - 1; i >= 0 && ok; i--)
    {
        int d = 0;
        for (int c : level->nodes[i].children)
            if (c >= 0 && depth[c] > d) d = depth[c];
        depth[i] = d + 1;
        if (depth[i] > kMaxTreeDepth) ok = 0;
    }
    free(depth);
    return ok;
}

int _QBSPLoadLeaves(QBSP* level, const _QBSPFile& f)
{
    int leafFaces = f.Count(BSP_LUMP_LEAFFACES, 4);
    int leafBrushes = f.Count(BSP_LUMP_LEAFBRUSHES, 4);
    const uint8_t* p = f.Lump(BSP_LUMP_LEAVES);
    for (int i = 0; i < level->leafCount; i++)
    {
        BSPFileLeaf fl = _Read<BSPFileLeaf>(p + (size_t)i * sizeof(BSPFileLeaf));
        if (!_InRange(fl.firstLeafFace, fl.leafFaceCount, leafFaces) ||
            !_InRange(fl.firstLeafBrush, fl.leafBrushCount, leafBrushes))
            return 0;
        QBSPLeaf& l = level->leaves[i];
        l.cluster = fl.cluster;
        l.area = fl.area;
        _ConvertIntBox(fl.mins, fl.maxs, l.mins, l.maxs);
        for (int k = 0; k < 3; k++) l.centre[k] = (l.mins[k] + l.maxs[k]) * 0.5f;
        l.firstLeafFace = fl.firstLeafFace;
        l.leafFaceCount = fl.leafFaceCount;
        l.firstLeafBrush = fl.firstLeafBrush;
        l.leafBrushCount = fl.leafBrushCount;
    }
    return 1;
}

// An array of 32-bit indices, each below limit.
int _QBSPLoadIndexList(int32_t* out, int count, const uint8_t* p, int limit)
{
    memcpy(out, p, (size_t)count * 4);
    for (int i = 0; i < count; i++)
        if (out[i] < 0 || out[i] >= limit) return 0;
    return 1;
}

int _QBSPLoadPlanes(QBSP* level, const _QBSPFile& f)
{
    int n = f.Count(BSP_LUMP_PLANES, sizeof(BSPFilePlane));
    level->planes = _Alloc<QBSPPlane>(n);
    if (!level->planes) return 0;
    level->planeCount = n;
    const uint8_t* p = f.Lump(BSP_LUMP_PLANES);
    for (int i = 0; i < n; i++)
    {
        BSPFilePlane fp = _Read<BSPFilePlane>(p + (size_t)i * sizeof(BSPFilePlane));
        _QBSPConvert(fp.normal, &level->planes[i].normal.x);
        level->planes[i].dist = fp.dist;
    }
    return 1;
}

int _QBSPLoadVis(QBSP* level, const _QBSPFile& f)
{
    int64_t len = f.lumps[BSP_LUMP_VISIBILITY].length;
    if (len == 0) return 1;
    if (len < 8) return 0;
    const uint8_t* p = f.Lump(BSP_LUMP_VISIBILITY);
    int32_t clusters = _Read<int32_t>(p), bytes = _Read<int32_t>(p + 4);
    if (clusters < 0 || bytes < 0 || (int64_t)clusters * bytes > len - 8 ||
        (int64_t)bytes * 8 < clusters)
        return 0;
    level->clusterCount = clusters;
    level->clusterBytes = bytes;
    if (clusters == 0) return 1;
    level->vis = _Alloc<uint8_t>(clusters * bytes);
    if (!level->vis) return 0;
    memcpy(level->vis, p + 8, (size_t)clusters * bytes);
    for (int i = 0; i < level->leafCount; i++)
        if (level->leaves[i].cluster >= clusters) return 0;
    return 1;
}

int _QBSPLoadVertInd(QBSP* level, const _QBSPFile& f)
{
    int n = f.Count(BSP_LUMP_MESHINDICES, 4);
    const uint8_t* p = f.Lump(BSP_LUMP_MESHINDICES);
    // Every index of a drawn face names one of that face's own vertices.
    for (int i = 0; i < level->faceCount; i++)
    {
        const BSPFileFace& face = level->faces[i];
        if (face.type != BSP_FACE_POLYGON && face.type != BSP_FACE_MESH) continue;
        for (int k = 0; k < face.meshIndexCount; k++)
        {
            int32_t v = _Read<int32_t>(p + ((size_t)face.firstMeshIndex + k) * 4);
            if (v < 0 || v >= face.vertexCount) return 0;
        }
    }
    level->indexCount = n;
    if (n == 0) return 1;
    D9Device* dev = GFXDevice();
    if (!dev ||
        GFXCheckError(dev->CreateIndexBuffer((uint32_t)n * 2, D9USAGE_WRITEONLY, D9FMT_INDEX16,
                                             D9POOL_MANAGED, &level->indexBuffer, nullptr),
                      0, "_QBSPLoadVertInd"))
        return 0;
    // A buffer that cannot be filled would leave a level with nothing to draw: a failed load.
    void* data = nullptr;
    if (level->indexBuffer->Lock(0, 0, &data, D9LOCK_DISCARD) != D9_OK || !data) return 0;
    uint16_t* out = (uint16_t*)data;
    for (int i = 0; i < n; i++) out[i] = (uint16_t)_Read<int32_t>(p + (size_t)i * 4);
    level->indexBuffer->Unlock();
    return 1;
}

int _QBSPLoadBrushes(QBSP* level, const _QBSPFile& f)
{
    const uint8_t* p = f.Lump(BSP_LUMP_BRUSHES);
    for (int i = 0; i < level->brushCount; i++)
    {
        BSPFileBrush b = _Read<BSPFileBrush>(p + (size_t)i * sizeof(BSPFileBrush));
        if (!_InRange(b.firstSide, b.sideCount, level->brushSideCount) || b.texture < 0 ||
            b.texture >= level->textureCount)
            return 0;
        level->brushes[i] = b;
    }
    p = f.Lump(BSP_LUMP_BRUSHSIDES);
    for (int i = 0; i < level->brushSideCount; i++)
    {
        BSPFileBrushSide s = _Read<BSPFileBrushSide>(p + (size_t)i * sizeof(BSPFileBrushSide));
        if (s.plane < 0 || s.plane >= level->planeCount || s.texture < 0 ||
            s.texture >= level->textureCount)
            return 0;
        level->brushSides[i] = s;
    }
    // Each brush's box from its sides along the axes (compilers give every brush
    // six), so that traces pass over brushes far from them at the cost of a box test.
    // A brush whose own texture is neither solid nor player clip (water, fog, hint,
    // a trigger) stops nothing: its box is empty, and the world traces pass over it.
    for (int i = 0; i < level->brushCount; i++)
    {
        QBSPBox& box = level->brushBoxes[i];
        const BSPFileBrush& b = level->brushes[i];
        if (!(level->textures[b.texture].contents & QBSP_CONTENTS_STOPS))
        {
            for (int k = 0; k < 3; k++)
            {
                box.mins[k] = FLT_MAX;
                box.maxs[k] = -FLT_MAX;
            }
            continue;
        }
        for (int k = 0; k < 3; k++)
        {
            box.mins[k] = -FLT_MAX;
            box.maxs[k] = FLT_MAX;
        }
        for (int s = b.firstSide; s < b.firstSide + b.sideCount; s++)
        {
            const QBSPPlane& pl = level->planes[level->brushSides[s].plane];
            const float* n = &pl.normal.x;
            for (int k = 0; k < 3; k++)
            {
                // Only a plane along one axis alone bounds that axis.
                if (n[(k + 1) % 3] != 0.0f || n[(k + 2) % 3] != 0.0f) continue;
                if (n[k] == 1.0f)
                    box.maxs[k] = std::fmin(box.maxs[k], pl.dist);
                else if (n[k] == -1.0f)
                    box.mins[k] = std::fmax(box.mins[k], -pl.dist);
            }
        }
    }
    return 1;
}

// Each leaf's box for the world traces: the union of its brushes' boxes. Files store
// leaf bounds that need not hold the brushes the leaf lists (real maps give leaves
// inside thick walls boxes a few units high), so those are not used for this.
int _QBSPLeafBrushBoxes(QBSP* level)
{
    level->leafBrushBoxes = _Alloc<QBSPBox>(level->leafCount);
    if (!level->leafBrushBoxes) return 0;
    for (int i = 0; i < level->leafCount; i++)
    {
        QBSPBox& u = level->leafBrushBoxes[i];
        for (int k = 0; k < 3; k++)
        {
            u.mins[k] = FLT_MAX;
            u.maxs[k] = -FLT_MAX;
        }
        const QBSPLeaf& l = level->leaves[i];
        for (int j = 0; j < l.leafBrushCount; j++)
        {
            const QBSPBox& b = level->brushBoxes[level->leafBrushes[l.firstLeafBrush + j]];
            for (int k = 0; k < 3; k++)
            {
                u.mins[k] = std::fmin(u.mins[k], b.mins[k]);
                u.maxs[k] = std::fmax(u.maxs[k], b.maxs[k]);
            }
        }
    }
    return 1;
}

// Entity blocks: each "{...}" of the lump's text, read from memory so that no
// separator between blocks (CR LF, blank lines) can lead the reading astray;
// a brace inside a quoted value stays in its block.
int _QBSPLoadEntities(QBSP* level, const _QBSPFile& f, QBSPEntityCallback callback, void* user)
{
    const char* p = (const char*)f.Lump(BSP_LUMP_ENTITIES);
    const char* end = p + f.lumps[BSP_LUMP_ENTITIES].length;
    const char* nul = (const char*)memchr(p, 0, (size_t)(end - p));
    if (nul) end = nul;
    std::string block;
    for (;;)
    {
        while (p < end && *p != '{') p++; // text between blocks is passed over
        if (p >= end) return 1;
        const char* open = ++p;
        bool quoted = false;
        while (p < end && (quoted || *p != '}'))
        {
            if (*p == '"') quoted = !quoted;
            p++;
        }
        if (p >= end || p == open) return 0; // unterminated or empty block
        block.assign(open, (size_t)(p - open));
        p++;
        callback(block.c_str(), level, user);
    }
}

int _QBSPLoadAll(QBSP* level, const std::string& bytes, const char* folder,
                 QBSPEntityCallback callback, void* user)
{
    _QBSPFile f;
    f.data = (const uint8_t*)bytes.data();
    f.size = bytes.size();
    if (f.size < sizeof(BSPFileHeader)) return 0;
    memcpy(f.lumps, f.data + 8, sizeof f.lumps);
    for (int i = 0; i < BSP_LUMP_COUNT; i++)
    {
        if (i == BSP_LUMP_EFFECTS || i == BSP_LUMP_LIGHTGRID) continue; // not read
        const BSPFileLump& l = f.lumps[i];
        if (l.offset < 0 || l.length < 0 || (uint64_t)l.offset + (uint64_t)l.length > f.size)
            return 0;
    }

    level->faceCount = f.Count(BSP_LUMP_FACES, sizeof(BSPFileFace));
    level->nodeCount = f.Count(BSP_LUMP_NODES, sizeof(BSPFileNode));
    level->leafCount = f.Count(BSP_LUMP_LEAVES, sizeof(BSPFileLeaf));
    level->leafFaceCount = f.Count(BSP_LUMP_LEAFFACES, 4);
    level->brushCount = f.Count(BSP_LUMP_BRUSHES, sizeof(BSPFileBrush));
    level->leafBrushCount = f.Count(BSP_LUMP_LEAFBRUSHES, 4);
    level->brushSideCount = f.Count(BSP_LUMP_BRUSHSIDES, sizeof(BSPFileBrushSide));
    // Both walks start at node 0.
    if (level->nodeCount < 1 || level->leafCount < 1) return 0;
    level->faces = _Alloc<BSPFileFace>(level->faceCount);
    level->faceDrawn = BitArrayCreate(level->faceCount, &level->faceDrawnWords);
    level->nodes = _Alloc<QBSPNode>(level->nodeCount);
    level->traceNodes = _Alloc<QBSPTraceNode>(level->nodeCount);
    level->leaves = _Alloc<QBSPLeaf>(level->leafCount);
    level->leafFaces = _Alloc<int32_t>(level->leafFaceCount);
    level->brushes = _Alloc<BSPFileBrush>(level->brushCount);
    level->brushTested = BitArrayCreate(level->brushCount, &level->brushTestedWords);
    level->brushBoxes = _Alloc<QBSPBox>(level->brushCount);
    level->leafBrushes = _Alloc<int32_t>(level->leafBrushCount);
    level->brushSides = _Alloc<BSPFileBrushSide>(level->brushSideCount);
    if (!level->faces || !level->faceDrawn || !level->nodes || !level->traceNodes ||
        !level->leaves || !level->leafFaces || !level->brushes || !level->brushTested ||
        !level->brushBoxes || !level->leafBrushes || !level->brushSides)
        return 0;

    if (!_QBSPLoadVert(level, f) || !_QBSPLoadFaces(level, f)) return 0;
    if (!_QBSPLoadTextures(level, f, folder)) return 0;
    _QBSPLoadLightmaps(level, f); // the level is drawn with the lightmaps made so far
    if (!_QBSPLoadPlanes(level, f) || !_QBSPLoadNodes(level, f) || !_QBSPLoadLeaves(level, f))
        return 0;
    if (!_QBSPLoadIndexList(level->leafFaces, level->leafFaceCount, f.Lump(BSP_LUMP_LEAFFACES),
                            level->faceCount))
        return 0;
    if (!_QBSPLoadVis(level, f) || !_QBSPLoadVertInd(level, f) || !_QBSPLoadBrushes(level, f))
        return 0;
    if (!_QBSPLoadIndexList(level->leafBrushes, level->leafBrushCount, f.Lump(BSP_LUMP_LEAFBRUSHES),
                            level->brushCount))
        return 0;
    if (!_QBSPLeafBrushBoxes(level)) return 0;
    if (!_QBSPLoadModels(level, f.data, f.lumps, s_vertexScratch)) return 0;
    if (callback && !_QBSPLoadEntities(level, f, callback, user)) return 0;
    if (!_QBSPFillVertexBuffer(level)) return 0;
    memset(level->world, 0, sizeof level->world);
    level->world[0] = level->world[5] = level->world[10] = level->world[15] = 1;
    QBSPUseVertexColors(level, false);
    return 1;
}

void _ReleaseTexture(Texture** t)
{
    if (*t) _QBSPTextureHooks()->release(t);
    *t = nullptr;
}

} // namespace

void _QBSPConvert(const float in[3], float out[3])
{
    float x = in[0], y = in[1], z = in[2];
    out[0] = x;
    out[1] = z;
    out[2] = -y + 0.0f; // no negative zeros
}

void _QBSPScaleColor(uint8_t* r, uint8_t* g, uint8_t* b, float factor)
{
    uint8_t* c[3] = {r, g, b};
    float v[3];
    float s = 1.0f;
    for (int i = 0; i < 3; i++)
    {
        v[i] = (float)*c[i] * factor * 0.003921569f;
        if (v[i] > 1.0f && 1.0f / v[i] < s) s = 1.0f / v[i];
    }
    for (int i = 0; i < 3; i++) *c[i] = (uint8_t)(int)(v[i] * s * 255.0f);
}

uint32_t* BitArrayCreate(int bits, int* words)
{
    *words = (bits > 0 ? bits : 0) / 32 + 1;
    return (uint32_t*)calloc((size_t)*words, sizeof(uint32_t));
}

void BitArrayClear(uint32_t* words, int count)
{
    memset(words, 0, (size_t)count * 4);
}

QBSP* QBSPLoad(const char* path, const char* textureFolder, QBSPEntityCallback callback, void* user)
{
    std::string bytes;
    if (!path || !FileReadAll(path, bytes)) return nullptr;
    QBSP* level = (QBSP*)calloc(1, sizeof(QBSP));
    if (!level) return nullptr;
    int ok = _QBSPLoadAll(level, bytes, textureFolder, callback, user);
    _FreeScratch();
    if (!ok)
    {
        QBSPDestroy(&level);
        return nullptr;
    }
    return level;
}

void QBSPDestroy(QBSP** levelp)
{
    QBSP* level = levelp ? *levelp : nullptr;
    if (!level) return;
    for (int i = 0; level->textures && i < level->textureCount; i++)
        _ReleaseTexture(&level->textures[i].texture);
    for (int i = 0; i < level->lightmapCount; i++) _ReleaseTexture(&level->lightmaps[i]);
    for (int m = 0; level->models && m < level->modelCount; m++)
    {
        QBSPBrushModel& model = level->models[m];
        for (int b = 0; model.brushes && b < model.brushCount; b++)
        {
            free(model.brushes[b].localPlanes);
            free(model.brushes[b].worldPlanes);
            free(model.brushes[b].textures);
        }
        free(model.brushes);
    }
    if (level->vertexBuffer) level->vertexBuffer->Release();
    if (level->indexBuffer) level->indexBuffer->Release();
    void* arrays[] = {level->vertexColors, level->faces,       level->faceDrawn,
                      level->brushTested,  level->textures,    level->lightmaps,
                      level->nodes,        level->leaves,      level->planes,
                      level->leafFaces,    level->models,      level->brushes,
                      level->brushBoxes,   level->leafBrushes, level->brushSides,
                      level->vis,          level->traceNodes,  level->leafBrushBoxes};
    for (void* a : arrays) free(a);
    free(level);
}
