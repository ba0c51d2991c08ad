// Player profiles: one INI file per player name in the user's save folder,
// held by the World while the game runs, read with defaults when damaged (the
// damaged file copied beside itself before it is first written over), and
// written whole or not at all at every level clear.
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "game/slots/renderslots.h"
#include "game/stage/stage.h"
#include "game/world/world.h"
#include "platform/core/config.h"
#include "platform/core/errorlog.h"
#include "platform/core/helpers.h"
#include "platform/core/ini.h"
#include "sys/files/files.h"

bool WorldProfileNameIsValid(const char* name)
{
    if (!name || !*name) return false;
    if (strpbrk(name, "[]=\r\n/\\")) return false;
    return strstr(name, "..") == nullptr;
}

// A whole number of the text and nothing else but blanks around it.
static bool _ProfileReadInt(const std::string& text, long lo, long hi)
{
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t') ++s;
    const char* end = text.c_str() + text.size();
    long v = 0;
    auto [next, ec] = std::from_chars(s, end, v);
    if (ec != std::errc() || next == s) return false;
    while (next < end && (*next == ' ' || *next == '\t')) ++next;
    return next == end && v >= lo && v <= hi;
}

// "level_<m>" or "level_<m>_dat" of a stage section; *record tells which.
static bool _ProfileLevelKey(const std::string& key, bool* record)
{
    if (key.compare(0, 6, "level_") != 0 || key.size() == 6) return false;
    size_t i = 6;
    while (i < key.size() && key[i] >= '0' && key[i] <= '9') ++i;
    if (i == 6) return false;
    *record = i < key.size();
    return i == key.size() || key.compare(i, std::string::npos, "_dat") == 0;
}

// Whether the file read as it was written: every line of it became a section or a key (none
// lost to a break, an empty line or a last line without its line feed), and every value the
// game reads back is one it could have written. Values out of range are mended to what the
// game reads them as, so that the next save writes a clean file: a status other than 0, 1 or
// -1 becomes 0 (open); a record or a counter that does not read goes (none, and -1).
static bool _ProfileMend(IniFile* ini, const std::string& bytes)
{
    size_t lines = 0;
    for (size_t at = 0; at < bytes.size();)
    {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        size_t len = end - at;
        if (len && bytes[at + len - 1] == '\r') --len;
        if (len) ++lines;
        at = end + 1;
    }
    size_t read = ini->sections.size();
    for (const IniSection& s : ini->sections) read += s.entries.size();
    bool damaged = read != lines;
    for (IniSection& s : ini->sections)
    {
        bool resource = s.name == "Resource", stage = s.name.compare(0, 6, "stage_") == 0;
        if (!resource && !stage) continue;
        std::erase_if(s.entries,
                      [&](IniEntry& e)
                      {
                          bool record = false;
                          if (resource && (e.key == "love" || e.key == "care") &&
                              !_ProfileReadInt(e.value, -1, 65535))
                              return damaged = true;
                          if (!stage || !_ProfileLevelKey(e.key, &record)) return false;
                          if (record && !StageParseRecord(e.value.c_str(), nullptr))
                              return damaged = true;
                          if (!record && !_ProfileReadInt(e.value, -1, 1))
                          {
                              damaged = true;
                              e.value = "0";
                          }
                          return false;
                      });
    }
    return damaged;
}

// The user's save folder; without one (no Documents folder was found) the data folder's own.
static std::string _ProfileFolder()
{
    return ProfileFolderPath.empty() ? std::string("Main\\Save") : ProfileFolderPath;
}

static bool _ProfileHasStage(const IniFile* ini)
{
    for (const IniSection& s : ini->sections)
        if (s.name.compare(0, 6, "stage_") == 0) return true;
    return false;
}

int World::ProfileLoad(const char* name)
{
    if (!WorldProfileNameIsValid(name))
    {
        ErrorLogAdd("World: ProfileLoad",
                    ("Refused profile name: \"" + std::string(name ? name : "") + "\"").c_str());
        return 0;
    }
    LoadingScreenDraw();
    LoadingScreenText("Loading Profile: %s", name);
    std::string path = _ProfileFolder() + "\\" + name + ".ini";
    IniFile* loaded = IniOpen(path.c_str());
    if (!loaded)
    {
        ErrorLogAdd("World: ProfileLoad", ("Unable to load profile: " + path).c_str());
        return 0;
    }
    IniClose(&profile);
    profile = loaded;
    profileDamaged.clear();
    profileOnDisk.clear();
    std::string bytes;
    if (FileReadAll(path.c_str(), bytes)) profileOnDisk = bytes;
    if (!profileOnDisk.empty() && _ProfileMend(profile, bytes))
    {
        ErrorLogAdd("World: ProfileLoad", ("Damaged profile read with defaults: " + path).c_str());
        profileDamaged = bytes;
    }
    love = (uint16_t)IniGetInt(profile, "Resource", "love");
    care = (uint16_t)IniGetInt(profile, "Resource", "care");
    StageListLoad(LevelListPath.c_str(), profile);
    // Progress always begins with the first level open.
    if (!_ProfileHasStage(profile)) StageUnlockLevel(profile, 0, 0);
    return 1;
}

int World::ProfileNew(const char* name)
{
    if (!ProfileLoad(name)) return 0;
    StageUnlockLevel(profile, 0, 0);
    return 1;
}

// The damaged file's bytes beside it as "<name>.ini.bak", whole or not at all.
static bool _ProfileBackup(const std::string& path, const std::string& bytes)
{
    std::string backup = path + ".bak", temp = backup + ".tmp";
    FILE* f = SysFileOpen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = SysFileSync(f) && ok;
    ok = fclose(f) == 0 && ok;
    if (ok) ok = SysFileReplace(temp.c_str(), backup.c_str()) == 1;
    if (!ok) SysRemove(temp.c_str());
    return ok;
}

void World::ProfileSave()
{
    if (!profile) return;
    if (!profileDamaged.empty())
    {
        // Kept for the next save when the copy fails, so that it is tried again.
        if (_ProfileBackup(profile->path, profileDamaged))
            profileDamaged.clear();
        else
            ErrorLogAdd("World: ProfileSave",
                        ("Unable to keep a copy of the damaged profile: " + profile->path).c_str());
    }
    std::string text = IniText(profile);
    if (text == profileOnDisk) return;
    // The shell makes the save folder at start-up; one removed since is made again.
    std::string folder = profile->path.substr(0, profile->path.find_last_of("\\/"));
    if (!folder.empty() && !SysIsDirectory(folder.c_str())) SysMakeDir(folder.c_str());
    if (IniSave(profile))
        profileOnDisk = std::move(text);
    else
        ErrorLogAdd("World: ProfileSave", ("Unable to save profile: " + profile->path).c_str());
}

IniFile* World::GetProfile() const
{
    return profile;
}
