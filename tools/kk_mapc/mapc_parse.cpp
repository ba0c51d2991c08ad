// Reading ".map" text: entities with their keys and brushes, each brush side
// given by three points and a texture projection (standard or Valve 220).
#include "mapc_local.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <strings.h>

namespace
{

// Reads map text into entities, brushes, planes and texture records, going through it once from
// front to back. MapParse opens each entity, Entity collects keys and hands every inner brace to
// Brush, and Brush calls Side until its closing brace. They share one tokenizer with a single
// token of lookahead, which is how optional parts and the two projection forms are told apart. The
// first error ends the reading and is passed up as false, while unsupported or degenerate parts
// give a warning and are skipped. Number checks on lights run last, over the finished entity list.
struct Token
{
    std::string text;
    // Tells a quoted brace, which is plain text, from one that opens or closes a block.
    bool quoted = false;
    int line = 0;
};

// Hands out tokens one at a time and can hold one back. Peek may be called repeatedly and gives
// the same token until Next takes it; at the end of the text both return false and leave the
// caller's token untouched.
class Tokenizer
{
public:
    explicit Tokenizer(const std::string& text) : m_text(text) {}

    bool Next(Token* t)
    {
        if (m_havePeek)
        {
            *t = m_peek;
            m_havePeek = false;
            return true;
        }
        return _Read(t);
    }
    bool Peek(Token* t)
    {
        if (!m_havePeek) m_havePeek = _Read(&m_peek);
        if (m_havePeek) *t = m_peek;
        return m_havePeek;
    }
    // The line the reader has reached, which after a Peek is already that of the token held back.
    int Line() const { return m_line; }

private:
    bool _Read(Token* t)
    {
        // White space and comments can follow each other in any number, so both are skipped until
        // neither is found.
        for (;;)
        {
            while (m_pos < m_text.size() && isspace((unsigned char)m_text[m_pos]))
                if (m_text[m_pos++] == '\n') m_line++;
            // Comments are looked for only where a token would start, so a double slash inside a
            // word or a quoted string stays part of it.
            if (m_pos + 1 < m_text.size() && m_text[m_pos] == '/' && m_text[m_pos + 1] == '/')
            {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') m_pos++;
                continue;
            }
            break;
        }
        if (m_pos >= m_text.size()) return false;
        t->line = m_line;
        t->text.clear();
        t->quoted = false;
        if (m_text[m_pos] == '"')
        {
            t->quoted = true;
            m_pos++;
            // There are no escapes: the next quote ends the string, and line breaks inside are
            // kept and counted. A string still open at the end of the text is returned as it is.
            while (m_pos < m_text.size() && m_text[m_pos] != '"')
            {
                if (m_text[m_pos] == '\n') m_line++;
                t->text += m_text[m_pos++];
            }
            if (m_pos < m_text.size()) m_pos++;
            return true;
        }
        // Only white space ends a bare word, so brackets and braces must stand apart: "(12" would
        // be one token and fail as a bracket.
        while (m_pos < m_text.size() && !isspace((unsigned char)m_text[m_pos]))
            t->text += m_text[m_pos++];
        return true;
    }

    // A reference, not a copy: the text must outlive the tokenizer.
    const std::string& m_text;
    size_t m_pos = 0;
    int m_line = 1;
    Token m_peek;
    bool m_havePeek = false;
};

// The texture names that make no face (the last part of the name, in any case):
// the side shows nothing, and the brush stops what its contents say.
const char* const kNoFaceNames[] = {"caulk", "nodraw",     "nodrawnonsolid", "skip",   "hint",
                                    "clip",  "playerclip", "weapclip",       "trigger"};

// The standard contents of a texture by the last part of its name, as real maps
// have them: clip stops the player alone, hint, skip, trigger and nodrawnonsolid
// stop nothing, the liquids and fog have their own bits, and the rest is solid.
int _StandardContents(const char* base)
{
    static const struct
    {
        const char* name;
        int contents;
    } kNamed[] = {
        {"clip", BSP_CONTENTS_PLAYERCLIP},
        {"playerclip", BSP_CONTENTS_PLAYERCLIP},
        {"weapclip", BSP_CONTENTS_PLAYERCLIP},
        {"hint", 0},
        {"skip", 0},
        {"nodrawnonsolid", 0},
        {"trigger", BSP_CONTENTS_TRIGGER},
        {"water", BSP_CONTENTS_WATER},
        {"slime", BSP_CONTENTS_SLIME},
        {"lava", BSP_CONTENTS_LAVA},
        {"fog", BSP_CONTENTS_FOG},
    };
    // The whole name has to match, so "water" is a liquid but "water1" is solid.
    for (const auto& n : kNamed)
        if (strcasecmp(base, n.name) == 0) return n.contents;
    return BSP_CONTENTS_SOLID;
}

// The result points into the name's own buffer and holds only while that string lives unchanged.
// Both slash kinds count and the later one wins: "common\clip" gives "clip".
const char* _LastComponent(const std::string& name)
{
    const char* s = name.c_str();
    const char* slash = strrchr(s, '/');
    const char* back = strrchr(s, '\\');
    if (back > slash) slash = back;
    return slash ? slash + 1 : s;
}

// A case-blind lookup of one path component after another below a folder.
std::string _FindFileNoCase(const std::string& folder, const std::string& rel)
{
    std::string path = folder;
    size_t start = 0;
    while (start <= rel.size())
    {
        size_t end = rel.find_first_of("/\\", start);
        if (end == std::string::npos) end = rel.size();
        std::string part = rel.substr(start, end - start);
        start = end + 1;
        // Doubled or leading slashes give empty parts, which are passed over.
        if (part.empty()) continue;
        DIR* d = opendir(path.c_str());
        if (!d) return "";
        std::string found;
        while (dirent* e = readdir(d))
        {
            if (strcasecmp(e->d_name, part.c_str()) == 0)
            {
                // The spelling on disk goes into the path, as the file system may tell upper from
                // lower case.
                found = e->d_name;
                break;
            }
        }
        closedir(d);
        if (found.empty()) return "";
        path += "/" + found;
    }
    return path;
}

// Width and height of a TGA or JPEG image; false when the file is not one of them.
bool _ImageSize(const std::string& path, int* w, int* h)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[65536];
    size_t n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    // A JPEG opens with the bytes FF D8. Its size lies in a frame header some way in, so the
    // segments are walked until one turns up within the part that was read.
    if (n >= 4 && buf[0] == 0xFF && buf[1] == 0xD8)
    {
        size_t i = 2;
        // The frame header is read up to byte i + 8, so that many must be left in the buffer.
        while (i + 9 < n)
        {
            if (buf[i] != 0xFF)
            {
                i++;
                continue;
            }
            unsigned char m = buf[i + 1];
            size_t len = ((size_t)buf[i + 2] << 8) | buf[i + 3];
            // Markers C0 to CF are frame headers apart from C4, C8 and CC, which share the range
            // but carry no size. The height comes before the width, high byte first.
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
            {
                *h = (buf[i + 5] << 8) | buf[i + 6];
                *w = (buf[i + 7] << 8) | buf[i + 8];
                return *w > 0 && *h > 0;
            }
            // The segment length counts its own two bytes but not the two of the marker: from 2, a
            // length of 16 leads to 20.
            i += 2 + len;
        }
        return false;
    }
    // A TGA has no signature at its start, so whatever does not open as a JPEG is read as one: an
    // 18 byte header with width and height at 12 and 14, low byte first.
    if (n >= 18)
    {
        *w = buf[12] | (buf[13] << 8);
        *h = buf[14] | (buf[15] << 8);
        return *w > 0 && *h > 0;
    }
    return false;
}

// A descent parser with one method for each level of the format. A false result means reading must
// stop, and the error has been logged by then, except from SkipBlock, whose caller logs it.
struct Parser
{
    Compile* c;
    Tokenizer tok;
    // Sizes by texture name as written. Failed lookups are kept too, so a missing texture is
    // searched for and warned about once, not for every side.
    std::map<std::string, std::pair<int, int>> sizes;

    Parser(Compile* compile, const std::string& text) : c(compile), tok(text) {}

    bool Number(double* out)
    {
        Token t;
        if (!tok.Next(&t))
        {
            c->Error(tok.Line(), "unexpected end of file, expected a number");
            return false;
        }
        char* end = nullptr;
        *out = strtod(t.text.c_str(), &end);
        // The whole token must be used up, so "12x" is refused, and so are "inf" and "nan", which
        // strtod accepts.
        if (t.text.empty() || *end != 0 || !std::isfinite(*out))
        {
            c->Error(t.line, "expected a number, found \"%s\"", t.text.c_str());
            return false;
        }
        return true;
    }

    bool Expect(const char* what)
    {
        Token t;
        if (!tok.Next(&t) || t.quoted || t.text != what)
        {
            // At the end of the text the token was never filled and its line is still 0, so the
            // tokenizer's line is reported.
            c->Error(t.line ? t.line : tok.Line(), "expected \"%s\", found \"%s\"", what,
                     t.text.c_str());
            return false;
        }
        return true;
    }

    // A point of a brush side: it must lie inside the world, or its plane's
    // distance could not be held.
    bool Point(Vec3d* p)
    {
        if (!Expect("(")) return false;
        for (int i = 0; i < 3; i++)
        {
            if (!Number(&(*p)[i])) return false;
            if (std::fabs((*p)[i]) > MAPC_WORLD)
            {
                c->Error(tok.Line(), "coordinate %g lies outside the world (%g to %g)", (*p)[i],
                         -MAPC_WORLD, MAPC_WORLD);
                return false;
            }
        }
        return Expect(")");
    }

    // One of a side's optional content flags, surface flags and value: a whole
    // 32-bit number, written signed or unsigned.
    bool SideNumber(int32_t* out)
    {
        double v;
        int line = tok.Line();
        if (!Number(&v)) return false;
        // The range is tested while the value is still a double, because casting one that does not
        // fit is undefined. After the cast 4294967295 and -1 both give -1.
        if (v != std::floor(v) || v < (double)INT32_MIN || v > (double)UINT32_MAX)
        {
            c->Error(line, "content or surface number %g is not a whole 32-bit number", v);
            return false;
        }
        *out = (int32_t)(uint32_t)(int64_t)v;
        return true;
    }

    void TextureSize(const std::string& name, int* w, int* h)
    {
        auto it = sizes.find(name);
        if (it != sizes.end())
        {
            *w = it->second.first;
            *h = it->second.second;
            return;
        }
        *w = *h = 64;
        bool found = false;
        // With no texture folder set, each texture is 64 x 64 and no warning is given.
        if (!c->options->textureDir.empty())
        {
            for (const char* ext : {".jpg", ".tga", ".jpeg"})
            {
                std::string path = _FindFileNoCase(c->options->textureDir, name + ext);
                if (!path.empty() && _ImageSize(path, w, h))
                {
                    found = true;
                    break;
                }
            }
            if (!found) c->Warn(0, "texture \"%s\" not found; taken as 64 x 64", name.c_str());
        }
        sizes[name] = {*w, *h};
    }

    // One brush side: the plane of three points and its texture projection.
    bool Side(MapBrush* brush, int line)
    {
        Vec3d p[3];
        for (Vec3d& v : p)
            if (!Point(&v)) return false;
        Token name;
        if (!tok.Next(&name))
        {
            c->Error(line, "brush side without a texture");
            return false;
        }
        TexInfo ti;
        ti.name = name.text;
        TextureSize(ti.name, &ti.width, &ti.height);
        Token t;
        double rot = 0, scale[2];
        // An opening bracket after the name marks the Valve form, where each axis is written out
        // as x, y, z and offset.
        if (tok.Peek(&t) && t.text == "[")
        {
            for (int k = 0; k < 2; k++)
            {
                if (!Expect("[")) return false;
                for (int i = 0; i < 4; i++)
                    if (!Number(&ti.vecs[k][i])) return false;
                if (!Expect("]")) return false;
            }
            // The rotation is read only to get past it, as the written axes already include it.
            if (!Number(&rot) || !Number(&scale[0]) || !Number(&scale[1])) return false;
            for (int k = 0; k < 2; k++)
            {
                // A scale of 0 counts as 1. Only the direction is divided, not the offset, which
                // is in texels: at scale 0.5 the axis (1, 0, 0) becomes (2, 0, 0), so 32 units
                // span 64 texels.
                double s = scale[k] == 0 ? 1 : scale[k];
                for (int i = 0; i < 3; i++) ti.vecs[k][i] /= s;
            }
        }
        else
        {
            double shift[2];
            if (!Number(&shift[0]) || !Number(&shift[1]) || !Number(&rot) || !Number(&scale[0]) ||
                !Number(&scale[1]))
                return false;
            Vec3d n = Normalize(Cross(p[2] - p[0], p[1] - p[0]));
            _StandardAxes(n, rot, scale, shift, &ti);
        }
        // Optional content flags, surface flags and value.
        int32_t extra[3];
        int extras = 0;
        // Peeking lets the list stop at the next side's "(" or the brush's "}" without taking it.
        while (extras < 3 && tok.Peek(&t) && !t.quoted && t.text != "(" && t.text != "}")
            if (!SideNumber(&extra[extras++])) return false;

        const char* base = _LastComponent(ti.name);
        for (const char* special : kNoFaceNames)
            if (strcasecmp(base, special) == 0)
            {
                ti.drawn = false;
                ti.surfaceFlags |= BSP_SURF_NODRAW;
            }
        ti.contents = _StandardContents(base);
        // Written numbers replace what the name implied, even when they are 0. A side whose name
        // makes no face stays undrawn all the same, since the flags can only turn drawing off.
        if (extras >= 1) ti.contents = extra[0];
        if (extras >= 2) ti.surfaceFlags = extra[1];
        if (ti.surfaceFlags & BSP_SURF_NODRAW) ti.drawn = false;

        // The order of the points decides which way the side faces: (0, 0, 0), (0, 1, 0), (1, 0,
        // 0) give a normal along +z.
        Vec3d n = Cross(p[2] - p[0], p[1] - p[0]);
        // Checked only now, when all of the side's tokens have been read, so leaving it out puts
        // the reader at the next side.
        if (Length(n) < 1e-9)
        {
            c->Warn(line, "brush side with three points on a line is left out");
            return true;
        }
        n = Normalize(n);
        double dist = Dot(n, p[0]);
        // Points may reach 65536 on each axis, which puts a corner of the world about 113512 from
        // the origin; hence a limit of twice the half size.
        if (!std::isfinite(dist) || std::fabs(dist) > 2 * MAPC_WORLD)
        {
            c->Error(line, "brush side plane lies outside the world");
            return false;
        }
        BrushSide side;
        side.plane = c->planes.Find(n, dist);
        // Each side gets a texture record of its own, even when sides share a name.
        side.texinfo = (int)c->texinfos.size();
        c->texinfos.push_back(ti);
        brush->sides.push_back(side);
        return true;
    }

    // The standard projection: the texture lies on the axis plane closest to the side.
    static void _StandardAxes(Vec3d n, double rot, const double scale[2], const double shift[2],
                              TexInfo* ti)
    {
        // Six groups of three: a facing direction, then the s axis and the t axis used for sides
        // that face it.
        static const double axes[18][3] = {
            {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0},
            {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1},
            {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}};
        int best = 0;
        double bestDot = 0;
        for (int i = 0; i < 6; i++)
        {
            double d = n.x * axes[i * 3][0] + n.y * axes[i * 3][1] + n.z * axes[i * 3][2];
            // Only a greater value replaces the best, so ties go to the earlier group: a 45 degree
            // slope between +z and +x is projected as a floor.
            if (d > bestDot)
            {
                bestDot = d;
                best = i;
            }
        }
        Vec3d xv{axes[best * 3 + 1][0], axes[best * 3 + 1][1], axes[best * 3 + 1][2]};
        Vec3d yv{axes[best * 3 + 2][0], axes[best * 3 + 2][1], axes[best * 3 + 2][2]};
        double sinv, cosv;
        // Right angles are set exactly, as sin and cos of a rounded pi would leave tiny remainders
        // in the axes.
        if (rot == 0)
            sinv = 0, cosv = 1;
        else if (rot == 90)
            sinv = 1, cosv = 0;
        else if (rot == 180)
            sinv = 0, cosv = -1;
        else if (rot == 270)
            sinv = -1, cosv = 0;
        else
        {
            double a = rot / 180.0 * M_PI;
            sinv = std::sin(a);
            cosv = std::cos(a);
        }
        // Finds which coordinate each axis runs along; the rotation then mixes just these two.
        int sv = xv.x != 0 ? 0 : (xv.y != 0 ? 1 : 2);
        int tv = yv.x != 0 ? 0 : (yv.y != 0 ? 1 : 2);
        for (Vec3d* v : {&xv, &yv})
        {
            // Both results are worked out before either is written back, as each needs the old
            // pair. On a floor turned by 90, s goes from (1, 0, 0) to (0, 1, 0) and t from (0, -1,
            // 0) to (1, 0, 0).
            double ns = cosv * (*v)[sv] - sinv * (*v)[tv];
            double nt = sinv * (*v)[sv] + cosv * (*v)[tv];
            (*v)[sv] = ns;
            (*v)[tv] = nt;
        }
        Vec3d vec[2] = {xv, yv};
        for (int k = 0; k < 2; k++)
        {
            double s = scale[k] == 0 ? 1 : scale[k];
            for (int i = 0; i < 3; i++) ti->vecs[k][i] = vec[k][i] / s;
            ti->vecs[k][3] = shift[k];
        }
    }

    // Skips a block of balanced braces whose opening brace has been read.
    bool SkipBlock()
    {
        int depth = 1;
        Token t;
        while (depth > 0 && tok.Next(&t))
        {
            // A brace inside quotes must not change the depth.
            if (t.quoted) continue;
            if (t.text == "{") depth++;
            if (t.text == "}") depth--;
        }
        return depth == 0;
    }

    bool Brush(MapEntity* e, int line)
    {
        Token t;
        // A bare word where the first side should be means some other kind of block. The depth
        // starts at 1 for the brush's own brace, so skipping "word { ... } }" goes to 2, back to 1
        // and ends at 0 with the brush closed too.
        if (tok.Peek(&t) && !t.quoted && t.text != "(" && t.text != "}")
        {
            c->Warn(line, "\"%s\" is not supported and is left out", t.text.c_str());
            tok.Next(&t);
            if (!SkipBlock())
            {
                c->Error(line, "unterminated \"%s\"", t.text.c_str());
                return false;
            }
            return true;
        }
        MapBrush b;
        b.line = line;
        for (;;)
        {
            if (!tok.Peek(&t))
            {
                c->Error(line, "unterminated brush");
                return false;
            }
            if (!t.quoted && t.text == "}")
            {
                tok.Next(&t);
                break;
            }
            if (!Side(&b, t.line)) return false;
        }
        e->brushes.push_back(b);
        return true;
    }

    bool Entity(int line)
    {
        MapEntity e;
        e.line = line;
        Token t;
        for (;;)
        {
            if (!tok.Next(&t))
            {
                c->Error(line, "unterminated entity");
                return false;
            }
            // In an entity a quoted token is always a key, and its value must be quoted as well.
            if (t.quoted)
            {
                Token value;
                if (!tok.Next(&value) || !value.quoted)
                {
                    c->Error(t.line, "key \"%s\" without a quoted value", t.text.c_str());
                    return false;
                }
                // Repeated keys are all kept, but Get finds the first.
                e.keys.push_back({t.text, value.text});
                continue;
            }
            if (t.text == "}") break;
            if (t.text == "{")
            {
                if (!Brush(&e, t.line)) return false;
                continue;
            }
            c->Error(t.line, "unexpected \"%s\" in an entity", t.text.c_str());
            return false;
        }
        // Added only once its closing brace is read, so a broken entity never enters the list.
        c->entities.push_back(e);
        return true;
    }
};

// The numbers of a light that the lighting works with: a place inside the
// world and a finite colour. A light without an origin is left out later.
void _CheckLightNumbers(Compile* c, const MapEntity& e)
{
    const char* cls = e.Get("classname");
    if (!cls || strcasecmp(cls, "light") != 0) return;
    Vec3d v;
    const char* origin = e.Get("origin");
    // The test is written as "not within", because a NaN, which sscanf accepts, fails every
    // comparison and would slip past a plain "greater than".
    if (origin && sscanf(origin, "%lf %lf %lf", &v.x, &v.y, &v.z) == 3)
        for (int i = 0; i < 3; i++)
            if (!(std::fabs(v[i]) <= MAPC_WORLD))
            {
                c->Error(e.line, "light origin \"%s\" lies outside the world", origin);
                return;
            }
    const char* color = e.Get("_color");
    if (color && sscanf(color, "%lf %lf %lf", &v.x, &v.y, &v.z) == 3)
        for (int i = 0; i < 3; i++)
            if (!std::isfinite(v[i]))
            {
                c->Error(e.line, "light colour \"%s\" is not a colour", color);
                return;
            }
}

} // namespace

// The projection gives texels, and dividing by the texture size turns them into repeats: 32 texels
// along a 64 wide texture is 0.5.
void MapTexCoords(const TexInfo& t, Vec3d p, double* s, double* t2)
{
    *s = (p.x * t.vecs[0][0] + p.y * t.vecs[0][1] + p.z * t.vecs[0][2] + t.vecs[0][3]) / t.width;
    *t2 = (p.x * t.vecs[1][0] + p.y * t.vecs[1][1] + p.z * t.vecs[1][2] + t.vecs[1][3]) / t.height;
}

// Null when the key is absent. The pointer belongs to the stored value and can go stale once the
// keys are changed.
const char* MapEntity::Get(const char* key) const
{
    for (const auto& kv : keys)
        if (strcasecmp(kv.first.c_str(), key) == 0) return kv.second.c_str();
    return nullptr;
}

// Overwrites the entry that Get would return, so a later Get sees the new value even when the key
// is repeated.
void MapEntity::Set(const char* key, const std::string& value)
{
    for (auto& kv : keys)
        if (strcasecmp(kv.first.c_str(), key) == 0)
        {
            kv.second = value;
            return;
        }
    keys.push_back({key, value});
}

// Returns 1 on success and 0 on failure; entities read before a failure stay in the list.
int MapParse(Compile* c, const std::string& text)
{
    Parser p(c, text);
    Token t;
    while (p.tok.Next(&t))
    {
        if (t.quoted || t.text != "{")
        {
            c->Error(t.line, "expected \"{\" to open an entity, found \"%s\"", t.text.c_str());
            return 0;
        }
        if (!p.Entity(t.line)) return 0;
    }
    if (c->entities.empty())
    {
        c->Error(1, "the map holds no entity");
        return 0;
    }
    // Later steps take entity 0 for the world without looking, so the order is enforced here.
    const char* cls = c->entities[0].Get("classname");
    if (!cls || strcasecmp(cls, "worldspawn") != 0)
    {
        c->Error(c->entities[0].line, "the first entity must be the worldspawn");
        return 0;
    }
    if (c->options->lighting)
        for (const MapEntity& e : c->entities) _CheckLightNumbers(c, e);
    // The light check returns nothing, so its errors reach the result through the count.
    return c->errors == 0;
}
