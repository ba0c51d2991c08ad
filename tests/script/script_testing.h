// Helpers for the interpreter's tests: a started registry per test, scripts
// loaded from text, their variables read back, and two test commands:
// "mark ( n )" records n in Marks when it runs, "wait ( n )" answers "not
// finished" n times before it is done.
#pragma once
#include "platform/core/errorlog.h"
#include "script/script_local.h"
#include "support/testing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

inline std::vector<int> Marks;

inline int TestMark(void*, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    if (op == SCRIPT_OP_RUN) Marks.push_back(*static_cast<int32_t*>(ScriptArgGetData(args, 0)));
    return 1;
}

inline int TestWait(void*, ScriptCommandInstance* inst, int op, ScriptArgs* args)
{
    if (op != SCRIPT_OP_RUN) return 1;
    intptr_t done = (intptr_t)ScriptCmdGetData(inst);
    if (done < *static_cast<int32_t*>(ScriptArgGetData(args, 0)))
    {
        ScriptCmdSetData(inst, (void*)(done + 1));
        return 0;
    }
    ScriptCmdSetData(inst, nullptr);
    return 1;
}

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ErrorLogClear();
        Marks.clear();
        ASSERT_EQ(ScriptInit(), 1);
        ScriptRegisterCommand("mark", "int", TestMark);
        ScriptRegisterCommand("wait", "int", TestWait);
    }
    void TearDown() override
    {
        for (Script* s : m_scripts) ScriptDestroy(nullptr, &s);
        ScriptShutdown();
        ErrorLogClear();
    }

    // The script made of text (written as a file); null when it does not load.
    Script* Load(const std::string& text, const char* begin = nullptr, const char* end = nullptr)
    {
        std::string path = m_dir / ("s" + std::to_string(m_files++) + ".scn");
        EXPECT_TRUE(WriteFile(path, text));
        Script* s = ScriptLoad(nullptr, path.c_str(), begin, end);
        if (s) m_scripts.push_back(s);
        return s;
    }

    // Destroys a script before the end of the test (files are closed then).
    void Destroy(Script* s)
    {
        std::erase(m_scripts, s);
        ScriptDestroy(nullptr, &s);
    }

    // Steps until the end; the number of steps that ran a statement.
    static int Run(Script* s, int limit = 100000)
    {
        int steps = 0;
        while (steps < limit && ScriptStep(nullptr, s) != SCRIPT_END) ++steps;
        return steps;
    }

    static ScriptVariable* Var(Script* s, const char* name)
    {
        int i = _ScriptFindLocal(s->locals, name);
        if (i >= 0) return s->locals[i];
        return _ScriptGlobalAt(_ScriptFindGlobal(name));
    }
    static int32_t Int(Script* s, const char* name)
    {
        ScriptVariable* v = Var(s, name);
        return v ? *static_cast<int32_t*>(v->data) : -12345;
    }
    static float Float(Script* s, const char* name)
    {
        ScriptVariable* v = Var(s, name);
        return v ? *static_cast<float*>(v->data) : -12345.0f;
    }
    static std::string Str(Script* s, const char* name)
    {
        ScriptVariable* v = Var(s, name);
        return v ? *static_cast<std::string*>(v->data) : "<none>";
    }

    TempDir m_dir;
    int m_files = 0;
    std::vector<Script*> m_scripts;
};
