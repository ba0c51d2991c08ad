// The interpreter's own records: the registry, variables, statements, condition
// trees and scripts, and the helpers its parts share.
#pragma once
#include "script/script.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define SCRIPT_BUCKETS 255
#define SCRIPT_NAME_MAX 51      // longest type or command name
#define SCRIPT_VARNAME_MAX 50   // characters read for a variable's name
#define SCRIPT_TOKEN_MAX 255    // a file token of this length ends the parse
#define SCRIPT_DEPTH_MAX 200    // deepest nesting of blocks and condition trees
#define SCRIPT_STRING_MAX 65536 // longest text strcat builds

// Kinds of a parameter in an argument spec.
#define SCRIPT_ARG_TYPE 1 // a registered type: only a variable of exactly that type
#define SCRIPT_ARG_INT 2
#define SCRIPT_ARG_FLOAT 3
#define SCRIPT_ARG_STRING 4

// Keywords of a statement.
#define SCRIPT_KW_NONE 0
#define SCRIPT_KW_IF 1
#define SCRIPT_KW_ELSEIF 2
#define SCRIPT_KW_ELSE 3
#define SCRIPT_KW_WHILE 4

struct ScriptRef
{
    uint8_t bucket = 0; // the code of the name's first character
    int index = -1;     // position in the bucket, -1 for none
};

struct ScriptArgSpec
{
    ScriptRef type; // index -1 for the basic kinds
    int kind;       // SCRIPT_ARG_*
};

struct ScriptTypeEntry
{
    std::string name;
    ScriptTypeHandler handler;
    int size; // recorded only
    std::vector<ScriptArgSpec> spec;
};

struct ScriptCommandEntry
{
    std::string name;
    ScriptCommandHandler handler;
    std::vector<ScriptArgSpec> spec;
};

struct ScriptVariable
{
    ScriptRef type;
    ScriptTypeHandler handler; // the type's handler, kept for run time
    int basicKind;             // SCRIPT_ARG_INT/FLOAT/STRING for the basic types, else 0
    std::string name;
    void* data = nullptr;
};

struct ScriptCommandInstance
{
    ScriptRef command;
    ScriptCommandHandler handler;
    void* data = nullptr;
};

struct ScriptArgs
{
    const std::vector<ScriptVariable*>* locals;
    std::vector<ScriptValue>* values;
};

// A condition tree node: an operand leaf (op 0) or one of the eight operators.
struct ScriptExpr
{
    int op = 0;
    ScriptValue value;
    ScriptExpr* left = nullptr;
    ScriptExpr* right = nullptr;
};

struct ScriptStatement
{
    ScriptExpr* condition = nullptr;
    int keyword = SCRIPT_KW_NONE;
    ScriptCommandInstance* instance = nullptr;
    int varIndex = -1;
    bool isGlobal = false;
    bool isAssignment = false;
    std::vector<ScriptValue> args;
    std::vector<int32_t> literals; // the int and float literals as written, restored after a run
    std::vector<ScriptStatement*>* body = nullptr;
    int bodyPos = -1;
    int prevBodyResult = SCRIPT_DONE;
};

struct Script
{
    std::vector<ScriptVariable*> locals;
    std::vector<ScriptStatement*> statements;
    int current = 0;
    int prevResult = SCRIPT_DONE;
};

struct ScriptRegistry
{
    std::vector<ScriptTypeEntry> types[SCRIPT_BUCKETS];
    std::vector<ScriptCommandEntry> commands[SCRIPT_BUCKETS];
    std::vector<ScriptVariable*> globals;
};

extern ScriptRegistry* ScriptReg; // null until ScriptInit

// Registry (registry.cpp).
int _ScriptParseArgSpec(const char* spec, std::vector<ScriptArgSpec>& out);
bool _ScriptFindType(const char* name, ScriptRef* out);
bool _ScriptFindCommand(const char* name, ScriptRef* out);
const ScriptTypeEntry* _ScriptTypeAt(ScriptRef ref);
const ScriptCommandEntry* _ScriptCommandAt(ScriptRef ref);
int _ScriptFindGlobal(const char* name);
bool _ScriptAddGlobal(ScriptVariable* variable);
ScriptVariable* _ScriptGlobalAt(int index);
int _ScriptBasicKind(ScriptRef type); // SCRIPT_ARG_INT/FLOAT/STRING by the type's name, else 0
bool _ScriptArgMatchesSpec(const ScriptVariable* variable, const ScriptArgSpec& spec);
ScriptVariable* _ScriptArgVar(const ScriptArgs* args, const ScriptValue& value); // null: a literal
const ScriptValue* _ScriptArgAt(const ScriptArgs* args, int i); // null past the end
ScriptVariable* _ScriptVarNew(ScriptRef type);                  // zeroed, no storage yet
void _ScriptVarDestroy(void* owner, ScriptVariable* variable);  // type op 3, then the record

// Parser (parser.cpp).
struct _ScriptParser
{
    void* owner;
    FILE* file;
    std::vector<ScriptVariable*>* locals;
    std::string lastDeclared; // the name an assignment token "(" refers to
    int depth;                // blocks open around the current one
    bool failed;              // the whole load is refused (nesting too deep)
    long noCloseFrom;         // no ')' follows this file position (-1: not known yet)
};
int _ScriptParseBlock(_ScriptParser* p, std::vector<ScriptStatement*>& out, const char* begin,
                      const char* end);
int _ScriptFindLocal(const std::vector<ScriptVariable*>& locals, const char* name);
ScriptVariable* _ScriptLocalAt(const std::vector<ScriptVariable*>& locals, int index);
bool _ScriptReadToken(const char** cursor, std::string& out, char delim);
// One value from a token; fits is false when it does not suit its parameter.
void _ScriptValueFromToken(const std::string& token, const std::vector<ScriptVariable*>& locals,
                           const ScriptArgSpec* spec, ScriptValue* out, bool* fits);
bool _ScriptParseValue(const char** cursor, char delim, const std::vector<ScriptVariable*>& locals,
                       const ScriptArgSpec* spec, ScriptValue* out, bool* fits);
int _ScriptParseArgs(const char* text, const std::vector<ScriptVariable*>& locals,
                     const std::vector<ScriptArgSpec>& spec, std::vector<ScriptValue>& out);
int32_t _ScriptReadInt(const char* text); // as "%d"; 0 when no number begins the text
float _ScriptReadFloat(const char* text); // as "%f"; 0.0 when no number begins the text

// Conditions (condition.cpp).
// whole is false when an operator lacks an operand or the tree nests too deep.
ScriptExpr* _ScriptExprCreate(const char* text, const std::vector<ScriptVariable*>& locals,
                              bool* whole);
bool _ScriptExprEval(void* owner, const ScriptExpr* node,
                     const std::vector<ScriptVariable*>& locals, ScriptValue* out);
void _ScriptExprDestroy(ScriptExpr* node);
bool _ScriptValueIsTrue(const ScriptValue& value);
int _ScriptValueCompare(const ScriptValue& left, const ScriptValue& right);

// Execution (exec.cpp).
int _ScriptExecStatement(void* owner, ScriptStatement* statement,
                         const std::vector<ScriptVariable*>& locals, int prevResult);
void _ScriptStatementDestroy(void* owner, ScriptStatement* statement);
