// Path helpers. Both '\' and '/' separate folders; paths the game builds use '\'.
#pragma once
#include <string>

const char* PathGetFileName(const char* path); // after the last separator, or path itself
const char*
PathGetExtension(const char* path); // the last '.' of the file name, or its terminating NUL
// The file name up to its first '.', at most count characters, into out (which holds count + 1).
void PathGetBaseName(const char* path, char* out, int count);
// relative resolved against the folder of the base file ("\", ".\" and "..\" prefixes); empty: out
// untouched.
void PathResolveRelative(const char* base, const char* relative, std::string& out);
// "Main\" + a file name taken from a file's text (map entities, scripts, definition and menu
// files); false for a name that would leave the data folder (empty, absolute, a drive, "..").
bool WorldDataPath(const char* value, std::string& out);
bool WorldPathIsSafe(const char* path); // relative, no drive, no ".." folder
