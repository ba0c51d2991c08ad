// What the 2D module takes from the device module.
#pragma once
#include "sys/d3d/d3d.h"

D9Device* _GFX2DDevice();              // the game's device, null before graphics start
void GFX2DSetDevice(D9Device* device); // interim: the device the 2D module draws with

class BitmapFont;
// Word wrapping: where each word of the text goes in the box (FontPrintWrapped prints them there).
void _FontWrap(BitmapFont* font, float left, float top, float right, float bottom, const char* text,
               void (*place)(const char* word, float x, float y, void* user), void* user);
