// What the World shows over the level: the screen images and the dialogs of scenes. The front
// end makes them (ScreenImage, ScreenDialog); the World keeps them by handle, updates them after
// the entities and draws them over the level inside the 2D batch, images before dialogs, and
// deletes those still alive when the level is cleared.
#pragma once
#include "platform/core/idpool.h"

class Overlay : public IDObject
{
public:
    ~Overlay() override = default;
    // One frame's fade, typing or wait; the object may delete itself here.
    virtual void Update() = 0;
    // Inside GFXBeginSprite and GFXEndSprite.
    virtual void Draw() = 0;
    // After a display-mode change: text drawn at a height taken from the screen follows it.
    virtual void ResetFont() {}
};
