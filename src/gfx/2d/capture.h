// The screen capture: the last presented frame copied into a grid of 256 x 256 textures, to be
// drawn back over later frames (the fade of a captured screen).
#pragma once
#include "sys/d3d/d3d.h"

void GFX_ScreenCaptureInit(int width, int height); // the scratch surface and the tile grid
void GFX_ScreenCaptureFree();
void GFX_ScreenCapture(); // the last presented frame into the tiles
int GFX_ScreenCaptureDraw(const D9Color* color, float angle); // inside the 2D batch
