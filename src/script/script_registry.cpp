// The registry of types, commands and global variables, and the argument
// accessors that handlers read their statement through.
#include "platform/core/parse.h"
#include "script/script_local.h"
#include "sys/files/files.h"

#include <cstring>
#include <new>

// Keeps script types and commands in tables of buckets chosen by a name's first character, and
// global variables in one list in the order they were added. Registration parses an argument spec
// into a list and appends an entry; lookups answer with a bucket and index pair, which
// _ScriptTypeAt and _ScriptCommandAt turn back into the entry. Variables are created from such a
// pair and destroyed through their type's handler. The accessors at the end resolve a statement's
// argument to a literal's own storage or to a local or global variable. All of the registry hangs
// off ScriptReg, so ScriptInit must come before registering or looking up.
ScriptRegistry* ScriptReg;

// The bucket of a name: the code of its first character exactly as written.
// Codes 0 and above 127 have no bucket, so such names match nothing.
static int _ScriptBucket(const char* name)
{
    // Because the case of the first character counts, "Int" goes to bucket 73 and "int" to bucket
    // 105, and a search in one never sees the other.
    if (!name) return -1;
    unsigned char c = (unsigned char)name[0];
    if (c == 0 || c > 127) return -1;
    return c;
}

static bool _ScriptNameIsValid(const char* name)
{
    return _ScriptBucket(name) >= 0 && strlen(name) <= SCRIPT_NAME_MAX;
}

int ScriptInit()
{
    if (ScriptReg) return 1;
    // ScriptReg has to be set before the core functions are set up, since registering fails while
    // it is null.
    ScriptReg = new (std::nothrow) ScriptRegistry();
    if (!ScriptReg) return 0;
    ScriptCoreFunctionsInit();
    return 1;
}

void ScriptShutdown()
{
    if (!ScriptReg) return;
    // Globals are destroyed while the registry still exists, with a null owner because no running
    // script holds them.
    for (ScriptVariable* v : ScriptReg->globals) _ScriptVarDestroy(nullptr, v);
    delete ScriptReg;
    ScriptReg = nullptr;
    ScriptFileSetFolder(nullptr);
}

// Returns 0 for a null spec or an unknown word, and then out may already hold the words read
// before it; both callers parse into a temporary for that reason.
int _ScriptParseArgSpec(const char* spec, std::vector<ScriptArgSpec>& out)
{
    if (!spec) return 0;
    const char* cursor = spec;
    char word[SCRIPT_TOKEN_MAX + 1];
    for (;;)
    {
        char r = ParseReadWord(&cursor, word, SCRIPT_TOKEN_MAX, ',');
        ScriptArgSpec arg;
        // The three basic words are tried before the registered types, so a type registered as
        // "int" still yields SCRIPT_ARG_INT here rather than SCRIPT_ARG_TYPE.
        if (SysStrICmp(word, "int") == 0)
            arg.kind = SCRIPT_ARG_INT;
        else if (SysStrICmp(word, "float") == 0)
            arg.kind = SCRIPT_ARG_FLOAT;
        else if (SysStrICmp(word, "string") == 0)
            arg.kind = SCRIPT_ARG_STRING;
        else if (_ScriptFindType(word, &arg.type))
            arg.kind = SCRIPT_ARG_TYPE;
        else
            return 0;
        out.push_back(arg);
        // The end is tested after the push, so the last word of the list is kept too.
        if (r == 0) return 1;
    }
}

// A name that is already registered returns 1 and leaves the first entry's size, spec and handler
// as they were.
int ScriptRegisterType(const char* name, int size, const char* spec, ScriptTypeHandler handler)
{
    if (!ScriptReg || !_ScriptNameIsValid(name) || !handler) return 0;
    ScriptRef ref;
    if (_ScriptFindType(name, &ref)) return 1;
    // The entry goes in before its spec is read, so a type may name itself.
    std::vector<ScriptTypeEntry>& bucket = ScriptReg->types[_ScriptBucket(name)];
    bucket.push_back(ScriptTypeEntry{name, handler, size, {}});
    std::vector<ScriptArgSpec> parsed;
    if (!_ScriptParseArgSpec(spec, parsed))
    {
        // The parser only looks types up and adds none, so the last entry is still the one pushed
        // above.
        bucket.pop_back();
        return 0;
    }
    bucket.back().spec = std::move(parsed);
    return 1;
}

int ScriptRegisterCommand(const char* name, const char* spec, ScriptCommandHandler handler)
{
    if (!ScriptReg || !_ScriptNameIsValid(name) || !handler) return 0;
    ScriptRef ref;
    if (_ScriptFindCommand(name, &ref)) return 1;
    // Nothing is added until the spec has parsed, as a spec names types and has no need to find
    // the command itself.
    std::vector<ScriptArgSpec> parsed;
    if (!_ScriptParseArgSpec(spec, parsed)) return 0;
    ScriptReg->commands[_ScriptBucket(name)].push_back(
        ScriptCommandEntry{name, handler, std::move(parsed)});
    return 1;
}

template <class Entry>
static bool _ScriptFindIn(const std::vector<Entry>* table, const char* name, ScriptRef* out)
{
    // A failed search leaves index at -1, which the At functions reject.
    out->index = -1;
    int b = _ScriptBucket(name);
    // This test must precede the use of table, which is null when there is no registry.
    if (!ScriptReg || b < 0) return false;
    out->bucket = (uint8_t)b;
    const std::vector<Entry>& bucket = table[b];
    for (size_t i = 0; i < bucket.size(); ++i)
        if (SysStrICmp(bucket[i].name.c_str(), name) == 0)
        {
            out->index = (int)i;
            return true;
        }
    return false;
}

bool _ScriptFindType(const char* name, ScriptRef* out)
{
    return _ScriptFindIn(ScriptReg ? ScriptReg->types : nullptr, name, out);
}

bool _ScriptFindCommand(const char* name, ScriptRef* out)
{
    return _ScriptFindIn(ScriptReg ? ScriptReg->commands : nullptr, name, out);
}

const ScriptTypeEntry* _ScriptTypeAt(ScriptRef ref)
{
    if (!ScriptReg || ref.index < 0 || ref.bucket >= SCRIPT_BUCKETS) return nullptr;
    const std::vector<ScriptTypeEntry>& bucket = ScriptReg->types[ref.bucket];
    // The pointer leads into a vector, so a later registration in the same bucket can invalidate
    // it. Keep the ScriptRef instead: entries are appended, which leaves earlier indexes
    // unchanged.
    return (size_t)ref.index < bucket.size() ? &bucket[ref.index] : nullptr;
}

const ScriptCommandEntry* _ScriptCommandAt(ScriptRef ref)
{
    if (!ScriptReg || ref.index < 0 || ref.bucket >= SCRIPT_BUCKETS) return nullptr;
    const std::vector<ScriptCommandEntry>& bucket = ScriptReg->commands[ref.bucket];
    return (size_t)ref.index < bucket.size() ? &bucket[ref.index] : nullptr;
}

// Unlike types and commands, globals are compared exactly, character for character. The name must
// not be null.
int _ScriptFindGlobal(const char* name)
{
    if (!ScriptReg) return -1;
    for (size_t i = 0; i < ScriptReg->globals.size(); ++i)
        if (ScriptReg->globals[i]->name == name) return (int)i;
    return -1;
}

// On true the registry owns the variable and ScriptShutdown destroys it; on false it stays with
// the caller.
bool _ScriptAddGlobal(ScriptVariable* variable)
{
    if (!ScriptReg || _ScriptFindGlobal(variable->name.c_str()) >= 0) return false;
    ScriptReg->globals.push_back(variable);
    return true;
}

ScriptVariable* _ScriptGlobalAt(int index)
{
    if (!ScriptReg || index < 0 || (size_t)index >= ScriptReg->globals.size()) return nullptr;
    return ScriptReg->globals[index];
}

int _ScriptBasicKind(ScriptRef type)
{
    const ScriptTypeEntry* e = _ScriptTypeAt(type);
    if (!e) return 0;
    if (SysStrICmp(e->name.c_str(), "int") == 0) return SCRIPT_ARG_INT;
    if (SysStrICmp(e->name.c_str(), "float") == 0) return SCRIPT_ARG_FLOAT;
    if (SysStrICmp(e->name.c_str(), "string") == 0) return SCRIPT_ARG_STRING;
    return 0;
}

bool _ScriptArgMatchesSpec(const ScriptVariable* variable, const ScriptArgSpec& spec)
{
    // A type matches only if both bucket and index agree, since an index alone repeats from bucket
    // to bucket.
    if (spec.kind == SCRIPT_ARG_TYPE)
        return variable->type.bucket == spec.type.bucket && variable->type.index == spec.type.index;
    return variable->basicKind == spec.kind;
}

ScriptVariable* _ScriptVarNew(ScriptRef type)
{
    const ScriptTypeEntry* e = _ScriptTypeAt(type);
    if (!e) return nullptr;
    ScriptVariable* v = new ScriptVariable();
    v->type = type;
    // The handler is copied into the variable, so destroying it later needs no lookup. It is not
    // called here.
    v->handler = e->handler;
    v->basicKind = _ScriptBasicKind(type);
    return v;
}

void _ScriptVarDestroy(void* owner, ScriptVariable* variable)
{
    if (!variable) return;
    // The handler runs before the delete, while it can still read the variable and release its
    // data.
    variable->handler(owner, variable, SCRIPT_TYPEOP_DESTROY, nullptr);
    delete variable;
}

// The variable an argument refers to, or null for literals and stale indexes.
ScriptVariable* _ScriptArgVar(const ScriptArgs* args, const ScriptValue& v)
{
    if (v.kind != SVK_VARIABLE) return nullptr;
    // The same field v.i indexes the global list or the statement's locals, depending on isGlobal.
    if (v.isGlobal) return _ScriptGlobalAt(v.i);
    return _ScriptLocalAt(*args->locals, v.i);
}

const ScriptValue* _ScriptArgAt(const ScriptArgs* args, int i)
{
    if (!args || !args->values || i < 0 || (size_t)i >= args->values->size()) return nullptr;
    return &(*args->values)[i];
}

int ScriptArgCount(const ScriptArgs* args)
{
    return args && args->values ? (int)args->values->size() : 0;
}

int ScriptArgGetKind(const ScriptArgs* args, int i)
{
    const ScriptValue* v = _ScriptArgAt(args, i);
    return v ? v->kind : SVK_NONE;
}

// The pointer's meaning follows the kind: an int, a float, characters, or whatever a variable's
// type stored. Null can mean a missing argument, a stale variable or one without data.
void* ScriptArgGetData(const ScriptArgs* args, int i)
{
    ScriptValue* v = const_cast<ScriptValue*>(_ScriptArgAt(args, i));
    if (!v) return nullptr;
    switch (v->kind)
    {
        case SVK_VARIABLE:
        {
            ScriptVariable* var = _ScriptArgVar(args, *v);
            return var ? var->data : nullptr;
        }
        // Literals are returned in place, so writing through the pointer changes the stored
        // argument, and it lasts only as long as args->values is left alone.
        case SVK_INT: return &v->i;
        case SVK_FLOAT: return &v->f;
        case SVK_STRING: return v->text.data();
        default: return nullptr;
    }
}

bool ScriptArgGetVarName(const ScriptArgs* args, int i, std::string& out)
{
    // Clearing first means a false return leaves an empty name, not an earlier one.
    out.clear();
    const ScriptValue* v = _ScriptArgAt(args, i);
    ScriptVariable* var = v ? _ScriptArgVar(args, *v) : nullptr;
    if (!var) return false;
    out = var->name;
    return true;
}

void* ScriptCmdGetData(const ScriptCommandInstance* instance)
{
    return instance ? instance->data : nullptr;
}

void ScriptCmdSetData(ScriptCommandInstance* instance, void* data)
{
    if (instance) instance->data = data;
}

void* ScriptVarGetData(const ScriptVariable* variable)
{
    return variable ? variable->data : nullptr;
}

void ScriptVarSetData(ScriptVariable* variable, void* data)
{
    if (variable) variable->data = data;
}
