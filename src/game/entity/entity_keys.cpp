// Entity text: a block's pairs parsed from its text, looked up without regard
// to case, and read as checked numbers, positions, facings, colours and text.
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/entity/entity_local.h"
#include "game/entity/entitydef.h"
#include "platform/core/errorlog.h"
#include "platform/core/parse.h"
#include "platform/core/paths.h"
#include "sys/files/files.h"

const char* EntityKeyGet(const EntityDef* def, const char* key)
{
    if (!def || !key) return nullptr;
    for (const EntityKeyValue& kv : def->pairs)
        if (strcasecmp(kv.key.c_str(), key) == 0) return kv.value.c_str();
    return nullptr;
}

void EntityKeyAdd(EntityDef* def, const char* key, const char* value)
{
    if (!def || !key || EntityKeyGet(def, key)) return;
    def->pairs.push_back({key, value ? value : ""});
}

void EntityKeyParse(EntityDef* def, const char* text)
{
    if (!def || !text) return;
    const char* cursor = text;
    // 254 characters kept of each token; the reader stops after 255 without a closing quote.
    char key[256], value[256];
    while (*cursor)
    {
        key[0] = value[0] = 0;
        ParseReadUntil(&cursor, key, 255, '"', '"');
        ParseReadUntil(&cursor, value, 255, '"', '"');
        while (*cursor && *cursor != '\n') ++cursor;
        if (*cursor) ++cursor;
        EntityKeyAdd(def, key, value);
    }
}

// The name the level's author gave the entity: its ID, else its targetname.
static std::string _EntityName(const EntityDef* def)
{
    for (const char* key : {"ID", "targetname"})
        if (const char* v = EntityKeyGet(def, key); v && *v) return v;
    const char* at = EntityKeyGet(def, "origin");
    return at ? std::string("(no ID, origin ") + at + ")" : std::string("(no ID)");
}

void EntityKeyReport(const EntityDef* def, const char* key, const char* why)
{
    if (!def || !key) return;
    for (const std::string& done : def->reported)
        if (strcasecmp(done.c_str(), key) == 0) return;
    def->reported.push_back(key);
    const char* classname = EntityKeyGet(def, "classname");
    const char* value = EntityKeyGet(def, key);
    std::string line = _EntityName(def) + ": " + key + " " + why + ": " + (value ? value : "");
    ErrorLogAdd(classname && *classname ? classname : "Entity", line.c_str());
}

// A key that is there but whose number did not read is reported; the result passes through.
static bool _Number(const EntityDef* def, const char* key, bool read)
{
    if (!read && EntityKeyGet(def, key)) EntityKeyReport(def, key, "does not read as a number");
    return read;
}

// The blanks formatted reading skips before a number.
static const char* _SkipBlanks(const char* s)
{
    while (*s && isspace((unsigned char)*s)) ++s;
    return s;
}

// A decimal integer at *s, saturated to the range of long long; false when none is there.
bool _EntityReadLong(const char** s, long long* out)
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
    if (!_EntityReadLong(&p, &v) || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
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

bool _EntityReadFloat(const char** s, float* out)
{
    return _ReadReal(s, out);
}

// Bytes clamp: 300 is full red, not the 44 it would wrap to.
uint8_t _EntityColourByte(long long c)
{
    return (uint8_t)(c < 0 ? 0 : c > 255 ? 255 : c);
}

bool EntityKeyInt(const EntityDef* def, const char* key, int* out)
{
    const char* v = EntityKeyGet(def, key);
    return _Number(def, key, v && _ReadInt(&v, out));
}

bool EntityKeyFloat(const EntityDef* def, const char* key, float* out)
{
    const char* v = EntityKeyGet(def, key);
    return _Number(def, key, v && _ReadReal(&v, out));
}

bool EntityKeyDouble(const EntityDef* def, const char* key, double* out)
{
    const char* v = EntityKeyGet(def, key);
    return _Number(def, key, v && _ReadReal(&v, out));
}

bool EntityKeyFlag(const EntityDef* def, const char* key)
{
    int n = 0;
    return EntityKeyInt(def, key, &n) && n != 0;
}

bool EntityKeyFloat3(const EntityDef* def, const char* key, float out[3])
{
    const char* v = EntityKeyGet(def, key);
    float x, y, z;
    if (!_Number(def, key, v && _ReadReal(&v, &x) && _ReadReal(&v, &y) && _ReadReal(&v, &z)))
        return false;
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return true;
}

bool EntityKeyFloat4(const EntityDef* def, const char* key, float out[4])
{
    const char* v = EntityKeyGet(def, key);
    float read[4];
    for (float& f : read)
        if (!_Number(def, key, v && _ReadReal(&v, &f))) return false;
    for (int i = 0; i < 4; ++i) out[i] = read[i];
    return true;
}

bool EntityKeyPosition(const EntityDef* def, vec3* out)
{
    float map[3];
    if (!EntityKeyFloat3(def, "origin", map)) return false;
    *out = {map[0], map[2], -map[1]};
    return true;
}

bool EntityKeyFacing(const EntityDef* def, vec3* out)
{
    float angle;
    if (!EntityKeyFloat(def, "angle", &angle)) return false;
    float a = angle * 0.017453292f;
    *out = {cosf(a), 0, -sinf(a)};
    return true;
}

// Up to count integers separated by sep (a comma right after its number, as in formatted
// reading; ' ' for any blanks); how many read, from the first.
int _EntityReadList(const char* v, char sep, int count, long long* out)
{
    int n = 0;
    for (; v && n < count; ++n)
    {
        if (n > 0 && sep != ' ')
        {
            if (*v != sep) break;
            ++v;
        }
        if (!_EntityReadLong(&v, &out[n])) break;
    }
    return n;
}

bool EntityKeyIntPair(const EntityDef* def, const char* key, int* first, int* second)
{
    long long v[2];
    if (!_Number(def, key, _EntityReadList(EntityKeyGet(def, key), ',', 2, v) == 2)) return false;
    for (long long n : v)
        if (!_Number(def, key, n >= INT_MIN && n <= INT_MAX)) return false;
    *first = (int)v[0];
    *second = (int)v[1];
    return true;
}

bool EntityKeyBrushModel(const EntityDef* def, int* out)
{
    const char* v = EntityKeyGet(def, "model");
    if (!v || v[0] != '*') return false;
    ++v;
    return _Number(def, "model", _ReadInt(&v, out));
}

void EntityKeyColor(const EntityDef* def, const char* key, char sep, int count, uint8_t* out)
{
    long long c[4];
    const int wanted = count < 4 ? count : 4;
    int n = _EntityReadList(EntityKeyGet(def, key), sep, wanted, c);
    // The components that did not read keep their colour, and the author hears of them.
    _Number(def, key, n == wanted);
    for (int i = 0; i < n; ++i) out[i] = _EntityColourByte(c[i]);
}

bool EntityKeyText(const EntityDef* def, const char* key, std::string* out)
{
    const char* v = EntityKeyGet(def, key);
    if (!v) return false;
    *out = v;
    return true;
}

// The entity text's file keys follow the data folder's path rule. A path that names no plain
// file is still handed on, as written: its loader finds nothing there and does without it (the
// level's music, for one, still stops the one before), and the author hears of it here.
bool EntityKeyPath(const EntityDef* def, const char* key, std::string* out)
{
    out->clear();
    const char* v = EntityKeyGet(def, key);
    if (!v) return false;
    if (!WorldDataPath(v, *out))
    {
        out->clear();
        if (*v) EntityKeyReport(def, key, "leaves the data folder");
        return false;
    }
    if (*v && strcasecmp(v, "none") != 0 && !SysIsPlainFile(out->c_str()))
        EntityKeyReport(def, key, "names no file");
    return true;
}
