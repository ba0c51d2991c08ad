// The game's flow: the current game state (logo intro, game, credits) driven
// by the shell once a frame, and the pieces of screen the shell and the game
// share: the running screen transition, the loading image and its text line,
// the blob-shadow texture and the main font.
#pragma once
#include <cstdint>

struct Font;
struct Script;
struct ScreenTransition;
struct Texture;

#define GS_ENTER 0
#define GS_UPDATE 1
#define GS_DRAW 2
#define GS_LEAVE 3

#define GS_NONE 0
#define GS_INTRO 1
#define GS_GAME 2
#define GS_CREDITS 3
#define GS_COUNT 4

// A game state: one handler of the GS_* messages; a and b are always 0.
typedef int (*GameStateProc)(int msg, int a, int b);

extern GameStateProc
    GameStateTable[GS_COUNT]; // by state index; an empty slot is a state without a handler
extern int CurrentGameState;  // 0 until the first state is entered
extern Font* MainFont;        // the shell's font: start-up texts, the loading line, fps

// The states: the logo intro, the game on the hub or the "-map" level, the credits.
int IntroProc(int msg, int a, int b);
int GameProc(int msg, int a, int b);
int CreditsProc(int msg, int a, int b);
// Test access to the intro: its step (0-11), a layer's alpha (background, company logo, black
// screen, maker logo), the sprite state last selected and the sprite's place on the screen.
int IntroGetStep();
int IntroGetAlpha(int layer);
int IntroGetSpriteState();
void IntroGetSpritePos(float out[2]);
Script* CreditsGetScript(); // the running credits script, null when none

int GameStateSet(int index); // leaves the current state, enters this one; the enter's answer
int GameStateUpdate();       // the current state's update; 1 when there is none
int GameStateDraw();         // the current state's draw; 1 when there is none
int GameStateLeave();        // the current state's leave (shutdown); 1 when there is none

// Ends the running transition, installs this (or none)
void TransitionSet(ScreenTransition* transition);
ScreenTransition* TransitionGet(); // the running transition, null when none
void TransitionUpdate(); // each frame after the state's draw: steps and draws it, ends it when done

void LoadingScreenSetImage(Texture* image); // releases the previous image, keeps this one
Texture* LoadingScreenGetImage();
void LoadingScreenDraw(); // the image centred, two whole frames presented; nothing without one
// One line at the bottom of the screen in MainFont, drawn and presented at once.
void LoadingScreenText(const char* format, ...) __attribute__((format(printf, 1, 2)));

void ShadowTextureCreate(); // the blob shadow: a 64 x 64 black radial texture named "shadow"
void ShadowTextureFree();
Texture* ShadowTextureGet(); // null when none
