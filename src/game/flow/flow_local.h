// The game states' own accessors, for their tests.
#pragma once

struct Script;

// The intro: its step (0-11), a layer's alpha (background, company logo, black screen, maker
// logo), the sprite state last selected and the sprite's place on the screen.
int IntroGetStep();
int IntroGetAlpha(int layer);
int IntroGetSpriteState();
void IntroGetSpritePos(float out[2]);
Script* CreditsGetScript(); // the running credits script, null when none
