/*
 * Checks how commands, types and globals are registered and looked up, and what their handlers are
 * called with. Handlers receive an operation code and do their work by it, so the test handlers
 * here either record their calls in Seen or refuse creation to show the consequences. The registry
 * is one shared state between ScriptInit and ScriptShutdown: the fixture starts it for each test,
 * and scripts loaded in the same test see the same globals. Registration has to come before the
 * load of a script that uses the name.
 */
#include "script_testing.h"

#include <cstring>

using ScriptRegistryTest = ScriptTest;

TEST_F(ScriptRegistryTest, NamesMatchTheirFirstCharacterExactlyAndTheRestWithoutCase)
{
    const struct
    {
        const char* name;
        bool found;
    } cases[] = {
        {"inc_i", true},  {"inc_I", true}, {"INC_i", false},    {"Inc_i", false},
        {"INC_I", false}, {"", false},     {"\xC3nc_i", false}, {"inc_ii", false},
    };
    for (const auto& c : cases)
    {
        ScriptRef ref;
        EXPECT_EQ(_ScriptFindCommand(c.name, &ref), c.found) << c.name;
        // The index has to agree with the return value: it is negative after a failed lookup.
        EXPECT_EQ(ref.index >= 0, c.found) << c.name;
    }
    // Type names follow the same rule as commands: the first letter is exact, the rest ignores
    // case.
    ScriptRef ref;
    EXPECT_TRUE(_ScriptFindType("iNT", &ref));
    EXPECT_FALSE(_ScriptFindType("Int", &ref));
}

// Differs visibly from the core int: values start at 99, and an assignment is answered with 1 but
// changes nothing. The handler owns the data, allocating it on create and deleting it on destroy.
static int OtherIntType(void*, ScriptVariable* v, int op, void*)
{
    if (op == SCRIPT_TYPEOP_CREATE) ScriptVarSetData(v, new int32_t(99));
    if (op == SCRIPT_TYPEOP_DESTROY) delete static_cast<int32_t*>(ScriptVarGetData(v));
    return 1;
}

// A repeated registration reports success but is ignored, and "inc_I" counts as a repeat of inc_i.
// With the late handlers x would stay at 99 and Marks would not be empty; with the first ones it
// is 5 + 1 = 6.
TEST_F(ScriptRegistryTest, ASecondRegistrationOfANameKeepsTheFirst)
{
    EXPECT_EQ(ScriptRegisterType("int", 4, "int", OtherIntType), 1);
    EXPECT_EQ(ScriptRegisterCommand("inc_I", "int", TestMark), 1);
    Script* s = Load("int x ( 5 )\ninc_i ( x )\n");
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_EQ(Int(s, "x"), 6); // the core int and inc_i, not the late handlers
    EXPECT_TRUE(Marks.empty());
}

TEST_F(ScriptRegistryTest, ASpecNamingNoRegisteredTypeIsRefused)
{
    // Refused are unknown types in either position, an empty spec and a missing comma. This loop
    // has to run before vector3 is registered below, since "string, vector3" is accepted from then
    // on.
    const char* refused[] = {"vector3", "string, vector3", "", "int int", "int, nosuch"};
    for (const char* spec : refused)
    {
        EXPECT_EQ(ScriptRegisterCommand("cmd", spec, TestMark), 0) << spec;
        ScriptRef ref;
        EXPECT_FALSE(_ScriptFindCommand("cmd", &ref)) << spec;
    }
    // The basic words of a spec ignore case even in their first letter, unlike registered names.
    EXPECT_EQ(ScriptRegisterType("vector3", 12, "float, FLOAT, Float", OtherIntType), 1);
    EXPECT_EQ(ScriptRegisterCommand("cmd", "string, vector3", TestMark), 1);
    ScriptRef ref;
    ASSERT_TRUE(_ScriptFindCommand("cmd", &ref));
    const ScriptCommandEntry* e = _ScriptCommandAt(ref);
    ASSERT_EQ(e->spec.size(), 2u);
    EXPECT_EQ(e->spec[0].kind, SCRIPT_ARG_STRING);
    EXPECT_EQ(e->spec[1].kind, SCRIPT_ARG_TYPE);
    // A refused type leaves nothing behind.
    EXPECT_EQ(ScriptRegisterType("broken", 4, "nosuch", OtherIntType), 0);
    EXPECT_FALSE(_ScriptFindType("broken", &ref));
}

// A name can have 51 characters at most, and one that starts with a byte outside ASCII is refused.
TEST_F(ScriptRegistryTest, NamesWithoutABucketOrTooLongAreRefused)
{
    EXPECT_EQ(ScriptRegisterCommand("\xE9t\xE9", "int", TestMark), 0);
    EXPECT_EQ(ScriptRegisterCommand(std::string(52, 'a').c_str(), "int", TestMark), 0);
    EXPECT_EQ(ScriptRegisterCommand(std::string(51, 'a').c_str(), "int", TestMark), 1);
}

// Records what the handlers were given.
static std::vector<std::string> Seen;

// Each call becomes one line: the operation, whether the owner arrived intact, and on a run the
// kind and variable name of each argument, with "-" for a literal. "=" precedes the data of a
// string literal, and "~" the text of another argument that has one.
static int Probe(void* owner, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    std::string line = std::to_string(op) + (owner == &Seen ? " owner" : " other");
    if (op == SCRIPT_OP_RUN)
    {
        for (int i = 0; i < ScriptArgCount(args); ++i)
        {
            std::string name;
            bool named = ScriptArgGetVarName(args, i, name);
            line += " " + std::to_string(ScriptArgGetKind(args, i)) + ":" + (named ? name : "-");
            if (ScriptArgGetKind(args, i) == SVK_STRING)
                line += std::string("=") + static_cast<const char*>(ScriptArgGetData(args, i));
            else if (const char* t = ScriptArgGetText(args, i))
                line += std::string("~") + t;
        }
        // One past the last argument is a valid question and gives no kind and no data.
        EXPECT_EQ(ScriptArgGetKind(args, ScriptArgCount(args)), SVK_NONE);
        EXPECT_EQ(ScriptArgGetData(args, ScriptArgCount(args)), nullptr);
    }
    Seen.push_back(line);
    return 1;
}

TEST_F(ScriptRegistryTest, HandlersGetTheOwnerUnchangedAndTheirArguments)
{
    Seen.clear();
    ASSERT_EQ(ScriptRegisterCommand("probe", "string, int, string", Probe), 1);
    std::string path = m_dir / "p.txt";
    WriteFile(path, "string s ( \"hey\" )\nprobe ( \"a, b\", 5, s )\n");
    // The Load helper passes a null owner, so this script is loaded directly and has to be
    // destroyed here as well.
    Script* s = ScriptLoad(&Seen, path.c_str(), nullptr, nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(ScriptStep(&Seen, s), 1);
    EXPECT_EQ(ScriptStep(&Seen, s), 1);
    EXPECT_EQ(ScriptStep(&Seen, s), SCRIPT_END);
    // Comes before the comparison because the "2 owner" line is written during destruction.
    ScriptDestroy(&Seen, &s);
    EXPECT_EQ(Seen,
              (std::vector<std::string>{"0 owner", "1 owner 4:-=a, b 2:- 1:s~hey", "2 owner"}));
}

static int Refuse(void*, ScriptCommandInstance*, int op, ScriptArgs*)
{
    Seen.push_back("refuse " + std::to_string(op));
    return op == SCRIPT_OP_CREATE ? 0 : 1;
}

static int RefusedType(void*, ScriptVariable*, int op, void*)
{
    Seen.push_back("type " + std::to_string(op));
    return op == SCRIPT_TYPEOP_CREATE ? 0 : 1;
}

TEST_F(ScriptRegistryTest, RefusedCreationsLeaveAStatementThatDoesNothingOrNoVariable)
{
    Seen.clear();
    ASSERT_EQ(ScriptRegisterCommand("refuse", "int", Refuse), 1);
    ASSERT_EQ(ScriptRegisterType("nothing", 4, "int", RefusedType), 1);
    Script* s = Load("refuse ( 1 )\nmark ( 2 )\nnothing n\n");
    ASSERT_TRUE(s);
    // Both handlers are called once more straight after refusing creation, so a handler must cope
    // with that call when it has set nothing up. The check stands before Run, so all four calls
    // come from the load.
    EXPECT_EQ(Seen, (std::vector<std::string>{"refuse 0", "refuse 2", "type 0", "type 3"}));
    EXPECT_EQ(s->locals.size(), 0u);
    EXPECT_EQ(Run(s), 2); // the refused statement still costs its step
    EXPECT_EQ(Marks, std::vector<int>{2});
    // The dropped declaration leaves its name unknown.
    EXPECT_EQ(Load("nothing n\nn ( 1 )\n"), nullptr);
}

TEST_F(ScriptRegistryTest, GlobalsAreSharedByLaterScriptsAndKeepTheFirstDeclaration)
{
    Script* a = Load("global int g\ng ( 7 )\n");
    ASSERT_TRUE(a);
    Run(a);
    Script* b = Load("global int g\ninc_i ( g )\n");
    ASSERT_TRUE(b);
    // Read before b has run: the second declaration found the existing g and left its 7 alone.
    EXPECT_EQ(Int(b, "g"), 7);
    Run(b);
    EXPECT_EQ(Int(a, "g"), 8);
    EXPECT_EQ(ScriptReg->globals.size(), 1u);
    Script* c = Load("inc_i ( g )\n"); // no declaration needed
    ASSERT_TRUE(c);
    Run(c);
    EXPECT_EQ(Int(c, "g"), 9);
}

static int GlobalDestroyed;

static int CountingType(void* owner, ScriptVariable* v, int op, void*)
{
    if (op == SCRIPT_TYPEOP_CREATE) ScriptVarSetData(v, new int32_t(0));
    if (op == SCRIPT_TYPEOP_DESTROY)
    {
        // The fixture destroys scripts with a null owner too, so a global wrongly destroyed along
        // with its script would also be counted.
        if (owner == nullptr) ++GlobalDestroyed;
        delete static_cast<int32_t*>(ScriptVarGetData(v));
    }
    return 1;
}

TEST_F(ScriptRegistryTest, GlobalsOutliveTheirScriptsUntilShutdown)
{
    GlobalDestroyed = 0;
    ASSERT_EQ(ScriptRegisterType("counted", 4, "int", CountingType), 1);
    Script* s = Load("global counted c\n");
    ASSERT_TRUE(s);
    // Destroy also takes the script off the fixture's list, so TearDown does not touch it after
    // the shutdown below.
    Destroy(s);
    EXPECT_EQ(GlobalDestroyed, 0);
    EXPECT_GE(_ScriptFindGlobal("c"), 0);
    ScriptShutdown();
    EXPECT_EQ(GlobalDestroyed, 1);
    ScriptShutdown(); // a second shutdown does nothing
    // Shows that the registry can start again after a shutdown, and leaves it started as SetUp
    // did.
    ASSERT_EQ(ScriptInit(), 1);
}
