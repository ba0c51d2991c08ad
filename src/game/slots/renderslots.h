// game/slots, the bottom of the game: what it shares with the shell and the front end, the render
// slots (renderslots.h) and the calls for menus (menucalls.h) and screen images (imagecalls.h).
// What the shell and the game draw in common: the running screen transition,
// the loading image with its text line, the blob-shadow texture and the main
// font. The World, the stages and the object manager use them from below the
// game states.
#pragma once

struct Font;
struct ScreenTransition;
struct Texture;

extern Font* MainFont; // the shell's font: start-up texts, the loading line, fps

// Ends the running transition, installs this (or none)
void TransitionSet(ScreenTransition* transition);
ScreenTransition* TransitionGet(); // the running transition, null when none
void TransitionUpdate(); // each frame after the state's draw: steps and draws it, ends it when done

void LoadingScreenSetImage(Texture* image); // releases the previous image, keeps this one
Texture* LoadingScreenGetImage();
void LoadingScreenDraw(); // the image centred on black, two whole frames presented; nothing without
                          // one
// One line at the bottom of the screen in MainFont, drawn and presented at once.
void LoadingScreenText(const char* format, ...) __attribute__((format(printf, 1, 2)));

void ShadowTextureCreate(); // the blob shadow: a 64 x 64 black radial texture named "shadow"
void ShadowTextureFree();
Texture* ShadowTextureGet(); // null when none
