#include "script_testing.h"

using ScriptConditionTest = ScriptTest;

struct ConditionCase
{
    const char* setup; // declarations of the script whose variables the condition reads
    const char* condition;
    bool truth;
};

TEST_F(ScriptConditionTest, EvaluatesAsTheGameDoes)
{
    const ConditionCase cases[] = {
        {"int x ( 5 )", "x > 3", true},
        {"int x ( 3 )", "x > 3", false},
        {"int x ( 3 )", "x >= 3", true},
        {"int x ( 3 )", "x <= 2", false},
        {"int x ( 3 )", "x != 3", false},
        {"int x ( 0 )", "x", false},
        {"int x ( -1 )", "x", true},
        {"string s ( \"ab\" )", "s == \"ab\"", true},
        {"string s ( \"ab\" )", "\"ab\" == s", true},
        {"string s ( \"ab\" )", "s != \"ab\"", false},
        {"string s", "s", false},
        {"string s ( \"abc\" )", "s == 3", true}, // a string against a number is its length
        {"string s ( \"abc\" )", "2 < s", true},
        {"string s ( \"abc\" )", "s == 3.0", true},
        {"float f ( 2.7 )", "f == 2", false}, // the int on the right becomes 2.0
        {"float f ( 2.7 )", "2 == f", true},  // the float on the right is cut to 2
        {"float f ( -2.7 )", "-2 == f", true},
        {"float f ( 0.5 )", "f", true},
        {"float f", "f", false},
        {"int x", "0.0", false},
        {"int x", "0.25", true},
        {"int x", "\"\"", false},
        {"int x", "\"0\"", true},
        {"int x", "1 < 2 < 0", false}, // the second comparison compares 1 with 0
        {"int x", "1 < 2 < 2", true},
        {"int x", "1 == 1 && 2 == 2", true},
        {"int x", "1 == 1 && 2 == 3", false},
        {"int x", "1 == 2 || 2 == 3 || 3 == 3", true},
        {"int x", "1 == 2 || 2 == 3 || 3 == 4", false},
        {"int x", "\"ab\" < \"abc\"", true}, // a prefix is less
        {"int x", "\"b\" > \"abc\"", true},
        {"int x", "\"\xE9\" > \"a\"", true}, // bytes compare unsigned
        {"int x ( 1 )", "x\t>\t3", true},    // a tab swallows the operator: "x" then "3"
        {"int x", "", false},                // one operand from an empty word
        {"int x", "1 2", true},              // operands left over are dropped: 2
        {"int x", "  x   ==   0  ", true},
        {"int x ( 2 )", "x == 2.5", true},  // the float on the right is cut to 2
        {"int x ( 2 )", "2.5 == x", false}, // the int on the right becomes 2.0
        {"vector v ( 0.0, 2.0 )", "v", false},
        {"vector v ( 1.0, 2.0 )", "v", true},
        {"file o", "o", false},
        {"float n ( 0 )\ndiv_f ( n, n, n )", "n", true}, // NaN counts as true
        {"float n ( 0 )\ndiv_f ( n, n, n )", "n == n", false},
        {"float n ( 0 )\ndiv_f ( n, n, n )", "n < 1", true}, // a comparison with NaN is "less"
        {"float n ( 0 )\ndiv_f ( n, n, n )", "n >= 1", false},
    };
    for (const ConditionCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.setup) + " / " + c.condition);
        Marks.clear();
        Script* s = Load(std::string(c.setup) + "\nIf ( " + c.condition +
                         " ) {\nmark ( 1 )\n}\nElse {\nmark ( 0 )\n}\n");
        ASSERT_TRUE(s);
        Run(s);
        EXPECT_EQ(Marks, std::vector<int>{c.truth ? 1 : 0});
    }
}

// The tree as text, with every node in parentheses.
static std::string Shape(const ScriptExpr* n)
{
    static const char* const ops[] = {"", "<", ">", "<=", ">=", "!=", "==", "||", "&&"};
    if (!n) return "?";
    if (n->op == 0) return std::to_string(n->value.i);
    return "(" + Shape(n->left) + ops[n->op] + Shape(n->right) + ")";
}

TEST_F(ScriptConditionTest, GroupsWithoutPrecedence)
{
    const struct
    {
        const char* text;
        const char* shape;
    } cases[] = {
        {" 1 < 2 ", "(1<2)"},
        {" 1 < 2 > 3 ", "((1<2)>3)"},
        {" 1 < 2 > 3 == 4 ", "((1<2)>(3==4))"},
        {" 1 < 2 > 3 == 4 != 5 ", "((1<2)>((3==4)!=5))"},
        {" 1 < 2 > 3 == 4 != 5 && 6 ", "((1<2)>((3==4)!=(5&&6)))"},
        {" 1 == 1 || 2 == 2 || 3 == 3 ", "((1==1)||((2==2)||(3==3)))"},
        {" 7 ", "7"},
    };
    std::vector<ScriptVariable*> none;
    for (const auto& c : cases)
    {
        bool whole;
        ScriptExpr* e = _ScriptExprCreate(c.text, none, &whole);
        EXPECT_TRUE(whole) << c.text;
        EXPECT_EQ(Shape(e), c.shape) << c.text;
        _ScriptExprDestroy(e);
    }
}

TEST_F(ScriptConditionTest, AnOperatorWithoutItsOperandsIsRefused)
{
    const char* bad[] = {"== 1", "1 ==", "1 == == 2", "&&", "1 < 2 ||"};
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        std::vector<ScriptVariable*> none;
        bool whole;
        _ScriptExprDestroy(_ScriptExprCreate(text, none, &whole));
        EXPECT_FALSE(whole);

        ErrorLogClear();
        Marks.clear();
        Script* s = Load(std::string("If ( ") + text + " ) {\nmark ( 1 )\n}\nmark ( 2 )\n");
        ASSERT_TRUE(s);
        Run(s);
        EXPECT_EQ(Marks, std::vector<int>{2});
        ASSERT_EQ(ErrorLogCount(), 1);
        EXPECT_STREQ(ErrorLogContext(0), "Script Bad Condition");
    }
}

TEST_F(ScriptConditionTest, AConditionTooDeepToEvaluateIsRefused)
{
    std::string chain = "1";
    for (int i = 0; i < 2000; ++i) chain += " || 1";
    Script* s = Load("If ( " + chain + " ) {\nmark ( 1 )\n}\nmark ( 2 )\n");
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_EQ(Marks, std::vector<int>{2});
}
