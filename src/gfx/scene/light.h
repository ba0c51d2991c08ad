// Lights: the level's lights in one array, and for each drawn object the
// directional lights and the nearest point and spot lights, at most the set
// maximum (never more than 8); the menu's direct light slot.
#pragma once
#include "gfx/core/gfx_handle.h"
#include "sys/d3d/d3d.h"

#define LIGHT_MAX 8 // device lights enabled at once

struct Light
{
    GFXHandle handle;
    D9Light light;
    float key; // squared distance to the last selected position; -1 for directional lights
};

// A copy joins the array; out: its handle or the null handle
void LightAdd(GFXHandle* out, const D9Light* light);
// Enables the directional and the nearest other lights here
void LightSelect(const float position[3]);
void LightSetMax(int n); // values above 8 are ignored
int LightGetMax();
int LightCount();
const Light* LightGet(int i); // in the order of the last selection
void LightClearAll();         // frees every light; disables device lights 0..7
void LightDisableAll();       // disables device lights 0..7; the array stays
void LightSet(int index, const D9Light* light, bool enable); // one device light directly (menus)
