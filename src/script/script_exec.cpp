// Loading, stepping and destroying scripts. A step runs at most one statement
// per nesting level, so a command can wait across frames by answering 0.
#include "script/script_local.h"
#include "sys/files/files.h"

// Undoes what a handler wrote into the int and float literals of its statement.
static void _ScriptRestoreLiterals(ScriptStatement* st)
{
    // literals is either empty or as long as args, so one index fits both. Float literals are
    // saved and put back through i as well.
    for (size_t i = 0; i < st->literals.size(); ++i)
    {
        ScriptValue& v = st->args[i];
        if (v.kind == SVK_INT || v.kind == SVK_FLOAT) v.i = st->literals[i];
    }
}

// Runs one slice of a statement, recursing into at most one statement of its body. prevResult is
// the outcome of the statement before it in the same block, or of its own last slice while it is
// still running; only ElseIf and Else look at it.
int _ScriptExecStatement(void* owner, ScriptStatement* st,
                         const std::vector<ScriptVariable*>& locals, int prevResult)
{
    if (st->instance)
    {
        ScriptArgs args{&locals, &st->args};
        int r = st->instance->handler(owner, st->instance, SCRIPT_OP_RUN, &args);
        _ScriptRestoreLiterals(st);
        // On SCRIPT_RUNNING the caller keeps its position, so the same handler is called again on
        // the next step.
        return r == 0 ? SCRIPT_RUNNING : SCRIPT_DONE;
    }
    if (st->isAssignment)
    {
        ScriptVariable* var =
            st->isGlobal ? _ScriptGlobalAt(st->varIndex) : _ScriptLocalAt(locals, st->varIndex);
        if (var)
        {
            ScriptArgs args{&locals, &st->args};
            var->handler(owner, var, SCRIPT_TYPEOP_ASSIGN, &args);
            _ScriptRestoreLiterals(st);
        }
        return SCRIPT_DONE;
    }
    const int kw = st->keyword;
    if (kw == SCRIPT_KW_NONE) return SCRIPT_DONE; // a command that refused to be created
    // Answering SCRIPT_DONE here makes the rest of the chain skip too. A branch already under way
    // sees SCRIPT_RUNNING instead and carries on.
    if ((kw == SCRIPT_KW_ELSEIF || kw == SCRIPT_KW_ELSE) && prevResult == SCRIPT_DONE)
        return SCRIPT_DONE;
    if (kw == SCRIPT_KW_ELSE && prevResult == SCRIPT_FALSE) st->bodyPos = 0;
    // A bodyPos of -1 means the body is not entered, so the condition is tested on entry and not
    // between the body's statements.
    if (st->bodyPos == -1 && kw != SCRIPT_KW_ELSE)
    {
        ScriptValue value;
        if (!_ScriptExprEval(owner, st->condition, locals, &value)) return SCRIPT_FALSE;
        st->bodyPos = 0;
    }
    if (!st->body || st->bodyPos < 0 || (size_t)st->bodyPos >= st->body->size())
    {
        // An empty block leaves its statement ready to test its condition again.
        st->bodyPos = -1;
        return SCRIPT_DONE;
    }
    ScriptStatement* inner = (*st->body)[st->bodyPos];
    int r = _ScriptExecStatement(owner, inner, locals, st->prevBodyResult);
    st->prevBodyResult = r;
    if (r == SCRIPT_DONE || r == SCRIPT_FALSE) st->bodyPos++;
    // With two instant commands in a While, step 1 tests the condition and runs the first, step 2
    // runs the second and resets bodyPos to -1, and step 3 tests again. An If would be done after
    // step 2.
    if ((size_t)st->bodyPos >= st->body->size())
    {
        st->bodyPos = -1;
        return kw == SCRIPT_KW_WHILE ? SCRIPT_RUNNING : SCRIPT_DONE;
    }
    return SCRIPT_RUNNING;
}

void _ScriptStatementDestroy(void* owner, ScriptStatement* st)
{
    if (!st) return;
    if (st->body)
    {
        for (ScriptStatement* inner : *st->body) _ScriptStatementDestroy(owner, inner);
        delete st->body;
    }
    if (st->instance)
    {
        st->instance->handler(owner, st->instance, SCRIPT_OP_DESTROY, nullptr);
        delete st->instance;
    }
    _ScriptExprDestroy(st->condition);
    delete st;
}

// Returns null when the registry is not set up, the file does not open or the parse fails;
// whatever was built by then is destroyed.
Script* ScriptLoad(void* owner, const char* path, const char* beginMarker, const char* endMarker)
{
    Script* script = new Script();
    FILE* f = ScriptReg && path ? SysFileOpen(path, "r") : nullptr;
    if (!f)
    {
        ScriptDestroy(owner, &script);
        return nullptr;
    }
    _ScriptParser p{owner, f, &script->locals, std::string(), 0, false, -1};
    int ok = _ScriptParseBlock(&p, script->statements, beginMarker, endMarker);
    fclose(f);
    if (!ok || p.failed)
    {
        ScriptDestroy(owner, &script);
        return nullptr;
    }
    return script;
}

// The step that finishes the last statement still returns 1; SCRIPT_END comes from the next call.
int ScriptStep(void* owner, Script* script)
{
    if (!script || (size_t)script->current >= script->statements.size()) return SCRIPT_END;
    int r = _ScriptExecStatement(owner, script->statements[script->current], script->locals,
                                 script->prevResult);
    script->prevResult = r;
    if (r == SCRIPT_DONE || r == SCRIPT_FALSE) script->current++;
    return 1;
}

// Rewinds the position only: variables keep their values.
void ScriptReset(Script* script)
{
    if (!script) return;
    script->current = 0;
    script->prevResult = SCRIPT_DONE;
    for (ScriptStatement* st : script->statements) st->bodyPos = -1;
}

void ScriptDestroy(void* owner, Script** script)
{
    if (!script || !*script) return;
    Script* s = *script;
    for (ScriptStatement* st : s->statements) _ScriptStatementDestroy(owner, st);
    for (ScriptVariable* v : s->locals) _ScriptVarDestroy(owner, v);
    delete s;
}
