// The menu file's numbers and names, read with checks: a number that is
// missing, garbled, out of range or not finite gives the key's default, so a
// bad menu file never puts a NaN or a wild index into a menu.
#pragma once
#include <string>

struct IniFile;

// One whole number (blanks around it allowed); def when missing or garbled.
int MenuFileGetInt(const IniFile* ini, const char* section, const char* key, int def = -1);
// One finite number; def when missing or garbled.
float MenuFileGetFloat(const IniFile* ini, const char* section, const char* key, float def = -1.0f);
// Exactly count numbers separated by commas, all of them good; false (out untouched) otherwise.
bool MenuFileGetFloats(const IniFile* ini, const char* section, const char* key, float* out,
                       int count);
bool MenuFileGetInts(const IniFile* ini, const char* section, const char* key, int* out, int count);
// "Main\" followed by the value; false (out untouched) when the key is missing or empty, or
// when the name would lead out of the data folder (absolute, a drive, a ".." folder: logged).
bool MenuFileGetPath(const IniFile* ini, const char* section, const char* key, std::string& out);
// Parses "text" as MenuFileGetInt and MenuFileGetFloat do; false when garbled.
bool MenuFileParseInt(const char* text, int* out);
bool MenuFileParseFloat(const char* text, float* out);
