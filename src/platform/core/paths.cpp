/*
 * Takes path strings apart and joins them by looking at characters alone, without asking the file
 * system. The name and extension lookups return pointers into the caller's string, so their
 * results live only as long as it does. WorldDataPath puts its prefix only before names that
 * WorldPathIsSafe accepts.
 */
#include "platform/core/paths.h"

#include <cstring>

static bool _PathIsSep(char c)
{
    return c == '\\' || c == '/';
}

const char* PathGetFileName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (_PathIsSep(*p)) name = p + 1;
    return name;
}

const char* PathGetExtension(const char* path)
{
    // Searching only the file name keeps a dot in a folder name from counting: "a.b\c" has an
    // empty extension.
    const char* name = PathGetFileName(path);
    const char* dot = strrchr(name, '.');
    return dot ? dot : name + strlen(name);
}

void PathGetBaseName(const char* path, char* out, int count)
{
    if (count < 0) count = 0;
    memset(out, 0, (size_t)count + 1);
    const char* name = PathGetFileName(path);
    for (int i = 0; i < count && name[i] && name[i] != '.'; ++i) out[i] = name[i];
}

// Cuts text back to before its last separator; empty when it has none.
static void _PathDropLast(std::string& text)
{
    size_t cut = text.find_last_of("\\/");
    text.resize(cut == std::string::npos ? 0 : cut);
}

// The last part of base counts as a file name and is dropped first. Base "Main\maps\a.txt" with
// "..\tex\b.bmp" goes from "Main\maps" to "Main", giving "Main\tex\b.bmp".
void PathResolveRelative(const char* base, const char* relative, std::string& out)
{
    if (!relative || !*relative) return;
    out = base ? base : "";
    _PathDropLast(out);
    const char* rest = relative;
    for (;;)
    {
        if (_PathIsSep(rest[0]))
        {
            ++rest; // a leading separator is skipped once and ends the prefixes
            break;
        }
        if (rest[0] == '.' && _PathIsSep(rest[1]))
            rest += 2;
        else if (rest[0] == '.' && rest[1] == '.' && _PathIsSep(rest[2]))
        {
            rest += 3;
            _PathDropLast(out);
        }
        else
            break;
    }
    if (!out.empty()) out += '\\';
    out += rest;
}

bool WorldPathIsSafe(const char* value)
{
    if (!value || !*value) return false;
    if (value[0] == '\\' || value[0] == '/' || strchr(value, ':')) return false;
    // ".." as a whole folder name climbs out of the data folder.
    const char* p = value;
    while (*p)
    {
        const char* end = p;
        while (*end && *end != '\\' && *end != '/') ++end;
        // Only a part of exactly two dots is refused, so "a..b" passes.
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

bool WorldDataPath(const char* value, std::string& out)
{
    if (!WorldPathIsSafe(value)) return false;
    out = std::string("Main\\") + value;
    return true;
}
