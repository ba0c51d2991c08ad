// Brushes: the solids of the map, their collision sides with the bevel planes
// that make box traces exact, and the brush models of brush entities.
#include "mapc_local.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// Turns the parsed brushes of each entity into closed solids and lists them in the compile state,
// grouped by brush model. MapBuildBrushes drives the work: it skips origin brushes, has
// PolyhedronMake build the polygons, then picks the texinfo that decides the contents and derives
// the collision sides. The last two steps read the finished geometry, so they must follow
// PolyhedronMake. A solid keeps its polygons in geom, while the collision sides are a separate
// list of planes without polygons.
static bool _IsOriginBrush(const Compile* c, const MapBrush& b)
{
    for (const BrushSide& s : b.sides)
    {
        const std::string& n = c->texinfos[s.texinfo].name;
        // Only the last part of the path is compared, without regard to case: "common/ORIGIN"
        // matches, "origin/wall" does not.
        size_t slash = n.find_last_of("/\\");
        std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
        if (strcasecmp(base.c_str(), "origin") == 0) return true;
    }
    return false;
}

// The real side whose normal is closest to n: a bevel reports its texture when hit.
static int _NearestTexinfo(const Compile* c, const Polyhedron& g, Vec3d n)
{
    int best = g.sides[0].texinfo;
    // Lower than the dot product of two unit vectors can be, so the first side is always taken; on
    // a tie the earlier side stays.
    double bestDot = -2;
    for (const BrushSide& s : g.sides)
    {
        double d = Dot(c->planes[s.plane].n, n);
        if (d > bestDot)
        {
            bestDot = d;
            best = s.texinfo;
        }
    }
    return best;
}

// How solid a side of these contents is: a brush is made of its most solid side.
static int _Solidity(int contents)
{
    // The strongest kind is tested first, so contents that are both solid and water rank 4, not 2.
    if (contents & BSP_CONTENTS_SOLID) return 4;
    if (contents & BSP_CONTENTS_PLAYERCLIP) return 3;
    if (contents & (BSP_CONTENTS_LAVA | BSP_CONTENTS_SLIME | BSP_CONTENTS_WATER)) return 2;
    if (contents & BSP_CONTENTS_FOG) return 1;
    return 0;
}

// Needs at least one side. Only a strictly more solid side replaces the choice, so among equals
// the first wins: ranks 2, 4, 4 give the second side.
static int _ContentTexinfo(const Compile* c, const Polyhedron& g)
{
    int best = g.sides[0].texinfo;
    for (const BrushSide& s : g.sides)
        if (_Solidity(c->texinfos[s.texinfo].contents) > _Solidity(c->texinfos[best].contents))
            best = s.texinfo;
    return best;
}

// Valid only once MapBuildBrushes has set contentTexinfo.
int Brush::Contents(const Compile* c) const
{
    return c->texinfos[contentTexinfo].contents;
}

// Comparing indices is enough because PlaneSet::Find gives equal planes the same index; the
// opposite orientation has another index and does not match.
static bool _HasPlane(const std::vector<BrushSide>& sides, int plane)
{
    for (const BrushSide& s : sides)
        if (s.plane == plane) return true;
    return false;
}

// Collision sides: the six axial planes first (-x, +x, -y, +y, -z, +z), real or
// added, then the other real sides, then a bevel on each edge between sloped sides.
static void _MakeCollisionSides(Compile* c, Brush* b)
{
    const Polyhedron& g = b->geom;
    std::vector<BrushSide> out;
    for (int axis = 0; axis < 3; axis++)
        for (int dir = -1; dir <= 1; dir += 2)
        {
            Vec3d n{};
            n[axis] = dir;
            // Distances are measured along the outward normal, hence the sign: a brush from x = 16
            // to x = 80 gets d = -16 for -x and d = 80 for +x.
            double d = dir > 0 ? g.maxs[axis] : -g.mins[axis];
            int plane = c->planes.Find(n, d);
            bool found = false;
            for (const BrushSide& s : g.sides)
                if (s.plane == plane)
                {
                    BrushSide k = s;
                    // Only the copy loses its polygon; geom keeps its own.
                    k.w.clear();
                    out.push_back(k);
                    found = true;
                    break;
                }
            if (!found)
            {
                BrushSide bevel;
                bevel.plane = plane;
                bevel.texinfo = _NearestTexinfo(c, g, n);
                bevel.bevel = true;
                out.push_back(bevel);
            }
        }
    // Axial sides lie on the bounds of the solid and were added above, so only sloped ones are
    // left.
    for (const BrushSide& s : g.sides)
        if (c->planes[s.plane].type > 2)
        {
            BrushSide k = s;
            k.w.clear();
            out.push_back(k);
        }
    for (const BrushSide& s : g.sides)
    {
        if (c->planes[s.plane].type <= 2) continue;
        for (size_t j = 0; j < s.w.size(); j++)
        {
            Vec3d e = s.w[(j + 1) % s.w.size()] - s.w[j];
            // The direction of a very short edge is too imprecise to build a plane on.
            if (Length(e) < 0.5) continue;
            e = Normalize(e);
            int zeros = 0;
            for (int i = 0; i < 3; i++)
                if (std::fabs(e[i]) < 1e-6) zeros++;
            if (zeros >= 2) continue; // an axial edge: the axial planes cover it
            for (int axis = 0; axis < 3; axis++)
                for (int dir = -1; dir <= 1; dir += 2)
                {
                    Vec3d a{};
                    a[axis] = dir;
                    Vec3d n = Cross(e, a);
                    // The length is the sine of the angle between edge and axis, so an axis within
                    // 30 degrees of the edge is passed over.
                    if (Length(n) < 0.5) continue;
                    n = Normalize(n);
                    double d = Dot(s.w[j], n);
                    // A bevel may not cut into the brush, so every corner must lie behind it, give
                    // or take 0.1. Both signs of the axis are tried, which gives n and -n; this
                    // test picks the one that faces outward.
                    bool outside = true;
                    for (const BrushSide& t : g.sides)
                        for (const Vec3d& v : t.w)
                            if (Dot(v, n) - d > 0.1) outside = false;
                    if (!outside) continue;
                    int plane = c->planes.Find(n, d);
                    // Two sides share each edge, and different axes can give the same plane, so
                    // repeats are common.
                    if (_HasPlane(out, plane)) continue;
                    BrushSide bevel;
                    bevel.plane = plane;
                    bevel.texinfo = s.texinfo;
                    bevel.bevel = true;
                    out.push_back(bevel);
                }
        }
    }
    b->sides = out;
}

// Needs at least one entity, the first being the world, because the world's brush count is read at
// the end. The brushes of one model lie together in c->brushes, found by the first index and the
// count.
int MapBuildBrushes(Compile* c)
{
    int model = 0;
    for (size_t ei = 0; ei < c->entities.size(); ei++)
    {
        MapEntity& e = c->entities[ei];
        std::vector<Brush> made;
        for (const MapBrush& mb : e.brushes)
        {
            if (_IsOriginBrush(c, mb)) continue;
            Brush b;
            b.line = mb.line;
            b.geom.sides = mb.sides;
            if (!PolyhedronMake(&b.geom, c->planes))
            {
                c->Warn(mb.line, "the brush does not enclose a solid and is left out");
                continue;
            }
            made.push_back(b);
        }
        // Such an entity uses up no model number, so the numbers stay without gaps. The world
        // keeps model 0 even when it has no brushes.
        if (ei > 0 && made.empty())
        {
            if (!e.brushes.empty()) c->Warn(e.line, "brush entity without a valid brush");
            continue;
        }
        // With a world, a light without brushes and a door, the door becomes model 1 and gets the
        // key "*1".
        int m = ei == 0 ? 0 : ++model;
        e.model = m;
        if (m > 0) e.Set("model", "*" + std::to_string(m));
        c->modelFirstBrush.push_back((int)c->brushes.size());
        c->modelBrushCount.push_back((int)made.size());
        for (Brush& b : made)
        {
            b.model = m;
            // The index this brush is about to get; it must be read before the push_back below.
            b.geom.brush = (int)c->brushes.size();
            b.contentTexinfo = _ContentTexinfo(c, b.geom);
            _MakeCollisionSides(c, &b);
            c->brushes.push_back(b);
        }
    }
    // Only the world counts here. Its brushes come first in the list, so indices from 0 up to its
    // count are exactly its own.
    Vec3d mins{1e30, 1e30, 1e30}, maxs{-1e30, -1e30, -1e30};
    for (int i = 0; i < c->modelBrushCount[0]; i++)
    {
        const Polyhedron& g = c->brushes[i].geom;
        for (int k = 0; k < 3; k++)
        {
            mins[k] = std::min(mins[k], g.mins[k]);
            maxs[k] = std::max(maxs[k], g.maxs[k]);
        }
    }
    // Without world brushes the box would stay inside out at 1e30.
    if (c->modelBrushCount[0] == 0) mins = maxs = Vec3d{};
    c->worldMins = mins;
    c->worldMaxs = maxs;
    return c->errors == 0;
}
