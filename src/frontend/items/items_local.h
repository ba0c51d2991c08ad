// The items' own helpers.
#pragma once
#include <cstdint>

float _ItemClamp(float v, float lo, float hi); // a value inside lo..hi
uint8_t _ItemAlphaByte(float alpha);           // the integer part of alpha, within 0-255
