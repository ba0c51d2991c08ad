// Screen transitions and the screen capture. A transition is a handler of four
// messages with a state record of its own; the shell keeps one, steps and
// draws it each frame after the game state, and deletes it when it reports
// its end. The capture copies the last presented frame into a grid of
// 256 x 256 textures that the blits draw back.
#pragma once
#include <cstdint>

#include "sys/d3d/d3d.h"

struct Texture;

#define TRANSMSG_INIT 0   // params given; 1 = ready
#define TRANSMSG_UPDATE 1 // -1 = finished, else 1
#define TRANSMSG_DRAW 2
#define TRANSMSG_DESTROY 3

#define TRANSITION_FADEINOUT 0 // frozen screen fades to the colour, which fades off the live scene
#define TRANSITION_FADEINOUTIMAGE 1 // the same with an image in place of the colour
#define TRANSITION_FADEOUTSCREEN                                                                   \
    2 // the frozen screen fades off the live scene, tinted to the colour

struct ScreenTransition;
typedef int (*TransitionFunc)(ScreenTransition* t, int msg, const void* params, int arg);

struct ScreenTransition
{
    int type;
    void* state; // the handler's own record, made at init
    TransitionFunc func;
};

struct TransitionParams
{
    uint8_t color[3]; // red, green, blue (types 0 and 2)
    Texture* texture; // type 1
    double duration;  // ms
};

ScreenTransition* TransitionCreate(int type, const TransitionParams* params); // null on failure
int TransitionStep(ScreenTransition* t);                                      // -1 when finished
int TransitionDraw(ScreenTransition* t);
void TransitionDestroy(ScreenTransition** t); // pointer not cleared
int bkFadeInOutFunc(ScreenTransition* t, int msg, const void* params, int arg);
int bkFadeInOutImageFunc(ScreenTransition* t, int msg, const void* params, int arg);
int bkFadeOutScreenFunc(ScreenTransition* t, int msg, const void* params, int arg);
