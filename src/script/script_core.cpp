// The core library: the types int, float, string, file and vector, and the
// arithmetic, trigonometry, random, string and file commands.
#include "platform/core/errorlog.h"
#include "platform/core/helpers.h"
#include "script/script_local.h"
#include "sys/files/files.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <set>
#include <type_traits>
#include <vector>

struct ScriptFileData
{
    FILE* file;
    bool open;
    std::string path; // as the script named it, for the log
};

// The level's folder for script files and what has been written there since it was set.
static std::string s_fileFolder;
static uint64_t s_fileWritten = 0;
// What was logged for this folder: each (context, path) once, and at most this many in all, so a
// scene that makes up names in a loop fills no log.
static std::set<std::string> s_fileSaid;
#define SCRIPT_FILE_SAID_MAX 32

struct _ScriptVector
{
    float x, y;
};

// Types.

template <class T> static int _ScriptNumberType(void*, ScriptVariable* var, int op, void* p)
{
    T* v = static_cast<T*>(ScriptVarGetData(var));
    switch (op)
    {
        case SCRIPT_TYPEOP_CREATE: ScriptVarSetData(var, new T()); break;
        case SCRIPT_TYPEOP_ASSIGN:
        {
            const T* a0 = static_cast<const T*>(ScriptArgGetData(static_cast<ScriptArgs*>(p), 0));
            if (v && a0) *v = *a0;
            break;
        }
        case SCRIPT_TYPEOP_EVAL:
        {
            ScriptValue* out = static_cast<ScriptValue*>(p);
            if (!v) break;
            if constexpr (std::is_integral_v<T>)
            {
                out->kind = SVK_INT;
                out->i = *v;
            }
            else
            {
                out->kind = SVK_FLOAT;
                out->f = *v;
            }
            break;
        }
        case SCRIPT_TYPEOP_DESTROY: delete v; break;
    }
    return 1;
}

static int _ScriptStringType(void*, ScriptVariable* var, int op, void* p)
{
    std::string* s = static_cast<std::string*>(ScriptVarGetData(var));
    switch (op)
    {
        case SCRIPT_TYPEOP_CREATE: ScriptVarSetData(var, new std::string()); break;
        case SCRIPT_TYPEOP_ASSIGN:
        {
            const char* text = ScriptArgGetText(static_cast<ScriptArgs*>(p), 0);
            if (s && text) *s = std::string(text);
            break;
        }
        case SCRIPT_TYPEOP_EVAL:
        {
            ScriptValue* out = static_cast<ScriptValue*>(p);
            if (s && !s->empty())
            {
                out->kind = SVK_STRING;
                out->text = *s;
            }
            else
            {
                out->kind = SVK_INT;
                out->i = 0;
            }
            break;
        }
        case SCRIPT_TYPEOP_DESTROY: delete s; break;
    }
    return 1;
}

const char* ScriptArgGetText(const ScriptArgs* args, int i)
{
    const ScriptValue* v = _ScriptArgAt(args, i);
    if (!v) return nullptr;
    if (v->kind == SVK_STRING) return v->text.c_str();
    ScriptVariable* var = _ScriptArgVar(args, *v);
    if (!var || var->handler != _ScriptStringType || !var->data) return nullptr;
    return static_cast<const std::string*>(var->data)->c_str();
}

// Scripts come with maps, and maps are shared: a "file" variable writes only inside the level's
// own folder, never at an absolute path or above it. This judges the text; the folder it leads to
// is judged again when the file is made.
static bool _ScriptFilePathIsInside(const char* path)
{
    if (path[0] == '/' || path[0] == '\\') return false;
    if (isalpha((unsigned char)path[0]) && path[1] == ':') return false; // a drive
    int depth = 0;
    const char* p = path;
    while (*p)
    {
        const char* e = p;
        while (*e && *e != '/' && *e != '\\') ++e;
        size_t n = (size_t)(e - p);
        if (n == 2 && p[0] == '.' && p[1] == '.')
        {
            if (--depth < 0) return false;
        }
        else if (n > 0 && !(n == 1 && p[0] == '.'))
            ++depth;
        p = *e ? e + 1 : e;
    }
    return true;
}

static void _ScriptFileSay(const char* context, const std::string& path)
{
    if (s_fileSaid.size() >= SCRIPT_FILE_SAID_MAX) return;
    if (!s_fileSaid.insert(std::string(context) + '\n' + path).second) return;
    ErrorLogAdd(context, path.c_str());
}

void ScriptFileSetFolder(const char* folder)
{
    s_fileFolder = folder ? folder : "";
    s_fileWritten = 0;
    s_fileSaid.clear();
}

uint64_t ScriptFileWritten()
{
    return s_fileWritten;
}

// The level's folder, made with the folders on its way when missing; false when there is none.
static bool _ScriptFileFolderReady()
{
    if (s_fileFolder.empty()) return false;
    if (SysIsDirectory(s_fileFolder.c_str())) return true;
    for (size_t cut = s_fileFolder.find_first_of("\\/", 1); cut != std::string::npos;
         cut = s_fileFolder.find_first_of("\\/", cut + 1))
        SysMakeDir(s_fileFolder.substr(0, cut).c_str());
    SysMakeDir(s_fileFolder.c_str());
    return SysIsDirectory(s_fileFolder.c_str()) != 0;
}

// A file the level has not made yet may be made only while its folder holds fewer than the cap.
static bool _ScriptFileRoomFor(const std::string& full)
{
    if (SysFileExists(full.c_str())) return true;
    std::vector<SysDirEntry> entries;
    SysDirList(s_fileFolder.c_str(), "*", entries);
    return entries.size() < SCRIPT_FILE_MAX_FILES;
}

static void _ScriptFileClose(ScriptFileData* fd)
{
    if (fd->open && fd->file) fclose(fd->file);
    fd->file = nullptr;
    fd->open = false;
}

static void _ScriptFileOpen(ScriptFileData* fd, const char* path)
{
    fd->path = path;
    if (!_ScriptFilePathIsInside(path))
    {
        _ScriptFileSay("Script File Outside Its Folder", fd->path);
        return;
    }
    if (!_ScriptFileFolderReady())
    {
        _ScriptFileSay("Script File Has No Folder", fd->path);
        return;
    }
    std::string full = s_fileFolder + "\\" + path;
    if (!_ScriptFileRoomFor(full))
    {
        _ScriptFileSay("Script Files Over Their Cap", fd->path);
        return;
    }
    // Links and other names could still lead outside, and a named pipe
    // would hold the game up: the folder is judged once resolved.
    int refused = 0;
    fd->file = SysFileCreateInside(s_fileFolder.c_str(), full.c_str(), &refused);
    fd->open = fd->file != nullptr;
    if (refused == SYSFILE_REFUSED_OUTSIDE)
        _ScriptFileSay("Script File Outside Its Folder", fd->path);
    else if (refused)
        _ScriptFileSay("Script File Not A Plain File", fd->path);
    else if (!fd->open)
        _ScriptFileSay("Script File Not Made", fd->path); // a folder of it that is not there
}

// One printed line, whole or not at all: none once the level has written its cap.
static void _ScriptFileWrite(ScriptFileData* fd, const std::string& line)
{
    if (s_fileWritten + line.size() > SCRIPT_FILE_CAP)
    {
        _ScriptFileSay("Script Files Over Their Cap", fd->path);
        return;
    }
    if (fwrite(line.data(), 1, line.size(), fd->file) == line.size()) s_fileWritten += line.size();
}

static int _ScriptFileType(void*, ScriptVariable* var, int op, void* p)
{
    ScriptFileData* fd = static_cast<ScriptFileData*>(ScriptVarGetData(var));
    switch (op)
    {
        case SCRIPT_TYPEOP_CREATE:
            ScriptVarSetData(var, new ScriptFileData{nullptr, false, {}});
            break;
        case SCRIPT_TYPEOP_ASSIGN:
        {
            if (!fd) break;
            _ScriptFileClose(fd);
            const char* path = ScriptArgGetText(static_cast<ScriptArgs*>(p), 0);
            if (path) _ScriptFileOpen(fd, path);
            break;
        }
        case SCRIPT_TYPEOP_EVAL:
        {
            ScriptValue* out = static_cast<ScriptValue*>(p);
            out->kind = SVK_INT;
            out->i = 0;
            break;
        }
        case SCRIPT_TYPEOP_DESTROY:
            if (fd) _ScriptFileClose(fd);
            delete fd;
            break;
    }
    return 1;
}

static int _ScriptVectorType(void*, ScriptVariable* var, int op, void* p)
{
    _ScriptVector* v = static_cast<_ScriptVector*>(ScriptVarGetData(var));
    switch (op)
    {
        case SCRIPT_TYPEOP_CREATE: ScriptVarSetData(var, new _ScriptVector{0.0f, 0.0f}); break;
        case SCRIPT_TYPEOP_ASSIGN:
        {
            ScriptArgs* args = static_cast<ScriptArgs*>(p);
            const float* a0 = static_cast<const float*>(ScriptArgGetData(args, 0));
            const float* a1 = static_cast<const float*>(ScriptArgGetData(args, 1));
            if (v && a0 && a1) *v = {*a0, *a1};
            break;
        }
        case SCRIPT_TYPEOP_EVAL:
        {
            ScriptValue* out = static_cast<ScriptValue*>(p);
            out->kind = SVK_INT;
            out->i = v && v->x != 0.0f && v->y != 0.0f ? 1 : 0;
            break;
        }
        case SCRIPT_TYPEOP_DESTROY: delete v; break;
    }
    return 1;
}

// Commands. Each acts on SCRIPT_OP_RUN only, writes its result into argument 0
// and never waits. The parser guarantees every argument the command declares is there.

template <class T> static bool _ScriptArgs(ScriptArgs* args, int n, T** out)
{
    for (int i = 0; i < n; ++i)
        if (!(out[i] = static_cast<T*>(ScriptArgGetData(args, i)))) return false;
    return true;
}

// Integer arithmetic wraps at 32 bits.
static int32_t _ScriptWrap(uint32_t v)
{
    return (int32_t)v;
}

enum _ScriptIntOp
{
    _INT_INC,
    _INT_DEC,
    _INT_ADD,
    _INT_SUB,
    _INT_MULT,
    _INT_DIV,
    _INT_MOD,
    _INT_RANDOM,
};

template <int OP>
static int _ScriptIntCommand(void*, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    if (op != SCRIPT_OP_RUN) return 1;
    int32_t* a[3];
    constexpr int n = OP == _INT_INC || OP == _INT_DEC ? 1 : 3;
    if (!_ScriptArgs(args, n, a)) return 1;
    uint32_t x = n == 3 ? (uint32_t)*a[1] : 0, y = n == 3 ? (uint32_t)*a[2] : 0;
    switch (OP)
    {
        case _INT_INC: *a[0] = _ScriptWrap((uint32_t)*a[0] + 1u); break;
        case _INT_DEC: *a[0] = _ScriptWrap((uint32_t)*a[0] - 1u); break;
        case _INT_ADD: *a[0] = _ScriptWrap(x + y); break;
        case _INT_SUB: *a[0] = _ScriptWrap(x - y); break;
        case _INT_MULT: *a[0] = _ScriptWrap(x * y); break;
        case _INT_DIV:
            // By zero the quotient is 0; the smallest int over -1 wraps to itself.
            if (*a[2] == 0)
                *a[0] = 0;
            else if (*a[2] == -1)
                *a[0] = _ScriptWrap(0u - x);
            else
                *a[0] = *a[1] / *a[2];
            break;
        case _INT_MOD:
            // By zero the remainder is the dividend (so a = (a / b) x b + a % b holds).
            if (*a[2] == 0)
                *a[0] = *a[1];
            else if (*a[2] == -1)
                *a[0] = 0;
            else
                *a[0] = *a[1] % *a[2];
            break;
        case _INT_RANDOM: // bounds given the wrong way round are taken the right way
            *a[0] = *a[1] <= *a[2] ? RandomInt(*a[1], *a[2]) : RandomInt(*a[2], *a[1]);
            break;
    }
    return 1;
}

// pi taken as 3.141592654, as the game has always converted angles.
#define SCRIPT_DEG_TO_RAD 0.017453292522222223
#define SCRIPT_RAD_TO_DEG 57.29577950560105

enum _ScriptFloatOp
{
    _FLT_INC,
    _FLT_DEC,
    _FLT_ADD,
    _FLT_SUB,
    _FLT_MULT,
    _FLT_DIV,
    _FLT_SIN,
    _FLT_COS,
    _FLT_TAN,
    _FLT_ASIN,
    _FLT_ACOS,
    _FLT_ATAN,
    _FLT_SQRT,
    _FLT_DEGTORAD,
    _FLT_RADTODEG,
    _FLT_RANDOM,
};

static int _ScriptFloatArity(int op)
{
    if (op == _FLT_INC || op == _FLT_DEC) return 1;
    if (op <= _FLT_DIV || op == _FLT_RANDOM) return 3;
    return 2;
}

// The float nearest 1 / 32767 (bits 0x38000100), so that a 15-bit random value
// times it runs from 0 to just under 1.
static float _ScriptRandomScale()
{
    uint32_t bits = 0x38000100u;
    float k;
    memcpy(&k, &bits, sizeof k);
    return k;
}

// Computed in double, stored as float.
template <int OP>
static int _ScriptFloatCommand(void*, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    if (op != SCRIPT_OP_RUN) return 1;
    float* a[3];
    if (!_ScriptArgs(args, _ScriptFloatArity(OP), a)) return 1;
    double x = _ScriptFloatArity(OP) > 1 ? *a[1] : 0.0;
    double y = _ScriptFloatArity(OP) > 2 ? *a[2] : 0.0;
    double r = 0.0;
    switch (OP)
    {
        case _FLT_INC: r = (double)*a[0] + 1.0; break;
        case _FLT_DEC: r = (double)*a[0] - 1.0; break;
        case _FLT_ADD: r = x + y; break;
        case _FLT_SUB: r = x - y; break;
        case _FLT_MULT: r = x * y; break;
        case _FLT_DIV: r = x / y; break;
        case _FLT_SIN: r = sin(x); break;
        case _FLT_COS: r = cos(x); break;
        case _FLT_TAN: r = tan(x); break;
        case _FLT_ASIN: r = asin(x); break;
        case _FLT_ACOS: r = acos(x); break;
        case _FLT_ATAN: r = atan2(x, 1.0); break;
        case _FLT_SQRT: r = sqrt(x); break;
        case _FLT_DEGTORAD: r = x * SCRIPT_DEG_TO_RAD; break;
        case _FLT_RADTODEG: r = x * SCRIPT_RAD_TO_DEG; break;
        case _FLT_RANDOM:
            r = x + (double)(SysRand() & 0x7FFF) * (double)_ScriptRandomScale() * (y - x);
            break;
    }
    *a[0] = (float)r;
    return 1;
}

// A string that a loop keeps appending to would double until memory runs out:
// it stops growing at SCRIPT_STRING_MAX characters (logged once per statement).
static int _ScriptStrcat(void*, ScriptCommandInstance* inst, int op, ScriptArgs* args)
{
    if (op != SCRIPT_OP_RUN || ScriptArgGetKind(args, 0) != SVK_VARIABLE) return 1;
    std::string* s = static_cast<std::string*>(ScriptArgGetData(args, 0));
    const char* text = ScriptArgGetText(args, 1);
    if (!s || !text) return 1;
    size_t room = s->size() < SCRIPT_STRING_MAX ? SCRIPT_STRING_MAX - s->size() : 0;
    size_t n = strlen(text);
    if (n > room)
    {
        n = room;
        if (!ScriptCmdGetData(inst))
        {
            std::string name;
            ScriptArgGetVarName(args, 0, name);
            ErrorLogAdd("Script String Too Long", name.c_str());
            ScriptCmdSetData(inst, inst);
        }
    }
    s->append(std::string(text, n));
    return 1;
}

enum _ScriptPrintKind
{
    _PRINT_INT,
    _PRINT_FLOAT,
    _PRINT_STRING,
};

static std::string _ScriptFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
static std::string _ScriptFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char small[256];
    int n = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return std::string();
    if ((size_t)n < sizeof small) return std::string(small, (size_t)n);
    std::string out((size_t)n, '\0');
    va_start(args, format);
    vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

// A variable is written with its type and name ("int n=5"), a literal alone.
template <int KIND>
static int _ScriptFilePrint(void*, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    if (op != SCRIPT_OP_RUN) return 1;
    ScriptFileData* fd = static_cast<ScriptFileData*>(ScriptArgGetData(args, 0));
    if (!fd || !fd->open || !fd->file) return 1;
    std::string name;
    bool named = ScriptArgGetVarName(args, 1, name);
    void* a1 = ScriptArgGetData(args, 1);
    std::string line;
    switch (KIND)
    {
        case _PRINT_INT:
            if (!a1) return 1;
            if (named)
                line = _ScriptFormat("int %s=%d\n", name.c_str(), *static_cast<int32_t*>(a1));
            else
                line = _ScriptFormat("%d\n", *static_cast<int32_t*>(a1));
            break;
        case _PRINT_FLOAT:
            if (!a1) return 1;
            if (named)
                line =
                    _ScriptFormat("float %s=%f\n", name.c_str(), (double)*static_cast<float*>(a1));
            else
                line = _ScriptFormat("%f\n", (double)*static_cast<float*>(a1));
            break;
        case _PRINT_STRING:
        {
            const char* text = ScriptArgGetText(args, 1);
            if (!text) return 1;
            if (named)
                line = _ScriptFormat("string %s=%s\n", name.c_str(), text);
            else
                line = _ScriptFormat("%s\n", text);
            break;
        }
    }
    _ScriptFileWrite(fd, line);
    return 1;
}

int ScriptCoreFunctionsInit()
{
    ScriptRegisterType("int", 4, "int", _ScriptNumberType<int32_t>);
    ScriptRegisterType("float", 4, "float", _ScriptNumberType<float>);
    ScriptRegisterType("string", 4, "string", _ScriptStringType);
    ScriptRegisterType("file", 8, "string", _ScriptFileType);
    ScriptRegisterType("vector", 8, "float, float", _ScriptVectorType);

    ScriptRegisterCommand("inc_i", "int", _ScriptIntCommand<_INT_INC>);
    ScriptRegisterCommand("dec_i", "int", _ScriptIntCommand<_INT_DEC>);
    ScriptRegisterCommand("add_i", "int, int, int", _ScriptIntCommand<_INT_ADD>);
    ScriptRegisterCommand("sub_i", "int, int, int", _ScriptIntCommand<_INT_SUB>);
    ScriptRegisterCommand("mult_i", "int, int, int", _ScriptIntCommand<_INT_MULT>);
    ScriptRegisterCommand("div_i", "int, int, int", _ScriptIntCommand<_INT_DIV>);
    ScriptRegisterCommand("mod_i", "int, int, int", _ScriptIntCommand<_INT_MOD>);
    ScriptRegisterCommand("random_i", "int, int, int", _ScriptIntCommand<_INT_RANDOM>);
    ScriptRegisterCommand("inc_f", "float", _ScriptFloatCommand<_FLT_INC>);
    ScriptRegisterCommand("dec_f", "float", _ScriptFloatCommand<_FLT_DEC>);
    ScriptRegisterCommand("add_f", "float, float, float", _ScriptFloatCommand<_FLT_ADD>);
    ScriptRegisterCommand("sub_f", "float, float, float", _ScriptFloatCommand<_FLT_SUB>);
    ScriptRegisterCommand("mult_f", "float, float, float", _ScriptFloatCommand<_FLT_MULT>);
    ScriptRegisterCommand("div_f", "float, float, float", _ScriptFloatCommand<_FLT_DIV>);
    ScriptRegisterCommand("sin", "float, float", _ScriptFloatCommand<_FLT_SIN>);
    ScriptRegisterCommand("cos", "float, float", _ScriptFloatCommand<_FLT_COS>);
    ScriptRegisterCommand("tan", "float, float", _ScriptFloatCommand<_FLT_TAN>);
    ScriptRegisterCommand("asin", "float, float", _ScriptFloatCommand<_FLT_ASIN>);
    ScriptRegisterCommand("acos", "float, float", _ScriptFloatCommand<_FLT_ACOS>);
    ScriptRegisterCommand("atan", "float, float", _ScriptFloatCommand<_FLT_ATAN>);
    ScriptRegisterCommand("sqrt", "float, float", _ScriptFloatCommand<_FLT_SQRT>);
    ScriptRegisterCommand("degtorad", "float, float", _ScriptFloatCommand<_FLT_DEGTORAD>);
    ScriptRegisterCommand("radtodeg", "float, float", _ScriptFloatCommand<_FLT_RADTODEG>);
    ScriptRegisterCommand("random_f", "float, float, float", _ScriptFloatCommand<_FLT_RANDOM>);
    ScriptRegisterCommand("strcat", "string, string", _ScriptStrcat);
    ScriptRegisterCommand("file_print_int", "file, int", _ScriptFilePrint<_PRINT_INT>);
    ScriptRegisterCommand("file_print_float", "file, float", _ScriptFilePrint<_PRINT_FLOAT>);
    ScriptRegisterCommand("file_print_string", "file, string", _ScriptFilePrint<_PRINT_STRING>);
    return 1;
}
