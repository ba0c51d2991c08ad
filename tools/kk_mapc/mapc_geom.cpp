// Planes, polygons and convex solids in double precision.
#include "mapc_local.h"

#include <algorithm>

// Supplies the geometry of the compiler: a set of shared planes, operations on convex polygons,
// and solids built from both. Sides name planes by index, and PlaneSet::Find stores them in pairs,
// so index ^ 1 is the same plane facing the other way. PolyhedronMake starts each side as a huge
// square from BaseWinding and clips it by the other planes; PolyhedronSplit later cuts a finished
// solid in two. Normals point out of a solid and polygons run clockwise seen from outside, which
// the clipping and the volume sum rely on.
static const double NORMAL_EPS = 1e-5;
// Serves both to snap a distance to a whole number and to tell whether two planes are the same.
static const double DIST_EPS = 0.01;

// Gives the axis 0 to 2, or 3 for a sloped plane. The exact comparison works because Find has
// already snapped nearly axial normals to 1 or -1.
static int _PlaneType(Vec3d n)
{
    for (int i = 0; i < 3; i++)
        if (n[i] == 1.0 || n[i] == -1.0) return i;
    return 3;
}

// The orientation of a plane pair that is stored first: its largest normal component is positive.
static bool _PlaneIsPositive(Vec3d n)
{
    int major = 0;
    // A later axis must win by more than the tolerance, so rounding noise can't change the choice:
    // (0.7071, -0.7071, 0) is judged by x and is positive, its opposite negative.
    for (int i = 1; i < 3; i++)
        if (std::fabs(n[i]) > std::fabs(n[major]) + NORMAL_EPS) major = i;
    return n[major] > 0;
}

// Returns the index of the plane in the orientation asked for, adding the pair if it is new.
// Snapping comes before the search, so nearly equal inputs end up on one index.
int PlaneSet::Find(Vec3d n, double d)
{
    n = Normalize(n);
    for (int i = 0; i < 3; i++)
    {
        if (std::fabs(n[i] - 1.0) < NORMAL_EPS)
        {
            n = Vec3d{};
            n[i] = 1.0;
            break;
        }
        if (std::fabs(n[i] + 1.0) < NORMAL_EPS)
        {
            n = Vec3d{};
            n[i] = -1.0;
            break;
        }
    }
    for (int i = 0; i < 3; i++)
        if (std::fabs(n[i]) < NORMAL_EPS) n[i] = 0.0;
    n = Normalize(n);
    if (std::fabs(d - std::round(d)) < DIST_EPS) d = std::round(d);

    // Only the positive orientation is searched and hashed. For n = (0, 0, -1) and d = -64 that is
    // (0, 0, 1) and 64, and the result is its index plus 1.
    bool flip = !_PlaneIsPositive(n);
    Vec3d pn = flip ? -n : n;
    double pd = flip ? -d : d;
    long long key = (long long)std::floor(pd + 0.5);
    // Two distances within the tolerance can round to different keys, as 10.495 to 10 and 10.503
    // to 11, so the neighbouring keys are searched too.
    for (long long k = key - 1; k <= key + 1; k++)
    {
        auto range = m_hash.equal_range(k);
        for (auto it = range.first; it != range.second; ++it)
        {
            const MapPlane& p = m_planes[it->second];
            if (std::fabs(p.d - pd) < DIST_EPS && std::fabs(p.n.x - pn.x) < NORMAL_EPS &&
                std::fabs(p.n.y - pn.y) < NORMAL_EPS && std::fabs(p.n.z - pn.z) < NORMAL_EPS)
                return it->second + (flip ? 1 : 0);
        }
    }
    int index = (int)m_planes.size();
    MapPlane p;
    p.n = pn;
    p.d = pd;
    p.type = _PlaneType(pn);
    m_planes.push_back(p);
    p.n = -pn + Vec3d{}; // no negative zeros
    p.d = -pd;
    m_planes.push_back(p);
    m_hash.emplace(key, index);
    return index + (flip ? 1 : 0);
}

// A square centred on the plane's point nearest the origin, reaching 2 * MAPC_WORLD each way, so
// that clipping alone decides the final shape.
Winding BaseWinding(const MapPlane& p)
{
    int major = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(p.n[i]) > std::fabs(p.n[major])) major = i;
    // The helper axis is never the dominant one of the normal, so something is left after its part
    // along the normal is removed.
    Vec3d up{};
    if (major == 2)
        up.x = 1;
    else
        up.z = 1;
    up = Normalize(up - p.n * Dot(up, p.n));
    Vec3d right = Cross(up, p.n);
    Vec3d org = p.n * p.d;
    double size = MAPC_WORLD * 2;
    up = up * size;
    right = right * size;
    // Clockwise seen from the front, as the game draws faces.
    return {org - right + up, org + right + up, org + right - up, org - right - up};
}

static Vec3d _Intersect(Vec3d a, Vec3d b, double da, double db, const MapPlane& p)
{
    // The caller passes distances of opposite sign, so the divisor is not zero. With da = 3 and db
    // = -1, t is 0.75, three quarters of the way from a to b.
    double t = da / (da - db);
    Vec3d m;
    for (int j = 0; j < 3; j++)
    {
        // Axial planes give exact coordinates on the plane.
        if (p.n[j] == 1.0)
            m[j] = p.d;
        else if (p.n[j] == -1.0)
            m[j] = -p.d;
        else
            m[j] = a[j] + t * (b[j] - a[j]);
    }
    return m;
}

// Points within eps of the plane go to both halves. The outputs are cleared first, so neither may
// be the input polygon.
void SplitWinding(const Winding& w, const MapPlane& p, double eps, Winding* front, Winding* back)
{
    front->clear();
    back->clear();
    size_t n = w.size();
    std::vector<double> dists(n);
    std::vector<int> sides(n);
    int counts[3] = {0, 0, 0};
    for (size_t i = 0; i < n; i++)
    {
        dists[i] = Dot(w[i], p.n) - p.d;
        sides[i] = dists[i] > eps ? 0 : (dists[i] < -eps ? 1 : 2);
        counts[sides[i]]++;
    }
    // Tested first, so a polygon lying in the plane counts as being in front.
    if (counts[1] == 0)
    {
        *front = w;
        return;
    }
    if (counts[0] == 0)
    {
        *back = w;
        return;
    }
    for (size_t i = 0; i < n; i++)
    {
        const Vec3d& a = w[i];
        if (sides[i] == 2)
        {
            front->push_back(a);
            back->push_back(a);
            continue;
        }
        if (sides[i] == 0)
            front->push_back(a);
        else
            back->push_back(a);
        size_t j = (i + 1) % n;
        // A new point is needed only where an edge runs from one side to the other; an end on the
        // plane is already in both halves. A square from x = 0 to 8 cut at x = 4 gives four points
        // to each half.
        if (sides[j] == 2 || sides[j] == sides[i]) continue;
        Vec3d m = _Intersect(a, w[j], dists[i], dists[j], p);
        front->push_back(m);
        back->push_back(m);
    }
    if (front->size() < 3) front->clear();
    if (back->size() < 3) back->clear();
}

// With keepFront false, a polygon lying in the plane comes out empty, since SplitWinding puts it
// in front.
void ClipWinding(Winding* w, const MapPlane& p, bool keepFront, double eps)
{
    Winding f, b;
    SplitWinding(*w, p, eps, &f, &b);
    *w = keepFront ? f : b;
}

// Unlike SplitWinding, reports a polygon within eps of the plane as SIDE_ON; an empty one gives
// that too.
int WindingSide(const Winding& w, const MapPlane& p, double eps)
{
    bool front = false, back = false;
    for (const Vec3d& v : w)
    {
        double d = Dot(v, p.n) - p.d;
        if (d > eps)
            front = true;
        else if (d < -eps)
            back = true;
    }
    if (front && back) return SIDE_CROSS;
    if (front) return SIDE_FRONT;
    if (back) return SIDE_BACK;
    return SIDE_ON;
}

// Adds up a fan of triangles from the first point, so the polygon must be convex. Each cross
// product is twice a triangle: 8 by 4 gives 32 + 32, halved to 32.
double WindingArea(const Winding& w)
{
    double area = 0;
    for (size_t i = 2; i < w.size(); i++) area += Length(Cross(w[i - 1] - w[0], w[i] - w[0]));
    return area * 0.5;
}

// The average of the corners, not the centre of the area: extra points along one edge pull it that
// way.
Vec3d WindingCentre(const Winding& w)
{
    Vec3d c;
    for (const Vec3d& v : w) c = c + v;
    return w.empty() ? c : c * (1.0 / (double)w.size());
}

void PolyhedronBounds(Polyhedron* p)
{
    Vec3d mins{1e30, 1e30, 1e30}, maxs{-1e30, -1e30, -1e30};
    for (const BrushSide& s : p->sides)
        for (const Vec3d& v : s.w)
            for (int i = 0; i < 3; i++)
            {
                mins[i] = std::min(mins[i], v[i]);
                maxs[i] = std::max(maxs[i], v[i]);
            }
    p->mins = mins;
    p->maxs = maxs;
}

// Expects only the planes of the sides and fills in polygons and bounds. Sides that add nothing to
// the shape are dropped, and p->sides is already replaced when one of the later tests returns
// false.
bool PolyhedronMake(Polyhedron* p, const PlaneSet& planes)
{
    std::vector<BrushSide> kept;
    for (size_t i = 0; i < p->sides.size(); i++)
    {
        BrushSide s = p->sides[i];
        bool duplicate = false;
        for (const BrushSide& k : kept)
        {
            if (k.plane == s.plane) duplicate = true;
            if ((k.plane ^ 1) == s.plane) return false; // no thickness
        }
        if (duplicate) continue;
        Winding w = BaseWinding(planes[s.plane]);
        for (size_t j = 0; j < p->sides.size() && !w.empty(); j++)
        {
            // Clipping a side by its own plane would empty it, so sides with the same plane index
            // are skipped.
            if (j == i || p->sides[j].plane == s.plane) continue;
            ClipWinding(&w, planes[p->sides[j].plane], false, 0.001);
        }
        if (w.empty() || WindingArea(w) < 0.01) continue;
        s.w = w;
        kept.push_back(s);
    }
    p->sides = kept;
    // The simplest closed solid, a tetrahedron, has four sides.
    if (p->sides.size() < 4) return false;
    PolyhedronBounds(p);
    // A side left open by the other planes keeps part of its huge starting square and so reaches
    // past the world limit.
    for (int i = 0; i < 3; i++)
        if (p->mins[i] <= -MAPC_WORLD || p->maxs[i] >= MAPC_WORLD) return false; // not closed
    return PolyhedronVolume(*p) > 0.1;
}

// Sums pyramids from one corner to each side. For a cube of edge 2, the three sides at the corner
// have height 0 and the others 2 * 4 each, so 24 / 3 = 8.
double PolyhedronVolume(const Polyhedron& p)
{
    if (p.sides.empty() || p.sides[0].w.empty()) return 0;
    Vec3d corner = p.sides[0].w[0];
    double volume = 0;
    for (const BrushSide& s : p.sides)
    {
        if (s.w.size() < 3) continue;
        // Height of the corner above the side's plane, from the polygon itself.
        Vec3d n = Normalize(Cross(s.w[2] - s.w[0], s.w[1] - s.w[0]));
        double h = Dot(s.w[0] - corner, n);
        volume += h * WindingArea(s.w);
    }
    return volume / 3.0;
}

// Returns SIDE_CROSS when both halves are good, otherwise the side that gets the whole solid. Only
// the outputs named by the result are meaningful; the other may hold a rejected sliver.
int PolyhedronSplit(const Polyhedron& in, const PlaneSet& planes, int plane, Polyhedron* front,
                    Polyhedron* back)
{
    const MapPlane& p = planes[plane];
    double dmin = 0, dmax = 0;
    for (const BrushSide& s : in.sides)
        for (const Vec3d& v : s.w)
        {
            double d = Dot(v, p.n) - p.d;
            dmin = std::min(dmin, d);
            dmax = std::max(dmax, d);
        }
    if (dmax < MAPC_ON_EPS)
    {
        *back = in;
        return SIDE_BACK;
    }
    if (dmin > -MAPC_ON_EPS)
    {
        *front = in;
        return SIDE_FRONT;
    }
    // The cross-section of the cut: the splitting plane clipped to the inside of the solid.
    Winding mid = BaseWinding(p);
    for (const BrushSide& s : in.sides)
    {
        if (mid.empty()) break;
        ClipWinding(&mid, planes[s.plane], false, 0);
    }
    if (mid.empty() || WindingArea(mid) < 1.0)
    {
        // Too small a cut is not made; the solid goes whole to the side it reaches further into.
        // With dmin = -3 and dmax = 0.5 that is the back.
        if (dmax > -dmin)
        {
            *front = in;
            return SIDE_FRONT;
        }
        *back = in;
        return SIDE_BACK;
    }
    *front = Polyhedron{};
    *back = Polyhedron{};
    front->brush = back->brush = in.brush;
    for (const BrushSide& s : in.sides)
    {
        Winding f, b;
        SplitWinding(s.w, p, 0, &f, &b);
        if (!f.empty())
        {
            BrushSide fs = s;
            fs.w = f;
            front->sides.push_back(fs);
        }
        if (!b.empty())
        {
            BrushSide bs = s;
            bs.w = b;
            back->sides.push_back(bs);
        }
    }
    // Closes both halves with the cross-section. The plane's normal points out of the back half,
    // so that half takes the plane as it is; the front half takes the opposite plane, with the
    // points reversed to stay clockwise from outside.
    BrushSide cap;
    cap.used = true;
    cap.plane = plane;
    cap.w = mid;
    back->sides.push_back(cap);
    cap.plane = plane ^ 1;
    std::reverse(cap.w.begin(), cap.w.end());
    front->sides.push_back(cap);
    PolyhedronBounds(front);
    PolyhedronBounds(back);
    bool frontOk = front->sides.size() >= 4 && PolyhedronVolume(*front) >= 1.0;
    bool backOk = back->sides.size() >= 4 && PolyhedronVolume(*back) >= 1.0;
    if (!frontOk && !backOk)
    {
        // Both halves are slivers: keep the solid whole on its larger side.
        if (dmax > -dmin)
        {
            *front = in;
            return SIDE_FRONT;
        }
        *back = in;
        return SIDE_BACK;
    }
    // Giving the whole solid to the good half loses no volume.
    if (!frontOk)
    {
        *back = in;
        return SIDE_BACK;
    }
    if (!backOk)
    {
        *front = in;
        return SIDE_FRONT;
    }
    return SIDE_CROSS;
}
