// Faces: fontconfig finds the file for a family, weight and slant; FreeType
// opens it at the em size and gives the metrics GDI would report.
#include "sys/glyphs/glyphs_local.h"

#include <cmath>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <map>
#include <strings.h>

// Turns a request for a face into an open FreeType face at a pixel size, then supplies its
// outlines and advances. SysFontCreate starts FreeType on first use, gets a file, an index and
// synthesis bits from _SysFaceFind, and works out the em size from the Windows metrics. Loading a
// glyph applies those bits, and advances are cached per font. The library handle and the match
// cache are shared by all fonts, while each face has one glyph slot that every load overwrites.
#define _SYSFONT_MAX_EM 8192

static FT_Library s_ft;
static bool s_fcReady;

struct _SysFaceMatch
{
    std::string file;
    int index;
    int synth;
};
// fontconfig matching is the slow part of opening a font; the answer for a
// request never changes while the game runs.
static std::map<std::string, _SysFaceMatch> s_matches;

// Multiplies in 64 bits and rounds halves away from zero: -7 * 1 / 2 becomes (7 + 1) / 2 = 4, then
// -4. A zero denominator or a quotient outside int gives -1, which can also be a genuine result.
int SysMulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    long long p = (long long)number * numerator;
    long long half = llabs((long long)denominator) / 2;
    bool negative = (p < 0) != (denominator < 0);
    long long q = (llabs(p) + half) / llabs((long long)denominator);
    q = negative ? -q : q;
    if (q > 0x7FFFFFFF || q < -0x7FFFFFFFll - 1) return -1;
    return (int)q;
}

static const char* _SysFaceFamily(const char* face)
{
    // Windows knows the face by its full name; the data uses the short one.
    if (face && strcasecmp(face, "Comic Sans") == 0) return "Comic Sans MS";
    return face && face[0] ? face : "sans-serif";
}

static int _SysFaceFind(const char* face, bool bold, bool italic, _SysFaceMatch* out)
{
    // The key uses the substituted family, so a null and an empty face share one entry, and
    // lower-casing merges spellings: "Arial" in bold upright is stored as "arial|br".
    std::string key =
        std::string(_SysFaceFamily(face)) + (bold ? "|b" : "|n") + (italic ? "i" : "r");
    for (char& ch : key) ch = (char)tolower((unsigned char)ch);
    auto it = s_matches.find(key);
    if (it != s_matches.end())
    {
        *out = it->second;
        return 1;
    }
    if (!s_fcReady)
    {
        if (!FcInit()) return 0;
        s_fcReady = true;
    }
    FcPattern* pat = FcPatternCreate();
    if (!pat) return 0;
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)_SysFaceFamily(face));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: they apply the configured rules and fill in
    // the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return 0;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    int ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    if (ok)
    {
        // The string belongs to the match, so it is copied before the match is destroyed.
        out->file = (const char*)file;
        out->index = index;
        out->synth = 0;
        // fontconfig's own synthesis rules may already have marked the match
        // (embolden, a slanting matrix) and raised its weight or slant to the request.
        FcBool embolden = FcFalse;
        FcMatrix* matrix = nullptr;
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix);
        bool slanted = matrix && matrix->xy != 0.0;
        // A regular-weight match for a bold request gets the bit; a truly bold one gets it only if
        // fontconfig marked it for emboldening.
        if (bold && (embolden || weight < FC_WEIGHT_DEMIBOLD)) out->synth |= _SYSFONT_SYNTH_BOLD;
        if (italic && (slanted || slant == FC_SLANT_ROMAN)) out->synth |= _SYSFONT_SYNTH_ITALIC;
        // Only successes are stored, so a failed lookup is tried again next time.
        s_matches[key] = *out;
    }
    FcPatternDestroy(match);
    return ok;
}

// The Windows ascent and descent in font units, which is what GDI's cell uses.
static void _SysFaceWinMetrics(FT_Face face, int* ascent, int* descent)
{
    // FreeType marks a missing OS/2 table with version 0xFFFF. The fallback negates descender,
    // which is normally negative, because callers add the two values as distances from the
    // baseline.
    TT_OS2* os2 = (TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
    {
        *ascent = os2->usWinAscent;
        *descent = os2->usWinDescent;
        return;
    }
    *ascent = face->ascender;
    *descent = -face->descender;
}

// Weights from 600 up ask for bold. Each failure after the face is opened closes it before
// returning null; on success the caller owns the font.
SysFont* SysFontCreate(int height, int weight, int italic, const char* face)
{
    if (!s_ft && FT_Init_FreeType(&s_ft) != 0)
    {
        s_ft = nullptr;
        return nullptr;
    }
    _SysFaceMatch m;
    if (!_SysFaceFind(face, weight >= 600, italic != 0, &m)) return nullptr;
    FT_Face ftFace;
    if (FT_New_Face(s_ft, m.file.c_str(), m.index, &ftFace) != 0) return nullptr;
    if (!FT_IS_SCALABLE(ftFace) || ftFace->units_per_EM == 0)
    {
        FT_Done_Face(ftFace);
        return nullptr;
    }
    int winAscent, winDescent;
    _SysFaceWinMetrics(ftFace, &winAscent, &winDescent);
    int upem = ftFace->units_per_EM;
    // A negative height is the em size itself, a positive one the whole cell. With 1000 units per
    // em and Windows metrics 900 and 300, height 24 gives em 24 * 1000 / 1200 = 20, and below that
    // a cell of 24 and an ascent of 18.
    long em;
    if (height < 0)
        em = -(long)height;
    else if (height > 0)
        em = winAscent + winDescent > 0 ? lround((double)height * upem / (winAscent + winDescent))
                                        : height;
    else
        em = 16;
    // A small cell height can round down to 0, so at least one pixel is kept; sizes over the
    // maximum are refused, not clamped.
    if (em < 1) em = 1;
    if (em > _SYSFONT_MAX_EM || FT_Set_Pixel_Sizes(ftFace, 0, (FT_UInt)em) != 0)
    {
        FT_Done_Face(ftFace);
        return nullptr;
    }
    SysFont* font = new SysFont;
    font->face = ftFace;
    font->file = m.file;
    font->synth = m.synth;
    font->cellHeight = (int)lround((double)em * (winAscent + winDescent) / upem);
    font->ascent = (int)lround((double)em * winAscent / upem);
    // Zero is a valid cached advance, so unmeasured needs a negative mark.
    for (int& a : font->advance) a = -1;
    return font;
}

void SysFontDestroy(SysFont* font)
{
    if (!font) return;
    FT_Done_Face(font->face);
    delete font;
}

const char* SysFontFile(const SysFont* font)
{
    // The text belongs to the font and goes away with it.
    return font ? font->file.c_str() : "";
}

int SysFontIsSynthetic(const SysFont* font)
{
    return font ? font->synth : 0;
}

int SysFontAscent(const SysFont* font)
{
    return font ? font->ascent : 0;
}

int _SysFontLoadGlyph(SysFont* font, unsigned char c)
{
    // Bytes are Latin-1, which Unicode keeps at the same code points.
    FT_UInt index = FT_Get_Char_Index(font->face, c);
    // Embedded bitmaps are refused because the synthesis below works on outlines. A character the
    // face lacks has index 0 and loads the face's missing-glyph shape.
    if (FT_Load_Glyph(font->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return 0;
    FT_GlyphSlot slot = font->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return 0;
    if (font->synth & _SYSFONT_SYNTH_ITALIC) FT_GlyphSlot_Oblique(slot);
    // Emboldening also widens the advance, so _SysFontAdvance measures after this step.
    if (font->synth & _SYSFONT_SYNTH_BOLD) FT_GlyphSlot_Embolden(slot);
    return 1;
}

int _SysFontAdvance(SysFont* font, unsigned char c)
{
    // Advances are in 1/64 pixel, and adding 32 rounds to nearest: 618 becomes 650 >> 6 = 10. A
    // failed load is cached as 0 and not retried.
    if (font->advance[c] < 0)
        font->advance[c] =
            _SysFontLoadGlyph(font, c) ? (int)((font->face->glyph->advance.x + 32) >> 6) : 0;
    return font->advance[c];
}
