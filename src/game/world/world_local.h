// The World's own helpers.
#pragma once
#include <cstdint>
#include <string>

#include "gfx/level/qbsp/qbsp.h"
#include "platform/core/idpool.h"

struct EntityDef;
struct SignSettings;
class World;

void _WorldUpdateCorpses(World* world); // updates corpses and exits; deletes the finished ones
void _WorldClearCorpses(World* world);  // deletes every corpse and exit

// Key readers of the entity loaders. Numbers read as formatted reading would ("%d", "%f",
// "%lf": leading blanks, then the longest number, the rest ignored), but checked: a value with
// no number, one out of the type's range or not finite reads as missing, and the out value is
// left alone, so that the caller's default stays.
bool _EntityKeyInt(const EntityDef* def, const char* key, int* out);
bool _EntityKeyFloat(const EntityDef* def, const char* key, float* out);
bool _EntityKeyDouble(const EntityDef* def, const char* key, double* out);
// A flag key: true for a number other than 0; false for 0, a missing key or no number.
bool _EntityKeyFlag(const EntityDef* def, const char* key);
// origin "%f %f %f", map x, y, z, as (x, z, -y); false, out untouched, unless all three read.
bool _EntityKeyPosition(const EntityDef* def, vec3* out);
// angle "%f" degrees as the facing (cos a, 0, -sin a); false, out untouched, when missing.
bool _EntityKeyFacing(const EntityDef* def, vec3* out);
// count colour bytes, separated by sep (',' or ' ': any blanks); each component read is clamped
// to 0..255, the ones that do not read keep out's values.
void _EntityKeyColor(const EntityDef* def, const char* key, char sep, int count, uint8_t* out);
// "Main\" + the value; false, out empty, when missing, empty or leaving the data folder.
bool _EntityKeyPath(const EntityDef* def, const char* key, std::string* out);
// The value as written; false, out untouched, when missing.
bool _EntityKeyText(const EntityDef* def, const char* key, std::string* out);
// The named path of the World (exact name); the null handle when missing or unknown.
ObjectID _EntityKeyWaypointPath(World* world, const EntityDef* def, const char* key);
// The named target's position into out; false, out untouched, when missing or unknown.
bool _EntityKeyTarget(World* world, const EntityDef* def, const char* key, vec3* out);
// The map's own scene file: its path with the extension ".scn"; empty without a World.
std::string _WorldMapSceneFile(const World* world);
// A sign's picture of w x h pixels centred on a 640 x 480 screen, its halves cut to whole
// pixels, as fractions of that screen.
void _SignPlacement(int w, int h, SignSettings* out);
