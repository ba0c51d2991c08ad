// The head-up display of the World: a row of portraits for the four slots of
// the player's team with the current one framed, health pips, marks for hurt
// creatures and for those on a goal, and a goal box with its "%d/%d" counter;
// the whole fades in and out over 3 s. It owns the selection marker, a small
// model that shows above a creature as it is selected, spins and fades away,
// and keeps the level's goal counters for the victory test. Its layout comes
// from [HUD] of "game.cfg", every place a fraction of the screen's width (x)
// and height (y).
#pragma once
#include <string>

#include "gfx/core/gfx_handle.h"
#include "platform/core/idpool.h"
#include "platform/core/timer.h"

struct Font;
struct IniFile;
struct Texture;

#define HUD_FADE_MS 3000.0
#define HUD_HEARTS_MAX 8 // hearts drawn under a portrait at most, whatever the hit points

class HUD
{
public:
    HUD(); // hidden, no images, counters 0
    ~HUD();
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    int Load(IniFile* cfg); // the [HUD] section: images, font, layout, marker; 1
    int Update();           // the fade and the marker, once a frame; 1
    // The overlay inside the 2D batch: count play-list slots, current the framed one. 1
    int Display(const ObjectID* slots, int count, int current);
    void Show(bool show);                     // fades towards shown or hidden within 3 s
    void SetMarker(const ObjectID& creature); // the marker above that creature, fresh
    void HideMarker();                        // detached and hidden
    void ResetFont();                         // the font's height after a display-mode change
    void SetGoalImage(Texture* image);        // takes the caller's reference; null: none
    void SetGoalCount(int count);
    int GetGoalCount() const;
    void SetGoalBonus(int bonus); // the goal entities of this frame
    void SetGoalMax(int max);     // 0: the level has no goal
    bool IsGoalReached() const;   // a goal, and count + bonus reach it

    Texture* blankImage = nullptr;  // an empty slot
    Texture* selectImage = nullptr; // the frame over the current portrait
    Texture* ouchImage = nullptr;   // over a creature playing its hurt state
    Texture* healthImage = nullptr; // one pip per hit point
    Texture* goalImage = nullptr;   // the level's goal picture
    Font* font = nullptr;
    float fontSize = 0;              // a fraction of the screen width
    float goalBox[4] = {0, 0, 0, 0}; // left, top, right, bottom
    float goalText[2] = {0, 0};      // the counter's place
    float portraitStart[2] = {0, 0}; // the first portrait's top left
    float portraitEnd[2] = {0, 0};   // and its bottom right
    float space = 0;                 // between two portraits
    int goalCount = 0, goalBonus = 0, goalMax = 0;
    float alpha = 0, targetAlpha = 0; // 0 to 255
    bool drawn = true;                // false: never drawn, whatever shows it (the credits)
    Timer fadeTimer;
    GFXHandle marker = GFX_NULL_HANDLE; // the marker's model instance
    std::string markerModel;            // its model, made again when the instance is gone
    Timer markerTimer;                  // its period: the fade, in ms
    float markerSpin = 0;               // radians per second
};
