// Bounds of a vertex array.
#include "gfx/scene/mesh.h"

#include <cmath>

// One pass over the positions finds the extremes and the sum on each axis, and the centre and
// radius are derived from these.
bool MeshBoundsOf(const MeshVertex* v, uint32_t count, ModelBounds* out)
{
    if (!v || count == 0) return false;
    float mn[3], mx[3];
    // Sums in double lose less precision than float over many vertices.
    double acc[3] = {0, 0, 0};
    for (int a = 0; a < 3; a++) mn[a] = mx[a] = v[0].pos[a];
    for (uint32_t i = 0; i < count; i++)
        for (int a = 0; a < 3; a++)
        {
            float p = v[i].pos[a];
            if (p < mn[a]) mn[a] = p;
            if (p > mx[a]) mx[a] = p;
            acc[a] += p;
        }
    float radius = 0.0f;
    for (int a = 0; a < 3; a++)
    {
        out->centre[a] = (float)(acc[a] / count);
        out->min[a] = mn[a];
        out->max[a] = mx[a];
        // The one-axis distance from the vertex average to the maximum corner.
        float d = std::fabs(out->centre[a] - mx[a]);
        // Values 0, 0 and 3 average 1, so that axis offers 2.
        if (d > radius) radius = d;
    }
    out->radius = radius;
    return true;
}
