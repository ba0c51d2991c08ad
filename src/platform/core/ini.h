// INI files: every text configuration of the game ("game.cfg", the sound list,
// "levels.cfg", profiles, menu and definition files) held whole in memory as
// ordered sections of ordered key/value texts. Sections and keys compare with
// regard to case; duplicates stay separate in file order and the first wins.
// Reading stops at the first empty line; a last line without a line feed is not
// read; a key line splits at the '=' after a single-word key and its value keeps
// its leading blanks. Callers carry their own defaults for what is missing.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct IniEntry
{
    std::string key;
    std::string value;
};

struct IniSection
{
    std::string name;
    std::vector<IniEntry> entries;
};

struct IniFile
{
    std::string path;
    std::vector<IniSection> sections;
};

// Reads the file; a missing or unreadable file gives an empty object. Null only without memory.
IniFile* IniOpen(const char* path);
// The same from the file's bytes, already read (a CR before each LF dropped as in text mode).
IniFile* IniOpenBytes(const char* path, const std::string& bytes);
// Frees the object; the caller's pointer is left as it was.
void IniClose(IniFile** ini);
bool IniHasSection(const IniFile* ini, const char* section); // a section of that name exists
// Some such section holds key
bool IniHasKey(const IniFile* ini, const char* section, const char* key);
// The first match's value; false (out untouched) when there is none.
bool IniGetString(const IniFile* ini, const char* section, const char* key, std::string& out);
// The same into a buffer of size characters, cut to fit and always terminated.
bool IniGetString(const IniFile* ini, const char* section, const char* key, char* out, size_t size);
// "%d" of the value; -1 when missing
int IniGetInt(const IniFile* ini, const char* section, const char* key);
// "%f" of the value; -1.0 when missing
float IniGetFloat(const IniFile* ini, const char* section, const char* key);
// Replaces the first match in the first section of that name, else appends; 1. Memory only.
int IniSetString(IniFile* ini, const char* section, const char* key, const char* value);
void IniSetInt(IniFile* ini, const char* section, const char* key, int value); // the value as "%d"
// The text IniSave writes: "[name]" and "key=value" lines in order, each with its LF.
std::string IniText(const IniFile* ini);
// Writes "[name]" and "key=value" lines in order to the object's path; the old
// file is replaced only once the new one is complete. False when it failed.
bool IniSave(const IniFile* ini);
