// Creature definitions: the readers of a creature's definition file (Main\Data\<name>.ini),
// the Kiv-Kivs' and the enemies' alike, one reader for each form of value.
//
// A missing section, key or file (a null ini) is the creature's default, never an error.
// A single number reads as the INI file reads it ("%d", "%f" of the value) and a missing one
// is -1, which the kinds keep (a missing range is 1, -1 squared; a missing delay expires at
// every look) but for a state, where it is state 0. Ranges are kept squared, angles are
// written in degrees and kept in radians, delays are in milliseconds.
// A value of several numbers, "x,y,z" or "r,g,b", is taken whole or not at all: each number is
// read by the entity text's rule (entitydef.h: blanks, then the longest number; no number, one
// out of range or not finite does not read), the comma right after it; unless every one reads,
// the reader returns false and leaves its out value alone, so that the caller's default stays.
// Colour components are bytes clamped to 0..255, as map keys and menus clamp them (300 is full
// red, not the 44 it would wrap to).
// A file is "Main\" + the value, as every file of the data folder is named; a value that would
// leave the data folder names nothing.
#pragma once
#include <cstdint>
#include <string>

#include "gfx/level/qbsp/qbsp.h"

struct IniFile;
struct Model;
struct Texture;
struct Timer;
struct FXGatherParams;

// "Main\" + the value into out; false when missing or leaving the data folder.
bool CreatureDefPath(const IniFile* ini, const char* section, const char* key, std::string* out);
Model* CreatureDefModel(const IniFile* ini, const char* section, const char* key);     // null: none
Texture* CreatureDefTexture(const IniFile* ini, const char* section, const char* key); // null: none
// "r,g,b" into three bytes by the rule above; false, out untouched, unless all three read.
bool CreatureDefColour(const IniFile* ini, const char* section, const char* key, uint8_t out[3]);
// "x,y,z" into three floats by the rule above; false, out untouched, unless all three read.
bool CreatureDefVector(const IniFile* ini, const char* section, const char* key, float out[3]);
float CreatureDefRange(const IniFile* ini, const char* section, const char* key); // squared
float CreatureDefAngle(const IniFile* ini, const char* section, const char* key); // radians
void CreatureDefTimer(const IniFile* ini, const char* section, const char* key, Timer* t); // ms
// A state number; a missing one (-1) is state 0.
int CreatureDefState(const IniFile* ini, const char* section, const char* key);
// Half extents from the keys key + "X", "Y" and "Z"; each missing one reads -1.
vec3 CreatureDefBound(const IniFile* ini, const char* section, const char* key);
// A charge glow's keys (texture, attackClr, scale, radius, max, delayGather, delayFade,
// delaySpawn) of the section, out cleared first; the texture is the caller's to release once
// the effect is made.
void CreatureDefGather(const IniFile* ini, const char* section, FXGatherParams* out);
