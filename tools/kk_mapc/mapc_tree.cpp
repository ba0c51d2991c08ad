// The tree: space is cut by the sides of the solid brushes until every leaf is
// either wholly inside them (solid) or wholly outside them; the brushes that are
// not solid (player clip, liquids, fog, hint) are then filed into every leaf they
// reach without making it solid, so that they neither hide faces nor block
// sight. Then the portals between leaves, the void around a sealed map, the faces
// of each leaf and what each cluster of leaves can see.
#include "mapc_local.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace
{

// Turns the brushes into a tree of convex regions and works out what hangs on its leaves.
// MapBuildTree must run first: through TreeBuilder it fills c->nodes, with the root at index 0,
// and the later steps walk those nodes by index. MapBuildPortals links the leaves, MapFillOutside
// floods along the links, MapBuildFaces leaves out what faces only solid or outside leaves, and
// MapBuildVis numbers the remaining leaves and floods the portals for sight. A node whose plane is
// below 0 is a leaf; otherwise child 0 lies in front of the plane and child 1 behind it.
struct TreeBuilder
{
    Compile* c;

    // Returns an index, not a reference, because push_back may move the whole array and leave any
    // TreeNode reference dangling.
    int NewNode(int parent)
    {
        TreeNode n;
        n.parent = parent;
        c->nodes.push_back(n);
        return (int)c->nodes.size() - 1;
    }

    // A grid line of the block size across the region, nearest its middle; -1 when none.
    int BlockPlane(const Polyhedron& region)
    {
        double block = c->options->blockSize;
        // A block size of zero or less turns the grid off, so that only brush sides cut the tree.
        if (block <= 0) return -1;
        for (int axis = 0; axis < 2; axis++)
        {
            double lo = region.mins[axis], hi = region.maxs[axis];
            if (hi - lo <= block) continue;
            double mid = (lo + hi) * 0.5;
            double g = std::round(mid / block) * block;
            if (g <= lo + 1 || g >= hi - 1) g = std::floor(mid / block) * block;
            if (g <= lo + 1 || g >= hi - 1) continue;
            Vec3d n{};
            n[axis] = 1;
            return c->planes.Find(n, g);
        }
        return -1;
    }

    // Scores each plane that still has an unused side and returns the best, or -1 when none is
    // left. That -1 is what ends the recursion in Build. Bevel sides are not candidates.
    int ChoosePlane(const std::vector<Polyhedron>& frags)
    {
        std::vector<int> candidates;
        for (const Polyhedron& f : frags)
            for (const BrushSide& s : f.sides)
                if (!s.used && !s.bevel) candidates.push_back(s.plane & ~1);
        // Besides removing repeats, the sorted order settles ties: a later plane needs a strictly
        // higher score, so the lowest index wins.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        int best = -1;
        int bestScore = 0;
        for (int p : candidates)
        {
            const MapPlane& pl = c->planes[p];
            int front = 0, back = 0, splits = 0, facing = 0;
            for (const Polyhedron& f : frags)
            {
                // Both start at 0, so a fragment wholly in front keeps dmin at 0 and one wholly
                // behind keeps dmax at 0. Reaching less than MAPC_ON_EPS over the plane does not
                // count as a split.
                double dmin = 0, dmax = 0;
                for (const BrushSide& s : f.sides)
                {
                    if ((s.plane & ~1) == p) facing++;
                    for (const Vec3d& v : s.w)
                    {
                        double d = Dot(v, pl.n) - pl.d;
                        dmin = std::min(dmin, d);
                        dmax = std::max(dmax, d);
                    }
                }
                if (dmax < MAPC_ON_EPS)
                    back++;
                else if (dmin > -MAPC_ON_EPS)
                    front++;
                else
                    splits++;
            }
            // With 2 sides on the plane, 1 fragment split, 3 in front and 1 behind, the score is
            // 10 - 5 - 2 = 3, or 8 for a plane of type 0 to 2.
            int score = 5 * facing - 5 * splits - std::abs(front - back);
            if (pl.type <= 2) score += 5;
            // The first candidate is taken even with a negative score, so -1 is returned only when
            // there are no candidates.
            if (best < 0 || score > bestScore)
            {
                best = p;
                bestScore = score;
            }
        }
        return best;
    }

    // A side is used once its plane bounds the region or can no longer cut it. Either facing will
    // do, hence the masked compare.
    static void MarkUsed(Polyhedron* f, int plane)
    {
        for (BrushSide& s : f->sides)
            if ((s.plane & ~1) == plane) s.used = true;
    }

    // Takes the parts of the solid brushes that lie within region, and either makes the node a
    // leaf or cuts both the parts and the region in two and goes on with each half.
    void Build(int node, std::vector<Polyhedron> frags, const Polyhedron& region)
    {
        c->nodes[node].mins = region.mins;
        c->nodes[node].maxs = region.maxs;
        int plane;
        Polyhedron front, back;
        for (;;)
        {
            // Grid lines go before brush sides, so large regions are cut into blocks first and
            // ChoosePlane then works on fewer fragments.
            plane = BlockPlane(region);
            if (plane < 0) plane = ChoosePlane(frags);
            if (plane < 0)
            {
                TreeNode& leaf = c->nodes[node];
                // No side is left that could cut the region, so any fragment still here fills all
                // of it. One is enough to make the leaf solid, and none means open space.
                leaf.solid = !frags.empty();
                for (const Polyhedron& f : frags) leaf.brushes.push_back(f.brush);
                std::sort(leaf.brushes.begin(), leaf.brushes.end());
                leaf.brushes.erase(std::unique(leaf.brushes.begin(), leaf.brushes.end()),
                                   leaf.brushes.end());
                return;
            }
            // The split that ends the loop leaves the two child regions in front and back.
            // Otherwise the loop goes round again, and marking the plane's sides as used keeps
            // ChoosePlane from offering it once more.
            if (PolyhedronSplit(region, c->planes, plane, &front, &back) == SIDE_CROSS) break;
            // The plane only touches the region: what lies on it is done with.
            for (Polyhedron& f : frags) MarkUsed(&f, plane);
        }
        c->nodes[node].plane = plane;
        std::vector<Polyhedron> fronts, backs;
        for (const Polyhedron& f : frags)
        {
            Polyhedron a, b;
            // A fragment that crosses the plane goes to both lists as two pieces. In each piece
            // the sides on this plane are done with, because the child's region ends there.
            int side = PolyhedronSplit(f, c->planes, plane, &a, &b);
            if (side & SIDE_FRONT)
            {
                MarkUsed(&a, plane);
                fronts.push_back(a);
            }
            if (side & SIDE_BACK)
            {
                MarkUsed(&b, plane);
                backs.push_back(b);
            }
        }
        // Frees this level's polyhedra before going deeper, so that they do not pile up along the
        // recursion.
        frags.clear();
        // NewNode can move c->nodes, so both indexes are kept in locals and the parent is looked
        // up afresh to store them.
        int c0 = NewNode(node);
        int c1 = NewNode(node);
        c->nodes[node].children[0] = c0;
        c->nodes[node].children[1] = c1;
        Build(c0, std::move(fronts), front);
        Build(c1, std::move(backs), back);
    }
};

// Files a brush that is not solid into the leaves it reaches, cut by the planes on its way.
void _FilterBrush(Compile* c, int node, const Polyhedron& p)
{
    // Steps down in the loop while the brush is on one side of the plane, and recurses only where
    // the plane cuts it.
    for (;;)
    {
        TreeNode& n = c->nodes[node];
        if (n.plane < 0)
        {
            // The leaf's solid flag is left alone, and a leaf that is already solid takes the
            // brush as well.
            n.brushes.push_back(p.brush);
            return;
        }
        Polyhedron front, back;
        int side = PolyhedronSplit(p, c->planes, n.plane, &front, &back);
        if (side == SIDE_CROSS)
        {
            int children[2] = {n.children[0], n.children[1]};
            _FilterBrush(c, children[0], front);
            _FilterBrush(c, children[1], back);
            return;
        }
        node = n.children[side == SIDE_FRONT ? 0 : 1];
    }
}

// Sends a polygon down the tree from a node, cutting it by the planes on its way.
void _FilterWinding(const Compile* c, const Winding& w, int node, int facePlane,
                    std::vector<std::pair<Winding, int>>* out)
{
    const TreeNode& n = c->nodes[node];
    if (n.plane < 0)
    {
        out->push_back({w, node});
        return;
    }
    const MapPlane& p = c->planes[n.plane];
    int side = WindingSide(w, p, MAPC_ON_EPS);
    // For a world face this is the side away from its own brush, so a face pressed against another
    // solid ends in a solid leaf and MapBuildFaces drops it there. With facePlane below 0 the
    // front is taken.
    if (side == SIDE_ON)
    {
        // A polygon on the plane goes to the side it faces.
        bool front = facePlane >= 0 ? Dot(c->planes[facePlane].n, p.n) > 0 : true;
        _FilterWinding(c, w, n.children[front ? 0 : 1], facePlane, out);
        return;
    }
    if (side == SIDE_FRONT)
    {
        _FilterWinding(c, w, n.children[0], facePlane, out);
        return;
    }
    if (side == SIDE_BACK)
    {
        _FilterWinding(c, w, n.children[1], facePlane, out);
        return;
    }
    Winding f, b;
    SplitWinding(w, p, 0, &f, &b);
    // Slivers of 0.001 square units or less are dropped, so a polygon is not listed in a leaf it
    // barely touches.
    if (!f.empty() && WindingArea(f) > 0.001) _FilterWinding(c, f, n.children[0], facePlane, out);
    if (!b.empty() && WindingArea(b) > 0.001) _FilterWinding(c, b, n.children[1], facePlane, out);
}

// Tells whether the stretch from a to b passes through a solid leaf. A point exactly on a plane
// counts as in front, as in MapPointLeaf.
bool _Segment(const Compile* c, int node, Vec3d a, Vec3d b)
{
    for (;;)
    {
        const TreeNode& n = c->nodes[node];
        if (n.plane < 0) return n.solid;
        const MapPlane& p = c->planes[n.plane];
        double da = Dot(a, p.n) - p.d, db = Dot(b, p.n) - p.d;
        if (da >= 0 && db >= 0)
        {
            node = n.children[0];
            continue;
        }
        if (da < 0 && db < 0)
        {
            node = n.children[1];
            continue;
        }
        // The two distances lie on different sides here, so the divisor cannot be zero. With da =
        // 30 and db = -10 the crossing is at 30 / 40, three quarters of the way to b.
        Vec3d mid = a + (b - a) * (da / (da - db));
        int near = da >= 0 ? 0 : 1;
        // The half nearer to a is tested by recursion, and the loop carries on with the far half
        // from the crossing point.
        if (_Segment(c, n.children[near], a, mid)) return true;
        node = n.children[near ^ 1];
        a = mid;
    }
}

// Parts of a polygon that lie outside a convex solid.
void _ClipOutside(const Compile* c, const Winding& w, int facePlane, const Polyhedron& solid,
                  std::vector<Winding>* out)
{
    // What is not yet known to be outside. Each side of the solid cuts off the part in front of
    // it, which goes to out; whatever is left after the last side is inside the solid and is
    // dropped.
    Winding rest = w;
    for (const BrushSide& s : solid.sides)
    {
        const MapPlane& p = c->planes[s.plane];
        int side = WindingSide(rest, p, MAPC_ON_EPS);
        if (side == SIDE_ON)
        {
            if (s.plane == facePlane)
            {
                out->push_back(rest); // on the solid's surface, facing away: seen
                return;
            }
            continue; // against the solid's surface: hidden by it
        }
        if (side == SIDE_FRONT)
        {
            out->push_back(rest);
            return;
        }
        if (side == SIDE_BACK) continue;
        Winding f, b;
        SplitWinding(rest, p, 0, &f, &b);
        if (!f.empty()) out->push_back(f);
        rest = b;
        if (rest.empty()) return;
    }
}

} // namespace

// Reads the world's brushes from index 0 up, so model 0 must come first in c->brushes. Only solid
// brushes give planes to the tree.
void MapBuildTree(Compile* c)
{
    c->nodes.clear();
    Polyhedron region;
    Vec3d mins = c->worldMins, maxs = c->worldMaxs;
    for (int i = 0; i < 3; i++)
    {
        // The margin leaves open space all round the world, which MapFillOutside needs as its
        // starting point. A lowest x of -100.5 becomes -101 and then -165.
        mins[i] = std::floor(mins[i]) - 64;
        maxs[i] = std::ceil(maxs[i]) + 64;
    }
    for (int axis = 0; axis < 3; axis++)
        for (int dir = -1; dir <= 1; dir += 2)
        {
            Vec3d n{};
            n[axis] = dir;
            BrushSide s;
            // The planes face outwards, so the lower ones take the negated bound: for x no less
            // than -165 the normal is (-1, 0, 0) and the distance 165.
            s.plane = c->planes.Find(n, dir > 0 ? maxs[axis] : -mins[axis]);
            region.sides.push_back(s);
        }
    PolyhedronMake(&region, c->planes);
    std::vector<Polyhedron> frags;
    for (int i = 0; i < c->modelBrushCount[0]; i++)
        if (c->brushes[i].Contents(c) & BSP_CONTENTS_SOLID) frags.push_back(c->brushes[i].geom);
    TreeBuilder tb{c};
    int root = tb.NewNode(-1);
    tb.Build(root, std::move(frags), region);
    bool filed = false;
    for (int i = 0; i < c->modelBrushCount[0]; i++)
        if (!(c->brushes[i].Contents(c) & BSP_CONTENTS_SOLID))
        {
            // Done only once the tree is finished, so these brushes add no planes to it.
            _FilterBrush(c, root, c->brushes[i].geom);
            filed = true;
        }
    // The late brushes were appended behind the sorted solid ones, so the lists need sorting
    // again. If none were filed, Build's order still stands.
    if (filed)
        for (TreeNode& n : c->nodes)
        {
            std::sort(n.brushes.begin(), n.brushes.end());
            n.brushes.erase(std::unique(n.brushes.begin(), n.brushes.end()), n.brushes.end());
        }
}

// Gives an index into c->nodes, not a cluster number. A point beyond the outer region still ends
// in some leaf.
int MapPointLeaf(const Compile* c, Vec3d p)
{
    int node = 0;
    while (c->nodes[node].plane >= 0)
    {
        const MapPlane& pl = c->planes[c->nodes[node].plane];
        node = c->nodes[node].children[Dot(p, pl.n) - pl.d >= 0 ? 0 : 1];
    }
    return node;
}

bool MapSegmentBlocked(const Compile* c, Vec3d a, Vec3d b)
{
    return _Segment(c, 0, a, b);
}

// Each node's plane gives one polygon, cut down to the node's region and then divided among the
// leaves on both sides, so that a portal joins exactly two leaves. Solid leaves get portals too,
// and later steps pass them over. Only c->portals is emptied here, so the nodes must come fresh
// from MapBuildTree.
void MapBuildPortals(Compile* c)
{
    c->portals.clear();
    for (int ni = 0; ni < (int)c->nodes.size(); ni++)
    {
        const TreeNode& n = c->nodes[ni];
        if (n.plane < 0) continue;
        Winding w = BaseWinding(c->planes[n.plane]);
        // Climbs to the root and at each ancestor keeps the part on the side this branch hangs
        // from.
        for (int child = ni, par = n.parent; par >= 0 && !w.empty();
             child = par, par = c->nodes[par].parent)
        {
            bool front = c->nodes[par].children[0] == child;
            ClipWinding(&w, c->planes[c->nodes[par].plane], front, 0.001);
        }
        if (w.empty() || WindingArea(w) < 0.1) continue;
        std::vector<std::pair<Winding, int>> fronts;
        _FilterWinding(c, w, n.children[0], n.plane, &fronts);
        for (auto& f : fronts)
        {
            std::vector<std::pair<Winding, int>> backs;
            // Each front piece is divided again by the leaves behind: a polygon with two leaves in
            // front and one behind it gives two portals.
            _FilterWinding(c, f.first, n.children[1], n.plane, &backs);
            for (auto& b : backs)
            {
                if (WindingArea(b.first) < 0.1) continue;
                Portal p;
                p.w = b.first;
                p.plane = n.plane;
                // Leaf 0 is in front of the plane and leaf 1 behind it; MapBuildVis takes its
                // directions from this.
                p.leaf[0] = f.second;
                p.leaf[1] = b.second;
                int index = (int)c->portals.size();
                c->portals.push_back(p);
                c->nodes[p.leaf[0]].portals.push_back(index);
                c->nodes[p.leaf[1]].portals.push_back(index);
            }
        }
    }
}

// Floods the open leaves from the rim of the region. The marks stand only if some point entity is
// in an unmarked open leaf and none is in a marked one; otherwise they are all cleared and nothing
// counts as outside.
void MapFillOutside(Compile* c)
{
    const TreeNode& root = c->nodes[0];
    std::vector<int> queue;
    for (int i = 0; i < (int)c->nodes.size(); i++)
    {
        TreeNode& n = c->nodes[i];
        if (n.plane >= 0 || n.solid) continue;
        bool edge = false;
        for (int k = 0; k < 3; k++)
            if (n.mins[k] <= root.mins[k] + 0.5 || n.maxs[k] >= root.maxs[k] - 0.5) edge = true;
        if (edge)
        {
            n.outside = true;
            queue.push_back(i);
        }
    }
    while (!queue.empty())
    {
        int leaf = queue.back();
        queue.pop_back();
        for (int pi : c->nodes[leaf].portals)
        {
            const Portal& p = c->portals[pi];
            int other = p.leaf[0] == leaf ? p.leaf[1] : p.leaf[0];
            TreeNode& o = c->nodes[other];
            if (o.solid || o.outside) continue;
            // Marking before queueing lets each leaf in only once. The order of the visits does
            // not matter.
            o.outside = true;
            queue.push_back(other);
        }
    }
    bool inside = false;
    for (const MapEntity& e : c->entities)
    {
        const char* origin = e.Get("origin");
        // Brush entities and those without a readable origin say nothing about where the inside
        // is, and neither does an origin within a solid leaf.
        if (!origin || e.model >= 0) continue;
        Vec3d p;
        if (sscanf(origin, "%lf %lf %lf", &p.x, &p.y, &p.z) != 3) continue;
        const TreeNode& leaf = c->nodes[MapPointLeaf(c, p)];
        if (leaf.solid) continue;
        if (leaf.outside)
        {
            const char* cls = e.Get("classname");
            c->Warn(e.line,
                    "the map is open to the void: \"%s\" at (%g %g %g) can see out; the "
                    "outside is kept",
                    cls ? cls : "?", p.x, p.y, p.z);
            for (TreeNode& n : c->nodes) n.outside = false;
            return;
        }
        inside = true;
    }
    // Without an entity inside, nothing tells the rooms from the void, and keeping the marks could
    // throw away faces that are wanted.
    if (!inside)
        for (TreeNode& n : c->nodes) n.outside = false;
}

// World faces are tested against the leaves of the tree, faces of other models against the model's
// own brushes. Needs the outside marks, so MapFillOutside has to come first.
void MapBuildFaces(Compile* c)
{
    c->faces.clear();
    c->modelFirstFace.clear();
    c->modelFaceCount.clear();
    for (size_t m = 0; m < c->modelBrushCount.size(); m++)
    {
        c->modelFirstFace.push_back((int)c->faces.size());
        int first = c->modelFirstBrush[m], count = c->modelBrushCount[m];
        for (int bi = first; bi < first + count; bi++)
        {
            for (const BrushSide& s : c->brushes[bi].geom.sides)
            {
                if (!c->texinfos[s.texinfo].drawn) continue;
                Face f;
                f.w = s.w;
                f.plane = s.plane;
                f.texinfo = s.texinfo;
                f.model = (int)m;
                // The index the face will have if it is kept. Leaves may store it before the push
                // because each leaf that does so also sets keep.
                int index = (int)c->faces.size();
                bool keep = false;
                if (m == 0)
                {
                    std::vector<std::pair<Winding, int>> pieces;
                    // The pieces only decide which leaves list the face; the stored polygon stays
                    // whole even where part of it is hidden.
                    _FilterWinding(c, f.w, 0, f.plane, &pieces);
                    for (auto& piece : pieces)
                    {
                        TreeNode& leaf = c->nodes[piece.second];
                        if (leaf.solid || leaf.outside) continue;
                        // Indexes only grow, so a repeat of this face could only be the last
                        // entry.
                        if (leaf.faces.empty() || leaf.faces.back() != index)
                            leaf.faces.push_back(index);
                        keep = true;
                    }
                }
                else
                {
                    // Within a brush model: hidden where another of its brushes covers it.
                    std::vector<Winding> seen{f.w};
                    for (int oi = first; oi < first + count && !seen.empty(); oi++)
                    {
                        if (oi == bi) continue;
                        std::vector<Winding> next;
                        for (const Winding& w : seen)
                            _ClipOutside(c, w, f.plane, c->brushes[oi].geom, &next);
                        seen = next;
                    }
                    double area = 0;
                    for (const Winding& w : seen) area += WindingArea(w);
                    // A 64 by 64 side half covered by another brush has 2048 left and is kept
                    // whole. If two brushes cover half each, nothing is left and it is dropped.
                    keep = area > 0.01;
                }
                if (keep) c->faces.push_back(f);
            }
        }
        c->modelFaceCount.push_back((int)c->faces.size() - c->modelFirstFace.back());
    }
}

// Gives each open leaf a cluster of its own, then a row of bits saying which clusters it might
// see. Solid and outside leaves get -1 and have no row.
void MapBuildVis(Compile* c)
{
    c->clusterCount = 0;
    for (TreeNode& n : c->nodes)
        if (n.plane < 0 && !n.solid && !n.outside)
            n.cluster = c->clusterCount++;
        else
            n.cluster = -1;
    if (c->clusterCount == 0)
    {
        c->vis.clear();
        c->visRowBytes = 0;
        return;
    }
    // Portals one way each: from a leaf into the next, with the plane facing the way in.
    struct Way
    {
        const Winding* w;
        MapPlane plane;
        int from, to;
    };
    std::vector<Way> ways;
    for (const Portal& p : c->portals)
    {
        int f = p.leaf[0], b = p.leaf[1];
        if (c->nodes[f].cluster < 0 || c->nodes[b].cluster < 0) continue;
        // The lowest bit of a plane index picks its facing. Going from the front leaf to the back
        // one needs the reversed plane, so that what lies ahead is in front of it.
        ways.push_back({&p.w, c->planes[p.plane ^ 1], f, b});
        ways.push_back({&p.w, c->planes[p.plane], b, f});
    }
    std::vector<std::vector<int>> leafWays(c->nodes.size());
    for (int i = 0; i < (int)ways.size(); i++) leafWays[ways[i].from].push_back(i);

    auto anyFront = [](const Winding& w, const MapPlane& p)
    {
        for (const Vec3d& v : w)
            if (Dot(v, p.n) - p.d > 0.01) return true;
        return false;
    };
    auto anyBack = [](const Winding& w, const MapPlane& p)
    {
        for (const Vec3d& v : w)
            if (Dot(v, p.n) - p.d < -0.01) return true;
        return false;
    };

    // Nine clusters need 2 bytes a row, 18 in all. Cluster 10 would be bit 2 of byte 1.
    c->visRowBytes = (c->clusterCount + 7) / 8;
    c->vis.assign((size_t)c->visRowBytes * c->clusterCount, 0);
    std::vector<char> seen(ways.size());
    for (int li = 0; li < (int)c->nodes.size(); li++)
    {
        int cluster = c->nodes[li].cluster;
        if (cluster < 0) continue;
        uint8_t* row = &c->vis[(size_t)cluster * c->visRowBytes];
        auto mark = [&](int leaf)
        {
            int k = c->nodes[leaf].cluster;
            row[k >> 3] |= (uint8_t)(1 << (k & 7));
        };
        mark(li);
        for (int wi : leafWays[li])
        {
            // What this portal might see: every portal beyond it that lies partly in
            // front of it, with it partly behind that one (a sight line can pass both).
            const Way& p = ways[wi];
            mark(p.to);
            // Cleared for each first portal, since a portal rejected from one may be in view from
            // another.
            std::fill(seen.begin(), seen.end(), 0);
            std::vector<int> stack{p.to};
            while (!stack.empty())
            {
                int leaf = stack.back();
                stack.pop_back();
                for (int qi : leafWays[leaf])
                {
                    const Way& q = ways[qi];
                    // Both tests are made against the first portal only, not those passed in
                    // between, so the result errs towards seeing too much. The way back through
                    // that first portal lies on its own plane, fails the first test and is not
                    // taken.
                    if (seen[qi] || !anyFront(*q.w, p.plane) || !anyBack(*p.w, q.plane)) continue;
                    seen[qi] = 1;
                    mark(q.to);
                    stack.push_back(q.to);
                }
            }
        }
    }
}
