// vs.1.1 to ARB_vertex_program, one instruction (or one matrix macro) at a time.
#include "sys/d3dx/d3dxshader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

// Both limits are exclusive: c0 to c95 and r0 to r11 are accepted. The first one also sizes the c
// array declared in the generated program.
#define _D9X_VS_CONSTANTS 96
#define _D9X_VS_TEMPS 12

uint32_t D9XBuffer::AddRef()
{
    return ++m_refs;
}

uint32_t D9XBuffer::Release()
{
    if (m_refs == 0) return 0;
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// The buffer comes zero-filled with a count of 1, so the caller owns that reference and frees the
// bytes with Release.
D9Result D9XCreateBuffer(uint32_t size, D9XBuffer** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = new D9XBuffer(size);
    return D9_OK;
}

namespace
{

// What the lines add up to while the text is read. Declarations and instructions gather in
// separate strings so that the ATTRIB lines can be put ahead of the code, and one entry in errors
// makes the whole assembly fail. The sets keep a register used many times down to one entry.
struct _Asm
{
    std::string body, attribs, errors;
    std::set<int> temps;
    std::set<int> declared; // v registers with a dcl
    int line = 0;

    void Error(const std::string& what)
    {
        errors += "line " + std::to_string(line) + ": " + what + "\n";
    }
};

struct _Opcode
{
    const char* vs;
    const char* arb;
    // Counts the source operands alone. The opcode and the destination come on top, so a mad line
    // has five words.
    int sources;
};

const _Opcode kOps[] = {
    {"mov", "MOV", 1}, {"add", "ADD", 2}, {"sub", "SUB", 2}, {"mul", "MUL", 2}, {"mad", "MAD", 3},
    {"dp3", "DP3", 2}, {"dp4", "DP4", 2}, {"min", "MIN", 2}, {"max", "MAX", 2}, {"slt", "SLT", 2},
    {"sge", "SGE", 2}, {"rcp", "RCP", 1}, {"rsq", "RSQ", 1},
};

// Matrix macros: rows of constants dotted with the source.
struct _Macro
{
    const char* vs;
    const char* dot;
    // How many consecutive constants are read and also how many destination components are
    // written: m4x3 with c4 reads c4, c5 and c6 into x, y and z.
    int rows;
};

const _Macro kMacros[] = {
    {"m4x4", "DP4", 4}, {"m4x3", "DP4", 3}, {"m3x4", "DP3", 4},
    {"m3x3", "DP3", 3}, {"m3x2", "DP3", 2},
};

bool _IsMask(const std::string& s)
{
    // Components in order, each at most once.
    const char* order = "xyzw";
    // The place in "xyzw" from which the next letter may come, one past the last match. "xz" moves
    // it to 1 and then 3 and passes; "zx" moves it to 3, where only w is left, and fails.
    size_t at = 0;
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
    {
        const char* p = strchr(order + at, c);
        if (!p) return false;
        at = (size_t)(p - order) + 1;
    }
    return true;
}

// Unlike a mask, a swizzle may repeat components and name them in any order, so "wzyx" and "xx"
// both pass.
bool _IsSwizzle(const std::string& s)
{
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (!strchr("xyzw", c)) return false;
    return true;
}

// A register name of vs.1.1 and its ARB spelling; 0 when it is not one.
int _Register(_Asm& a, const std::string& reg, bool dest, std::string* out)
{
    // The number lambda writes n by reference, so a branch may read n only after number has
    // returned true.
    int n = 0;
    char kind = reg.empty() ? 0 : (char)tolower((unsigned char)reg[0]);
    std::string rest = reg.size() > 1 ? reg.substr(1) : "";
    auto number = [&](const std::string& s, int limit)
    {
        // At most three digits keep atoi within range. An empty string fails too, which rejects a
        // bare "r" or "c".
        if (s.empty() || s.size() > 3) return false;
        for (char c : s)
            if (!isdigit((unsigned char)c)) return false;
        n = atoi(s.c_str());
        return n < limit;
    };
    std::string lower = reg;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    if (lower == "opos")
    {
        // oPos goes to the temporary _pos instead of result.position, because the closing depth
        // remap has to read it back and ARB result registers are write-only.
        if (!dest) return 0;
        *out = "_pos";
        return 1;
    }
    if (lower.rfind("ot", 0) == 0 && dest && number(lower.substr(2), 8))
    {
        *out = "result.texcoord[" + std::to_string(n) + "]";
        return 1;
    }
    if ((lower == "od0" || lower == "od1") && dest)
    {
        *out = lower == "od0" ? "result.color" : "result.color.secondary";
        return 1;
    }
    if (kind == 'r' && number(rest, _D9X_VS_TEMPS))
    {
        // Reads are noted as well as writes, since ARB needs a TEMP line for any temporary the
        // program names.
        a.temps.insert(n);
        *out = "r" + std::to_string(n);
        return 1;
    }
    // From here on the registers are read-only: v and c are refused as destinations.
    if (dest) return 0;
    if (kind == 'v' && number(rest, 16))
    {
        // The dcl has to stand on an earlier line than the use, as the text is read once from top
        // to bottom. The caller adds its own "bad source" message, so one undeclared register
        // gives two error lines.
        if (!a.declared.count(n))
        {
            a.Error("v" + std::to_string(n) + " is used without a declaration");
            return 0;
        }
        *out = "v" + std::to_string(n);
        return 1;
    }
    if (kind == 'c' && number(rest, _D9X_VS_CONSTANTS))
    {
        *out = "c[" + std::to_string(n) + "]";
        return 1;
    }
    return 0;
}

// dst[.mask]
int _Dest(_Asm& a, const std::string& text, std::string* out)
{
    size_t dot = text.find('.');
    std::string reg = text.substr(0, dot),
                mask = dot == std::string::npos ? "" : text.substr(dot + 1);
    // The mask test depends on the dot rather than on the mask text, so "r0." with nothing after
    // the dot is an error and not an unmasked write.
    if (!_Register(a, reg, true, out) || (dot != std::string::npos && !_IsMask(mask)))
    {
        a.Error("bad destination \"" + text + "\"");
        return 0;
    }
    if (!mask.empty()) *out += "." + mask;
    return 1;
}

// [-]src[.swizzle]; the register alone goes to base (for matrix macros).
int _Source(_Asm& a, const std::string& text, std::string* out, std::string* base = nullptr,
            int* index = nullptr)
{
    std::string t = text;
    bool negate = !t.empty() && t[0] == '-';
    if (negate) t = t.substr(1);
    size_t dot = t.find('.');
    std::string reg = t.substr(0, dot), sw = dot == std::string::npos ? "" : t.substr(dot + 1);
    std::string name;
    if (!_Register(a, reg, false, &name) || (dot != std::string::npos && !_IsSwizzle(sw)))
    {
        a.Error("bad source \"" + text + "\"");
        return 0;
    }
    // ARB swizzles have one or four components; vs.1.1 repeats the last one.
    if (sw.size() == 2 || sw.size() == 3) sw.append(4 - sw.size(), sw.back());
    // The base has neither sign nor swizzle, so a caller can compare it with out to learn whether
    // the operand was written plain.
    if (base) *base = name;
    // Gives the constant's number, or -1 for other registers, which the matrix macros take as a
    // refusal.
    if (index) *index = (reg[0] == 'c' || reg[0] == 'C') ? atoi(reg.c_str() + 1) : -1;
    *out = (negate ? "-" : "") + name + (sw.empty() ? "" : "." + sw);
    return 1;
}

// The ARB attribute for a dcl usage; empty when it is not one of the kept kinds.
std::string _Attribute(const std::string& usage)
{
    // Splits the usage into a name and a number: "texcoord3" becomes "texcoord" and 3, and a usage
    // without digits counts as number 0.
    std::string u = usage;
    int n = 0;
    size_t digits = u.find_first_of("0123456789");
    if (digits != std::string::npos)
    {
        n = atoi(u.c_str() + digits);
        u = u.substr(0, digits);
    }
    if ((u == "position" || u == "normal" || u == "blendweight") && n != 0) return "";
    if (u == "position") return "vertex.position";
    if (u == "normal") return "vertex.normal";
    if (u == "blendweight") return "vertex.weight";
    if (u == "color" && n <= 1) return n == 0 ? "vertex.color" : "vertex.color.secondary";
    if (u == "texcoord" && n < 8) return "vertex.texcoord[" + std::to_string(n) + "]";
    return "";
}

// Translates one line, already free of comments and outer blanks. It is lowered and split into
// words, and the first word is tried as a dcl, then in kOps, then in kMacros. Operands are all
// parsed before anything is appended to the body, so a bad line adds an error but no partial
// instruction.
void _Line(_Asm& a, const std::string& raw)
{
    std::string s;
    for (char c : raw) s += (char)tolower((unsigned char)c);
    // Words separated by blanks and commas.
    std::vector<std::string> w;
    std::string cur;
    for (char c : s)
    {
        if (isspace((unsigned char)c) || c == ',')
        {
            if (!cur.empty()) w.push_back(cur);
            cur.clear();
        }
        else
            cur += c;
    }
    // The last word has no separator behind it, so the loop leaves it in cur.
    if (!cur.empty()) w.push_back(cur);
    if (w.empty()) return;
    const std::string& op = w[0];
    if (op.rfind("dcl_", 0) == 0)
    {
        std::string attrib = _Attribute(op.substr(4));
        int n = -1;
        if (w.size() == 2 && w[1].size() >= 2 && w[1][0] == 'v') n = atoi(w[1].c_str() + 1);
        // The order of the tests matters: n stays -1 unless there are exactly two words, so w[1]
        // is not touched when it is missing.
        if (attrib.empty() || n < 0 || n > 15 || w[1].find('.') != std::string::npos)
        {
            a.Error("bad declaration \"" + raw + "\"");
            return;
        }
        a.declared.insert(n);
        a.attribs += "ATTRIB v" + std::to_string(n) + " = " + attrib + ";\n";
        return;
    }
    for (const _Opcode& o : kOps)
        if (op == o.vs)
        {
            if ((int)w.size() != 2 + o.sources)
            {
                a.Error(op + " takes " + std::to_string(o.sources + 1) + " operands");
                return;
            }
            std::string d, src[3];
            if (!_Dest(a, w[1], &d)) return;
            for (int i = 0; i < o.sources; i++)
                if (!_Source(a, w[2 + i], &src[i])) return;
            // The scalar instructions read one component; vs.1.1 takes w when none is named.
            if (o.sources == 1 && (op == "rcp" || op == "rsq") &&
                src[0].find('.') == std::string::npos)
                src[0] += ".w";
            // With v0 declared, "mad r0.xyz, v0, c4.x, -r1" becomes "MAD r0.xyz, v0, c[4].x,
            // -r1;".
            a.body += std::string(o.arb) + " " + d;
            for (int i = 0; i < o.sources; i++) a.body += ", " + src[i];
            a.body += ";\n";
            return;
        }
    for (const _Macro& m : kMacros)
        if (op == m.vs)
        {
            std::string d, src, mat, matBase;
            int row0 = -1;
            if (w.size() != 4)
            {
                a.Error(op + " takes 3 operands");
                return;
            }
            if (!_Dest(a, w[1], &d) || !_Source(a, w[2], &src)) return;
            if (!_Source(a, w[3], &mat, &matBase, &row0)) return;
            // All rows must fit in the constants: m4x4 may start at c92, whose last row is c95,
            // but not at c93. A sign or swizzle makes mat differ from matBase and is refused, as
            // the rows are written out from row0 alone.
            if (row0 < 0 || row0 + m.rows > _D9X_VS_CONSTANTS || mat != matBase)
            {
                a.Error(op + " needs plain constant rows");
                return;
            }
            if (d.find('.') != std::string::npos)
            {
                a.Error(op + " writes its own components");
                return;
            }
            // One dot product per row, each into its own component: "m4x4 oPos, v0, c0" gives "DP4
            // _pos.x, v0, c[0];" and so on to "DP4 _pos.w, v0, c[3];".
            for (int r = 0; r < m.rows; r++)
                a.body += std::string(m.dot) + " " + d + "." + "xyzw"[r] + ", " + src + ", c[" +
                          std::to_string(row0 + r) + "];\n";
            return;
        }
    a.Error("unknown instruction \"" + op + "\"");
}

} // namespace

D9Result D9XAssembleShader(const char* text, uint32_t length, const void* defines, void* include,
                           uint32_t, D9XBuffer** code, D9XBuffer** errors)
{
    // Both outputs are cleared before the arguments are checked, so a failed call does not leave
    // old pointers in them.
    if (code) *code = nullptr;
    if (errors) *errors = nullptr;
    if (!text || !code || defines || include) return D9ERR_INVALIDCALL;
    // length is an upper limit; a terminating 0 before it ends the text.
    std::string src(text, strnlen(text, length));
    _Asm a;
    bool version = false;
    size_t at = 0;
    // The <= lets the last line through when it has no newline, and gives an empty text one pass.
    // Setting at to size + 1 is what ends the loop.
    while (at <= src.size())
    {
        size_t nl = src.find('\n', at);
        std::string line = src.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? src.size() + 1 : nl + 1;
        // Counted before blank and comment lines are skipped, so the numbers in the messages match
        // the source text from 1.
        a.line++;
        for (const char* comment : {"//", ";"})
        {
            size_t c = line.find(comment);
            if (c != std::string::npos) line.erase(c);
        }
        // The \r is trimmed as well, so text with Windows line ends assembles the same.
        size_t b = line.find_first_not_of(" \t\r"), e = line.find_last_not_of(" \t\r");
        if (b == std::string::npos) continue;
        line = line.substr(b, e - b + 1);
        if (!version)
        {
            for (char& c : line) c = (char)tolower((unsigned char)c);
            if (line != "vs.1.1" && line != "vs_1_1") a.Error("the text must start with vs.1.1");
            // Set even when the version is wrong: the error is reported once and the remaining
            // lines are still checked.
            version = true;
            continue;
        }
        _Line(a, line);
    }
    if (!version) a.Error("the text must start with vs.1.1");
    // Looked for only when nothing else failed, because a rejected oPos line would otherwise cause
    // a second, misleading message. The name _pos gets into the body only through an oPos
    // destination.
    if (a.errors.empty() && a.body.find("_pos") == std::string::npos)
        a.Error("oPos is never written");
    if (!a.errors.empty())
    {
        if (errors && D9XCreateBuffer((uint32_t)a.errors.size() + 1, errors) == D9_OK)
            memcpy((*errors)->GetBufferPointer(), a.errors.c_str(), a.errors.size() + 1);
        return D9ERR_INVALIDCALL;
    }
    // ARB wants this header at the very start and names declared before their use, hence
    // constants, temporaries and attributes ahead of the body.
    std::string out = "!!ARBvp1.0\n";
    // The array is bound to the environment parameters, which vertex programs share, so constants
    // set once stay in force when another program is bound.
    out += "PARAM c[" + std::to_string(_D9X_VS_CONSTANTS) + "] = { program.env[0.." +
           std::to_string(_D9X_VS_CONSTANTS - 1) + "] };\n";
    out += "PARAM _two = { 2.0, 2.0, 2.0, 2.0 };\nTEMP _pos;\n";
    for (int t : a.temps) out += "TEMP r" + std::to_string(t) + ";\n";
    out += a.attribs + a.body;
    // Direct3D clips depth to 0..w, GL to -w..w.
    out += "MOV result.position.xyw, _pos;\n";
    // Computes z' = 2z - w. With w = 4, z = 0 goes to -4, z = 1 to -2 and z = 4 to 4.
    out += "MAD result.position.z, _pos.z, _two.x, -_pos.w;\nEND\n";
    if (D9XCreateBuffer((uint32_t)out.size() + 1, code) != D9_OK) return D9E_OUTOFMEMORY;
    memcpy((*code)->GetBufferPointer(), out.c_str(), out.size() + 1);
    return D9_OK;
}
