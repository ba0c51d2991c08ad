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
#include "platform/core/ini.h"
#include "sys/files/files.h"

// The save folder's files of a profile beyond its name: its own, and the temporary file its
// damaged copy is written through, the longest of them.
#define PROFILE_LONGEST_SUFFIX ".ini.bak.tmp"
#define PROFILE_SAID_COPY 1 // the damaged file could not be copied
#define PROFILE_SAID_SAVE 2 // the profile could not be saved

// The user's save folder; without one (no Documents folder was found) the data folder's own.
static std::string _ProfileFolder()
{
    return ProfileFolderPath.empty() ? std::string("Main\\Save") : ProfileFolderPath;
}

int WorldProfileNameMax()
{
    int most = SysFileNameMax(_ProfileFolder().c_str()) - (int)strlen(PROFILE_LONGEST_SUFFIX);
    return most > 0 ? most : 0;
}

bool WorldProfileNameIsValid(const char* name)
{
    if (!name || !*name) return false;
    // Windows would refuse ':' and control characters in a file name; the folder must
    // hold every file the profile writes.
    if (strpbrk(name, "[]=:/\\")) return false;
    size_t len = 0, dots = 0;
    for (const char* c = name; *c; ++c, ++len)
    {
        if ((unsigned char)*c < 0x20 || *c == 0x7F) return false;
        dots += *c == '.';
    }
    if (dots == len || strstr(name, "..")) return false;
    return len <= (size_t)WorldProfileNameMax();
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
    // A pipe, a device or a folder of the profile's name is not read, nor waited on; a link to
    // a plain file is read (and saved back as a plain file of the folder).
    std::string bytes;
    int notPlain = 0;
    if (!SysFileReadPlain(path.c_str(), bytes, &notPlain) && notPlain)
    {
        ErrorLogAdd("World: ProfileLoad", ("Not a plain file: " + path).c_str());
        return 0;
    }
    IniFile* loaded = IniOpenBytes(path.c_str(), bytes);
    if (!loaded)
    {
        ErrorLogAdd("World: ProfileLoad", ("Unable to load profile: " + path).c_str());
        return 0;
    }
    IniClose(&profile);
    profile = loaded;
    profileDamaged.clear();
    profileOnDisk = bytes;
    profileSaveSaid = 0;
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
    return SysFileWriteReplacing((path + ".bak").c_str(), bytes) == 1;
}

// A failure of one kind is said once, until the profile saves again or another is loaded: a
// save folder that refuses the profile refuses it at every level.
static void _ProfileSaveFailed(int* said, int kind, const char* what, const std::string& path)
{
    if (!(*said & kind)) ErrorLogAdd("World: ProfileSave", (what + path).c_str());
    *said |= kind;
}

void World::ProfileSave()
{
    if (!profile) return;
    if (!profileDamaged.empty())
    {
        // Kept for the next save when the copy fails, so that it is tried again.
        if (_ProfileBackup(profile->path, profileDamaged))
        {
            profileDamaged.clear();
            profileSaveSaid &= ~PROFILE_SAID_COPY;
        }
        else
            _ProfileSaveFailed(&profileSaveSaid, PROFILE_SAID_COPY,
                               "Unable to keep a copy of the damaged profile: ", profile->path);
    }
    std::string text = IniText(profile);
    if (text == profileOnDisk) return;
    // The shell makes the save folder at start-up; one removed since is made again.
    std::string folder = profile->path.substr(0, profile->path.find_last_of("\\/"));
    if (!folder.empty() && !SysIsDirectory(folder.c_str())) SysMakeDir(folder.c_str());
    // Written in the folder, never through a link: a link as the profile becomes a plain
    // file of the save folder, and the file it named is left as it was.
    if (SysFileWriteReplacing(profile->path.c_str(), text))
    {
        profileOnDisk = std::move(text);
        profileSaveSaid &= ~PROFILE_SAID_SAVE;
    }
    else
        _ProfileSaveFailed(&profileSaveSaid, PROFILE_SAID_SAVE,
                           "Unable to save profile: ", profile->path);
}

IniFile* World::GetProfile() const
{
    return profile;
}
