// What the options screens share: their working state and the display-mode
// change that every menu follows.
#pragma once
#include <cstdint>

#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"

OptionsState& _OptionsState();
// True when the two modes differ in width or format (height and refresh rate are not compared).
bool _OptionsModeDiffers(const GFXMode& a, const GFXMode& b);
// The display mode changed, every menu reloaded, and the HUD's and the dialogs' fonts resized.
void _OptionsChangeMode(const GFXMode& mode);
// The lighting on the current World's level: vertex colours or lightmaps.
void _OptionsShowLighting(bool vertexLighting);
// The working volumes given to the audio library.
void _OptionsApplyVolumes(const int volumes[3]);
