// Entity text: one block of a level's entity text as key/value pairs, and the
// checked readers that every loader reads its keys through.
//
// Numbers follow one rule. A number is read as formatted reading would ("%d", "%f", "%lf"):
// leading blanks, then the longest number, the rest of the value ignored ("12abc" is 12, "1.75"
// as an int is 1). A value that holds no number there, one out of the type's range
// ("99999999999" as an int, "1e99" as a float) or one that is not finite ("nan", "inf") reads
// as missing: the reader returns false and leaves its out value alone, so that the caller's
// default stays.
//
// The level's author hears of every value not taken: a present key whose number does not read
// or a file key that leaves the data folder or names no file gets one line in the error log, the
// entity's classname as its context and its name (ID, else targetname) in the message, once per
// key and entity. A missing key, an empty path and the word "none" where a name or file is asked
// for are the author's own defaults and are not told; a target or waypoint path that names
// nothing in the World is not told either, as no name that finds nothing is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/level/qbsp/qbsp.h"
#include "platform/core/idpool.h"

class World;

struct EntityKeyValue
{
    std::string key, value;
};

// One block of the entity text, its pairs in text order; a repeated key keeps the first.
struct EntityDef
{
    std::vector<EntityKeyValue> pairs;
    int classIndex = 0; // the classname's row in the spawn table, 0 when unknown
    // The keys already reported to the log, so that a key read twice is told once.
    mutable std::vector<std::string> reported;
};

// Fills the block from its text: lines of a quoted key and a quoted value, 254 characters each.
void EntityKeyParse(EntityDef* def, const char* text);
void EntityKeyAdd(EntityDef* def, const char* key, const char* value); // unless the key is there
const char* EntityKeyGet(const EntityDef* def, const char* key); // any case; null when missing

// Numbers by the rule above.
bool EntityKeyInt(const EntityDef* def, const char* key, int* out);
bool EntityKeyFloat(const EntityDef* def, const char* key, float* out);
bool EntityKeyDouble(const EntityDef* def, const char* key, double* out);
// "%d,%d": two ints, the comma right after the first; false, out untouched, unless both read.
bool EntityKeyIntPair(const EntityDef* def, const char* key, int* first, int* second);
// model "*%d": the brush model's number; false when the key is missing, not of that form or
// its number does not read.
bool EntityKeyBrushModel(const EntityDef* def, int* out);
// A flag key: true for a number other than 0; false for 0, a missing key or no number.
bool EntityKeyFlag(const EntityDef* def, const char* key);
// "%f %f %f": three floats separated by blanks; false, out untouched, unless all three read.
bool EntityKeyFloat3(const EntityDef* def, const char* key, float out[3]);
// "%f %f %f %f": four floats the same way.
bool EntityKeyFloat4(const EntityDef* def, const char* key, float out[4]);
// origin "%f %f %f", map x, y, z, as (x, z, -y); false, out untouched, unless all three read.
bool EntityKeyPosition(const EntityDef* def, vec3* out);
// angle "%f" degrees as the facing (cos a, 0, -sin a); false, out untouched, when it does not read.
bool EntityKeyFacing(const EntityDef* def, vec3* out);
// count colour bytes, separated by sep (',' right after each number, or ' ': any blanks); each
// component read is clamped to 0..255, the ones that do not read keep out's values.
void EntityKeyColor(const EntityDef* def, const char* key, char sep, int count, uint8_t* out);
// The value as written; false, out untouched, when missing.
bool EntityKeyText(const EntityDef* def, const char* key, std::string* out);
// "Main\" + the value; false, out empty, when missing, empty or leaving the data folder. A path
// that names no plain file (a folder, nothing) is given as written, and told.
bool EntityKeyPath(const EntityDef* def, const char* key, std::string* out);

// Keys that name something of the World.
// The named path (exact name); the null handle when missing or unknown.
ObjectID EntityKeyWaypointPath(World* world, const EntityDef* def, const char* key);
// The named target's position into out; false, out untouched, when missing or unknown.
bool EntityKeyTarget(World* world, const EntityDef* def, const char* key, vec3* out);

// The line for a value the loader did not take (the rule above): once per key and entity.
void EntityKeyReport(const EntityDef* def, const char* key, const char* why);
