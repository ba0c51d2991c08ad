/*
 * Runs small scripts one ScriptStep at a time and checks what each step did, so the cost in steps
 * of commands, blocks and Else branches is pinned down along with the final result. The "mark"
 * command appends to the shared list Marks, and Trace takes a snapshot of that list after each
 * step. Marks has to be cleared before a script whose marks are compared from the start. Further
 * tests cover reset halfway through a block, commands that write into their arguments, and null
 * scripts.
 */
#include "script_testing.h"

using ScriptExecTest = ScriptTest;

// What the script has marked after each step, then "END".
static std::vector<std::string> Trace(Script* s, int limit = 50)
{
    std::vector<std::string> out;
    // The limit turns a script that never finishes into a list without "END", which fails the
    // comparison instead of hanging the test.
    for (int i = 0; i < limit; ++i)
    {
        if (ScriptStep(nullptr, s) == SCRIPT_END)
        {
            out.push_back("END");
            break;
        }
        std::string marks;
        // Marks keeps growing, so each entry holds everything marked so far, and the digits are
        // joined without a separator: "12" means 1 and then 2. Test scripts should mark single
        // digits to stay readable.
        for (int m : Marks) marks += std::to_string(m);
        out.push_back(marks);
    }
    return out;
}

struct StepCase
{
    const char* what;
    const char* text;
    // One entry per step, cumulative: an entry equal to the one before it is a step that marked
    // nothing.
    std::vector<std::string> steps;
};

TEST_F(ScriptExecTest, OneStatementPerStepPerLevel)
{
    // The While with Else, traced: step 1 tests x = 0 and increments, step 2 marks 1, step 3 tests
    // again and increments, step 4 marks 2. Step 5 only finds x < 2 false, which costs a step of
    // its own, and step 6 runs Else and marks 9.
    const StepCase cases[] = {
        {"an empty script ends at once", "", {"END"}},
        {"a waiting command runs again on the next steps",
         "wait ( 2 )\nmark ( 1 )\n",
         {"", "", "", "1", "END"}},
        {"a false If costs a step, then Else runs",
         "If ( 0 ) {\nmark ( 1 )\n}\nElse {\nmark ( 2 )\n}\n",
         {"", "2", "END"}},
        {"a true If runs, then Else is skipped at the cost of a step",
         "If ( 1 ) {\nmark ( 1 )\n}\nElse {\nmark ( 2 )\n}\n",
         {"1", "1", "END"}},
        {"ElseIF after a false If tests its own condition",
         "If ( 0 ) {\nmark ( 1 )\n}\nElseIF ( 1 ) {\nmark ( 2 )\n}\nElse {\nmark ( 3 )\n}\n",
         {"", "2", "2", "END"}},
        {"a false ElseIF lets Else run",
         "If ( 0 ) {\nmark ( 1 )\n}\nElseIF ( 0 ) {\nmark ( 2 )\n}\nElse {\nmark ( 3 )\n}\n",
         {"", "", "3", "END"}},
        {"an Else standing first is skipped",
         "Else {\nmark ( 1 )\n}\nmark ( 2 )\n",
         {"", "2", "END"}},
        {"an Else after a command is skipped",
         "mark ( 1 )\nElse {\nmark ( 2 )\n}\n",
         {"1", "1", "END"}},
        {"a While tests again after its body and Else runs when it ends",
         "int x\nWhile ( x < 2 ) {\ninc_i ( x )\nmark ( x )\n}\nElse {\nmark ( 9 )\n}\n",
         {"", "1", "1", "12", "12", "129", "END"}},
        {"a While that is false at once still lets Else run",
         "While ( 0 ) {\nmark ( 1 )\n}\nElse {\nmark ( 2 )\n}\n",
         {"", "2", "END"}},
        {"nested blocks run one statement per level each step",
         "If ( 1 ) {\nIf ( 1 ) {\nmark ( 1 )\nmark ( 2 )\n}\nmark ( 3 )\n}\n",
         {"1", "12", "123", "END"}},
        {"a command waits inside a body",
         "If ( 1 ) {\nwait ( 1 )\nmark ( 1 )\n}\n",
         {"", "", "1", "END"}},
        {"Else inside a body sees the statement before it in the body",
         "If ( 1 ) {\nIf ( 0 ) {\nmark ( 1 )\n}\nElse {\nmark ( 2 )\n}\n}\n",
         {"", "2", "END"}},
        {"an empty block tests its condition again next time round",
         "int i\nWhile ( i < 2 ) {\nIf ( i == 0 ) {\n}\nElse {\nmark ( i )\n}\ninc_i ( i )\n}\n",
         {"", "", "", "", "1", "1", "1", "END"}},
    };
    for (const StepCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Marks.clear();
        Script* s = Load(c.text);
        ASSERT_TRUE(s);
        EXPECT_EQ(Trace(s), c.steps);
    }
}

// Two passes and one failed test make three steps, and the end is then reported again on further
// calls.
TEST_F(ScriptExecTest, WhileCountsUpInTheStepsTheGameTakes)
{
    Script* s = Load("int x\nWhile ( x < 2 ) {\ninc_i ( x )\n}\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(ScriptStep(nullptr, s), 1);
    EXPECT_EQ(Int(s, "x"), 1);
    EXPECT_EQ(ScriptStep(nullptr, s), 1);
    EXPECT_EQ(Int(s, "x"), 2);
    EXPECT_EQ(ScriptStep(nullptr, s), 1); // the test is false: the While is done
    EXPECT_EQ(ScriptStep(nullptr, s), SCRIPT_END);
    EXPECT_EQ(ScriptStep(nullptr, s), SCRIPT_END);
}

// ScriptReset rewinds the top level only. The second reset comes after both Ifs have finished, so
// the inner block starts from its first statement and marks 1 and 2 again.
TEST_F(ScriptExecTest, ResetStartsOverButNestedBlocksResumeAndLocalsKeepTheirValues)
{
    Script* s = Load("int n\ninc_i ( n )\nIf ( 1 ) {\nIf ( 1 ) {\nmark ( 1 )\nmark ( 2 )\n}\n}\n");
    ASSERT_TRUE(s);
    ScriptStep(nullptr, s); // inc_i
    ScriptStep(nullptr, s); // mark 1, the inner If is half done
    EXPECT_EQ(Marks, std::vector<int>{1});
    ScriptReset(s);
    EXPECT_EQ(Run(s), 2); // inc_i, then the inner If goes on with mark 2 and both Ifs end
    EXPECT_EQ(Marks, (std::vector<int>{1, 2}));
    EXPECT_EQ(Int(s, "n"), 2);
    ScriptReset(s);
    Marks.clear();
    Run(s);
    EXPECT_EQ(Marks, (std::vector<int>{1, 2}));
}

// Marks its argument, then writes one more into it.
static int MarkAndBump(void*, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    // Creation and destruction calls are answered before the arguments are touched.
    if (op != SCRIPT_OP_RUN) return 1;
    int32_t* v = static_cast<int32_t*>(ScriptArgGetData(args, 0));
    Marks.push_back(*v);
    *v += 1;
    return 1;
}

// The literal 5 reads 5 on every pass although the command adds one to it, while v goes 5, 6, 7.
// The last 5 shows that inc_i on a literal does not leak into a later statement either.
TEST_F(ScriptExecTest, WritingIntoALiteralChangesNothing)
{
    ASSERT_EQ(ScriptRegisterCommand("markbump", "int", MarkAndBump), 1);
    Script* s = Load("int i\nint v ( 5 )\nWhile ( i < 3 ) {\nmarkbump ( 5 )\nmarkbump ( v )\n"
                     "inc_i ( i )\n}\ninc_i ( 5 )\nmark ( 5 )\n");
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_EQ(Marks, (std::vector<int>{5, 5, 5, 6, 5, 7, 5}));
}

TEST_F(ScriptExecTest, StepAndResetOfNothingAreHarmless)
{
    EXPECT_EQ(ScriptStep(nullptr, nullptr), SCRIPT_END);
    ScriptReset(nullptr);
    Script* none = nullptr;
    ScriptDestroy(nullptr, &none);
    ScriptDestroy(nullptr, nullptr);
}
