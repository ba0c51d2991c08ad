// The screens' own records and the accessors their tests read.
#pragma once
#include <cstdint>

#include "platform/core/config.h"
#include "platform/core/idpool.h"
#include "platform/core/timer.h"
#include "sys/d3d/d3d.h"

struct Font;
struct Texture;

// The saved profiles menu_load offers: a file "<name>.ini" of the save folder whose name
// could name a profile. The list is rebuilt at every load of the screen.
void ProfileListAddFile(const char* path); // appended when it names a profile
int ProfileListCount();
const char* ProfileListName(int index); // null outside the list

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

// The ways forward and back between screens.
void _ScreenForward(int index); // the current screen closes and is kept, the next one opens
void _ScreenBack();             // the current screen closes for good, the one below opens
// The handlers' part of a transition is always done at once.
bool _ScreenTransitionUpdate(int message, intptr_t a);
