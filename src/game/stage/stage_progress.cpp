// The player's progress through the stages: levels unlocked and completed in
// the profile and in the list, and the best record of each level.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "game/stage/stage.h"
#include "game/world/world.h"
#include "platform/core/ini.h"

// Keeps the profile's progress keys and StageList in step, so that a level unlocked or completed
// shows without reading the list again. Completing a level marks it done and hands the next one to
// StageUnlockLevel. Best times live in the profile alone: StageSaveRecord reads the old record
// back through StageLoadRecord and StageParseRecord before it writes. StageList must be loaded
// first, because indexes are checked against it before the profile is read or written.
static void _StageKeys(int stage, int level, char section[32], char key[32], char dat[40])
{
    snprintf(section, 32, "stage_%d", stage);
    snprintf(key, 32, "level_%d", level);
    snprintf(dat, 40, "level_%d_dat", level);
}

static bool _StageInRange(int stage)
{
    return stage >= 0 && stage < (int)StageList.size();
}

static bool _LevelInRange(int stage, int level)
{
    return _StageInRange(stage) && level >= 0 &&
           level < (int)StageList[(size_t)stage].levels.size();
}

void StageUnlockLevel(IniFile* profile, int stage, int level)
{
    if (!_StageInRange(stage)) return;
    Stage& s = StageList[(size_t)stage];
    // The stage opens in the list even when the level is out of range; the profile is written
    // further down, for a locked level only.
    s.status = STAGE_OPEN;
    if (!_LevelInRange(stage, level)) return;
    LevelInfo& l = s.levels[(size_t)level];
    // A level already done must not fall back to open when the one before it is played again.
    if (l.status != STAGE_LOCKED) return;
    char section[32], key[32], dat[40];
    _StageKeys(stage, level, section, key, dat);
    if (profile) IniSetInt(profile, section, key, STAGE_OPEN);
    l.status = STAGE_OPEN;
}

void StageCompleteLevel(IniFile* profile, int stage, int level)
{
    if (!profile || !_LevelInRange(stage, level)) return;
    char section[32], key[32], dat[40];
    _StageKeys(stage, level, section, key, dat);
    IniSetInt(profile, section, key, STAGE_DONE);
    StageList[(size_t)stage].levels[(size_t)level].status = STAGE_DONE;
    int nextStage = stage, nextLevel = level + 1;
    // In a stage of 3 levels, completing level 2 gives 3, which is past the end, so level 0 of the
    // next stage follows.
    if (nextLevel >= StageGetLevelCount(stage))
    {
        nextStage = stage + 1;
        nextLevel = 0;
    }
    // After the very last level there is nothing to open, and the level stays where it is.
    if (!_StageInRange(nextStage)) return;
    StageUnlockLevel(profile, nextStage, nextLevel);
    CurrentLevel = nextLevel;
}

// One whole number of the record, and the separator after it (0 after the last).
static bool _StageReadNumber(const char** p, int32_t* out, char after)
{
    const char* s = *p;
    const char* end = s + strlen(s);
    // from_chars skips no blanks and reports overflow as an error, so "1, 2" fails at the second
    // number.
    auto [next, ec] = std::from_chars(s, end, *out);
    if (ec != std::errc() || next == s) return false;
    if (after)
    {
        if (*next != after) return false;
        ++next;
    }
    else
    {
        while (*next == ' ' || *next == '\t') ++next;
        if (*next) return false;
    }
    *p = next;
    return true;
}

bool StageParseRecord(const char* text, LevelRecord* out)
{
    LevelRecord r = {};
    // Zeroed before any check, so that each failing return leaves zeroes and never a half-read
    // record.
    if (out) *out = r;
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (!_StageReadNumber(&p, &r.hours, ',') || !_StageReadNumber(&p, &r.minutes, ',') ||
        !_StageReadNumber(&p, &r.seconds, ',') || !_StageReadNumber(&p, &r.found, ',') ||
        !_StageReadNumber(&p, &r.total, 0))
        return false;
    if (r.hours < 0 || r.minutes < 0 || r.minutes > 59 || r.seconds < 0 || r.seconds > 59 ||
        r.found < 0 || r.total < 0)
        return false;
    if (out) *out = r;
    return true;
}

bool StageLoadRecord(IniFile* profile, int stage, int level, LevelRecord* out)
{
    if (out) *out = LevelRecord{};
    if (!profile || !_LevelInRange(stage, level)) return false;
    char section[32], key[32], dat[40];
    _StageKeys(stage, level, section, key, dat);
    std::string value;
    if (!IniGetString(profile, section, dat, value)) return false;
    return StageParseRecord(value.c_str(), out);
}

void StageSaveRecord(IniFile* profile, int stage, int level)
{
    World* w = CurrentWorld;
    if (!profile || !w || !_LevelInRange(stage, level)) return;
    int32_t h = w->levelClock.hours, m = w->levelClock.minutes, s = w->levelClock.seconds;
    LevelRecord best;
    if (StageLoadRecord(profile, stage, level, &best))
    {
        // The first unit that differs decides: stored 0:05:10 against a clock of 0:04:50 compares
        // 5 < 4, so the new time stays.
        bool better = best.hours != h     ? best.hours < h
                      : best.minutes != m ? best.minutes < m
                                          : best.seconds < s;
        if (better)
        {
            h = best.hours;
            m = best.minutes;
            s = best.seconds;
        }
    }
    char section[32], key[32], dat[40], text[80];
    _StageKeys(stage, level, section, key, dat);
    // The counts come from this run even when the older time is kept.
    snprintf(text, sizeof text, "%d,%d,%d,%d,%d", h, m, s, w->collectionsFound,
             w->collectionsInLevel);
    IniSetString(profile, section, dat, text);
}
