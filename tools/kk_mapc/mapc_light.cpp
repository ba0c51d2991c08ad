// Lighting: every world face gets a lightmap and every face vertex a colour,
// lit by the map's point lights (classname "light": origin, "light" = reach in
// units, "_color" = red green blue) with shadows cast by the world, plus the
// worldspawn's "_ambient" level.
// Values are stored as the game reads them back: lightmaps are multiplied by
// 3 when loaded and vertex colours by 4, so bright light can go past white.
#include "mapc_local.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace
{

// Turns the map's light entities and ambient level into the bytes of the lightmap pages and vertex
// colours. MapBuildLighting gathers the lights into one Lighting record, gives every face of model
// 0 a rectangle on a page, then lights the faces one by one. Placement has to come first, because
// lighting a face reads its rectangle and writes into the pages allocated there. Both kinds of
// output ask the same record for light in 0..255 units and are scaled down only when stored. The
// tree must already exist, since solid tests walk it.
struct Light
{
    Vec3d origin;
    // Above zero for every light in the list, as MapBuildLighting drops the others; At divides by
    // it.
    double range;
    Vec3d color; // 0..1
};

struct Lighting
{
    Compile* c;
    std::vector<Light> lights;
    double ambient = 0;

    // Light at a point of a surface with normal n, in 0..255 per channel (may go past).
    Vec3d At(Vec3d p, Vec3d n) const
    {
        Vec3d sum{ambient, ambient, ambient};
        for (const Light& l : lights)
        {
            Vec3d d = l.origin - p;
            double dist = Length(d);
            // This cheap test comes before the shadow trace and also keeps the falloff below above
            // zero.
            if (dist >= l.range) continue;
            // A point exactly at the light has no direction, so it counts as facing it and 0 / 0
            // is avoided.
            double cosine = dist > 0 ? Dot(n, d) / dist : 1;
            if (cosine <= 0) continue;
            if (MapSegmentBlocked(c, p, l.origin)) continue;
            // Light falls off in a straight line to nothing at the range. A white light of range
            // 300 seen head on from 150 units adds 2 * 255 * 0.5 = 255; right beside it the sum
            // nears 510.
            double k = 2.0 * 255.0 * (1.0 - dist / l.range) * cosine;
            sum = sum + l.color * k;
        }
        return sum;
    }

    bool InSolid(Vec3d p) const { return c->nodes[MapPointLeaf(c, p)].solid; }
};

uint8_t _Store(double v, double scale)
{
    // The clamp keeps bright light from wrapping round in the byte. With scale 3, 255 is stored as
    // 85 and 510 as 170, while anything from 765 up stays at 255.
    double s = std::round(v / scale);
    return (uint8_t)std::clamp(s, 0.0, 255.0);
}

// The nearest point of a convex polygon (in two of its axes) to (u, v).
void _ClampInto(const std::vector<std::pair<double, double>>& poly, double* u, double* v)
{
    size_t n = poly.size();
    // Inside when on the same side of every edge (either winding).
    int pos = 0, neg = 0;
    for (size_t i = 0; i < n; i++)
    {
        auto a = poly[i], b = poly[(i + 1) % n];
        double cr = (b.first - a.first) * (*v - a.second) - (b.second - a.second) * (*u - a.first);
        if (cr > 0) pos++;
        if (cr < 0) neg++;
    }
    // A point on an edge counts for neither side, so it is inside and stays as it is.
    if (pos == 0 || neg == 0) return;
    // Outside, the point is projected onto each edge and the closest result wins. For a square
    // from (0, 0) to (32, 32), the point (40, 16) moves to (32, 16).
    double bestD = 1e30, bu = *u, bv = *v;
    for (size_t i = 0; i < n; i++)
    {
        auto a = poly[i], b = poly[(i + 1) % n];
        double ex = b.first - a.first, ey = b.second - a.second;
        double len2 = ex * ex + ey * ey;
        // Two equal corners give an edge of no length; its start point is used then.
        double t = len2 > 0 ? ((*u - a.first) * ex + (*v - a.second) * ey) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        double px = a.first + t * ex, py = a.second + t * ey;
        double d = (px - *u) * (px - *u) + (py - *v) * (py - *v);
        if (d < bestD)
        {
            bestD = d;
            bu = px;
            bv = py;
        }
    }
    *u = bu;
    *v = bv;
}

void _PlaceLightmaps(Compile* c, double scale)
{
    std::vector<int> order;
    for (int i = 0; i < (int)c->faces.size(); i++)
    {
        Face& f = c->faces[i];
        // Faces of brush models keep lightmap -1 and get vertex colours alone.
        if (f.model != 0) continue;
        const MapPlane& p = c->planes[f.plane];
        int axisN = 0;
        // Dropping the axis where the normal is longest flattens the face with the least
        // distortion, and _LightFace can later divide by that component without it being near
        // zero.
        for (int k = 1; k < 3; k++)
            if (std::fabs(p.n[k]) > std::fabs(p.n[axisN])) axisN = k;
        f.lmAxisN = axisN;
        f.lmAxisU = axisN == 0 ? 1 : 0;
        f.lmAxisV = axisN == 2 ? 1 : 2;
        double umin = 1e30, umax = -1e30, vmin = 1e30, vmax = -1e30;
        for (const Vec3d& v : f.w)
        {
            umin = std::min(umin, v[f.lmAxisU]);
            umax = std::max(umax, v[f.lmAxisU]);
            vmin = std::min(vmin, v[f.lmAxisV]);
            vmax = std::max(vmax, v[f.lmAxisV]);
        }
        double s = scale;
        for (;;)
        {
            // The grid is fixed to whole multiples of the scale in world space, and lmU0 and lmV0
            // count luxels, not units. A face from 10 to 100 at scale 16 starts at luxel 0, ends
            // at luxel 7 and is 8 wide.
            f.lmU0 = std::floor(umin / s);
            f.lmV0 = std::floor(vmin / s);
            f.lmW = (int)(std::ceil(umax / s) - f.lmU0) + 1;
            f.lmH = (int)(std::ceil(vmax / s) - f.lmV0) + 1;
            // A face too large for one page gets coarser luxels. With pages 128 wide, a face from
            // 0 to 4096 needs 257 luxels at scale 16, 129 at 32 and 65 at 64, so 64 is kept.
            if (f.lmW <= BSP_LIGHTMAP_SIZE && f.lmH <= BSP_LIGHTMAP_SIZE) break;
            s *= 2;
        }
        f.lmScale = s;
        order.push_back(i);
    }
    // Pages are filled in shelves, and tallest first means the first face of a shelf sets its
    // height with little waste below the rest. The stable sort keeps equal heights in face order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return c->faces[a].lmH > c->faces[b].lmH; });
    int page = -1, x = 0, y = 0, shelf = 0;
    for (int i : order)
    {
        Face& f = c->faces[i];
        // A full row starts a new shelf below the tallest face of the last one. This goes before
        // the page test, which needs the new y.
        if (page < 0 || x + f.lmW > BSP_LIGHTMAP_SIZE)
        {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (page < 0 || y + f.lmH > BSP_LIGHTMAP_SIZE)
        {
            page++;
            x = y = shelf = 0;
        }
        f.lightmap = page;
        f.lmX = x;
        f.lmY = y;
        x += f.lmW;
        shelf = std::max(shelf, f.lmH);
    }
    c->lightmapCount = page + 1;
    c->lightmaps.assign((size_t)c->lightmapCount * BSP_LIGHTMAP_BYTES, 0);
}

void _LightFace(const Lighting& L, Face* f)
{
    Compile* c = L.c;
    const MapPlane& p = c->planes[f->plane];
    int w = f->lmW, h = f->lmH;
    std::vector<Vec3d> value((size_t)w * h);
    std::vector<char> valid((size_t)w * h, 0);
    std::vector<std::pair<double, double>> poly;
    for (const Vec3d& v : f->w) poly.push_back({v[f->lmAxisU], v[f->lmAxisV]});
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
        {
            double u = (f->lmU0 + i) * f->lmScale, v = (f->lmV0 + j) * f->lmScale;
            // The grid reaches past the polygon, so outer luxels take the light of the nearest
            // point on the face.
            _ClampInto(poly, &u, &v);
            Vec3d q;
            q[f->lmAxisU] = u;
            q[f->lmAxisV] = v;
            // Solves the plane equation n . p = d for the dropped axis, which puts the sample back
            // on the face.
            q[f->lmAxisN] = (p.d - p.n[f->lmAxisU] * u - p.n[f->lmAxisV] * v) / p.n[f->lmAxisN];
            // Half a unit off the surface keeps the solid test and the shadow trace from starting
            // on the face's own plane.
            q = q + p.n * 0.5;
            size_t k = (size_t)j * w + i;
            // Without lighting each luxel is 255, stored as 85, which the threefold load brings
            // back to 255.
            if (!c->options->lighting)
            {
                value[k] = Vec3d{255, 255, 255};
                valid[k] = 1;
                continue;
            }
            if (L.InSolid(q)) continue;
            value[k] = L.At(q, p.n);
            valid[k] = 1;
        }
    // Luxels under other brushes take the light of their neighbours, so no
    // darkness bleeds out along the edges where brushes meet.
    for (int pass = 0; pass < w + h; pass++)
    {
        // Luxels filled in this pass are marked in the copy only, so they feed no neighbour until
        // the next pass and the result does not depend on scan order.
        std::vector<char> next = valid;
        bool changed = false;
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
            {
                size_t k = (size_t)j * w + i;
                if (valid[k]) continue;
                Vec3d sum;
                int n = 0;
                for (int dj = -1; dj <= 1; dj++)
                    for (int di = -1; di <= 1; di++)
                    {
                        int ii = i + di, jj = j + dj;
                        if (ii < 0 || jj < 0 || ii >= w || jj >= h) continue;
                        size_t kk = (size_t)jj * w + ii;
                        if (!valid[kk]) continue;
                        sum = sum + value[kk];
                        n++;
                    }
                if (n == 0) continue;
                value[k] = sum * (1.0 / n);
                next[k] = 1;
                changed = true;
            }
        valid = next;
        // Nothing changed means every luxel is filled or none was valid to begin with; the latter
        // case falls back to ambient below.
        if (!changed) break;
    }
    uint8_t* page = &c->lightmaps[(size_t)f->lightmap * BSP_LIGHTMAP_BYTES];
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
        {
            size_t k = (size_t)j * w + i;
            Vec3d v = valid[k] ? value[k] : Vec3d{L.ambient, L.ambient, L.ambient};
            uint8_t* t = page + ((size_t)(f->lmY + j) * BSP_LIGHTMAP_SIZE + f->lmX + i) * 3;
            for (int ch = 0; ch < 3; ch++) t[ch] = _Store(v[ch], 3.0);
        }
}

void _LightVertices(const Lighting& L, Face* f)
{
    const MapPlane& p = L.c->planes[f->plane];
    Vec3d centre = WindingCentre(f->w);
    // The fourth byte of each colour stays 255, as the loop below writes three.
    f->vertexColors.assign(f->w.size() * 4, 255);
    if (!L.c->options->lighting) return;
    for (size_t i = 0; i < f->w.size(); i++)
    {
        // A corner often touches other brushes: look a little way in from it.
        Vec3d toCentre = centre - f->w[i];
        double reach = Length(toCentre);
        Vec3d dir = Normalize(toCentre);
        Vec3d light{L.ambient, L.ambient, L.ambient};
        // The step doubles until it is cut to the centre, which is always the last try. With a
        // reach of 10 the tries are at 1, 2, 4, 8 and 10 units; if all are in solid, the ambient
        // level stays.
        for (double step = 1; step <= 2 * reach + 1; step *= 2)
        {
            Vec3d q = f->w[i] + dir * std::min(step, reach) + p.n * 0.5;
            if (L.InSolid(q)) continue;
            light = L.At(q, p.n);
            break;
        }
        for (int ch = 0; ch < 3; ch++) f->vertexColors[i * 4 + ch] = _Store(light[ch], 4.0);
    }
}

} // namespace

// Reads entity 0 as the worldspawn, an order MapParse enforces.
void MapBuildLighting(Compile* c)
{
    Lighting L{c, {}, 0};
    const MapEntity& world = c->entities[0];
    const char* amb = world.Get("_ambient");
    if (!amb) amb = world.Get("ambient");
    if (amb) L.ambient = std::max(0.0, atof(amb));
    for (const MapEntity& e : c->entities)
    {
        const char* cls = e.Get("classname");
        if (!cls || strcasecmp(cls, "light") != 0) continue;
        Light l;
        const char* origin = e.Get("origin");
        if (!origin || sscanf(origin, "%lf %lf %lf", &l.origin.x, &l.origin.y, &l.origin.z) != 3)
        {
            c->Warn(e.line, "light without an origin is left out");
            continue;
        }
        const char* range = e.Get("light");
        // Text that is no number reads as 0, and the light is then dropped below.
        l.range = range ? atof(range) : 300;
        l.color = Vec3d{1, 1, 1};
        const char* color = e.Get("_color");
        if (color && sscanf(color, "%lf %lf %lf", &l.color.x, &l.color.y, &l.color.z) == 3)
        {
            // One channel above 1 means the colour is written in 0..255, so "255 128 0" becomes
            // about 1, 0.5, 0.
            if (l.color.x > 1 || l.color.y > 1 || l.color.z > 1) l.color = l.color * (1.0 / 255);
        }
        if (l.range > 0) L.lights.push_back(l);
    }
    double scale = 16;
    // A scale of at least 1 keeps the divisions in _PlaceLightmaps away from zero.
    if (const char* s = world.Get("_lightmapscale")) scale = std::max(1.0, atof(s));
    _PlaceLightmaps(c, scale);
    for (Face& f : c->faces)
    {
        if (f.model == 0) _LightFace(L, &f);
        _LightVertices(L, &f);
    }
}
