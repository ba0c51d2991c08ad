// GDI text stand-in over FreeType and fontconfig: TrueType faces chosen by
// family, weight and slant, measured and painted into 32-bit top-down bitmaps
// the way GDI does for a memory device context at 96 dpi.
// A bold or italic request that the matched face lacks is synthesised
// (emboldened or slanted outlines), as GDI does.
// The line height is the face's Windows ascent plus descent at the em size,
// which GDI reports as the height of any string; advances are whole pixels.
// "Comic Sans" is looked up under its full Windows name "Comic Sans MS".
// Left out: mapping modes other than MM_TEXT and alignments other than top-left.
// Left out: kerning (GDI's extents do not kern either).
// Left out: character sets; bytes above 127 are taken as Latin-1.
// Left out: underline, strike-out, escapement, orientation and fixed widths.
// Left out: ClearType, clip rectangles and bitmap (non-scalable) faces.
#pragma once
#include <cstdint>

#define SYS_FW_NORMAL 400
#define SYS_FW_BOLD 700

struct SysFont;   // a face at one size (a GDI font)
struct SysDC;     // a memory device context
struct SysBitmap; // a 32-bit top-down device-independent bitmap section

struct SysTextSize
{
    int cx, cy;
};

// number * numerator / denominator rounded half away from zero; -1 for a zero denominator.
int SysMulDiv(int number, int numerator, int denominator);

// Height below 0: em height in pixels; above 0: cell height; 0: a 16-pixel em.
// Weights from 600 up ask for bold. Null when no face can be found or opened.
SysFont* SysFontCreate(int height, int weight, int italic, const char* face);
void SysFontDestroy(SysFont* font);
const char* SysFontFile(const SysFont* font); // the file the face was read from
int SysFontIsSynthetic(const SysFont* font);  // 1 bold synthesised, 2 italic synthesised (or both)
int SysFontAscent(const SysFont* font);       // pixels from the cell top to the baseline

SysDC* SysDCCreate(); // memory context: no font, no bitmap, white text on a white background
void SysDCDestroy(SysDC* dc);
int SysDCLogPixelsY(const SysDC* dc);                       // 96
SysFont* SysDCSelectFont(SysDC* dc, SysFont* font);         // returns the font selected before
SysBitmap* SysDCSelectBitmap(SysDC* dc, SysBitmap* bitmap); // returns the bitmap selected before
void SysDCSetTextColor(SysDC* dc, uint32_t colorref);       // 0x00BBGGRR
void SysDCSetBkColor(SysDC* dc, uint32_t colorref);         // 0x00BBGGRR

// A zeroed width x height bitmap of 0x00RRGGBB pixels, rows top-down; bits receives them.
SysBitmap* SysBitmapCreate(int width, int height, uint32_t** bits);
void SysBitmapDestroy(SysBitmap* bitmap);

// Width (sum of advances) and line height of a string in the selected font; 0 without a font.
int SysGetTextExtent(SysDC* dc, const char* text, int len, SysTextSize* size);
// Paints a string with its cell's top-left at (x, y) into the selected bitmap; opaque fills the
// cell with the background colour first. 0 without a font or a bitmap.
int SysExtTextOut(SysDC* dc, int x, int y, int opaque, const char* text, int len);
