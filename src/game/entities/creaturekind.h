// What the files of creature kinds share, the Kiv-Kivs' and the enemies': the
// reading of a kind's [special] keys (states, bounds, colours, textures,
// models, a charge glow), the end of its state, whether it is the current
// creature, and its looping sounds and beams.
#pragma once
#include <cstdint>

#include "game/entities/creature.h"

struct IniFile;
struct Model;
struct Texture;
struct FXGatherParams;

// A state key of a kind's definition file; a missing one (-1) is state 0.
int KindReadState(IniFile* ini, const char* key);
// Half extents from the [special] keys key + "X", "Y" and "Z"; each missing one reads -1.
vec3 KindReadBound(IniFile* ini, const char* key);
// "r,g,b" of a key; what is missing or garbled reads 0.
void KindReadColour(IniFile* ini, const char* section, const char* key, uint8_t out[3]);
Texture* KindReadTexture(IniFile* ini, const char* section, const char* key); // "Main\" + value
Model* KindReadModel(IniFile* ini, const char* section, const char* key);     // "Main\" + value
// A charge glow's keys (texture, attackClr, scale, radius, max, delayGather, delayFade,
// delaySpawn) of the section; the texture is the caller's to release once the effect is made.
void KindReadGather(IniFile* ini, const char* section, FXGatherParams* out);
bool KindStateEnded(const Creature* c); // its animation is on its last frame; false without one
bool KindIsCurrent(const Entity* e);    // the World's current creature
void KindStopSound(uint32_t* channel);  // a playing channel stops; the channel is cleared
void KindEndBeam(ObjectID* beam, uint32_t* channel); // a beam still there ends; its sound too
