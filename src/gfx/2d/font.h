// Bitmap fonts: a TrueType face rasterised once into a glyph texture with
// 4-bit alpha, strings drawn as pre-transformed quads through a dynamic vertex
// buffer between two state blocks. Heights are pixels (callers take fractions
// of the screen width). Every font sits in one list, so that a device reset
// can release and recreate the parts that live in the default pool.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sys/d3d/d3d.h"

struct SysDC;
struct SysFont;

#define FONT_BOLD 1
#define FONT_ITALIC 2
#define FONT_DEPTHTEST 4 // text is depth-tested instead of always on top

#define FONTPRINT_CENTERX 1 // centred across the viewport
#define FONTPRINT_CENTERY 2 // centred down the viewport
#define FONTPRINT_LINEAR 8  // bilinear filtering

// A piece of text printed from a place of the screen (its top left, in pixels).
struct FontRun
{
    float x, y;
    const char* text;
};

class BitmapFont
{
public:
    BitmapFont(const char* face, int height, int flags);
    ~BitmapFont();
    D9Result Build(D9Device* device); // rasterises the glyphs into the texture
    D9Result CreateBuffers();         // vertex buffer and the two state blocks
    void ReleaseBuffers();
    void ReleaseTexture(); // also forgets the device
    D9Result OpenFace(SysDC* dc, SysFont** font);
    D9Result LayoutGlyphs(SysDC* dc, bool measureOnly);
    // E_FAIL without a device or without its buffers; flags FONTPRINT_*.
    D9Result Print(float x, float y, D9Color color, const char* text, int flags);
    // The runs in their order, as Print draws each (FONTPRINT_LINEAR only), between one capture
    // and one restore of the states.
    D9Result PrintRuns(const FontRun* runs, size_t count, D9Color color, int flags);
    D9Result GetExtent(const char* text, int size[2]);

    char m_face[80];
    int m_height, m_flags;
    D9Device* m_device = nullptr;
    D9Texture* m_texture = nullptr; // A4R4G4B4, one level, managed
    D9VertexBuffer* m_vb = nullptr; // dynamic, default pool
    uint32_t m_texWidth = 0, m_texHeight = 0;
    float m_scale = 1.0f;            // below 1 when the glyphs were drawn smaller to fit the device
    float m_glyphs[96][4] = {};      // characters 32..127: left u, top v, right u, bottom v
    int m_spacing = 0;               // free pixels at both sides of every glyph cell
    D9StateBlock* m_saved = nullptr; // the caller's states around a print
    D9StateBlock* m_draw = nullptr;  // the print's own states
};

struct Font
{
    BitmapFont* bitmap; // null when the font could not be built at its height
    char face[256];
    int height;
    int flags;
};

Font* FontCreate(const char* face, int height, int flags); // null on failure; joins the list
void FontDestroy(Font** font);                             // leaves the list; pointer not cleared
int FontSetHeight(Font* font, int height); // rebuilt at the new height; 0 when that fails
// Formats into at most 255 characters and prints with bilinear filtering; 0 when nothing printed.
int FontPrint(Font* font, float x, float y, D9Color color, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
D9Result FontGetExtent(Font* font, const char* text, int size[2]); // widest line, total height
// Word-wrapped into the box, words printed as they are; the last line may reach below bottom.
int FontPrintWrapped(Font* font, float left, float top, float right, float bottom, D9Color color,
                     const char* text);
// A text wrapped as FontPrintWrapped wraps it, kept to be printed again: each word and its
// place. Made again by FontWrap when the text, the font, its height or the box change.
struct FontWrapped
{
    std::vector<std::string> words;
    std::vector<FontRun> runs; // each word at its place
    // What it was wrapped from: the text, the font's face, height and flags, and the box.
    std::string source, face;
    int height = -1, flags = 0;
    float box[4] = {};
};
bool FontWrap(Font* font, float left, float top, float right, float bottom, const char* text,
              FontWrapped* out);
int FontPrintWrap(Font* font, const FontWrapped& wrapped, D9Color color); // as FontPrintWrapped
void FontInvalidateAll(); // before a device reset: vertex buffers and state blocks go
void FontRestoreAll();    // after it: they are made again
