// The items' own helpers.
#pragma once
#include <cstdint>

struct Timer;

float _ItemClamp(float v, float lo, float hi); // a value inside lo..hi
uint8_t _ItemAlphaByte(float alpha);           // the integer part of alpha, within 0-255
// One step of a 2D item's fly (direction 1 in, 2 out) between its start and end places and
// alphas: writes the place, returns the alpha byte; complete when the fly has ended.
uint8_t _ItemFly2D(const Timer* fly, float delay, int direction, const float start[2],
                   const float end[2], float startAlpha, float endAlpha, float place[2],
                   bool* complete);
