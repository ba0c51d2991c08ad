// A text box laid over the level for the scenes' dialogue: a backdrop that
// opens and closes about its centre line over a second, and a text typed one
// character every 50 ms, drawn only while the box is fully open. A button or
// Enter or Esc shows the whole text at once.
#pragma once
#include <string>

#include "game/world/overlay.h"
#include "gfx/2d/font.h"
#include "platform/core/timer.h"
#include "sys/d3d/d3d.h"

struct Texture;

#define SCREENDIALOG_IDLE 0
#define SCREENDIALOG_CLOSING 1
#define SCREENDIALOG_OPENING 2

#define SCREENDIALOG_BOX_MS 1000.0
#define SCREENDIALOG_TYPE_MS 50.0

class ScreenDialog : public Overlay
{
public:
    // Takes its own reference of the backdrop (which may be null); created closed.
    ScreenDialog(Texture* backdrop, float left, float top, float right, float bottom);
    ~ScreenDialog() override; // the font and the backdrop reference go

    void Open();                    // grows from the centre line over a second
    void Close();                   // shrinks to it; the typed text starts again
    void SetText(const char* text); // null: empty; typing starts from the first character
    void SetFont(const char* face, float size, int flags); // size: a fraction of the screen width
    void SetTextColor(uint8_t red, uint8_t green, uint8_t blue);
    bool IsTextDone() const; // every character shown
    void Update() override;  // the box's animation, one character, the buttons
    void Draw() override;
    void ResetFont() override; // the font's height again from the screen width

    Texture* backdrop = nullptr;
    Font* font = nullptr;
    float fontSize = 0;
    float left, currentTop, width, currentHeight;
    float fullHeight, top; // of the fully open box
    D9Color textColour = 0xFFFFFFFF;
    D9Color backdropColour = 0x00FFFFFF;
    std::string fullText, shownText;
    int boxState = SCREENDIALOG_IDLE;
    Timer boxTimer;
    Timer typingTimer;
    int shownCount = 0;
    FontWrapped wrapped; // the shown text as last wrapped: wrapped again when it changes
};
