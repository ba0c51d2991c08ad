// Writing the BSP file, and the compile as a whole.
#include "mapc_local.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace
{

// Flattens a finished compile into the arrays of the BSP file, and runs the compile from map text
// to bytes. MapCompile calls the steps in order on one Compile, and MapWrite comes last. There a
// Writer numbers the tree, gathers the leaf lists and collects textures as brushes and faces ask
// for them; the arrays are then appended as lumps behind a header that is completed at the end.
// Faces, brushes and planes keep their order from the compile, so indexes to them are written
// unchanged, while nodes and leaves are renumbered.
struct Writer
{
    const Compile* c;
    std::vector<BSPFileTexture> textures;
    std::map<std::tuple<std::string, int, int>, int> textureIndex;
    // One entry per texinfo, -1 until Texture has looked it up; MapWrite sizes it before the first
    // call.
    std::vector<int> texinfoTexture;
    std::vector<BSPFileNode> nodes;
    std::vector<BSPFileLeaf> leaves;
    std::vector<int32_t> leafFaces, leafBrushes;
    std::vector<int> nodeIndex, leafIndex; // tree node -> file node or leaf

    // Texinfos that agree in name, surface flags and contents share one file texture. Calls may
    // add to textures, so that lump can be written only after all brushes and faces are done.
    int Texture(int texinfo)
    {
        if (texinfoTexture[texinfo] >= 0) return texinfoTexture[texinfo];
        const TexInfo& t = c->texinfos[texinfo];
        auto key = std::make_tuple(t.name, t.surfaceFlags, t.contents);
        auto it = textureIndex.find(key);
        int index;
        if (it != textureIndex.end())
            index = it->second;
        else
        {
            // The zeroed record also fills the bytes behind the name, which snprintf leaves alone.
            BSPFileTexture ft{};
            snprintf(ft.name, sizeof ft.name, "%s", t.name.c_str());
            ft.surfaceFlags = t.surfaceFlags;
            ft.contentFlags = t.contents;
            index = (int)textures.size();
            textures.push_back(ft);
            textureIndex[key] = index;
        }
        texinfoTexture[texinfo] = index;
        return index;
    }

    static void Bounds(Vec3d mins, Vec3d maxs, int32_t* outMins, int32_t* outMaxs, int pad)
    {
        for (int i = 0; i < 3; i++)
        {
            // Rounds outwards so that the whole box is covered: with a pad of 1, -3.5 becomes -5
            // and 10.2 becomes 12.
            outMins[i] = (int32_t)std::floor(mins[i]) - pad;
            outMaxs[i] = (int32_t)std::ceil(maxs[i]) + pad;
        }
    }

    // Numbers nodes before their children and leaves in the same walk.
    void Number(int n)
    {
        const TreeNode& t = c->nodes[n];
        if (t.plane < 0)
        {
            leafIndex[n] = (int)leaves.size();
            BSPFileLeaf l{};
            l.cluster = t.cluster;
            Bounds(t.mins, t.maxs, l.mins, l.maxs, 1);
            l.firstLeafFace = (int32_t)leafFaces.size();
            if (!t.outside && !t.solid)
                for (int f : t.faces) leafFaces.push_back(f);
            l.leafFaceCount = (int32_t)leafFaces.size() - l.firstLeafFace;
            l.firstLeafBrush = (int32_t)leafBrushes.size();
            for (int b : t.brushes) leafBrushes.push_back(b);
            l.leafBrushCount = (int32_t)t.brushes.size();
            leaves.push_back(l);
            return;
        }
        nodeIndex[n] = (int)nodes.size();
        // Only holds the place. The children have no numbers yet, so MapWrite fills the node in
        // after the walk.
        nodes.push_back(BSPFileNode{});
        Number(t.children[0]);
        Number(t.children[1]);
    }

    // Leaves are stored as negative numbers shifted by one, so that leaf 0 (-1) differs from node
    // 0; leaf 4 becomes -5. Valid only once Number has walked the tree.
    int32_t Child(int n) const
    {
        return c->nodes[n].plane < 0 ? -(leafIndex[n] + 1) : nodeIndex[n];
    }
};

void _Put(std::vector<uint8_t>* out, const void* data, size_t size)
{
    const uint8_t* p = (const uint8_t*)data;
    out->insert(out->end(), p, p + size);
}

template <class T>
void _PutLump(std::vector<uint8_t>* out, BSPFileHeader* h, int lump, const std::vector<T>& items)
{
    while (out->size() % 4) out->push_back(0);
    // Only the caller's header is changed here; the copy already in the output stays as it was.
    h->lumps[lump].offset = (int32_t)out->size();
    h->lumps[lump].length = (int32_t)(items.size() * sizeof(T));
    if (!items.empty()) _Put(out, items.data(), items.size() * sizeof(T));
}

} // namespace

static void _Message(std::string* log, int line, const char* kind, const char* fmt, va_list ap)
{
    // Longer messages are cut to 1023 characters.
    char buf[1024];
    vsnprintf(buf, sizeof buf, fmt, ap);
    if (!log) return;
    if (line > 0) *log += "line " + std::to_string(line) + ": ";
    *log += kind;
    *log += buf;
    *log += "\n";
}

void Compile::Warn(int line, const char* fmt, ...)
{
    // Counted even without a log, because MapCompile checks the number when warnings are to fail
    // the compile.
    warnings++;
    va_list ap;
    va_start(ap, fmt);
    _Message(log, line, "warning: ", fmt, ap);
    va_end(ap);
}

void Compile::Error(int line, const char* fmt, ...)
{
    errors++;
    va_list ap;
    va_start(ap, fmt);
    _Message(log, line, "error: ", fmt, ap);
    va_end(ap);
}

void MapWrite(Compile* c, std::vector<uint8_t>* out)
{
    Writer w;
    w.c = c;
    w.texinfoTexture.assign(c->texinfos.size(), -1);

    // The tree. A world without a single plane still gets one node: the game walks from node 0.
    w.nodeIndex.assign(c->nodes.size(), -1);
    w.leafIndex.assign(c->nodes.size(), -1);
    // Has to come before Child is used and before the leaf lumps are written, as it fills all of
    // them.
    w.Number(0);
    std::vector<BSPFilePlane> planes;
    PlaneSet& ps = c->planes;
    // Find may add a plane, so this is done before the planes are copied out below.
    int rootPlane = c->nodes[0].plane >= 0 ? c->nodes[0].plane : ps.Find(Vec3d{1, 0, 0}, 0);
    for (int i = 0; i < ps.Count(); i++)
    {
        BSPFilePlane p;
        for (int k = 0; k < 3; k++) p.normal[k] = (float)ps[i].n[k];
        p.dist = (float)ps[i].d;
        planes.push_back(p);
    }
    if (w.nodes.empty())
    {
        BSPFileNode n{};
        n.plane = rootPlane;
        // Both sides lead to leaf 0, the only one there is, so it does not matter which plane was
        // picked.
        n.children[0] = n.children[1] = -1;
        Writer::Bounds(c->nodes[0].mins, c->nodes[0].maxs, n.mins, n.maxs, 0);
        w.nodes.push_back(n);
    }
    else
        for (int i = 0; i < (int)c->nodes.size(); i++)
        {
            const TreeNode& t = c->nodes[i];
            if (t.plane < 0) continue;
            BSPFileNode& n = w.nodes[w.nodeIndex[i]];
            n.plane = t.plane;
            n.children[0] = w.Child(t.children[0]);
            n.children[1] = w.Child(t.children[1]);
            Writer::Bounds(t.mins, t.maxs, n.mins, n.maxs, 0);
        }

    std::vector<BSPFileBrush> brushes;
    std::vector<BSPFileBrushSide> sides;
    for (const Brush& b : c->brushes)
    {
        BSPFileBrush fb;
        fb.firstSide = (int32_t)sides.size();
        fb.sideCount = (int32_t)b.sides.size();
        fb.texture = w.Texture(b.contentTexinfo);
        for (const BrushSide& s : b.sides) sides.push_back({s.plane, w.Texture(s.texinfo)});
        brushes.push_back(fb);
    }

    std::vector<BSPFileVertex> vertices;
    std::vector<int32_t> meshIndices;
    std::vector<BSPFileFace> faces;
    for (const Face& f : c->faces)
    {
        const MapPlane& p = c->planes[f.plane];
        const TexInfo& ti = c->texinfos[f.texinfo];
        BSPFileFace ff{};
        ff.texture = w.Texture(f.texinfo);
        // No effect; the effects lump is written empty.
        ff.effect = -1;
        ff.type = BSP_FACE_POLYGON;
        ff.firstVertex = (int32_t)vertices.size();
        ff.vertexCount = (int32_t)f.w.size();
        ff.firstMeshIndex = (int32_t)meshIndices.size();
        ff.lightmap = f.lightmap;
        for (int k = 0; k < 3; k++) ff.normal[k] = (float)p.n[k];
        if (f.lightmap >= 0)
        {
            ff.lightmapStart[0] = f.lmX;
            ff.lightmapStart[1] = f.lmY;
            ff.lightmapSize[0] = f.lmW;
            ff.lightmapSize[1] = f.lmH;
            Vec3d o;
            o[f.lmAxisU] = f.lmU0 * f.lmScale;
            o[f.lmAxisV] = f.lmV0 * f.lmScale;
            // Solves the plane equation for the remaining axis, so the origin lies on the face.
            // With normal (0.6, 0, 0.8), distance 80, x = 32 and y = 0, z is (80 - 19.2) / 0.8 =
            // 76. The normal must not be zero along lmAxisN.
            o[f.lmAxisN] = (p.d - p.n[f.lmAxisU] * o[f.lmAxisU] - p.n[f.lmAxisV] * o[f.lmAxisV]) /
                           p.n[f.lmAxisN];
            for (int k = 0; k < 3; k++) ff.lightmapOrigin[k] = (float)o[k];
            for (int a = 0; a < 2; a++)
            {
                int axis = a == 0 ? f.lmAxisU : f.lmAxisV;
                Vec3d step;
                step[axis] = f.lmScale;
                // Keeps one step on the plane: with normal (0.6, 0, 0.8) and a scale of 16, going
                // 16 along x takes -12 along z.
                step[f.lmAxisN] = -p.n[axis] * f.lmScale / p.n[f.lmAxisN];
                for (int k = 0; k < 3; k++) ff.lightmapVecs[a][k] = (float)step[k];
            }
        }
        for (size_t i = 0; i < f.w.size(); i++)
        {
            const Vec3d& v = f.w[i];
            BSPFileVertex fv{};
            for (int k = 0; k < 3; k++)
            {
                fv.position[k] = (float)v[k];
                fv.normal[k] = (float)p.n[k];
            }
            double s, t;
            MapTexCoords(ti, v, &s, &t);
            fv.texCoord[0] = (float)s;
            fv.texCoord[1] = (float)t;
            if (f.lightmap >= 0)
            {
                // The half puts sample points at the middle of their texels, in line with
                // lightmapOrigin. For lmX = 10, a vertex at 48, a scale of 16 and lmU0 = 2, the
                // position is 10 + 0.5 + 3 - 2 = 11.5 texels.
                fv.lightmapCoord[0] =
                    (float)((f.lmX + 0.5 + v[f.lmAxisU] / f.lmScale - f.lmU0) / BSP_LIGHTMAP_SIZE);
                fv.lightmapCoord[1] =
                    (float)((f.lmY + 0.5 + v[f.lmAxisV] / f.lmScale - f.lmV0) / BSP_LIGHTMAP_SIZE);
            }
            // Colours come as four bytes per vertex in the order of the winding; a face without
            // any gets 255 throughout.
            for (int k = 0; k < 4; k++)
                fv.color[k] = f.vertexColors.empty() ? 255 : f.vertexColors[i * 4 + k];
            vertices.push_back(fv);
        }
        // A fan around the first vertex, counted from the face's firstVertex: five corners give 0
        // 1 2, 0 2 3 and 0 3 4.
        for (size_t i = 2; i < f.w.size(); i++)
        {
            meshIndices.push_back(0);
            meshIndices.push_back((int32_t)i - 1);
            meshIndices.push_back((int32_t)i);
        }
        ff.meshIndexCount = (int32_t)meshIndices.size() - ff.firstMeshIndex;
        faces.push_back(ff);
    }

    std::vector<BSPFileModel> models;
    for (size_t m = 0; m < c->modelBrushCount.size(); m++)
    {
        BSPFileModel fm{};
        Vec3d mins{1e30, 1e30, 1e30}, maxs{-1e30, -1e30, -1e30};
        for (int b = c->modelFirstBrush[m]; b < c->modelFirstBrush[m] + c->modelBrushCount[m]; b++)
            for (int k = 0; k < 3; k++)
            {
                mins[k] = std::min(mins[k], c->brushes[b].geom.mins[k]);
                maxs[k] = std::max(maxs[k], c->brushes[b].geom.maxs[k]);
            }
        // Without brushes the inverted starting bounds would remain, so they are replaced by
        // zeros.
        if (c->modelBrushCount[m] == 0) mins = maxs = Vec3d{};
        for (int k = 0; k < 3; k++)
        {
            fm.mins[k] = (float)mins[k];
            fm.maxs[k] = (float)maxs[k];
        }
        fm.firstFace = c->modelFirstFace[m];
        fm.faceCount = c->modelFaceCount[m];
        fm.firstBrush = c->modelFirstBrush[m];
        fm.brushCount = c->modelBrushCount[m];
        models.push_back(fm);
    }

    // Each entity block is followed by exactly one line feed; the text ends with a zero byte.
    std::string ents;
    for (const MapEntity& e : c->entities)
    {
        ents += "{\n";
        for (const auto& kv : e.keys) ents += "\"" + kv.first + "\" \"" + kv.second + "\"\n";
        ents += "}\n";
    }
    std::vector<char> entText(ents.begin(), ents.end());
    entText.push_back(0);

    std::vector<uint8_t> vis;
    // The cluster count and row size go before the rows. With no clusters the lump stays empty.
    if (c->clusterCount > 0)
    {
        int32_t head[2] = {c->clusterCount, c->visRowBytes};
        _Put(&vis, head, sizeof head);
        vis.insert(vis.end(), c->vis.begin(), c->vis.end());
    }

    out->clear();
    BSPFileHeader h{};
    memcpy(h.magic, "IBSP", 4);
    h.version = BSP_VERSION;
    // Reserves the room at the front. The offsets are known only once the lumps are placed, so the
    // filled header is copied over this one at the end.
    _Put(out, &h, sizeof h);
    _PutLump(out, &h, BSP_LUMP_ENTITIES, entText);
    _PutLump(out, &h, BSP_LUMP_TEXTURES, w.textures);
    _PutLump(out, &h, BSP_LUMP_PLANES, planes);
    _PutLump(out, &h, BSP_LUMP_NODES, w.nodes);
    _PutLump(out, &h, BSP_LUMP_LEAVES, w.leaves);
    _PutLump(out, &h, BSP_LUMP_LEAFFACES, w.leafFaces);
    _PutLump(out, &h, BSP_LUMP_LEAFBRUSHES, w.leafBrushes);
    _PutLump(out, &h, BSP_LUMP_MODELS, models);
    _PutLump(out, &h, BSP_LUMP_BRUSHES, brushes);
    _PutLump(out, &h, BSP_LUMP_BRUSHSIDES, sides);
    _PutLump(out, &h, BSP_LUMP_VERTICES, vertices);
    _PutLump(out, &h, BSP_LUMP_MESHINDICES, meshIndices);
    _PutLump(out, &h, BSP_LUMP_EFFECTS, std::vector<uint8_t>());
    _PutLump(out, &h, BSP_LUMP_FACES, faces);
    _PutLump(out, &h, BSP_LUMP_LIGHTMAPS, c->lightmaps);
    _PutLump(out, &h, BSP_LUMP_LIGHTGRID, std::vector<uint8_t>());
    _PutLump(out, &h, BSP_LUMP_VISIBILITY, vis);
    memcpy(out->data(), &h, sizeof h);
}

// Returns 1 on success and 0 on failure. The bsp buffer is not touched before MapWrite, so a
// failed compile leaves it as it was.
int MapCompile(const std::string& mapText, const MapCompileOptions& options,
               std::vector<uint8_t>* bsp, std::string* log)
{
    Compile c;
    c.options = &options;
    c.log = log;
    if (!MapParse(&c, mapText) || !MapBuildBrushes(&c)) return 0;
    // The order matters: portals need the tree, the outside is flooded through the portals, and
    // faces and clusters both depend on the outside marks.
    MapBuildTree(&c);
    MapBuildPortals(&c);
    MapFillOutside(&c);
    MapBuildFaces(&c);
    MapBuildVis(&c);
    MapBuildLighting(&c);
    // Checked after the last step that can warn, so the log holds all the warnings, and before
    // anything is written.
    if (options.warningsFail && c.warnings > 0)
    {
        c.Error(0, "%d warning%s, and warnings fail this compile", c.warnings,
                c.warnings == 1 ? "" : "s");
        return 0;
    }
    MapWrite(&c, bsp);
    return 1;
}

int MapCompileFile(const char* mapPath, const char* bspPath, const MapCompileOptions& options,
                   std::string* log)
{
    std::ifstream in(mapPath, std::ios::binary);
    if (!in)
    {
        if (log) *log += std::string("error: cannot read ") + mapPath + "\n";
        return 0;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<uint8_t> bsp;
    if (!MapCompile(ss.str(), options, &bsp, log)) return 0;
    // Opened only after the compile has succeeded, so a failed one leaves an existing file alone.
    // Binary mode keeps line feed bytes from being changed on Windows.
    std::ofstream out(bspPath, std::ios::binary);
    out.write((const char*)bsp.data(), (std::streamsize)bsp.size());
    // Also catches a file that could not be opened, since the stream stays in its failed state
    // through the write.
    if (!out)
    {
        if (log) *log += std::string("error: cannot write ") + bspPath + "\n";
        return 0;
    }
    return 1;
}
