// The stages: the game's levels grouped under a picture each, read from
// "levels.cfg" with the player's progress from the profile merged in (which
// stages and levels are open, done or locked) and the best record of each
// level. Every operation takes the stage and the level as indexes into the
// list; a negative index or one past the end gives the "out of range" answer
// named beside it and changes nothing.
//
// "levels.cfg": sections stage_0, stage_1 ... (read up to the first number without a section),
// each with an optional mapImage (a picture under the data folder) and keys level_0, level_1 ...
// (read up to the first number without a key) of the form
//     "Maps\a.bsp","Title",0.25,0.5
// the map under the data folder, the title, and the level's point on the stage picture as
// fractions of the screen width and height.
// Profile keys: [stage_<s>] present: the stage is open; level_<l> 0 open, 1 done (missing or -1:
// locked); level_<l>_dat "h,m,s,found,total", the best record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sys/d3d/d3d.h"

struct IniFile;
struct Texture;

#define STAGE_OPEN 0
#define STAGE_DONE 1
#define STAGE_LOCKED 2

struct LevelInfo
{
    int32_t status = STAGE_LOCKED; // STAGE_OPEN, STAGE_DONE or STAGE_LOCKED
    // The point on the stage picture as fractions of the screen, scaled when asked for, so
    // that it follows a display-mode change.
    float fx = 0, fy = 0;
    std::string title; // at most 254 characters
    std::string map;   // "Main\" and the file's path; empty when the line could not be read
};

struct Stage
{
    int32_t status = STAGE_LOCKED; // STAGE_OPEN or STAGE_LOCKED
    Texture* mapImage = nullptr;   // one reference, null when none
    std::vector<LevelInfo> levels;
};

// A level's best record as the profile keeps it.
struct LevelRecord
{
    int32_t hours, minutes, seconds; // the best time
    int32_t found, total;            // collection items found and present at that record
};

extern std::vector<Stage> StageList;
extern int CurrentStage; // the stage being shown or played
extern int CurrentLevel; // the level being shown or played

// Frees the old list and reads the stages of the file, with their status from the profile
// (null: every stage and level is locked). A missing file gives an empty list.
void StageListLoad(const char* path, IniFile* profile);
void StageListFree(); // releases every picture and empties the list
// The level keys of one section of the open file into the stage.
void StageParseLevels(IniFile* file, IniFile* profile, const char* section, Stage* stage);
// The stage picture stretched over (x, y, w, h), then icons[status] centred on every level's
// point (absolute screen pixels) at size x size, all in the colour; nothing for a stage out of
// range or without a picture. 1.
int StageDraw(int stage, float x, float y, float w, float h, Texture* const icons[3], float size,
              D9Color color);
// The level's point in pixels on the current screen; (0, 0) out of range.
void StageGetLevelPos(int stage, int level, float* x, float* y);
const char* StageGetLevelMap(int stage, int level);   // null out of range or unreadable
const char* StageGetLevelTitle(int stage, int level); // null out of range
int StageGetLevelCount(int stage);                    // 0 out of range
int StageGetLevelStatus(int stage, int level);        // STAGE_LOCKED out of range
bool StageIsComplete(int stage); // every level done (true without levels); false out of range
// Opens the stage, and the level when it is locked: the profile gets level_<l> = 0. Nothing
// is written for a level out of range.
void StageUnlockLevel(IniFile* profile, int stage, int level);
// Marks the level done in the profile and unlocks the next one (level 0 of the next stage
// after the last); CurrentLevel becomes the next one's index, and stays after the very last
// level. Nothing without a profile or out of range.
void StageCompleteLevel(IniFile* profile, int stage, int level);
// "h,m,s,found,total": five whole numbers in range (hours and counts not negative, minutes and
// seconds 0 to 59); false and all zeroes otherwise.
bool StageParseRecord(const char* text, LevelRecord* out);
// The stored record; false and all zeroes when there is none or it does not read.
bool StageLoadRecord(IniFile* profile, int stage, int level, LevelRecord* out);
// After a win: the World's level clock, or the stored time when that is better, with the
// World's current collection counts. Nothing without a profile or a World, or out of range.
void StageSaveRecord(IniFile* profile, int stage, int level);
