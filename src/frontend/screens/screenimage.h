// A picture laid over the level: a texture stretched over a rectangle given in
// fractions of the screen, drawn in a colour that fades from transparent black
// to its base colour and back over a second. Signs in the level and the scenes
// show them; the World keeps, updates and draws them.
#pragma once
#include <cstdint>

#include "game/world/overlay.h"
#include "platform/core/timer.h"
#include "sys/d3d/d3d.h"

struct Texture;

#define SCREENIMAGE_SHOWN 0
#define SCREENIMAGE_FADEIN 1
#define SCREENIMAGE_FADEOUT 2
#define SCREENIMAGE_HIDDEN 3

#define SCREENIMAGE_FADE_MS 1000.0

class ScreenImage : public Overlay
{
public:
    // Takes its own reference of the texture (which may be null); created hidden.
    ScreenImage(Texture* texture, float left, float top, float right, float bottom, uint8_t red,
                uint8_t green, uint8_t blue, uint8_t alpha);
    ~ScreenImage() override; // releases the texture reference

    // 0 shown at once, 1 fade in, 2 fade out, 3 hidden; the same status or any other value
    // changes nothing.
    void SetStatus(int status);
    void Update() override; // one step of the running fade
    void Draw() override;   // nothing while hidden or without a texture
    // Show on a hidden image starts its fade in, hide on a shown one its fade out; anything
    // else, and a handle that is gone, does nothing.
    static void ShowByHandle(const ObjectID& id, bool show);

    Texture* texture = nullptr;
    float left, top, width, height;  // screen fractions
    D9Color colour;                  // drawn with now
    float from[4] = {0, 0, 0, 0};    // red, green, blue, alpha at the start of the fade
    float to[4] = {0, 0, 0, 0};      // at its end
    uint8_t red, green, blue, alpha; // the base colour
    Timer fadeTimer;
    int status = SCREENIMAGE_HIDDEN;
};
