// The key readers the entity loaders share: checked numbers, positions,
// facings, colours, data paths, target points, paths and the map's scene
// file; and the place the common keys give a map object.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/world/mapentity.h"
#include "game/world/mapobjectdef.h"
#include "game/world/world.h"
#include "game/world/world_local.h"
#include "platform/core/paths.h"

// The blanks formatted reading skips before a number.
static const char* _SkipBlanks(const char* s)
{
    while (*s && isspace((unsigned char)*s)) ++s;
    return s;
}

// A decimal integer at *s, saturated to the range of long long; false when none is there.
static bool _ReadLong(const char** s, long long* out)
{
    const char* p = _SkipBlanks(*s);
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(p, &end, 10);
    if (end == p) return false;
    *out = v; // strtoll saturates on overflow
    *s = end;
    return true;
}

static bool _ReadInt(const char** s, int* out)
{
    const char* p = *s;
    long long v;
    if (!_ReadLong(&p, &v) || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *out = (int)v;
    *s = p;
    return true;
}

// A finite number at *s in the C locale's form; false when none is there or it is out of range.
template <typename T> static bool _ReadReal(const char** s, T* out)
{
    const char* p = _SkipBlanks(*s);
    if (*p == '+' && p[1] != '-') ++p;
    T v = 0;
    std::from_chars_result r = std::from_chars(p, p + strlen(p), v);
    if (r.ec != std::errc() || r.ptr == p || !std::isfinite(v)) return false;
    *out = v;
    *s = r.ptr;
    return true;
}

bool _EntityKeyInt(const EntityDef* def, const char* key, int* out)
{
    const char* v = EntityKeyGet(def, key);
    return v && _ReadInt(&v, out);
}

bool _EntityKeyFloat(const EntityDef* def, const char* key, float* out)
{
    const char* v = EntityKeyGet(def, key);
    return v && _ReadReal(&v, out);
}

bool _EntityKeyDouble(const EntityDef* def, const char* key, double* out)
{
    const char* v = EntityKeyGet(def, key);
    return v && _ReadReal(&v, out);
}

bool _EntityKeyFlag(const EntityDef* def, const char* key)
{
    int n = 0;
    return _EntityKeyInt(def, key, &n) && n != 0;
}

bool _EntityKeyPosition(const EntityDef* def, vec3* out)
{
    const char* v = EntityKeyGet(def, "origin");
    float x, y, z;
    if (!v || !_ReadReal(&v, &x) || !_ReadReal(&v, &y) || !_ReadReal(&v, &z)) return false;
    *out = {x, z, -y};
    return true;
}

bool _EntityKeyFacing(const EntityDef* def, vec3* out)
{
    float angle;
    if (!_EntityKeyFloat(def, "angle", &angle)) return false;
    float a = angle * 0.017453292f;
    *out = {cosf(a), 0, -sinf(a)};
    return true;
}

void _EntityKeyColor(const EntityDef* def, const char* key, char sep, int count, uint8_t* out)
{
    const char* v = EntityKeyGet(def, key);
    if (!v) return;
    for (int i = 0; i < count; ++i)
    {
        // A comma follows its number at once, as in formatted reading.
        if (i > 0 && sep != ' ')
        {
            if (*v != sep) return;
            ++v;
        }
        long long c;
        if (!_ReadLong(&v, &c)) return;
        // Bytes clamp: 300 is full red, not the 44 it would wrap to.
        out[i] = (uint8_t)(c < 0 ? 0 : c > 255 ? 255 : c);
    }
}

bool _EntityKeyPath(const EntityDef* def, const char* key, std::string* out)
{
    out->clear();
    const char* v = EntityKeyGet(def, key);
    return v && WorldDataPath(v, *out);
}

bool _EntityKeyText(const EntityDef* def, const char* key, std::string* out)
{
    const char* v = EntityKeyGet(def, key);
    if (!v) return false;
    *out = v;
    return true;
}

ObjectID _EntityKeyWaypointPath(World* world, const EntityDef* def, const char* key)
{
    const char* v = EntityKeyGet(def, key);
    return world && v ? world->FindWaypointPath(v) : NULL_OBJECTID;
}

bool _EntityKeyTarget(World* world, const EntityDef* def, const char* key, vec3* out)
{
    const char* v = EntityKeyGet(def, key);
    return world && v && world->GetTarget(v, out);
}

std::string _WorldMapSceneFile(const World* world)
{
    if (!world) return std::string();
    std::string file = world->mapPath;
    file.resize(PathGetExtension(file.c_str()) - file.c_str());
    return file + ".scn";
}

void WorldEntityReadPlacement(QBSP* level, const EntityDef* def, MapObjectPlacement* out)
{
    *out = MapObjectPlacement();
    const char* v = EntityKeyGet(def, "model");
    if (v && v[0] == '*')
    {
        // As the common keys: a number that names no brush model leaves the object at the origin
        // with an empty box, and its origin is not read.
        const char* n = v + 1;
        int model;
        if (_ReadInt(&n, &model) && level && model > 0 && model < QBSPModelCount(level))
        {
            vec3 offset, lo, hi;
            QBSPModelGetOffset(level, model, &offset);
            QBSPModelGetMin(level, model, &lo);
            QBSPModelGetMax(level, model, &hi);
            out->brushModel = model;
            out->position = offset;
            const float lowest[3] = {lo.x - offset.x, lo.y - offset.y, lo.z - offset.z};
            const float highest[3] = {hi.x - offset.x, hi.y - offset.y, hi.z - offset.z};
            for (int i = 0; i < 3; ++i)
            {
                out->boxMin[i] = lowest[i];
                out->boxMax[i] = highest[i];
            }
        }
        return;
    }
    _EntityKeyPosition(def, &out->position);
}
