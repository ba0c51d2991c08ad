// The stage list: "levels.cfg" read into stages and levels with the profile's
// progress merged in, the queries of the level-select screen and the drawing
// of a stage picture with its level icons.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/slots/renderslots.h"
#include "game/stage/stage.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"

std::vector<Stage> StageList;
int CurrentStage = 0;
int CurrentLevel = 0;

static const int kTokenMax = 254; // the longest map path or title a level line holds

static Stage* _StageAt(int stage)
{
    if (stage < 0 || stage >= (int)StageList.size()) return nullptr;
    return &StageList[(size_t)stage];
}

static LevelInfo* _LevelAt(int stage, int level)
{
    Stage* s = _StageAt(stage);
    if (!s || level < 0 || level >= (int)s->levels.size()) return nullptr;
    return &s->levels[(size_t)level];
}

// The next double-quoted token from *p; false when there is no closing quote or it is too long.
static bool _StageReadQuoted(const char** p, std::string& out)
{
    const char* open = strchr(*p, '"');
    if (!open) return false;
    const char* close = strchr(open + 1, '"');
    if (!close || close - open - 1 > kTokenMax) return false;
    out.assign(open + 1, close);
    *p = close + 1;
    return true;
}

// A number as formatted reading takes it: blanks first, then a finite float.
static bool _StageReadFraction(const char** p, float* out)
{
    const char* s = *p;
    while (*s && isspace((unsigned char)*s)) ++s;
    if (*s == '+') ++s;
    auto [end, ec] = std::from_chars(s, s + strlen(s), *out);
    if (ec != std::errc() || !std::isfinite(*out)) return false;
    *p = end;
    return true;
}

// "map","title",fx,fy into the level; false when the line does not read whole. What was read
// before the fault stays.
static bool _StageParseLine(const char* value, LevelInfo* info)
{
    const char* p = value;
    std::string map;
    if (!_StageReadQuoted(&p, map)) return false;
    const char* comma = strchr(p, ',');
    if (!comma) return false;
    p = comma + 1;
    if (!_StageReadQuoted(&p, info->title)) return false;
    float fx, fy;
    if (*p++ != ',' || !_StageReadFraction(&p, &fx) || *p++ != ',' || !_StageReadFraction(&p, &fy))
        return false;
    info->map = "Main\\" + map;
    info->fx = fx;
    info->fy = fy;
    return true;
}

// Every section of a file by name, each name's sections in file order: built once per file,
// so that finding a stage's sections does not walk the whole file again for every stage.
using _StageSections = std::unordered_map<std::string_view, std::vector<const IniSection*>>;
static _StageSections _StageSectionIndex(const IniFile* ini)
{
    _StageSections index;
    if (!ini) return index;
    for (const IniSection& s : ini->sections) index[s.name].push_back(&s);
    return index;
}

// The first value of every key in the sections of that name, as IniGetString finds it; read
// once per section instead of once per key.
using _StageKeyIndex = std::unordered_map<std::string_view, const std::string*>;
static _StageKeyIndex _StageIndex(const _StageSections& sections, const char* section)
{
    _StageKeyIndex index;
    auto found = sections.find(section);
    if (found == sections.end()) return index;
    for (const IniSection* s : found->second)
        for (const IniEntry& e : s->entries) index.emplace(e.key, &e.value);
    return index;
}

// The level's status from the profile: 1 done, missing or -1 locked, anything else open (a
// value read as IniGetInt reads it).
static int32_t _StageLevelStatus(const _StageKeyIndex& profile, const char* key)
{
    auto it = profile.find(key);
    if (it == profile.end()) return STAGE_LOCKED;
    const char* v = it->second->c_str();
    while (*v && isspace((unsigned char)*v)) ++v;
    long n = strtol(v, nullptr, 10);
    if (n == -1) return STAGE_LOCKED;
    return n == 1 ? STAGE_DONE : STAGE_OPEN;
}

// A section or key named prefix + a number above n exists: the numbering has a gap.
static bool _StageNumberedAfter(const std::string& name, const char* prefix, int n)
{
    size_t len = strlen(prefix);
    if (name.compare(0, len, prefix) != 0 || name.size() == len) return false;
    int k = 0;
    auto [end, ec] = std::from_chars(name.data() + len, name.data() + name.size(), k);
    return ec == std::errc() && end == name.data() + name.size() && k > n;
}

// The levels of one section from the keys of the file and of the profile.
static void _StageParseLevels(const _StageKeyIndex& lines, const _StageKeyIndex& progress,
                              const char* section, Stage* stage)
{
    char key[32];
    int m = 0;
    for (;; ++m)
    {
        snprintf(key, sizeof key, "level_%d", m);
        auto line = lines.find(key);
        if (line == lines.end()) break;
        LevelInfo info;
        if (!_StageParseLine(line->second->c_str(), &info))
        {
            // The level keeps its place, so that the levels after it keep their profile keys;
            // without a map it cannot be played.
            info.map.clear();
            ErrorLogAdd("StageListLoad",
                        ("Unreadable level line: [" + std::string(section) + "] " + key).c_str());
        }
        info.status = _StageLevelStatus(progress, key);
        stage->levels.push_back(std::move(info));
    }
    for (const auto& [name, value] : lines)
        if (_StageNumberedAfter(std::string(name), "level_", m))
        {
            ErrorLogAdd("StageListLoad", ("Levels after a gap are not read: [" +
                                          std::string(section) + "] " + std::string(name))
                                             .c_str());
            return;
        }
}

void StageParseLevels(IniFile* file, IniFile* profile, const char* section, Stage* stage)
{
    if (!file || !section || !stage) return;
    _StageParseLevels(_StageIndex(_StageSectionIndex(file), section),
                      _StageIndex(_StageSectionIndex(profile), section), section, stage);
}

// The stages' pictures released and the stages gone.
static void _StageRelease(std::vector<Stage>& stages)
{
    for (Stage& s : stages)
        if (s.mapImage) TextureRelease(&s.mapImage);
    stages.clear();
}

void StageListLoad(const char* path, IniFile* profile)
{
    LoadingScreenText("Destroying Previous Stages...");
    // The last list goes once the new one is read: the pictures both show are not loaded again.
    std::vector<Stage> last;
    last.swap(StageList);
    struct Release
    {
        std::vector<Stage>& stages;
        ~Release() { _StageRelease(stages); }
    } release{last};
    IniFile* file = IniOpen(path ? path : "");
    if (!file) return;
    // The list's pictures share one image budget, as a level's do.
    TextureBudgetOpen(TEXTURE_BUDGET_STAGES);
    const _StageSections sections = _StageSectionIndex(file);
    const _StageSections progress = _StageSectionIndex(profile);
    // A status line costs a present: lines closer together than a frame of the screen are
    // not shown, so that a long list does not wait on the display.
    Timer shown;
    TimerInit(&shown, 16);
    char section[32];
    int n = 0;
    for (;; ++n)
    {
        snprintf(section, sizeof section, "stage_%d", n);
        if (!sections.count(section)) break;
        if (n == 0 || TimerElapsed(&shown) >= 16)
        {
            LoadingScreenText("Parsing Stage %d", n);
            TimerReset(&shown);
        }
        Stage stage;
        const _StageKeyIndex keys = _StageIndex(sections, section);
        auto image = keys.find("mapImage");
        std::string imagePath;
        if (image != keys.end() && WorldDataPath(image->second->c_str(), imagePath))
        {
            int weighed = TextureWeighBy(TEXTURE_BUDGET_STAGES);
            stage.mapImage = TextureCreate(0, imagePath.c_str(), false, 0);
            TextureWeighBy(weighed);
        }
        stage.status = profile && progress.count(section) ? STAGE_OPEN : STAGE_LOCKED;
        _StageParseLevels(keys, _StageIndex(progress, section), section, &stage);
        StageList.push_back(std::move(stage));
    }
    // A file that is there but does not read as a stage list is a fault of the data.
    if (n == 0 && !file->sections.empty())
        ErrorLogAdd("StageListLoad", ("No [stage_0] in " + file->path).c_str());
    for (const IniSection& s : file->sections)
        if (n > 0 && _StageNumberedAfter(s.name, "stage_", n))
        {
            ErrorLogAdd("StageListLoad",
                        ("Stages after a gap are not read: [" + s.name + "]").c_str());
            break;
        }
    IniClose(&file);
}

void StageListFree()
{
    _StageRelease(StageList);
}

int StageDraw(int stage, float x, float y, float w, float h, Texture* const icons[3], float size,
              D9Color color)
{
    const Stage* s = _StageAt(stage);
    if (!s || !s->mapImage) return 1;
    TextureBltStretch(s->mapImage, x, y, w, h, nullptr, &color, 0);
    if (!icons) return 1;
    GFXSize screen = GFXGetScreenSize();
    for (const LevelInfo& l : s->levels)
    {
        if (l.status < 0 || l.status > 2 || !icons[l.status]) continue;
        float px = l.fx * (float)screen.width, py = l.fy * (float)screen.height;
        TextureBltStretch(icons[l.status], px - size / 2, py - size / 2, size, size, nullptr,
                          &color, 0);
    }
    return 1;
}

void StageGetLevelPos(int stage, int level, float* x, float* y)
{
    const LevelInfo* l = _LevelAt(stage, level);
    GFXSize screen = GFXGetScreenSize();
    if (x) *x = l ? l->fx * (float)screen.width : 0;
    if (y) *y = l ? l->fy * (float)screen.height : 0;
}

const char* StageGetLevelMap(int stage, int level)
{
    const LevelInfo* l = _LevelAt(stage, level);
    return l && !l->map.empty() ? l->map.c_str() : nullptr;
}

const char* StageGetLevelTitle(int stage, int level)
{
    const LevelInfo* l = _LevelAt(stage, level);
    return l ? l->title.c_str() : nullptr;
}

int StageGetLevelCount(int stage)
{
    const Stage* s = _StageAt(stage);
    return s ? (int)s->levels.size() : 0;
}

int StageGetLevelStatus(int stage, int level)
{
    const LevelInfo* l = _LevelAt(stage, level);
    return l ? l->status : STAGE_LOCKED;
}

bool StageIsComplete(int stage)
{
    const Stage* s = _StageAt(stage);
    if (!s) return false;
    for (const LevelInfo& l : s->levels)
        if (l.status != STAGE_DONE) return false;
    return true;
}
