/*
 * Feeds script texts to the loader and checks whether they load, what they leave in the Script's
 * statements and locals, and what they mark when run. A large table covers tokens, sections,
 * comments and block syntax, and separate tests cover name length, argument lists, literals,
 * nesting depth and unclosed parentheses. Two kinds of failure are kept apart: some faults make
 * the load return null, while others drop one statement and let parsing go on. Commands have to be
 * registered before the text that uses them is loaded, because names are resolved during the load.
 */
#include "script_testing.h"

using ScriptParserTest = ScriptTest;

struct ParseCase
{
    const char* what;
    std::string text;
    const char* begin; // section markers, or null for a whole file
    const char* end;
    // False means that the load returns null, not that a statement was dropped.
    bool loads;
    // Compared only for a script that loads, so rows that are refused leave it empty.
    std::vector<int> marks; // what the script marks when run to its end
};

// This sits just past the token limit: 255 characters end the parse as if the file stopped there,
// and 254, made with substr(1), still form an ordinary word. The first case therefore loads with
// the earlier mark, and the second fails as an unknown word.
static const std::string Long255(255, 'w');

TEST_F(ScriptParserTest, TokenRulesAndGrammar)
{
    // Some rows need a second look. In "inc_i x" followed by "mark ( 1 )", inc_i searches ahead
    // for a parenthesis and takes the one after mark, so the script loads but marks nothing. In
    // "global int", line feed, "abc", the letter a is lost with the type, and the next name read
    // is bc, which is the global that gets 4. "mark )" counts as an empty argument text just as
    // "mark ( )" does, so both mark 0.
    const ParseCase cases[] = {
        {"declaration then assignment",
         "int x\nx ( 3 )\nmark ( x )\n",
         nullptr,
         nullptr,
         true,
         {3}},
        {"a '(' token assigns to the variable declared last",
         "int x ( 5 )\nmark ( x )\n",
         nullptr,
         nullptr,
         true,
         {5}},
        {"a '(' token assigns to a global declared last",
         "int x\nglobal int g\n( 4 )\nmark ( g )\n",
         nullptr,
         nullptr,
         true,
         {4}},
        {"a '(' with nothing declared fails", "( 4 )\n", nullptr, nullptr, false, {}},
        {"a name joined to its parenthesis is another word",
         "int x\nx( 2 )\n",
         nullptr,
         nullptr,
         false,
         {}},
        {"a last token without a blank after it is never read",
         "int x\nIf ( 1 ) {\nmark ( 1 )\n}",
         nullptr,
         nullptr,
         false,
         {}},
        {"the same with a line feed loads",
         "int x\nIf ( 1 ) {\nmark ( 1 )\n}\n",
         nullptr,
         nullptr,
         true,
         {1}},
        {"a word that means nothing fails a whole file",
         "mark ( 1 )\nnonsense\n",
         nullptr,
         nullptr,
         false,
         {}},
        {"a section skips what comes before its marker and words that mean nothing",
         "nonsense mark ( 9 )\n[s_begin]\nmark ( 1 )\nnonsense\nmark ( 2 )\n[s_end]\nmark ( 3 )\n",
         "[s_begin]",
         "[s_end]",
         true,
         {1, 2}},
        {"section markers are compared with case",
         "[S_BEGIN]\nmark ( 1 )\n[s_end]\n",
         "[s_begin]",
         "[s_end]",
         false,
         {}},
        {"a section without its end marker fails",
         "[s_begin]\nmark ( 1 )\n",
         "[s_begin]",
         "[s_end]",
         false,
         {}},
        {"a section that is not there fails", "mark ( 1 )\n", "[s_begin]", "[s_end]", false, {}},
        {"a comment runs to the end of its line",
         "// mark ( 1 )\nmark ( 2 ) // mark ( 3 )\n",
         nullptr,
         nullptr,
         true,
         {2}},
        {"a comment alone on its line leaves the next line",
         "//\nmark ( 2 )\n",
         nullptr,
         nullptr,
         true,
         {2}},
        {"// joined to a word is no comment", "//mark ( 1 )\n", nullptr, nullptr, false, {}},
        {"a command without parentheses takes the next ones",
         "int x\ninc_i x\nmark ( 1 )\n",
         nullptr,
         nullptr,
         true,
         {}},
        {"words before a block's brace are skipped",
         "If ( 1 ) junk {\nmark ( 1 )\n}\n",
         nullptr,
         nullptr,
         true,
         {1}},
        {"words inside a block that mean nothing are skipped",
         "If ( 1 ) {\njunk mark ( 1 )\n}\n",
         nullptr,
         nullptr,
         true,
         {1}},
        {"keywords ignore case",
         "if ( 1 ) {\nmark ( 1 )\n}\nELSE {\nmark ( 2 )\n}\n",
         nullptr,
         nullptr,
         true,
         {1}},
        {"a command's first letter keeps its case",
         "int x\nInc_i ( x )\n",
         nullptr,
         nullptr,
         false,
         {}},
        {"the rest of a command's name ignores case",
         "int x\ninc_I ( x )\nmArK ( x )\n",
         nullptr,
         nullptr,
         true,
         {1}},
        {"variable names keep their case", "int x\nX ( 1 )\n", nullptr, nullptr, false, {}},
        {"an overlong token ends the parse as the end of the file does",
         "mark ( 1 )\n" + Long255 + "\nmark ( 2 )\n",
         nullptr,
         nullptr,
         true,
         {1}},
        {"a token one shorter is an ordinary word",
         "mark ( 1 )\n" + Long255.substr(1) + "\n",
         nullptr,
         nullptr,
         false,
         {}},
        {"a statement without any parenthesis is dropped",
         "mark ( 1 )\nmark\n",
         nullptr,
         nullptr,
         true,
         {1}},
        {"a block without its closing brace fails the load",
         "If ( 1 ) {\nmark ( 1 )\n",
         nullptr,
         nullptr,
         false,
         {}},
        {"a stray closing brace means nothing in a whole file",
         "mark ( 1 )\n}\n",
         nullptr,
         nullptr,
         false,
         {}},
        {"global needs a type", "global nothing x\n", nullptr, nullptr, false, {}},
        {"the type after global stops at a space only: a line feed takes a letter",
         "global int\nabc\nbc ( 4 )\nmark ( bc )\n",
         nullptr,
         nullptr,
         true,
         {4}},
        {"Windows line ends read as in the game",
         "int x\r\nx ( 6 )\r\nmark ( x )\r\n",
         nullptr,
         nullptr,
         true,
         {6}},
        {"CRLF section markers match",
         "[a_begin]\r\nmark ( 1 )\r\n[a_end]\r\n",
         "[a_begin]",
         "[a_end]",
         true,
         {1}},
        {"text after the last argument is ignored",
         "mark ( 7, 8, 9 )\n",
         nullptr,
         nullptr,
         true,
         {7}},
        {"a literal that is no number reads 0",
         "mark ( abc )\nmark ( 12abc )\n",
         nullptr,
         nullptr,
         true,
         {0, 12}},
        {"a parenthesis inside quotes still ends the text",
         "string s\ns ( \"a)b\" )\nmark ( 1 )\n",
         nullptr,
         nullptr,
         false,
         {}},
        {"an empty text gives one value from an empty word",
         "mark ( )\nmark )\n",
         nullptr,
         nullptr,
         true,
         {0, 0}},
        {"an empty file loads and runs nothing", "", nullptr, nullptr, true, {}},
    };
    // All rows share one registry, so the globals g and bc stay known to the rows after them. A
    // new row that needs an unknown name has to avoid both. The row "( 4 )" still fails although g
    // exists by then: the variable declared last is not carried from one load to the next.
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Marks.clear();
        Script* s = Load(c.text, c.begin, c.end);
        // A plain expectation, so one wrong row does not keep the others from being checked.
        EXPECT_EQ(s != nullptr, c.loads);
        if (!s) continue;
        Run(s);
        EXPECT_EQ(Marks, c.marks);
    }
}

// The two statements are the If and the last mark. The declarations of a, inner and f add none,
// and the assignment of 3 to inner belongs to the If's body. A variable declared inside a block
// can be used after it, so mark reads 3.
TEST_F(ScriptParserTest, DeclarationsCostNoStepAndLiveInTheWholeScript)
{
    Script* s = Load("int a\nIf ( 1 ) {\nint inner ( 3 )\n}\nmark ( inner )\nfloat f\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->statements.size(), 2u);
    EXPECT_EQ(s->locals.size(), 3u);
    Run(s);
    EXPECT_EQ(Marks, std::vector<int>{3});
}

TEST_F(ScriptParserTest, ALongNameKeepsFiftyCharactersAndTheRestIsTheNextToken)
{
    // Sixty characters in all: fifty are kept as the name, and "restrestre" is read as a word of
    // its own. A section skips such a word, which is why the first load succeeds.
    std::string name60(50, 'n');
    name60 += "restrestre";
    Script* s = Load("[a_begin]\nint " + name60 + "\n[a_end]\n", "[a_begin]", "[a_end]");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->locals.size(), 1u);
    EXPECT_EQ(s->locals[0]->name, std::string(50, 'n'));
    // In a whole file the ten left over mean nothing.
    EXPECT_EQ(Load("int " + name60 + "\n"), nullptr);
}

static std::vector<std::string> PairSeen;

// Writes each run as text|number, so that one string shows how the argument list was split.
static int Pair(void*, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    if (op == SCRIPT_OP_RUN)
        PairSeen.push_back(std::string(ScriptArgGetText(args, 0)) + "|" +
                           std::to_string(*static_cast<int32_t*>(ScriptArgGetData(args, 1))));
    return 1;
}

// The four calls cover a comma inside quotes, a blank before the comma, a string variable in place
// of a literal, and no blanks inside the parentheses. The variable t gives its value, "var", and
// not its name.
TEST_F(ScriptParserTest, ArgumentsFollowTheSpec)
{
    PairSeen.clear();
    ASSERT_EQ(ScriptRegisterCommand("pair", "string, int", Pair), 1);
    Script* s = Load("string t ( \"var\" )\n"
                     "pair ( \"a, b\", 5 )\n"
                     "pair ( \"x\" , 6 )\n"
                     "pair ( t, 7 )\n"
                     "pair (\"q\",8)\n");
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_EQ(PairSeen, (std::vector<std::string>{"a, b|5", "x|6", "var|7", "q|8"}));
}

// A short argument list costs the statement but not the script: the load succeeds, the mark added
// to each text survives, and one log entry is written.
TEST_F(ScriptParserTest, AStatementShortOfArgumentsIsRefusedAndLogged)
{
    const struct
    {
        const char* text;
        // The name expected in the log: the command, or the variable when the statement is an
        // assignment.
        const char* name;
    } cases[] = {
        {"int x\nadd_i ( x, 1 )\n", "add_i"},             // two of three
        {"int x\nfloat f\nadd_i ( x, f, 1 )\n", "add_i"}, // a float variable stops the list
        {"string s\nstrcat ( s, 5 )\n", "strcat"},        // a string takes only quotes
        {"vector v\nv ( 1 )\n", "v"},                     // an assignment short of its spec
        {"vector v\nv ( 1 2 )\n", "v"},                   // the blank eats the 2
        {"file f\nint n\nfile_print_int ( 5, n )\n", "file_print_int"}, // no literal for a type
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // SetUp clears the log once per test, but the count of 1 below is meant for each text.
        ErrorLogClear();
        Script* s = Load(std::string(c.text) + "mark ( 1 )\n");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->statements.size(), 1u); // only the mark is left
        ASSERT_EQ(ErrorLogCount(), 1);
        EXPECT_STREQ(ErrorLogContext(0), "Script Too Few Arguments");
        EXPECT_STREQ(ErrorLogMessage(0), c.name);
    }
}

// The parameter decides how a literal is read, not the way it is written: 5 becomes 5.0 for a
// float, and 7.9 is cut to 7 for an int, not rounded. 99999999999 does not fit in 32 bits and
// stops at INT32_MAX, 2147483647, instead of wrapping.
TEST_F(ScriptParserTest, LiteralsTakeTheKindOfTheirParameter)
{
    Script* s = Load("float f\nf ( 5 )\nfloat g ( 2.5 )\nint i ( 7.9 )\nint j ( -3 )\n"
                     "int big ( 99999999999 )\nstring q ( \"quoted\" )\n");
    ASSERT_TRUE(s);
    // Assignments are statements, so the variables hold these values only after the run.
    Run(s);
    EXPECT_EQ(Float(s, "f"), 5.0f);
    EXPECT_EQ(Float(s, "g"), 2.5f);
    EXPECT_EQ(Int(s, "i"), 7);
    EXPECT_EQ(Int(s, "j"), -3);
    EXPECT_EQ(Int(s, "big"), INT32_MAX);
    EXPECT_EQ(Str(s, "q"), "quoted");
}

TEST_F(ScriptParserTest, AMissingFileLoadsNothing)
{
    // Calls ScriptLoad directly, because the Load helper would create the file first.
    EXPECT_EQ(ScriptLoad(nullptr, (m_dir / "none.scn").c_str(), nullptr, nullptr), nullptr);
}

TEST_F(ScriptParserTest, NestingTooDeepIsRefusedAndLogged)
{
    // Builds depth Ifs inside each other around one mark and closes every one, so nothing but the
    // depth can make the load fail.
    auto nested = [](int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "If ( 1 ) {\n";
        text += "mark ( 1 )\n";
        for (int i = 0; i < depth; ++i) text += "}\n";
        return text;
    };
    // The limit is inclusive: exactly SCRIPT_DEPTH_MAX levels load and run without a log entry,
    // and one more level returns null.
    Script* s = Load(nested(SCRIPT_DEPTH_MAX));
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_EQ(Marks, std::vector<int>{1});
    EXPECT_EQ(ErrorLogCount(), 0);
    EXPECT_EQ(Load(nested(SCRIPT_DEPTH_MAX + 1)), nullptr);
    ASSERT_EQ(ErrorLogCount(), 1);
    EXPECT_STREQ(ErrorLogContext(0), "Script Nesting Too Deep");
}

// The declaration of x matters: without a variable declared before it, a leftover "(" would fail
// the whole load instead of being dropped. Of the 20001 marks only the first has its closing
// parenthesis, so one statement remains.
TEST_F(ScriptParserTest, StatementsThatNeverFindTheirParenthesisAreDropped)
{
    // Each "(" left behind is an assignment to x that finds no ')' either.
    std::string text = "int x\nmark ( 1 )\n";
    for (int i = 0; i < 20000; ++i) text += "mark (\n";
    // Placed last, so that y is declared only if the parser got past all the broken lines.
    text += "int y\n";
    Script* s = Load(text);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->statements.size(), 1u);
    EXPECT_EQ(s->locals.size(), 2u); // parsing went on after every dropped statement
}
