// The level compiler's own records: geometry in double precision, the parsed
// map, the brush list, the tree with its portals, faces and lightmap pages.
#pragma once
#include "gfx/level/qbsp/qbsp_file.h"
#include "mapc.h"

#include <cmath>
#include <cstdarg>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct Vec3d
{
    double x = 0, y = 0, z = 0;
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};
inline Vec3d operator+(Vec3d a, Vec3d b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3d operator-(Vec3d a, Vec3d b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3d operator*(Vec3d a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3d operator-(Vec3d a)
{
    return {-a.x, -a.y, -a.z};
}
inline double Dot(Vec3d a, Vec3d b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3d Cross(Vec3d a, Vec3d b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3d a)
{
    return std::sqrt(Dot(a, a));
}
inline Vec3d Normalize(Vec3d a)
{
    double l = Length(a);
    return l > 0 ? a * (1.0 / l) : Vec3d{};
}

// Distance within which a point counts as lying on a plane.
#define MAPC_ON_EPS 0.1
// Half the size of the largest world the compiler handles.
#define MAPC_WORLD 65536.0

enum
{
    SIDE_FRONT = 1,
    SIDE_BACK = 2,
    SIDE_ON = 4,
    SIDE_CROSS = 3
};

struct MapPlane
{
    Vec3d n;
    double d = 0; // n . p = d
    int type = 3; // 0, 1, 2: the normal lies along that axis; 3: any other
};

// Every plane of the level, made once: plane i ^ 1 is plane i turned round.
class PlaneSet
{
public:
    int Find(Vec3d n, double d); // the index of that plane, snapped to axes and whole units
    const MapPlane& operator[](int i) const { return m_planes[i]; }
    int Count() const { return (int)m_planes.size(); }

private:
    std::vector<MapPlane> m_planes;
    std::unordered_multimap<long long, int> m_hash;
};

using Winding = std::vector<Vec3d>;

Winding BaseWinding(const MapPlane& p);
// Replaces w by its part on one side of p (points on the plane stay); empty when nothing is left.
void ClipWinding(Winding* w, const MapPlane& p, bool keepFront, double eps = MAPC_ON_EPS);
void SplitWinding(const Winding& w, const MapPlane& p, double eps, Winding* front, Winding* back);
int WindingSide(const Winding& w, const MapPlane& p, double eps = MAPC_ON_EPS);
double WindingArea(const Winding& w);
Vec3d WindingCentre(const Winding& w);

// A texture as the map names it, with the projection of one brush side.
struct TexInfo
{
    std::string name;
    double vecs[2][4] = {}; // s, t = (p . vecs[i].xyz + vecs[i][3]) / size
    int width = 64, height = 64;
    int contents = BSP_CONTENTS_SOLID;
    int surfaceFlags = 0;
    bool drawn = true; // false: the compiler makes no face of it (caulk, clip, ...)
};

struct BrushSide
{
    int plane = -1;
    int texinfo = -1;
    Winding w;
    bool bevel = false; // a plane added for box traces: never a face, never a split
    bool used = false;  // lies on a plane of the tree above (tree building)
};

// A convex solid given by its sides, each with its polygon.
struct Polyhedron
{
    std::vector<BrushSide> sides;
    Vec3d mins, maxs;
    int brush = -1;
};
// Builds the side polygons from the planes; false when the sides enclose no solid.
bool PolyhedronMake(Polyhedron* p, const PlaneSet& planes);
void PolyhedronBounds(Polyhedron* p);
// Cuts by a plane: 1 all in front (front = copy), 2 all behind (back = copy), 3 both.
int PolyhedronSplit(const Polyhedron& in, const PlaneSet& planes, int plane, Polyhedron* front,
                    Polyhedron* back);
double PolyhedronVolume(const Polyhedron& p);

struct MapBrush
{
    std::vector<BrushSide> sides; // as read: planes and textures
    int line = 0;
};

struct MapEntity
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<MapBrush> brushes;
    int line = 0;
    int model = -1; // brush model number once brushes are collected
    const char* Get(const char* key) const;
    void Set(const char* key, const std::string& value);
};

struct Compile;

// A brush of the output: its solid and the sides written for collision.
struct Brush
{
    Polyhedron geom;              // the real sides with their polygons
    std::vector<BrushSide> sides; // axial planes first, then the others, then edge bevels
    int model = 0;
    int line = 0;
    // The side whose texture the brush record names, and so what the brush is made
    // of: its first side of the most solid contents (solid, then player clip, then
    // a liquid, then fog, then anything).
    int contentTexinfo = -1;
    int Contents(const Compile* c) const;
};

struct Face
{
    Winding w;
    int plane = -1;
    int texinfo = -1;
    int model = 0;
    // lightmap placement (luxels)
    int lightmap = -1;
    int lmX = 0, lmY = 0, lmW = 0, lmH = 0;
    int lmAxisU = 0, lmAxisV = 1, lmAxisN = 2;
    double lmScale = 16, lmU0 = 0, lmV0 = 0;
    std::vector<uint8_t> vertexColors; // 4 per winding point
};

struct TreeNode
{
    int plane = -1; // -1: a leaf
    int children[2] = {-1, -1};
    int parent = -1;
    Vec3d mins, maxs;
    bool solid = false;
    bool outside = false;
    int cluster = -1;
    std::vector<int> brushes;
    std::vector<int> faces;
    std::vector<int> portals;
};

struct Portal
{
    Winding w;
    int plane = -1;
    int leaf[2] = {-1, -1}; // front and back leaf
};

struct Compile
{
    const MapCompileOptions* options = nullptr;
    std::string* log = nullptr;
    int errors = 0;
    int warnings = 0;

    PlaneSet planes;
    std::vector<TexInfo> texinfos;
    std::vector<MapEntity> entities;
    std::vector<Brush> brushes; // world brushes first, then each brush model's
    std::vector<int> modelFirstBrush, modelBrushCount;
    Vec3d worldMins, worldMaxs;

    std::vector<TreeNode> nodes; // node 0 is the root
    std::vector<Portal> portals;
    int clusterCount = 0;
    std::vector<uint8_t> vis;
    int visRowBytes = 0;

    std::vector<Face> faces; // world faces first, then each brush model's
    std::vector<int> modelFirstFace, modelFaceCount;
    int lightmapCount = 0;
    std::vector<uint8_t> lightmaps; // 128 x 128 RGB pages

    void Warn(int line, const char* fmt, ...);
    void Error(int line, const char* fmt, ...);
};

int MapParse(Compile* c, const std::string& text);          // entities and brushes
int MapBuildBrushes(Compile* c);                            // solids, bevels, brush models
void MapBuildTree(Compile* c);                              // the tree and its leaves
void MapBuildPortals(Compile* c);                           // portals between leaves
void MapFillOutside(Compile* c);                            // marks the void around a sealed map
void MapBuildFaces(Compile* c);                             // faces and their leaves
void MapBuildVis(Compile* c);                               // clusters and what each can see
void MapBuildLighting(Compile* c);                          // lightmaps and vertex colours
int MapPointLeaf(const Compile* c, Vec3d p);                // the tree leaf holding a point
bool MapSegmentBlocked(const Compile* c, Vec3d a, Vec3d b); // crosses solid world
void MapWrite(Compile* c, std::vector<uint8_t>* out);
void MapTexCoords(const TexInfo& t, Vec3d p, double* s, double* t2); // surface coordinates
