// Checked numbers of the menu files.
#include "frontend/items/menufile.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "platform/core/paths.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{

bool _IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One number from s up to end (blanks around it allowed).
bool _ParseInt(const char* s, const char* end, int* out)
{
    while (s < end && _IsBlank(*s)) ++s;
    while (end > s && _IsBlank(end[-1])) --end;
    // Text of nothing but blanks ends up empty here and is refused.
    if (s == end) return false;
    bool negative = *s == '-';
    // The sign is taken by hand because from_chars accepts a minus but not a plus.
    if (*s == '+' || *s == '-') ++s;
    // Demanding a digit next refuses a second sign: in "+-5" from_chars would otherwise read the
    // -5.
    if (s == end || *s < '0' || *s > '9') return false;
    // The wider type is needed because the sign is put back later: for -2147483648 the digits
    // alone already exceed an int.
    long long v = 0;
    auto r = std::from_chars(s, end, v);
    // Stopping short of the end means there was something after the number, so "12abc" fails
    // instead of giving 12.
    if (r.ec != std::errc() || r.ptr != end) return false;
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    *out = (int)v;
    return true;
}

bool _ParseFloat(const char* s, const char* end, float* out)
{
    while (s < end && _IsBlank(*s)) ++s;
    while (end > s && _IsBlank(end[-1])) --end;
    if (s == end) return false;
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') ++s;
    // Always the '.' decimal point, whatever the user's locale says.
    if (s == end || !((*s >= '0' && *s <= '9') || *s == '.')) return false;
    // The first-character test has already kept out "inf" and "nan", words that from_chars would
    // read as numbers.
    float v = 0;
    auto r = std::from_chars(s, end, v);
    // A number too large for a float, such as "1e99", comes back as an error code and is refused.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
    *out = negative ? -v : v;
    return true;
}

// Cuts the text at its commas and hands each piece to the given parser. Results gather in a local
// array, whose size sets the limit of 8, and are copied out once the whole list has passed, so a
// failure halfway cannot leave the caller with a mix of old and new values.
template <class T, class P> bool _ParseList(const char* text, T* out, int count, P parse)
{
    T values[8];
    if (count < 1 || count > 8) return false;
    const char* s = text;
    for (int i = 0; i < count; ++i)
    {
        // The last piece runs to the end of the text, so a surplus number spoils it: "1,2,3" read
        // as two gives "2,3", which does not parse. With too few numbers no comma is found and the
        // list fails.
        const char* comma = i + 1 < count ? strchr(s, ',') : s + strlen(s);
        if (!comma || !parse(s, comma, &values[i])) return false;
        s = i + 1 < count ? comma + 1 : comma;
    }
    for (int i = 0; i < count; ++i) out[i] = values[i];
    return true;
}

} // namespace

bool MenuFileParseInt(const char* text, int* out)
{
    return text && _ParseInt(text, text + strlen(text), out);
}

bool MenuFileParseFloat(const char* text, float* out)
{
    return text && _ParseFloat(text, text + strlen(text), out);
}

int MenuFileGetInt(const IniFile* ini, const char* section, const char* key, int def)
{
    std::string value;
    int v;
    // The parse runs only when the key was found, and v is read only after it succeeds, so v needs
    // no starting value.
    if (!IniGetString(ini, section, key, value) || !MenuFileParseInt(value.c_str(), &v)) return def;
    return v;
}

float MenuFileGetFloat(const IniFile* ini, const char* section, const char* key, float def)
{
    std::string value;
    float v;
    if (!IniGetString(ini, section, key, value) || !MenuFileParseFloat(value.c_str(), &v))
        return def;
    return v;
}

bool MenuFileGetFloats(const IniFile* ini, const char* section, const char* key, float* out,
                       int count)
{
    std::string value;
    return IniGetString(ini, section, key, value) &&
           _ParseList(value.c_str(), out, count, _ParseFloat);
}

bool MenuFileGetInts(const IniFile* ini, const char* section, const char* key, int* out, int count)
{
    std::string value;
    return IniGetString(ini, section, key, value) &&
           _ParseList(value.c_str(), out, count, _ParseInt);
}

bool MenuFileGetPath(const IniFile* ini, const char* section, const char* key, std::string& out)
{
    std::string value;
    // An empty value is treated as no file at all and leaves before the path check, so it is not
    // logged as refused.
    if (!IniGetString(ini, section, key, value) || value.empty()) return false;
    // The menus read only inside the data folder, as the levels do.
    if (!WorldDataPath(value.c_str(), out))
    {
        ErrorLogAdd("Menu", ("Refused file name " + value).c_str());
        return false;
    }
    return true;
}
