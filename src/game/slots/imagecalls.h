// game/slots, the bottom of the game: what it shares with the shell and the front end, the render
// slots (renderslots.h) and the calls for menus (menucalls.h) and screen images (imagecalls.h).
// Screen images as the game's map objects see them: the front end makes and
// fades its pictures, and hands the game these calls at start-up. Without them
// (game tests) no image is made and showing one does nothing.
#pragma once
#include <cstdint>

#include "platform/core/idpool.h"

struct Texture;

struct ImageCalls
{
    // A hidden picture over the rectangle (fractions of the screen) in the colour, kept by the
    // current World; its handle, or the null handle when none was made.
    ObjectID (*create)(Texture* picture, float left, float top, float right, float bottom,
                       const uint8_t rgba[4]);
    // Show starts a hidden image's fade in, hide a shown one's fade out; a stale handle is none.
    void (*show)(const ObjectID& image, bool show);
};

void ImageCallsSet(const ImageCalls* calls); // copied; null forgets them
ObjectID GameImageCreate(Texture* picture, float left, float top, float right, float bottom,
                         const uint8_t rgba[4]);
void GameImageShow(const ObjectID& image, bool show);
