// What the level's drawing takes from outside: the device, the camera's eye,
// the view frustum and the lights. Until the device, camera and light modules
// are part of the engine, the level is handed its device and the defaults read
// the rest from the device: the eye and the frustum from its view and
// projection transforms, lighting from its render state; no lights are chosen.
#include "gfx/level/qbsp/qbsp_local.h"

#include "sys/d3dx/d3dxmath.h"

static D9Device* s_device;

void QBSPSetDevice(D9Device* device)
{
    s_device = device;
}
D9Device* _QBSPDevice()
{
    return s_device;
}

namespace
{

float s_planes[6][4]; // right, left, bottom, top, far, near: in front when a x + b y + c z + d > 0

void _EyeFromView(vec3* out)
{
    *out = {0, 0, 0};
    D9Matrix v;
    if (!s_device || s_device->GetTransform(D9TS_VIEW, &v) != D9_OK) return;
    // The view turns the eye into the origin: eye = -t x R^T for its rotation R and move t.
    float* e = &out->x;
    for (int j = 0; j < 3; j++)
        e[j] = -(v.m[3][0] * v.m[j][0] + v.m[3][1] * v.m[j][1] + v.m[3][2] * v.m[j][2]);
}

void _DefaultEye(Camera*, vec3* out)
{
    _EyeFromView(out);
}

void _DefaultBuildFrustum()
{
    D9Matrix view, proj, m;
    D9XMatrixIdentity(&view);
    D9XMatrixIdentity(&proj);
    if (s_device)
    {
        s_device->GetTransform(D9TS_VIEW, &view);
        s_device->GetTransform(D9TS_PROJECTION, &proj);
    }
    D9XMatrixMultiply(&m, &view, &proj);
    // Columns of view x projection: x, y, z against w.
    static const int column[6] = {0, 0, 1, 1, 2, 2};
    static const float sign[6] = {-1, 1, 1, -1, -1, 0};
    for (int p = 0; p < 6; p++)
        for (int r = 0; r < 4; r++)
            s_planes[p][r] = p == 5 ? m.m[r][2] : m.m[r][3] + sign[p] * m.m[r][column[p]];
}

float _Side(const float* plane, float x, float y, float z)
{
    return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

void _Corner(const float* mins, const float* maxs, int i, float* c)
{
    c[0] = i & 1 ? maxs[0] : mins[0];
    c[1] = i & 2 ? maxs[1] : mins[1];
    c[2] = i & 4 ? maxs[2] : mins[2];
}

int _DefaultTestBox(const float* mins, const float* maxs)
{
    for (const float* plane : s_planes)
    {
        bool front = false;
        for (int i = 0; i < 8 && !front; i++)
        {
            float c[3];
            _Corner(mins, maxs, i, c);
            front = _Side(plane, c[0], c[1], c[2]) > 0;
        }
        if (!front) return 0;
    }
    return 1;
}

int _DefaultClassifyBox(const float* mins, const float* maxs)
{
    bool behind = false, front = false;
    for (const float* plane : s_planes)
    {
        front = false;
        for (int i = 0; i < 8 && !(front && behind); i++)
        {
            float c[3];
            _Corner(mins, maxs, i, c);
            float v = _Side(plane, c[0], c[1], c[2]);
            if (v > 0 || (i == 0 && v == 0))
                front = true;
            else
                behind = true;
        }
        if (!front) return 0;
    }
    return front && behind ? 2 : 1;
}

void _NoLights(const float*) {}

int _DefaultLighting()
{
    uint32_t on = 0;
    if (s_device) s_device->GetRenderState(D9RS_LIGHTING, &on);
    return on != 0;
}

const QBSPViewHooks s_defaultHooks = {_DefaultEye,     _EyeFromView,        _DefaultBuildFrustum,
                                      _DefaultTestBox, _DefaultClassifyBox, _NoLights,
                                      _DefaultLighting};
QBSPViewHooks s_hooks = s_defaultHooks;

} // namespace

void QBSPSetViewHooks(const QBSPViewHooks* hooks)
{
    s_hooks = hooks ? *hooks : s_defaultHooks;
}
const QBSPViewHooks* _QBSPViewHooks()
{
    return &s_hooks;
}
