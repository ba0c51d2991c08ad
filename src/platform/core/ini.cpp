#include "platform/core/ini.h"
#include "platform/core/parse.h"
#include "sys/files/files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

// A section line: '[' first and ']' last; the name is what lies between, as it is.
static void _IniAddSectionLine(IniFile* ini, const std::string& line)
{
    IniSection section;
    section.name = line.substr(1, line.size() - 2);
    ini->sections.push_back(std::move(section));
}

// A key line belongs to the last section: one word, then '=' (after blanks or
// not), then the rest of the line as the value. Anything else defines nothing.
static void _IniAddKeyLine(IniFile* ini, const std::string& line)
{
    char key[256];
    const char* cursor = line.c_str();
    if (ParseReadWord(&cursor, key, 255, '=') != '=') return;
    ini->sections.back().entries.push_back({key, cursor});
}

// The text split into lines: a line ends at its LF, the first empty line ends the file and a
// last line without LF is not read.
static void _IniParse(IniFile* ini, const std::string& text)
{
    std::string line;
    for (size_t at = 0;;)
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) break; // a last line without LF is not read
        if (end == at) break;                // an empty line ends the file
        line.assign(text, at, end - at);
        at = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            _IniAddSectionLine(ini, line);
        else if (!ini->sections.empty())
            _IniAddKeyLine(ini, line);
    }
}

IniFile* IniOpen(const char* path)
{
    IniFile* ini = new (std::nothrow) IniFile;
    if (!ini) return nullptr;
    ini->path = path ? path : "";
    // The file is read whole, then split.
    if (FILE* f = SysFileOpen(ini->path.c_str(), "r"))
    {
        std::string text;
        char chunk[65536];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
        fclose(f);
        _IniParse(ini, text);
    }
    return ini;
}

IniFile* IniOpenBytes(const char* path, const std::string& bytes)
{
    IniFile* ini = new (std::nothrow) IniFile;
    if (!ini) return nullptr;
    ini->path = path ? path : "";
    std::string text = bytes;
    SysTextFromBytes(text);
    _IniParse(ini, text);
    return ini;
}

void IniClose(IniFile** ini)
{
    if (ini) delete *ini;
}

static const IniEntry* _IniFind(const IniFile* ini, const char* section, const char* key)
{
    if (!ini || !section || !key) return nullptr;
    for (const IniSection& s : ini->sections)
    {
        if (s.name != section) continue;
        for (const IniEntry& e : s.entries)
            if (e.key == key) return &e;
    }
    return nullptr;
}

bool IniHasSection(const IniFile* ini, const char* section)
{
    if (!ini || !section) return false;
    for (const IniSection& s : ini->sections)
        if (s.name == section) return true;
    return false;
}

bool IniHasKey(const IniFile* ini, const char* section, const char* key)
{
    return _IniFind(ini, section, key) != nullptr;
}

bool IniGetString(const IniFile* ini, const char* section, const char* key, std::string& out)
{
    const IniEntry* e = _IniFind(ini, section, key);
    if (!e) return false;
    out = e->value;
    return true;
}

bool IniGetString(const IniFile* ini, const char* section, const char* key, char* out, size_t size)
{
    const IniEntry* e = _IniFind(ini, section, key);
    if (!e) return false;
    if (size == 0) return true;
    size_t n = std::min(e->value.size(), size - 1);
    memcpy(out, e->value.data(), n);
    out[n] = 0;
    return true;
}

// Both scans skip leading white space as formatted reading does; a value that
// does not begin with a number reads as 0.
static const char* _IniSkipSpace(const char* s)
{
    while (*s && isspace((unsigned char)*s)) ++s;
    return s;
}

int IniGetInt(const IniFile* ini, const char* section, const char* key)
{
    const IniEntry* e = _IniFind(ini, section, key);
    if (!e) return -1;
    long v = strtol(_IniSkipSpace(e->value.c_str()), nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

float IniGetFloat(const IniFile* ini, const char* section, const char* key)
{
    const IniEntry* e = _IniFind(ini, section, key);
    if (!e) return -1.0f;
    // Always the '.' decimal point, whatever the user's locale says.
    const char* s = _IniSkipSpace(e->value.c_str());
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') ++s;
    float v = 0.0f;
    if (*s == '+' || *s == '-') return 0.0f;
    std::from_chars(s, s + strlen(s), v);
    return negative ? -v : v;
}

// A line break cannot be stored in a line-based file; a value holding one would
// plant extra lines on the next read, so only its first line is kept.
static std::string _IniOneLine(const char* text)
{
    std::string s(text ? text : "");
    size_t cut = s.find_first_of("\r\n");
    if (cut != std::string::npos) s.resize(cut);
    return s;
}

int IniSetString(IniFile* ini, const char* section, const char* key, const char* value)
{
    if (!ini) return 0;
    std::string name = _IniOneLine(section), k = _IniOneLine(key), v = _IniOneLine(value);
    for (IniSection& s : ini->sections)
    {
        if (s.name != name) continue;
        for (IniEntry& e : s.entries)
        {
            if (e.key == k)
            {
                e.value = v;
                return 1;
            }
        }
        s.entries.push_back({k, v});
        return 1;
    }
    ini->sections.push_back({name, {{k, v}}});
    return 1;
}

void IniSetInt(IniFile* ini, const char* section, const char* key, int value)
{
    IniSetString(ini, section, key, std::to_string(value).c_str());
}

std::string IniText(const IniFile* ini)
{
    std::string text;
    if (!ini) return text;
    for (const IniSection& s : ini->sections)
    {
        text += '[';
        text += s.name;
        text += "]\n";
        for (const IniEntry& e : s.entries)
        {
            text += e.key;
            text += '=';
            text += e.value;
            text += '\n';
        }
    }
    return text;
}

bool IniSave(const IniFile* ini)
{
    if (!ini || ini->path.empty()) return false;
    // A file that is a link is saved through to the file it names, so the link stays.
    std::string target;
    if (!SysRealPath(ini->path.c_str(), target)) target = ini->path;
    // The new text goes to a file beside the old one, which it replaces only
    // when complete, so a failure or a crash midway never loses the old file.
    return SysFileWriteReplacing(target.c_str(), IniText(ini)) == 1;
}
