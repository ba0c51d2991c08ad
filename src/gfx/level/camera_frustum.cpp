// The view frustum: six planes from view x projection, box tests against them.
#include "gfx/core/gfx_device.h"
#include "gfx/level/camera.h"
#include "sys/d3dx/d3dx.h"

static FrustumPlane s_planes[6];

const FrustumPlane* FrustumPlanes()
{
    return s_planes;
}

void FrustumBuild()
{
    D9Device* dev = GFXDevice();
    if (!dev) return;
    D9Matrix view, proj, vp;
    dev->GetTransform(D9TS_VIEW, &view);
    dev->GetTransform(D9TS_PROJECTION, &proj);
    D9XMatrixMultiply(&vp, &view, &proj);
    auto col = [&](int j, int i)
    { return vp.m[i][j]; }; // element Mij of the 1-based text is m[i-1][j-1]
    for (int i = 0; i < 4; ++i)
    {
        float c1 = col(0, i), c2 = col(1, i), c3 = col(2, i), c4 = col(3, i);
        (&s_planes[0].a)[i] = c4 - c1; // right
        (&s_planes[1].a)[i] = c4 + c1; // left
        (&s_planes[2].a)[i] = c4 + c2; // bottom
        (&s_planes[3].a)[i] = c4 - c2; // top
        (&s_planes[4].a)[i] = c4 - c3; // far
        // Near (depth 0 in Direct3D's clip space): what lies behind the eye is out too.
        (&s_planes[5].a)[i] = c3;
    }
}

static float _FrustumSide(const FrustumPlane& p, float x, float y, float z)
{
    return p.a * x + p.b * y + p.c * z + p.d;
}

bool FrustumTestBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    for (const FrustumPlane& p : s_planes)
    {
        bool front = false;
        for (int c = 0; c < 8 && !front; ++c)
            front = _FrustumSide(p, c & 1 ? x1 : x0, c & 2 ? y1 : y0, c & 4 ? z1 : z0) > 0;
        if (!front) return false;
    }
    return true;
}

int FrustumClassifyBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    const int inFront = 1, behind = 2;
    int state = 0;
    for (const FrustumPlane& p : s_planes)
    {
        state &= ~inFront;
        for (int c = 0; c < 8; ++c)
        {
            float v = _FrustumSide(p, c & 1 ? x1 : x0, c & 2 ? y1 : y0, c & 4 ? z1 : z0);
            // The minimum corner counts as in front when it lies on the plane.
            if (v > 0 || (c == 0 && v == 0))
                state |= inFront;
            else
                state |= behind;
            if (state == (inFront | behind)) break;
        }
        if (state == behind) return 0;
    }
    return state == (inFront | behind) ? 2 : 1;
}
