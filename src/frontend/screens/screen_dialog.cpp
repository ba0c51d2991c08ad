// Screen dialogs: the box opening and closing about its centre line, the text
// typed a character at a time and completed by a button, drawn when fully open.
#include "frontend/screens/screendialog.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "platform/input/input.h"

#define DIK_ESCAPE 1
#define DIK_RETURN 28
#define DIALOG_FONT_MAX 1024 // pixels; a larger size from a script is held to it

// The font's height in pixels for a size given as a fraction of the screen width; 0 for a size
// that gives none (zero, negative, not a number).
static int _DialogFontHeight(float size)
{
    GFXSize screen = GFXGetScreenSize();
    float h = (float)screen.width * size;
    if (!(h >= 1)) return 0;
    return h > DIALOG_FONT_MAX ? DIALOG_FONT_MAX : (int)h;
}

ScreenDialog::ScreenDialog(Texture* tex, float l, float t, float r, float b)
    : backdrop(tex ? TextureAddRef(tex) : nullptr), left(l), currentTop(t + (b - t) / 2),
      width(r - l), currentHeight(0), fullHeight(b - t), top(t)
{
    TimerInit(&boxTimer, SCREENDIALOG_BOX_MS);
    TimerInit(&typingTimer, SCREENDIALOG_TYPE_MS);
}

ScreenDialog::~ScreenDialog()
{
    if (font) FontDestroy(&font);
    if (backdrop) TextureRelease(&backdrop);
}

void ScreenDialog::Open()
{
    boxState = SCREENDIALOG_OPENING;
    TimerReset(&boxTimer);
}

void ScreenDialog::Close()
{
    boxState = SCREENDIALOG_CLOSING;
    TimerReset(&boxTimer);
    shownCount = 0;
    shownText.clear();
}

void ScreenDialog::SetText(const char* text)
{
    fullText = text ? text : "";
    shownCount = 0;
    shownText.clear();
    TimerReset(&typingTimer);
}

void ScreenDialog::SetFont(const char* face, float size, int flags)
{
    fontSize = size;
    if (font) FontDestroy(&font);
    font = nullptr;
    int height = _DialogFontHeight(size);
    if (height > 0) font = FontCreate(face ? face : "", height, flags);
}

void ScreenDialog::ResetFont()
{
    int height = _DialogFontHeight(fontSize);
    if (font && height > 0) FontSetHeight(font, height);
}

void ScreenDialog::SetTextColor(uint8_t r, uint8_t g, uint8_t b)
{
    textColour = 0xFF000000u | (D9Color)r << 16 | (D9Color)g << 8 | b;
}

bool ScreenDialog::IsTextDone() const
{
    return shownCount >= (int)fullText.size();
}

void ScreenDialog::Update()
{
    if (boxState == SCREENDIALOG_CLOSING || boxState == SCREENDIALOG_OPENING)
    {
        double f = TimerElapsed(&boxTimer) / boxTimer.period;
        if (f > 1) f = 1;
        float ff = (float)f;
        float alpha;
        if (boxState == SCREENDIALOG_CLOSING)
        {
            currentTop = top + ff * (fullHeight / 2);
            currentHeight = fullHeight - ff * fullHeight;
            alpha = 255 - ff * 255;
        }
        else
        {
            currentTop = top + fullHeight / 2 - ff * (fullHeight / 2);
            currentHeight = ff * fullHeight;
            alpha = ff * 255;
        }
        // At the end the box stands exactly at its full or zero height, so the text test of
        // the draw holds.
        if (f >= 1)
        {
            currentHeight = boxState == SCREENDIALOG_OPENING ? fullHeight : 0;
            currentTop = boxState == SCREENDIALOG_OPENING ? top : top + fullHeight / 2;
            boxState = SCREENDIALOG_IDLE;
        }
        backdropColour = (D9Color)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24 | 0xFFFFFFu;
    }
    else if (TimerExpired(&typingTimer) && shownCount < (int)fullText.size())
    {
        shownText += fullText[shownCount];
        ++shownCount;
    }
    if (InputAnyButtonReleased() || INPXKeyReleased(DIK_RETURN) || INPXKeyReleased(DIK_ESCAPE))
    {
        shownCount = (int)fullText.size();
        shownText = fullText;
    }
}

void ScreenDialog::Draw()
{
    GFXSize screen = GFXGetScreenSize();
    float w = (float)screen.width, h = (float)screen.height;
    float x = w * left, y = h * currentTop, bw = w * width, bh = h * currentHeight;
    if (backdrop) TextureBltStretch(backdrop, x, y, bw, bh, nullptr, &backdropColour, 0);
    if (font && currentHeight == fullHeight &&
        FontWrap(font, x, y, x + bw, y + bh, shownText.c_str(), &wrapped))
        FontPrintWrap(font, wrapped, textColour);
}
