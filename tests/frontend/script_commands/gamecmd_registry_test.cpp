// The game's registration: the four types and the 54 commands in their order
// with their exact specs, each accepted by the parser with arguments of its spec
// and refused with one argument short or of the wrong kind.
#include "frontend/frontend_testing.h"

#include <cstring>
#include <sstream>

namespace
{

// Holds the expected tables of script types and commands and checks the game's registration
// against them. The first test compares names and specs entry by entry with what GameScriptTypes
// and GameScriptCommands return. The second turns each spec into script text: Split cuts it into
// kinds, VarFor picks a declared variable for each kind, and the call built from them goes through
// Load. Acceptance and refusal are read from the error log, which is cleared before each load, so
// a count belongs to one script. These scripts are parsed but not run.
const GameScriptEntry kTypes[] = {
    {"vector3", "float, float, float"},
    {"entityid", "string"},
    {"image", "string, float, float, float, float, int, int, int, int"},
    {"dialog", "string, float, float, float, float"},
};

// Compared by index, so a command added, moved or given another spec in the game's table needs the
// same change at the same place here. The specs also drive the generated calls below, where each
// must name at least one argument because kinds[0] is read.
const GameScriptEntry kCommands[] = {
    {"vector3getx", "float, vector3"},
    {"vector3gety", "float, vector3"},
    {"vector3getz", "float, vector3"},
    {"vector3set", "vector3, vector3"},
    {"targetget", "string, vector3"},
    {"targetset", "string, vector3"},
    {"targetadd", "string, vector3"},
    {"viewsetloc", "vector3"},
    {"viewsettarget", "vector3"},
    {"viewsetdelay", "float"},
    {"viewmoveloc", "vector3"},
    {"viewmovetarget", "vector3"},
    {"viewfollowwaypoint", "string, int, float, int"},
    {"entityavailable", "string, int"},
    {"entitygettypename", "string, string"},
    {"entitygetsubtypename", "string, string"},
    {"entitypolldeath", "string"},
    {"entitysetwp", "string, string, string, int"},
    {"entityiswpdone", "string, int"},
    {"entitysetobjstate", "string, int"},
    {"entityisobjstateend", "string, int"},
    {"entitysetdir", "string, string"},
    {"entitysetbehavior", "string, int"},
    {"creaturehit", "string, int"},
    {"creaturesethitpoint", "string, int"},
    {"creatureteleport", "string, string"},
    {"kivkivonplaylist", "string, int"},
    {"kivkivcurrentteleport", "string"},
    {"kivkivcurrentset", "string"},
    {"kivkivcurrentgettypename", "string"},
    {"kivkivaddtoplaylist", "string"},
    {"kivkivdetachandspawnbaby", "string"},
    {"objectactivate", "string, int"},
    {"objectisactive", "string, int"},
    {"platformsetwpmode", "string, string"},
    {"platformwpbackward", "string, int"},
    {"platformiswpbackward", "string, int"},
    {"triggergetentity", "string"},
    {"menuactivate", "string"},
    {"menuisavailable", "string, int"},
    {"maploadcloud", "string, float, int"},
    {"mapload", "string, string, float, int"},
    {"setstagelevel", "int, int"},
    {"setworldscene", "string"},
    {"wait", "float"},
    {"waitbtn", "float"},
    {"goaladd", "int"},
    {"loadcreditsscene", "int"},
    {"worldsetmusic", "string"},
    {"imagesetstatus", "image, int"},
    {"dialogsetfont", "dialog, string, float, int"},
    {"dialogopen", "dialog, int"},
    {"dialogsettext", "dialog, string"},
    {"dialogsettextclr", "dialog, int, int, int"},
};

// Cuts at commas and strips leading blanks, so "string, int" gives "string" and "int". Trailing
// blanks would stay and keep a word from matching in VarFor.
std::vector<std::string> Split(const char* spec)
{
    std::vector<std::string> words;
    std::stringstream in(spec);
    std::string w;
    while (std::getline(in, w, ','))
    {
        // For a word of blanks alone the search gives npos, and erasing that many characters
        // simply empties it.
        w.erase(0, w.find_first_not_of(' '));
        words.push_back(w);
    }
    return words;
}

// A variable of each kind a spec names, and one that fits none of the others.
const char* const kDeclarations = "int vi\nfloat vf\nstring vs\nvector3 vv\nimage vm\ndialog vd\n"
                                  "entityid ve\n";
// Any kind not listed falls through to the dialog variable, so a new type used in a command's spec
// needs its own line here and a variable in kDeclarations.
std::string VarFor(const std::string& kind)
{
    if (kind == "int") return "vi";
    if (kind == "float") return "vf";
    if (kind == "string") return "vs";
    if (kind == "vector3") return "vv";
    if (kind == "image") return "vm";
    return "vd";
}
// The dialog variable is the usual misfit, but it would be right for a dialog, so that kind gets
// the entityid instead, as int does. This works while no command's spec takes an entityid.
std::string WrongVarFor(const std::string& kind)
{
    return kind == "dialog" || kind == "int" ? "ve" : "vd";
}

// Fills the handler parameter in registrations that are expected to be repeats or refused, so its
// result plays no part in the checks.
int NoCommand(void*, ScriptCommandInstance*, int, ScriptArgs*)
{
    return 1;
}
int NoType(void*, ScriptVariable*, int, void*)
{
    return 1;
}

using GameScriptRegistryTest = FrontendTest;

// The counts are asserted before the loops because those index the game's tables up to 4 and 54,
// and a shorter table would be read past its end.
TEST_F(GameScriptRegistryTest, TheTablesHoldTheFourTypesAndThe54CommandsInOrder)
{
    ASSERT_EQ(GAMESCRIPT_TYPE_COUNT, 4);
    ASSERT_EQ(GAMESCRIPT_COMMAND_COUNT, 54);
    ASSERT_EQ(std::size(kCommands), 54u);
    const GameScriptEntry* types = GameScriptTypes();
    for (int i = 0; i < 4; ++i)
    {
        // Compares the characters, since the two tables hold separate pointers.
        EXPECT_STREQ(types[i].name, kTypes[i].name) << i;
        EXPECT_STREQ(types[i].spec, kTypes[i].spec) << i;
    }
    const GameScriptEntry* commands = GameScriptCommands();
    for (int i = 0; i < 54; ++i)
    {
        EXPECT_STREQ(commands[i].name, kCommands[i].name) << i;
        EXPECT_STREQ(commands[i].spec, kCommands[i].spec) << i;
    }
}

// Works in three stages: registering known names again, loading generated calls for each command,
// and loading assignments to the types' variables.
TEST_F(GameScriptRegistryTest, EveryTypeAndCommandIsRegisteredWithItsSpec)
{
    // A second registration of a name answers 1 and changes nothing, even with a spec that
    // names no type; a name not registered would be refused.
    for (const GameScriptEntry& t : kTypes)
        EXPECT_EQ(ScriptRegisterType(t.name, 16, "nosuchtype", NoType), 1) << t.name;
    for (const GameScriptEntry& c : kCommands)
        EXPECT_EQ(ScriptRegisterCommand(c.name, "nosuchtype", NoCommand), 1) << c.name;
    // The control for the loops above: the same bad spec under a new name gives 0, so their 1
    // comes from the name being known.
    EXPECT_EQ(ScriptRegisterCommand("notagamecommand", "nosuchtype", NoCommand), 0);

    for (const GameScriptEntry& c : kCommands)
    {
        std::vector<std::string> kinds = Split(c.spec);
        std::vector<std::string> vars;
        for (const std::string& k : kinds) vars.push_back(VarFor(k));
        // Builds one statement: for entityavailable, {"vs", "vi"} gives "entityavailable ( vs, vi
        // )", and an empty list gives "entityavailable ( )".
        auto call = [&](const std::vector<std::string>& v)
        {
            std::string text = std::string(c.name) + " (";
            for (size_t i = 0; i < v.size(); ++i) text += (i ? ", " : " ") + v[i];
            return text + " )\n";
        };
        ErrorLogClear();
        // Correct arguments must give a script and also leave the log empty, so a statement that
        // was dropped with a message still fails here.
        ASSERT_NE(Load(kDeclarations + call(vars)), nullptr) << c.name;
        EXPECT_EQ(ErrorLogCount(), 0)
            << c.name << ": " << (ErrorLogCount() ? ErrorLogMessage(0) : "");
        // One short, and each argument of the wrong kind: the statement is refused. (Empty
        // parentheses read as the number 0 for a command of one number.)
        if (vars.size() > 1 || kinds[0] == "string")
        {
            // Drops the last argument, so mapload is tried with three of its four. A command of
            // one string, such as entitypolldeath, is tried with empty parentheses, while those of
            // one int, float or vector3 skip this step.
            std::vector<std::string> shorter(vars.begin(), vars.end() - 1);
            ErrorLogClear();
            Load(kDeclarations + call(shorter));
            EXPECT_EQ(ErrorLogCount(), 1) << c.name << " one short";
        }
        for (size_t i = 0; i < vars.size(); ++i)
        {
            // A fresh copy each round keeps just one argument wrong: targetset is tried as ( vd,
            // vv ) and then as ( vs, vd ).
            std::vector<std::string> wrong = vars;
            wrong[i] = WrongVarFor(kinds[i]);
            ErrorLogClear();
            Load(kDeclarations + call(wrong));
            EXPECT_EQ(ErrorLogCount(), 1) << c.name << " argument " << i;
        }
    }
    // The types' assignments take their constructor specs.
    ErrorLogClear();
    // The std::string is needed because a pointer and a literal cannot be joined with +.
    Load(std::string(kDeclarations) + "vv ( 1.0, 2.0, 3.0 )\nve ( \"x\" )\n"
                                      "vm ( \"\", 0.0, 0.0, 1.0, 1.0, 1, 2, 3, 4 )\n"
                                      "vd ( \"\", 0.0, 0.0, 1.0, 1.0 )\n");
    EXPECT_EQ(ErrorLogCount(), 0);
    ErrorLogClear();
    // Eight arguments where the image spec has nine: the last int is absent, which must log one
    // error.
    Load(std::string(kDeclarations) + "vm ( \"\", 0.0, 0.0, 1.0, 1.0, 1, 2, 3 )\n");
    EXPECT_EQ(ErrorLogCount(), 1);
}

} // namespace
