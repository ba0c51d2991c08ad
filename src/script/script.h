// The script interpreter: the game's statement language. Types and commands are
// registered by name with a handler and an argument spec ("int, int, int"); a
// Script is a whole file or one "[label_begin]" ... "[label_end]" section of a
// scene file, advanced one statement per ScriptStep so commands can wait across
// frames. The owner pointer given to load, step and destroy reaches every
// handler unchanged; the interpreter never reads it.
#pragma once
#include <cstdint>
#include <string>

#define SCRIPT_OP_CREATE 0  // a command statement is built (parse time); must answer 1
#define SCRIPT_OP_RUN 1     // the statement executes; 0 = not finished, run again next step
#define SCRIPT_OP_DESTROY 2 // the statement is destroyed with its script

#define SCRIPT_TYPEOP_CREATE 0  // declaration: allocate, ScriptVarSetData, answer 1
#define SCRIPT_TYPEOP_ASSIGN 1  // assignment: p is the statement's ScriptArgs*
#define SCRIPT_TYPEOP_EVAL 2    // condition operand: p is the ScriptValue* to fill
#define SCRIPT_TYPEOP_DESTROY 3 // free the storage (globals at shutdown get a null owner)

#define SCRIPT_END -1    // no statement left (ScriptStep only)
#define SCRIPT_RUNNING 0 // the statement is not finished and stays current
#define SCRIPT_DONE 1    // finished
#define SCRIPT_FALSE 2   // a keyword statement whose condition was false

enum ScriptValueKind
{
    SVK_NONE = 0, // no value (an operator inside a condition)
    SVK_VARIABLE = 1,
    SVK_INT = 2,
    SVK_FLOAT = 3,
    SVK_STRING = 4,
};

// An argument, a condition operand, or the value a type reports for a condition.
struct ScriptValue
{
    int kind = SVK_NONE;
    union
    {
        int32_t i; // SVK_INT, or the variable index of SVK_VARIABLE
        float f;   // SVK_FLOAT
    };
    bool isGlobal = false; // SVK_VARIABLE: an index into the globals, not the locals
    std::string text;      // SVK_STRING: the characters
    ScriptValue() : i(0) {}
};

struct Script;
struct ScriptVariable;
struct ScriptCommandInstance;
struct ScriptArgs;

typedef int (*ScriptCommandHandler)(void* owner, ScriptCommandInstance* instance, int op,
                                    ScriptArgs* args);
typedef int (*ScriptTypeHandler)(void* owner, ScriptVariable* variable, int op, void* p);

// Registry.
int ScriptInit();      // the registry and the core library; 1, or 0 on failure
void ScriptShutdown(); // destroys the globals and the registry; nothing when not started
// A second registration of a name answers 1 and changes nothing; a refused spec answers 0.
int ScriptRegisterType(const char* name, int size, const char* spec, ScriptTypeHandler handler);
int ScriptRegisterCommand(const char* name, const char* spec, ScriptCommandHandler handler);
// The types int, float, string, file, vector and 28 commands. Their storage, as handlers
// find it: int32_t, float, std::string, an open-or-closed text file, two floats.
int ScriptCoreFunctionsInit();

// Where "file" variables write: a folder of the player's own, one per level, never the game's
// data. A path is taken inside it (one that leaves it is refused), and what one level may write
// there is capped: SCRIPT_FILE_CAP bytes from one call to the next, SCRIPT_FILE_MAX_FILES files
// in the folder. Refusals are logged once each. An empty folder (the default): nowhere.
#define SCRIPT_FILE_CAP (1u << 20)
#define SCRIPT_FILE_MAX_FILES 16
void ScriptFileSetFolder(const char* folder); // the folder (made when first written); counts anew
uint64_t ScriptFileWritten();                 // bytes written since the last ScriptFileSetFolder

// Scripts.
// Parses a whole file (both markers null) or the section between two marker tokens; null on
// failure.
Script* ScriptLoad(void* owner, const char* path, const char* beginMarker, const char* endMarker);
int ScriptStep(void* owner, Script* script);      // one statement; SCRIPT_END when done, else 1
void ScriptReset(Script* script);                 // back to the first statement; locals keep values
void ScriptDestroy(void* owner, Script** script); // frees it; the caller clears its pointer

// Arguments of a running statement (i counts from 0 in the order of the command's argument list; a
// statement always has every argument its spec names).
int ScriptArgCount(const ScriptArgs* args);          // arguments of the statement
int ScriptArgGetKind(const ScriptArgs* args, int i); // ScriptValueKind, SVK_NONE past the end
// A variable's storage, or the value held in the statement for an int/float literal (what a
// handler writes there is undone after the run), or a string literal's characters; else null.
void* ScriptArgGetData(const ScriptArgs* args, int i);
bool ScriptArgGetVarName(const ScriptArgs* args, int i, std::string& out); // false for literals
// The text of a "string" parameter: a string variable's text or a literal's characters.
const char* ScriptArgGetText(const ScriptArgs* args, int i);

void* ScriptCmdGetData(const ScriptCommandInstance* instance); // the statement's own word
void ScriptCmdSetData(ScriptCommandInstance* instance, void* data);
void* ScriptVarGetData(const ScriptVariable* variable); // the type handler's storage
void ScriptVarSetData(ScriptVariable* variable, void* data);
