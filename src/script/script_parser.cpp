// The script file parser: a whole file or one marked section becomes a list of
// statements, with every type, command and variable resolved while reading.
#include "platform/core/errorlog.h"
#include "platform/core/parse.h"
#include "script/script_local.h"
#include "sys/files/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int _ScriptFindLocal(const std::vector<ScriptVariable*>& locals, const char* name)
{
    for (size_t i = 0; i < locals.size(); ++i)
        if (locals[i]->name == name) return (int)i;
    return -1;
}

ScriptVariable* _ScriptLocalAt(const std::vector<ScriptVariable*>& locals, int index)
{
    if (index < 0 || (size_t)index >= locals.size()) return nullptr;
    return locals[index];
}

static int _ScriptFindKeyword(const char* token)
{
    if (SysStrICmp(token, "If") == 0) return SCRIPT_KW_IF;
    if (SysStrICmp(token, "ElseIF") == 0) return SCRIPT_KW_ELSEIF;
    if (SysStrICmp(token, "Else") == 0) return SCRIPT_KW_ELSE;
    if (SysStrICmp(token, "While") == 0) return SCRIPT_KW_WHILE;
    return SCRIPT_KW_NONE;
}

int32_t _ScriptReadInt(const char* text)
{
    errno = 0;
    char* end;
    long long v = strtoll(text, &end, 10);
    if (end == text) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

float _ScriptReadFloat(const char* text)
{
    char* end;
    float v = strtof(text, &end);
    return end == text ? 0.0f : v;
}

static bool _ScriptOnlyBlanks(const char* p)
{
    while (*p && ParseIsBlank(*p)) ++p;
    return *p == 0;
}

// The text is also exhausted when nothing but blanks is left, so that the blank
// before the closing parenthesis of ( x > 3 ) makes no empty last operand.
bool _ScriptReadToken(const char** cursor, std::string& out, char delim)
{
    const char* p = *cursor;
    while (*p && ParseIsBlank(*p)) ++p;
    if (*p == '"')
    {
        const char* close = strchr(p + 1, '"');
        if (!close)
        {
            out.assign(p);
            *cursor = p + strlen(p);
            return true;
        }
        out.assign(p, close + 1);
        p = close + 1;
        bool exhausted = false;
        if (ParseIsBlank(delim))
        {
            if (*p == delim)
                ++p;
            else
                exhausted = true;
        }
        else
        {
            while (*p && ParseIsBlank(*p)) ++p;
            if (*p == delim)
                ++p;
            else
                exhausted = true;
        }
        *cursor = p;
        return exhausted || _ScriptOnlyBlanks(p);
    }
    char word[SCRIPT_TOKEN_MAX + 1];
    char r = ParseReadWord(&p, word, SCRIPT_TOKEN_MAX, delim);
    out.assign(word);
    *cursor = p;
    return r == 0 || _ScriptOnlyBlanks(p);
}

// The characters between the first two double quotes of a token (to its end when
// the second is missing); false when the token holds no quote.
static bool _ScriptQuoted(const std::string& token, std::string& out)
{
    size_t open = token.find('"');
    if (open == std::string::npos) return false;
    size_t close = token.find('"', open + 1);
    out = token.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    return true;
}

void _ScriptValueFromToken(const std::string& token, const std::vector<ScriptVariable*>& locals,
                           const ScriptArgSpec* spec, ScriptValue* out, bool* fits)
{
    *fits = true;
    const ScriptVariable* var = nullptr;
    int index = _ScriptFindLocal(locals, token.c_str());
    if (index >= 0)
    {
        var = locals[index];
        out->isGlobal = false;
    }
    else if ((index = _ScriptFindGlobal(token.c_str())) >= 0)
    {
        var = _ScriptGlobalAt(index);
        out->isGlobal = true;
    }
    if (var)
    {
        out->kind = SVK_VARIABLE;
        out->i = index;
        if (spec && !_ScriptArgMatchesSpec(var, *spec)) *fits = false;
        return;
    }
    if (spec)
    {
        switch (spec->kind)
        {
            case SCRIPT_ARG_INT:
                out->kind = SVK_INT;
                out->i = _ScriptReadInt(token.c_str());
                return;
            case SCRIPT_ARG_FLOAT:
                out->kind = SVK_FLOAT;
                out->f = _ScriptReadFloat(token.c_str());
                return;
            case SCRIPT_ARG_STRING:
                out->kind = SVK_STRING;
                if (!_ScriptQuoted(token, out->text)) *fits = false;
                return;
            default: *fits = false; return; // a registered type takes no literal
        }
    }
    if (!token.empty() && token[0] == '"')
    {
        out->kind = SVK_STRING;
        _ScriptQuoted(token, out->text);
    }
    else if (token.find('.') != std::string::npos)
    {
        out->kind = SVK_FLOAT;
        out->f = _ScriptReadFloat(token.c_str());
    }
    else
    {
        out->kind = SVK_INT;
        out->i = _ScriptReadInt(token.c_str());
    }
}

bool _ScriptParseValue(const char** cursor, char delim, const std::vector<ScriptVariable*>& locals,
                       const ScriptArgSpec* spec, ScriptValue* out, bool* fits)
{
    std::string token;
    bool stop = _ScriptReadToken(cursor, token, delim);
    _ScriptValueFromToken(token, locals, spec, out, fits);
    return stop;
}

int _ScriptParseArgs(const char* text, const std::vector<ScriptVariable*>& locals,
                     const std::vector<ScriptArgSpec>& spec, std::vector<ScriptValue>& out)
{
    const char* cursor = text;
    for (const ScriptArgSpec& s : spec)
    {
        ScriptValue v;
        bool fits;
        bool stop = _ScriptParseValue(&cursor, ',', locals, &s, &v, &fits);
        if (!fits) break;
        out.push_back(std::move(v));
        if (stop) break;
    }
    return out.size() == spec.size() ? 1 : 0;
}

// The text from the next '(' of the file to the first ')' after it (empty when a
// ')' comes first). False, with the file where it was, when the file ends first.
static bool _ScriptReadParens(_ScriptParser* p, std::string& out)
{
    // Once a search has run into the end of the file, no later one can succeed:
    // a file full of unclosed '(' is read once, not once per statement.
    long at = ftell(p->file);
    if (p->noCloseFrom >= 0 && at >= p->noCloseFrom) return false;
    int count = 0;
    if (ParseFileCountUntil(p->file, &count, '(', ')') != 2 || count < 0)
    {
        p->noCloseFrom = at;
        return false;
    }
    std::vector<char> buf((size_t)count + 1, 0);
    ParseFileReadUntil(p->file, buf.data(), count, '(', ')');
    out.assign(buf.data(), (size_t)count);
    return true;
}

static ScriptVariable* _ScriptVarCreate(_ScriptParser* p, ScriptRef type)
{
    char name[SCRIPT_VARNAME_MAX + 1];
    ParseFileReadWord(p->file, name, SCRIPT_VARNAME_MAX, 0);
    ScriptVariable* var = _ScriptVarNew(type);
    if (!var) return nullptr;
    var->name = name;
    if (var->handler(p->owner, var, SCRIPT_TYPEOP_CREATE, nullptr) != 1)
    {
        _ScriptVarDestroy(p->owner, var);
        return nullptr;
    }
    return var;
}

// Records the int and float literals as written, so that a handler that writes
// into one changes nothing for the next run.
static void _ScriptKeepLiterals(ScriptStatement* st)
{
    bool any = false;
    for (const ScriptValue& v : st->args)
        if (v.kind == SVK_INT || v.kind == SVK_FLOAT) any = true;
    if (!any) return;
    for (const ScriptValue& v : st->args) st->literals.push_back(v.i);
}

enum
{
    _SCRIPT_STMT_COMMAND,
    _SCRIPT_STMT_ASSIGN,
    _SCRIPT_STMT_KEYWORD,
};

static ScriptStatement* _ScriptRefuse(_ScriptParser* p, ScriptStatement* st, const char* context,
                                      const char* what)
{
    ErrorLogAdd(context, what);
    _ScriptStatementDestroy(p->owner, st);
    return nullptr;
}

// The parenthesised arguments of a command or an assignment. A statement short of
// what its spec names is refused, so that no handler reads past its arguments.
static ScriptStatement* _ScriptParseStatementArgs(_ScriptParser* p, ScriptStatement* st,
                                                  const std::vector<ScriptArgSpec>& spec,
                                                  const char* name)
{
    std::string text;
    if (!_ScriptReadParens(p, text))
    {
        _ScriptStatementDestroy(p->owner, st);
        return nullptr;
    }
    if (!_ScriptParseArgs(text.c_str(), *p->locals, spec, st->args))
        return _ScriptRefuse(p, st, "Script Too Few Arguments", name);
    _ScriptKeepLiterals(st);
    return st;
}

// A statement whose name was just read. ref is the command, or the target
// variable's index (in ref.index) for assignments, or the keyword.
static ScriptStatement* _ScriptParseStatement(_ScriptParser* p, ScriptRef ref, bool isGlobal,
                                              int kind, const char* name)
{
    ScriptStatement* st = new ScriptStatement();
    if (kind == _SCRIPT_STMT_COMMAND)
    {
        const ScriptCommandEntry* cmd = _ScriptCommandAt(ref);
        ScriptCommandInstance* inst = new ScriptCommandInstance();
        inst->command = ref;
        inst->handler = cmd->handler;
        if (inst->handler(p->owner, inst, SCRIPT_OP_CREATE, nullptr) != 1)
        {
            inst->handler(p->owner, inst, SCRIPT_OP_DESTROY, nullptr);
            delete inst;
            inst = nullptr;
        }
        st->instance = inst;
        return _ScriptParseStatementArgs(p, st, cmd->spec, name);
    }
    if (kind == _SCRIPT_STMT_ASSIGN)
    {
        st->isAssignment = true;
        st->isGlobal = isGlobal;
        st->varIndex = ref.index;
        ScriptVariable* var =
            isGlobal ? _ScriptGlobalAt(ref.index) : _ScriptLocalAt(*p->locals, ref.index);
        const ScriptTypeEntry* type = var ? _ScriptTypeAt(var->type) : nullptr;
        if (!type)
        {
            _ScriptStatementDestroy(p->owner, st);
            return nullptr;
        }
        return _ScriptParseStatementArgs(p, st, type->spec, name);
    }
    st->keyword = ref.index;
    std::string text;
    bool whole = true;
    if (st->keyword != SCRIPT_KW_ELSE)
    {
        if (!_ScriptReadParens(p, text))
        {
            _ScriptStatementDestroy(p->owner, st);
            return nullptr;
        }
        st->condition = _ScriptExprCreate(text.c_str(), *p->locals, &whole);
    }
    if (p->depth >= SCRIPT_DEPTH_MAX)
    {
        p->failed = true;
        return _ScriptRefuse(p, st, "Script Nesting Too Deep", name);
    }
    st->body = new std::vector<ScriptStatement*>();
    p->depth++;
    int ok = _ScriptParseBlock(p, *st->body, "{", "}");
    p->depth--;
    if (!ok)
    {
        // The file ended before the block's "}" (or the block held a fatal error):
        // the whole load fails, as it does when a section's end marker is missing.
        p->failed = true;
        _ScriptStatementDestroy(p->owner, st);
        return nullptr;
    }
    if (!whole) return _ScriptRefuse(p, st, "Script Bad Condition", text.c_str());
    return st;
}

int _ScriptParseBlock(_ScriptParser* p, std::vector<ScriptStatement*>& out, const char* begin,
                      const char* end)
{
    bool seenBegin = begin == nullptr;
    char token[SCRIPT_TOKEN_MAX + 1];
    for (;;)
    {
        if (p->failed) return 0;
        long start = ftell(p->file);
        // A token counts only when a blank follows it: one that runs into the end of
        // the file, or an overlong one, ends the parse as the end of the file does.
        char ended = ParseFileReadWord(p->file, token, SCRIPT_TOKEN_MAX, 0);
        if (ended == 0) break;
        if (!seenBegin)
        {
            if (strcmp(token, begin) == 0) seenBegin = true;
            continue;
        }
        if (strcmp(token, "//") == 0)
        {
            if (ended != '\n') ParseFileSkipTo(p->file, '\n', 0);
            continue;
        }
        ScriptRef ref;
        if (_ScriptFindType(token, &ref))
        {
            ScriptVariable* var = _ScriptVarCreate(p, ref);
            if (var)
            {
                p->locals->push_back(var);
                p->lastDeclared = var->name;
            }
            continue;
        }
        if (SysStrICmp(token, "global") == 0)
        {
            // The type name stops at a space: after a line feed the reader takes
            // the next character with it (the first letter of the name).
            if (!ParseFileReadWord(p->file, token, SCRIPT_TOKEN_MAX, ' ')) break;
            if (!_ScriptFindType(token, &ref)) return 0;
            ScriptVariable* var = _ScriptVarCreate(p, ref);
            if (var)
            {
                p->lastDeclared = var->name;
                if (!_ScriptAddGlobal(var)) _ScriptVarDestroy(p->owner, var);
            }
            continue;
        }
        ScriptStatement* st = nullptr;
        int index;
        int keyword;
        if (_ScriptFindCommand(token, &ref))
            st = _ScriptParseStatement(p, ref, false, _SCRIPT_STMT_COMMAND, token);
        else if ((index = _ScriptFindLocal(*p->locals, token)) >= 0)
        {
            ref.index = index;
            st = _ScriptParseStatement(p, ref, false, _SCRIPT_STMT_ASSIGN, token);
        }
        else if ((index = _ScriptFindGlobal(token)) >= 0)
        {
            ref.index = index;
            st = _ScriptParseStatement(p, ref, true, _SCRIPT_STMT_ASSIGN, token);
        }
        else if ((keyword = _ScriptFindKeyword(token)) != SCRIPT_KW_NONE)
        {
            ref.index = keyword;
            st = _ScriptParseStatement(p, ref, false, _SCRIPT_STMT_KEYWORD, token);
        }
        else if (token[0] == '(')
        {
            // int x ( 5 ): an assignment to the variable declared last.
            bool isGlobal = false;
            index = p->lastDeclared.empty() ? -1
                                            : _ScriptFindLocal(*p->locals, p->lastDeclared.c_str());
            if (index < 0 && !p->lastDeclared.empty())
            {
                index = _ScriptFindGlobal(p->lastDeclared.c_str());
                isGlobal = true;
            }
            if (index < 0) return 0;
            ref.index = index;
            fseek(p->file, start, SEEK_SET);
            std::string name = p->lastDeclared;
            long before = ftell(p->file);
            st = _ScriptParseStatement(p, ref, isGlobal, _SCRIPT_STMT_ASSIGN, name.c_str());
            // Without a ')' the file stands where it was: step over the token so
            // that it is not read again and again.
            if (!st && ftell(p->file) == before)
                ParseFileReadWord(p->file, token, SCRIPT_TOKEN_MAX, 0);
        }
        else if (!end)
            return 0;
        else if (strcmp(token, end) == 0)
            return 1;
        if (st) out.push_back(st);
    }
    return seenBegin && end == nullptr ? 1 : 0;
}
