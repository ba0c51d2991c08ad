// The game's flow: the current game state (logo intro, game, credits) driven
// by the shell once a frame. The pieces of screen the shell and the game share
// (transition, loading screen, blob shadow, main font) are the render slots
// below it.
#pragma once
#include <cstdint>

#include "game/slots/renderslots.h"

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

// The states: the logo intro, the game on the hub or the "-map" level, the credits.
int IntroProc(int msg, int a, int b);
int GameProc(int msg, int a, int b);
int CreditsProc(int msg, int a, int b);

int GameStateSet(int index); // leaves the current state, enters this one; the enter's answer
int GameStateUpdate();       // the current state's update; 1 when there is none
int GameStateDraw();         // the current state's draw; 1 when there is none
int GameStateLeave();        // the current state's leave (shutdown); 1 when there is none
