// The screens of the way into play, each the handler of the menu of its name:
// the title (menu_main), the saved profiles (menu_load), the new profile's
// name typed on a letter grid (menu_new), the tutorial offer after a new
// profile (menu_playtutorial), the Esc menu during play (menu_exit), the level
// select with its stage picture, dots and rotating cursor (menu_level_select),
// the title card over a freshly loaded level (menu_level_start); and the
// screens of play: the pauses of the hub and of a level (menu_pause_cloud,
// menu_pause_ingame), the game over (menu_gameover) and the victory
// (menu_victory).
#pragma once
#include <cstdint>

#include "platform/core/config.h"
#include "platform/core/idpool.h"
#include "platform/core/timer.h"
#include "sys/d3d/d3d.h"

class Menu;
struct Font;
struct Texture;

int MenuMainProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuLoadProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuNewProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuPlayTutorialProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuExitProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuLevelSelectProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuLevelStartProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuPauseCloudProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuPauseIngameProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuGameOverProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuVictoryProc(Menu* menu, int message, intptr_t a, intptr_t b);
// The won level's end scene under a white fade, on the way to the hub; once, while the
// victory screen stands open.
void MenuVictoryLeave(Menu* menu);
int MenuOptionsProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuOptionsGfxProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuOptionsAudioProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuOptionsInputProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuKbCfgProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuJstickCfgProc(Menu* menu, int message, intptr_t a, intptr_t b);

// The screens' handlers plugged into the menu engine's name table.
void ScreenProcsInstall();

// The saved profiles menu_load offers: a file "<name>.ini" of the save folder whose name
// could name a profile. The list is rebuilt at every load of the screen.
void ProfileListAddFile(const char* path); // appended when it names a profile
int ProfileListCount();
const char* ProfileListName(int index); // null outside the list
int ProfileListScroll();                // s: the chosen entry is s + 2

// The new profile's name: at most 12 letters. A letter past the twelfth replaces the last.
#define NEWPROFILE_NAME_MAX 12
void NewProfileNameAddChar(char letter);
void NewProfileNameErase(); // one place back, and everything from there on cleared
const char* NewProfileNameGet();

// The level select's state, one record for the one screen. Places and sizes in pixels.
struct LevelSelectState
{
    Texture* cursor[3] = {nullptr, nullptr, nullptr}; // layers 1 and 2 rotate, 3 does not
    float rotSpeed[2] = {0, 0};                       // radians per second of layers 1 and 2
    Timer glideTimer = {};                            // period: the glide time
    float glideMs = 0;                                // ms from dot to dot
    float cursorSize[2] = {0, 0};
    float stagePos[2] = {0, 0}, stageSize[2] = {0, 0};
    Texture* dots[3] = {nullptr, nullptr, nullptr}; // by level status: open, done, locked
    float dotSize = 0;
    Timer fadeTimer = {}; // period 1000 ms
    float fade = 0;       // 0 to 1: the opening or closing fade
    D9Color fadeColor = 0;
    int fadePhase = 0;           // the transition the fade belongs to: 1 opening, 2 closing
    float glide = 1;             // 0 to 1; 1 when the cursor stands on its dot
    int previous = 0;            // the level the cursor glides from
    float cursorPos[2] = {0, 0}; // top left of the cursor layers
    float angle[2] = {0, 0};
};
const LevelSelectState* LevelSelectGetState();

// The title card's state.
struct LevelStartState
{
    Font* titleFont = nullptr;
    Font* descFont = nullptr;
    D9Color titleColor = 0xFFFFFFFF, descColor = 0xFFFFFFFF;
    Texture* backdrop = nullptr;
    float margin = 0, titleTop = 0;
    float descPos[2] = {0, 0}, descSize[2] = {0, 0};
    bool left = false; // the player started the level: the card is on its way out
};
const LevelStartState* LevelStartGetState();

// The options screens' working state, one for the process: what the options hub
// found when it opened (cancel puts it back) and what the screens under it change.
#define OPTIONS_MUSIC 0
#define OPTIONS_SAMPLE 1
#define OPTIONS_STREAM 2
struct OptionsState
{
    int joystick = -1, savedJoystick = -1; // controller indexes; -1 none
    bool vertexLighting = false;           // the lighting chosen (NoLightmaps once applied)
    GFXMode savedMode = {};                // the display mode the hub found
    int volumes[3] = {100, 100, 100};      // music, sample, stream: 0-100
    int savedVolumes[3] = {100, 100, 100}; // as the hub found them
    int chosenMode = 0;                    // index into GFXModeList
    int waitingKey = -1;                   // action 0-9 waiting for a key on menu_kb_cfg
    int waitingButton = -1;                // action A-START (0-5) waiting on menu_jstick_cfg
    // A mode chosen in a window: the window keeps its size, the mode is stored for full screen.
    bool modeForFullScreen = false;
    GFXMode fullScreenMode = {};
    ObjectID hub = NULL_OBJECTID; // the hub menu that took the found values: its reloads keep them
};
const OptionsState* OptionsGetState();
