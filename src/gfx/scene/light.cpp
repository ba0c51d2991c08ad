// The light array and the nearest-light choice.
#include <algorithm>
#include <vector>

#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "gfx/scene/light.h"
#include "sys/window/syswindow.h"

static std::vector<Light> s_lights;
static int s_max = LIGHT_MAX;

// Handles follow their lights when the array moves or is reordered.
static void _LightRepoint()
{
    for (Light& l : s_lights) GFXHandleSetObject(&l.handle, &l);
}

void LightAdd(GFXHandle* out, const D9Light* light)
{
    if (!out) return;
    *out = GFX_NULL_HANDLE;
    if (!light) return;
    Light l = {};
    l.light = *light;
    l.key = -1.0f;
    s_lights.push_back(l);
    GFXHandleAlloc(&s_lights.back(), &s_lights.back().handle);
    _LightRepoint();
    *out = s_lights.back().handle;
}

// Directional lights first, then the others nearest first. A strict order:
// two directional lights are equal, never each before the other.
static bool _LightBefore(const Light& a, const Light& b)
{
    return a.key < b.key;
}

void LightSelect(const float p[3])
{
    if (s_lights.empty() || !p) return;
    for (Light& l : s_lights)
    {
        if (l.light.Type == D9LIGHT_POINT || l.light.Type == D9LIGHT_SPOT)
        {
            float dx = l.light.Position.x - p[0], dy = l.light.Position.y - p[1],
                  dz = l.light.Position.z - p[2];
            l.key = dx * dx + dy * dy + dz * dz;
        }
        else
            l.key = -1.0f;
    }
    std::stable_sort(s_lights.begin(), s_lights.end(), _LightBefore);
    _LightRepoint();
    D9Device* dev = GFXDevice();
    if (!dev) return;
    int n = std::min(s_max, (int)s_lights.size());
    // Device lights n and above keep whatever an earlier call or the menu left in them.
    for (int i = 0; i < n; ++i)
    {
        dev->SetLight((uint32_t)i, &s_lights[i].light);
        dev->LightEnable((uint32_t)i, 1);
    }
}

void LightSetMax(int n)
{
    if (n > LIGHT_MAX) return;
    s_max = n < 0 ? 0 : n;
}

int LightGetMax()
{
    return s_max;
}

int LightCount()
{
    return (int)s_lights.size();
}

const Light* LightGet(int i)
{
    return i >= 0 && i < (int)s_lights.size() ? &s_lights[i] : nullptr;
}

void LightDisableAll()
{
    D9Device* dev = GFXDevice();
    if (!dev) return;
    for (uint32_t i = 0; i < LIGHT_MAX; ++i) dev->LightEnable(i, 0);
}

void LightClearAll()
{
    for (Light& l : s_lights) GFXHandleFree(&l.handle);
    s_lights.clear();
    s_lights.shrink_to_fit();
    LightDisableAll();
}

void LightSet(int index, const D9Light* light, bool enable)
{
    D9Device* dev = GFXDevice();
    if (!dev || !light || index < 0) return;
    dev->SetLight((uint32_t)index, light);
    dev->LightEnable((uint32_t)index, enable ? 1 : 0);
}

// Graphics shutdown frees every light first.
static const GFXResourceHooks s_lightHooks = {nullptr, nullptr, LightClearAll};
static const bool s_lightHooksJoined = GFXRegisterResourceHooks(GFX_RES_LIGHTS, &s_lightHooks);
