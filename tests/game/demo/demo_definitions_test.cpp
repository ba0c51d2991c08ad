// The definition files of the twelve kinds, the nine enemies and the items,
// checked against what the game reads from them and what their models hold:
// every key is there with a sane value (numbers that parse, positive speeds
// and delays, colours of bytes, pictures and models that exist), every state a
// file names is a state of its model whose frames the model has, a kind's own
// states stand clear of the shared ones up to the victory pose (8), and every
// joint the class looks up is in the model.
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"
#include "support/engine.h"
#include "sys/files/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// What a key must hold.
enum DemoKeyKind
{
    K_INT,      // any whole number
    K_COUNT,    // a whole number of at least 1
    K_COUNT0,   // a whole number of at least 0
    // Parsed as a whole number, so 12.5 fails; of the negative values just -1 passes.
    K_PERCENT,  // 0 to 100, or -1 for never
    K_FLOAT,    // any number
    K_POSITIVE, // a number above 0 (speeds, delays, sizes, ranges)
    K_ANGLE,    // degrees, -360 to 360
    // The upper bound is 4 * pi, about 12.57, which makes a value written in degrees, such as 90,
    // fail.
    K_SPIN,     // radians a second: above 0, at most two turns a second
    // Check holds the value to 0 or more; the floor of 9 and the upper limit need the model and
    // are tested in the creature test.
    K_STATE,    // a state of the creature's model (a kind's own: 9 and up)
    K_MODEL,    // a model under "Main" that loads
    // Tested for existence alone; the contents are not read.
    K_FILE,     // a picture or other file under "Main"
    K_COLOUR,   // "r,g,b", bytes
    K_VECTOR,   // "x,y,z"
    K_NAME,     // a name (a target of the level)
};

// The pointers are borrowed: string literals in the tables, and in the boss test local buffers
// that must keep their text until Check returns.
struct DemoKey
{
    const char* section;
    const char* key;
    DemoKeyKind kind;
};

// A creature's definition: its own keys beyond [main] and [bound], the states its model
// needs at the least, the joints its class looks up.
struct DemoCreature
{
    // Serves both as the name Open looks the definition file up by and as the trace shown with a
    // failure.
    const char* name;
    bool kind; // a player's creature (portrait, states 0 to 8 shared)
    // When set, [main] movespd becomes a required key.
    bool walks;
    // A lower bound on the model's state count, not an exact number: a model with more states
    // passes.
    int states;
    // K_STATE entries here get further tests beyond Check: within the model, at 9 or above, and no
    // two alike within the creature.
    std::vector<DemoKey> keys;
    // May be empty, as for FungaSmug, and then no joint is looked up.
    std::vector<const char*> joints;
};

// Shared by creatures whose [special] section describes an attack box; DemoWith appends it to
// their own keys, so a key added here is required of each of them.
const std::vector<DemoKey> kDemoAttackBox = {{"special", "attackBoundX", K_POSITIVE},
                                             {"special", "attackBoundY", K_POSITIVE},
                                             {"special", "attackBoundZ", K_POSITIVE}};
const std::vector<DemoKey> kDemoFX = {{"FX", "txt", K_FILE},
                                      {"FX", "clr", K_COLOUR},
                                      {"FX", "dir", K_VECTOR},
                                      {"FX", "spd", K_POSITIVE},
                                      {"FX", "spawnDelay", K_POSITIVE},
                                      {"FX", "max", K_COUNT},
                                      {"FX", "scale", K_POSITIVE},
                                      {"FX", "scaleDelayMin", K_POSITIVE},
                                      {"FX", "scaleDelayMax", K_POSITIVE},
                                      {"FX", "alphaDelayMin", K_POSITIVE},
                                      {"FX", "alphaDelayMax", K_POSITIVE}};
const std::vector<DemoKey> kDemoGas = {
    {"gas", "texture", K_FILE}, {"gas", "size", K_POSITIVE}, {"gas", "bound", K_VECTOR}};

// The glow of a charged fireball, an FX_GATHER block.
const std::vector<DemoKey> kDemoChargeFX = {
    {"chargeFX", "texture", K_FILE},       {"chargeFX", "attackClr", K_COLOUR},
    {"chargeFX", "scale", K_POSITIVE},     {"chargeFX", "radius", K_POSITIVE},
    {"chargeFX", "max", K_COUNT},          {"chargeFX", "delayGather", K_POSITIVE},
    {"chargeFX", "delayFade", K_POSITIVE}, {"chargeFX", "delaySpawn", K_POSITIVE}};

// The first list is taken by value, so it can be a braced list or another DemoWith result, and
// appending leaves the shared lists untouched. Order is kept and duplicates are not removed:
// ZudodAzid's one key and the three of the attack box give four.
std::vector<DemoKey> DemoWith(std::vector<DemoKey> a, const std::vector<DemoKey>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<DemoCreature>& DemoCreatures()
{
    // Built on the first call, by which time the key lists above are initialised, and kept until
    // the program ends, so the returned reference stays valid.
    static const std::vector<DemoCreature> all = {
        {"CaptainKivKiv",
         true,
         true,
         9,
         {{"special", "blockState", K_STATE},
          {"special", "blockStandState", K_STATE},
          {"special", "blockMoveState", K_STATE},
          {"special", "blockMoveSpd", K_POSITIVE}},
         {"body"}},
        {"KivKivTug",
         true,
         true,
         9,
         {{"special", "pushState", K_STATE}, {"special", "pushSpd", K_POSITIVE}},
         {"body"}},
        {"TinkerKiv",
         true,
         true,
         9,
         {{"special", "useState", K_STATE},
          {"special", "useBoundX", K_POSITIVE},
          {"special", "useBoundY", K_POSITIVE},
          {"special", "useBoundZ", K_POSITIVE}},
         {"body", "wrench_b", "wrench_e"}},
        {"KivKivTrample",
         true,
         true,
         9,
         DemoWith({{"special", "attackPrepareState", K_STATE},
                   {"special", "attackState", K_STATE},
                   {"special", "attackPrepare2State", K_STATE},
                   {"special", "attack2State", K_STATE}},
                  kDemoAttackBox),
         {"body", "tip_b"}},
        {"HopKivHop",
         true,
         true,
         9,
         {{"special", "jumpState", K_STATE}, {"special", "jumpSpd", K_POSITIVE}},
         {"body"}},
        {"FrostKiv",
         true,
         true,
         9,
         DemoWith({{"special", "attackState", K_STATE},
                   {"special", "frostFXTxt", K_FILE},
                   {"special", "frostFXClr", K_COLOUR},
                   {"special", "frostMDL", K_MODEL},
                   {"special", "frostTxt", K_FILE}},
                  kDemoAttackBox),
         {"body", "freeze_start", "freeze_end"}},
        {"ParaKivKiv",
         true,
         true,
         9,
         {{"special", "glideState", K_STATE}, {"special", "glideSpd", K_POSITIVE}},
         {"body"}},
        {"LoopKivLoop",
         true,
         true,
         9,
         {{"special", "attackState", K_STATE},
          {"special", "attackEndState", K_STATE},
          {"special", "grappleState", K_STATE},
          {"special", "whipSpd", K_POSITIVE},
          {"special", "whipLength", K_POSITIVE},
          {"special", "attackStunDelay", K_POSITIVE}},
         {"body", "whip_end"}},
        {"KeyKeyKiv",
         true,
         true,
         9,
         {{"special", "useState", K_STATE},
          {"special", "climbState", K_STATE},
          {"special", "climbSpd", K_POSITIVE}},
         {"body"}},
        {"ChiKiv",
         true,
         true,
         9,
         {{"special", "pullState", K_STATE},
          {"special", "pullBoundX", K_POSITIVE},
          {"special", "pullBoundY", K_POSITIVE},
          {"special", "pullBoundZ", K_POSITIVE},
          {"special", "pullSpd", K_POSITIVE},
          {"special", "pullDist", K_POSITIVE}},
         {"body"}},
        {"KivVatar",
         true,
         true,
         9,
         DemoWith({{"special", "atkPrepState", K_STATE},
                   {"special", "atkState", K_STATE},
                   {"special", "attackModel", K_MODEL},
                   {"special", "attackTrail", K_FILE},
                   {"special", "attackClr", K_COLOUR},
                   {"special", "attackRadius", K_POSITIVE},
                   {"special", "attackSpd", K_POSITIVE}},
                  kDemoChargeFX),
         {"body", "fireball"}},
        {"BabyKivKiv", true, true, 9, {{"special", "hugState", K_STATE}}, {"body"}},
        {"ZudodAzid",
         false,
         false,
         7,
         DemoWith({{"special", "attackRange", K_POSITIVE}}, kDemoAttackBox),
         {"tip_b"}},
        {"ShroomGuard",
         false,
         true,
         6,
         DemoWith({{"special", "attackRange", K_POSITIVE}, {"special", "followRange", K_POSITIVE}},
                  kDemoAttackBox),
         {"weapon_begin", "weapon_end"}},
        {"ShroomShooter",
         false,
         false,
         5,
         {{"special", "attackModel", K_MODEL},
          {"special", "attackTrail", K_FILE},
          {"special", "attackClr", K_COLOUR},
          {"special", "attackSpd", K_POSITIVE},
          {"special", "attackDelay", K_POSITIVE}},
         {"mouth"}},
        {"FungaSpy",
         false,
         false,
         4,
         {{"special", "spikeModel", K_MODEL}, {"special", "spikeSpd", K_POSITIVE}},
         {"eye_b", "eye_e"}},
        {"FungaSmug",
         false,
         true,
         5,
         DemoWith(DemoWith({{"special", "attackRange", K_POSITIVE},
                            {"special", "gasFXSize", K_POSITIVE},
                            {"special", "gasFXTxt", K_FILE},
                            {"special", "gasFXClr", K_COLOUR}},
                           kDemoAttackBox),
                  kDemoFX),
         {}},
        {"FungaMusketeer",
         false,
         true,
         7,
         {{"special", "attackRange", K_POSITIVE},
          {"special", "attackModel", K_MODEL},
          {"special", "attackTrail", K_FILE},
          {"special", "attackClr", K_COLOUR},
          {"special", "attackSpd", K_POSITIVE},
          {"special", "blockDelay", K_POSITIVE}},
         {"weapon_start"}},
        {"ShroomPa",
         false,
         true,
         8,
         DemoWith({{"special", "behaviorDelay", K_POSITIVE},
                   {"special", "dizzyDelay", K_POSITIVE},
                   {"special", "dizzyAfterHitDelay", K_POSITIVE},
                   {"behavior", "0", K_PERCENT},
                   {"behavior", "1", K_PERCENT},
                   {"behavior", "2", K_PERCENT},
                   {"behavior", "3", K_PERCENT},
                   {"spit", "model", K_MODEL},
                   {"spit", "trail", K_FILE},
                   {"spit", "clr", K_COLOUR},
                   {"spit", "spd", K_POSITIVE},
                   {"spit", "max", K_COUNT},
                   {"spit", "angleStart", K_ANGLE},
                   {"spit", "angleMax", K_ANGLE},
                   {"charge", "spd", K_POSITIVE},
                   {"charge", "delay", K_POSITIVE}},
                  kDemoFX),
         {"mouth"}},
        {"CatterShroom",
         false,
         false,
         9,
         DemoWith({{"spit", "model", K_MODEL},
                   {"spit", "trail", K_FILE},
                   {"spit", "spd", K_POSITIVE},
                   {"spit", "max", K_COUNT},
                   {"spit", "angleMin", K_ANGLE},
                   {"spit", "angleMax", K_ANGLE},
                   {"spit", "delay", K_POSITIVE},
                   {"mucus", "model", K_MODEL},
                   {"mucus", "trail", K_FILE},
                   {"mucus", "spd", K_POSITIVE},
                   {"spike", "model", K_MODEL},
                   {"spike", "spd", K_POSITIVE},
                   {"spike", "max", K_COUNT},
                   {"spike", "delay", K_POSITIVE},
                   {"forcefield", "model", K_MODEL},
                   {"forcefield", "rotSpd", K_SPIN},
                   {"forcefield", "FXtexture", K_FILE},
                   {"special", "attackRadius", K_POSITIVE},
                   {"special", "stuckDelay", K_POSITIVE},
                   {"special", "idleDelay", K_POSITIVE},
                   {"special", "patternDelay", K_POSITIVE}},
                  kDemoGas),
         {"mouth"}},
        {"CorrupKiv",
         false,
         false,
         9,
         DemoWith({{"fireball", "model", K_MODEL},
                   {"fireball", "trail", K_FILE},
                   {"fireball", "spd", K_POSITIVE},
                   {"fireball", "radius", K_POSITIVE},
                   {"fireball", "max", K_COUNT},
                   {"fireball", "angleMin", K_ANGLE},
                   {"fireball", "angleMax", K_ANGLE},
                   {"fireball", "bounceMax", K_COUNT0},
                   {"fireball", "delay", K_POSITIVE},
                   {"fireball", "chargeDelay", K_POSITIVE},
                   {"suckerball", "spd", K_POSITIVE},
                   {"suckerball", "delay", K_POSITIVE},
                   {"meteor", "trail", K_FILE},
                   {"meteor", "spd1", K_POSITIVE},
                   {"meteor", "radius1", K_POSITIVE},
                   {"meteor", "delay1", K_POSITIVE},
                   {"meteor", "spd2", K_POSITIVE},
                   {"meteor", "radius2", K_POSITIVE},
                   {"meteor", "delay2", K_POSITIVE},
                   {"meteor", "max2", K_COUNT},
                   {"forcefield", "model", K_MODEL},
                   {"forcefield", "FXtexture", K_FILE},
                   {"forcefield", "activateDelay", K_POSITIVE},
                   {"forcefield", "growDelay", K_POSITIVE},
                   {"teleport", "equatorTarget", K_NAME},
                   {"teleport", "topNum", K_COUNT},
                   {"teleport", "bottomNum", K_COUNT},
                   {"special", "blastFXTxt", K_FILE},
                   {"special", "idleDelay", K_POSITIVE},
                   {"special", "patternDelay", K_POSITIVE},
                   {"kivkivquorbel", "scale", K_POSITIVE},
                   {"kivkivquorbel", "delay", K_POSITIVE}},
                  DemoWith(kDemoGas, kDemoChargeFX)),
         {"r_palm"}},
    };
    return all;
}

// The numbers of a value: every comma-separated field a whole number (or any number), nothing
// left over; false when one does not parse.
bool DemoNumbers(const std::string& value, bool whole, std::vector<double>& out)
{
    // Callers reuse the vector, so old numbers must go first. After a failure it holds the fields
    // read up to the bad one: "1,2,x" leaves 1 and 2.
    out.clear();
    size_t from = 0;
    while (true)
    {
        // For "255,0,64" the commas are at 3 and 5, giving the fields "255", "0" and "64"; with no
        // further comma the field runs to the end of the value.
        size_t comma = value.find(',', from);
        std::string field =
            value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        char* end = nullptr;
        // Base 0 lets whole numbers be written in hex or octal as well: "0x10" is 16 and "010" is
        // 8. Int below uses the same base, so both read a value alike.
        double v = whole ? (double)strtol(field.c_str(), &end, 0) : strtod(field.c_str(), &end);
        // An empty field needs its own test: the parser stops at once on the terminator, which
        // looks like a complete parse. Text after the number, even a space, leaves *end non-zero,
        // and isfinite turns away the "inf" and "nan" that strtod accepts.
        if (field.empty() || !end || *end || !std::isfinite(v)) return false;
        out.push_back(v);
        if (comma == std::string::npos) return true;
        // After a trailing comma this equals the value's length; substr then gives an empty field,
        // so "1,2," is rejected on the next round.
        from = comma + 1;
    }
}

// Each test gets a running demo shell and a list of the files it opened. TearDown runs before the
// members are destroyed, so the files are closed while the shell still exists.
class DemoDefinitions : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can count on a
    // started demo.
    void SetUp() override { ASSERT_TRUE(shell.StartDemo()); }
    void TearDown() override
    {
        // The loop variable is a reference because IniClose takes the address of the handle.
        for (IniFile*& ini : m_open) IniClose(&ini);
    }
    // The definition file the game finds by that name, open; null (and a failure) without it.
    IniFile* Open(const char* name)
    {
        const char* path = DataFileFind(name);
        EXPECT_NE(path, nullptr) << name << ": no definition file";
        IniFile* ini = path ? IniOpen(path) : nullptr;
        // Fails just for a file that was found but would not open; a name that was not found has
        // already been reported above.
        EXPECT_TRUE(!path || ini) << path;
        // The fixture owns the handle from here on: callers use it until the test ends and must
        // not close it.
        if (ini) m_open.push_back(ini);
        return ini;
    }
    static bool Exists(const std::string& value)
    {
        // An empty value is refused first, since the path would otherwise be the bare "Main\\"
        // folder.
        return !value.empty() && SysFileExists(("Main\\" + value).c_str());
    }
    // The key's value checked as its kind says; the value through text. Failures name the key.
    void Check(IniFile* ini, const DemoKey& k, std::string& text)
    {
        SCOPED_TRACE(std::string("[") + k.section + "] " + k.key);
        // Callers pass the same string for key after key; clearing it keeps the previous key's
        // value from showing through when this one is missing.
        text.clear();
        // A fatal assertion returns from Check alone, so the caller goes on to its next key and
        // one run reports several bad keys.
        ASSERT_TRUE(IniGetString(ini, k.section, k.key, text)) << "missing";
        std::vector<double> n;
        // The kinds are grouped by how their text is parsed, and the range tests inside each group
        // pick out the kind again. A new numeric kind needs both its case label and its range
        // test.
        switch (k.kind)
        {
            case K_INT:
            case K_COUNT:
            case K_COUNT0:
            case K_PERCENT:
            case K_STATE:
                // Must be fatal: the range tests below read n[0], which exists only when exactly
                // one number was parsed.
                ASSERT_TRUE(DemoNumbers(text, true, n) && n.size() == 1)
                    << "not a number: " << text;
                if (k.kind == K_COUNT)
                {
                    EXPECT_GE(n[0], 1);
                }
                // A state gets just the sign test here, because the model that sets its upper
                // limit is not at hand.
                if (k.kind == K_COUNT0 || k.kind == K_STATE)
                {
                    EXPECT_GE(n[0], 0);
                }
                if (k.kind == K_PERCENT)
                {
                    // The two ranges are separate: -1, 0 and 100 pass, -2 and 101 fail.
                    EXPECT_TRUE(n[0] == -1 || (n[0] >= 0 && n[0] <= 100));
                }
                break;
            case K_FLOAT:
            case K_POSITIVE:
            case K_ANGLE:
            case K_SPIN:
                ASSERT_TRUE(DemoNumbers(text, false, n) && n.size() == 1)
                    << "not a number: " << text;
                if (k.kind == K_POSITIVE)
                {
                    EXPECT_GT(n[0], 0);
                }
                if (k.kind == K_ANGLE)
                {
                    // The bound is on the size of the angle, so both -360 and 360 pass.
                    EXPECT_LE(std::fabs(n[0]), 360);
                }
                if (k.kind == K_SPIN)
                {
                    EXPECT_GT(n[0], 0);
                    EXPECT_LE(n[0], 4 * M_PI) << "radians a second, not degrees";
                }
                break;
            case K_COLOUR:
                // Exactly three fields are wanted: "255,128" fails, and so does "255,128,0,255"
                // with a fourth.
                ASSERT_TRUE(DemoNumbers(text, true, n) && n.size() == 3) << "not r,g,b: " << text;
                // Tested one by one without stopping, so each byte out of range is reported.
                for (double c : n) EXPECT_TRUE(c >= 0 && c <= 255) << text;
                break;
            case K_VECTOR:
                ASSERT_TRUE(DemoNumbers(text, false, n) && n.size() == 3) << "not x,y,z: " << text;
                break;
            case K_FILE: EXPECT_TRUE(Exists(text)) << "no file Main\\" << text; break;
            case K_MODEL:
            {
                // The model is really loaded, which catches a file that exists but cannot be read
                // as a model; it is released again at once because only the outcome matters.
                Model* m = ModelLoad(0, ("Main\\" + text).c_str());
                EXPECT_NE(m, nullptr) << "no model Main\\" << text;
                if (m) ModelRelease(&m);
                break;
            }
            case K_NAME: EXPECT_FALSE(text.empty()); break;
        }
    }
    // The number of a key already checked.
    static long Int(IniFile* ini, const char* section, const char* key)
    {
        std::string v;
        // A missing key gives -1, which makes a loop counting up to it run no rounds. Trailing
        // text is ignored here, so the strict parse is left to Check.
        return IniGetString(ini, section, key, v) ? strtol(v.c_str(), nullptr, 0) : -1;
    }

    // [main] flag; a file without it adds no bits.
    static long Flag(IniFile* ini)
    {
        // The default of 0 matters: Int's -1 for a missing key has every bit set and would fail
        // the flag tests.
        return IniHasKey(ini, "main", "flag") ? Int(ini, "main", "flag") : 0;
    }

    TestShell shell{"[audio]\nenable=0\n", 1, false};

private:
    // Handles from Open, closed in TearDown.
    std::vector<IniFile*> m_open;
};

// For each creature the keys are checked first, then the model is made with its states, and the
// creature's own states and joints are tested against that instance. The order counts, since the
// limit for a state comes from the loaded model.
TEST_F(DemoDefinitions, EveryCreatureHasItsKeysItsStatesAndItsJoints)
{
    for (const DemoCreature& c : DemoCreatures())
    {
        SCOPED_TRACE(c.name);
        IniFile* ini = Open(c.name);
        // Open has already recorded the failure, so the remaining creatures are still checked.
        if (!ini) continue;
        std::string v;
        // Built anew for each creature, because the portrait and the walking speed are added by
        // its flags.
        std::vector<DemoKey> common = {
            {"main", "maxhp", K_COUNT},     {"main", "model", K_MODEL},
            {"main", "anifile", K_FILE},    {"main", "rotspd", K_POSITIVE},
            {"bound", "minx", K_FLOAT},     {"bound", "miny", K_FLOAT},
            {"bound", "minz", K_FLOAT},     {"bound", "maxx", K_FLOAT},
            {"bound", "maxy", K_FLOAT},     {"bound", "maxz", K_FLOAT},
            {"bound", "radius", K_POSITIVE}};
        if (c.kind) common.push_back({"main", "portrait", K_FILE});
        if (c.walks) common.push_back({"main", "movespd", K_POSITIVE});
        for (const DemoKey& k : common) Check(ini, k, v);
        // The comparison is strict, so a box with no thickness along an axis fails as well as one
        // with its ends swapped.
        for (const char* axis : {"x", "y", "z"})
            EXPECT_LT(IniGetFloat(ini, "bound", (std::string("min") + axis).c_str()),
                      IniGetFloat(ini, "bound", (std::string("max") + axis).c_str()))
                << "the box along " << axis;
        // Tests the one bit: a flag of 0x12 fails, 0x0F passes.
        EXPECT_EQ(Flag(ini) & 0x10, 0) << "EF_TOUCHNONSOLID: triggers miss it";

        // The model with its states, as the creature makes it.
        std::string model, anim;
        IniGetString(ini, "main", "model", model);
        IniGetString(ini, "main", "anifile", anim);
        Model* m = ModelLoad(0, ("Main\\" + model).c_str());
        // Ends the whole test, not just this creature, because the instance cannot be made without
        // a model.
        ASSERT_NE(m, nullptr);
        ModelInstance* inst = InstanceCreate(0, m, 0, 0, 0, 1, ("Main\\" + anim).c_str());
        // Released before the instance is tested, so the model is let go even when that assertion
        // ends the test. The later reads through inst->model rely on the instance's own hold on
        // it.
        ModelRelease(&m);
        ASSERT_NE(inst, nullptr) << "the model with its states";
        EXPECT_GE((int)inst->stateCount, c.states) << "the states every " << c.name << " plays";
        for (uint32_t s = 0; s < inst->stateCount; ++s)
        {
            const AnimState& st = inst->states[s];
            // Equal ends are allowed: a state may be a single frame.
            EXPECT_LE(st.first, st.last) << "state " << s;
            // Frames count from 0, so with 30 frames the last may be at most 29. The cast makes a
            // negative number huge, which fails too.
            EXPECT_LT((uint32_t)st.last, inst->model->frameCount) << "state " << s << "'s frames";
        }
        // States already claimed by this creature's keys; declared inside the loop so that
        // different creatures may use the same numbers.
        std::set<long> own;
        for (const DemoKey& k : c.keys)
        {
            Check(ini, k, v);
            // Keys of other kinds are finished after Check; what follows is about states alone.
            if (k.kind != K_STATE) continue;
            long s = Int(ini, k.section, k.key);
            // States count from 0, so a model with 12 of them allows up to 11.
            EXPECT_LT(s, (long)inst->stateCount) << k.key << " is a state of the model";
            // Only the players' creatures list K_STATE keys in the table, so the enemies' smaller
            // state counts never meet this floor.
            EXPECT_GE(s, 9) << k.key << " clear of the shared states and the victory pose";
            // insert reports false in second when the number is already there, so blockState and
            // blockStandState both at 9 would fail on the later key.
            EXPECT_TRUE(own.insert(s).second) << k.key << " shares its state with another";
        }
        for (const char* j : c.joints) EXPECT_GE(InstanceFindJoint(inst, j), 0) << "joint " << j;
        // Made afresh for each creature, so it is released before the next round.
        InstanceRelease(&inst);
    }
}

// The bosses' keys that follow their hit points and their counts: a pattern per hit point,
// the CatterShroom's dig destinations between them, the CorrupKiv's teleport points.
TEST_F(DemoDefinitions, TheBossesHaveAPatternPerHitPointAndTheirNamedPoints)
{
    // Refilled on each round and lent to Check through DemoKey. 32 bytes hold the longest text: an
    // eight-letter prefix, up to 20 characters of a 64-bit long and the terminator.
    char section[32], key[32];
    std::string v;
    // A file that does not open fails inside Open and skips this block only; the other boss is
    // still checked.
    if (IniFile* ini = Open("CatterShroom"))
    {
        SCOPED_TRACE("CatterShroom");
        // Sets how many numbered keys are expected: with 3 hit points, the sections pattern_0 to
        // pattern_2 and the keys digDest_0 and digDest_1.
        const long hp = Int(ini, "main", "maxhp");
        for (long i = 0; i < hp; ++i)
        {
            snprintf(section, sizeof section, "pattern_%ld", i);
            Check(ini, {section, "spit", K_COUNT0}, v);
            Check(ini, {section, "mucus", K_COUNT0}, v);
            // Either count may be 0, but not both: a pattern must have at least one attack.
            EXPECT_GT(Int(ini, section, "spit") + Int(ini, section, "mucus"), 0) << section;
        }
        // One fewer than the patterns, as the destinations lie between hit points. With a single
        // hit point none is needed.
        for (long i = 0; i + 1 < hp; ++i)
        {
            snprintf(key, sizeof key, "digDest_%ld", i);
            Check(ini, {"special", key, K_NAME}, v);
        }
    }
    if (IniFile* ini = Open("CorrupKiv"))
    {
        SCOPED_TRACE("CorrupKiv");
        const long hp = Int(ini, "main", "maxhp");
        // The same rule as for the CatterShroom, one section per hit point, but with the fireball
        // and suckerball counts.
        for (long i = 0; i < hp; ++i)
        {
            snprintf(section, sizeof section, "pattern_%ld", i);
            Check(ini, {section, "fireball", K_COUNT0}, v);
            Check(ini, {section, "suckerball", K_COUNT0}, v);
            EXPECT_GT(Int(ini, section, "fireball") + Int(ini, section, "suckerball"), 0)
                << section;
        }
        // Pairs each count key with the format of the names it counts. Writing out the type of the
        // first pair gives the list its element type, so the second can be plain braces.
        for (auto [count, name] : {std::pair<const char*, const char*>{"topNum", "teleTop_%ld"},
                                   {"bottomNum", "teleBtm_%ld"}})
            for (long i = 0; i < Int(ini, "teleport", count); ++i)
            {
                // The format comes from the table above, so each entry there must hold exactly one
                // %ld, for i.
                snprintf(key, sizeof key, name, i);
                Check(ini, {"teleport", key, K_NAME}, v);
            }
        // The force field's states beside its model.
        if (IniGetString(ini, "forcefield", "model", v) && v.rfind('.') != std::string::npos)
        {
            // The states file is the model's path with the text from its last dot replaced by
            // ".anm". The model itself is loaded by the creature test.
            EXPECT_TRUE(Exists(v.substr(0, v.rfind('.')) + ".anm")) << v;
        }
    }
}

// The items the demo levels place, each by the kind its Item entity gives.
TEST_F(DemoDefinitions, EveryItemTheLevelsPlaceHasItsModelAndItsKindsKeys)
{
    namespace fs = std::filesystem;
    // Points to the source tree, whose .map files are read as text; the assertion below must come
    // before the path is built, as a std::string cannot be made from null.
    const char* source = getenv("KK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::map<std::string, std::string> items; // definition name -> kind
    for (const auto& e : fs::directory_iterator(std::string(source) + "/data/Main/Maps"))
    {
        // Only the map sources are text to search; other files in the folder are passed over.
        if (e.path().extension() != ".map") continue;
        const std::string text = ReadFile(e.path().string());
        // The quotes are part of the search, so a longer name that merely contains Item does not
        // match. Each search resumes one character past the last hit.
        for (size_t at = text.find("\"Item\""); at != std::string::npos;
             at = text.find("\"Item\"", at + 1))
        {
            // The nearest braces around the hit bound the entity's block of quoted keys and
            // values.
            size_t open = text.rfind('{', at), close = text.find('}', at);
            std::string block = text.substr(open, close - open);
            // Looks a key up in the current block; an absent key gives an empty string.
            auto value = [&](const char* k)
            {
                // The closing quote, one space and the opening quote of the value are matched too,
                // so a key that only begins with k is not taken for it.
                size_t p = block.find(std::string("\"") + k + "\" \"");
                if (p == std::string::npos) return std::string();
                // Steps over the key, its two quotes, the space and the value's opening quote: for
                // ID that is 2 + 4 = 6, the first letter of the value.
                p += strlen(k) + 4;
                return block.substr(p, block.find('"', p) - p);
            };
            // The hit may be the value of some other key, so the class is confirmed before the
            // block counts as an item.
            if (value("classname") != "Item") continue;
            std::string kind = value("ID");
            // Eggs are left out of these checks. An item placed many times is kept once, and the
            // map's sorted names keep the order of the checks the same whatever order the folder
            // is listed in.
            if (kind != "egg") items[value("type")] = kind;
        }
    }
    // Without this, a search that found nothing would let the loop below pass with no checks made.
    ASSERT_FALSE(items.empty()) << "the levels place items";
    for (const auto& [name, kind] : items)
    {
        SCOPED_TRACE(name + " (" + kind + ")");
        // Not fatal, so an item of an unknown kind still has its model and picture checked.
        EXPECT_TRUE(kind == "resource" || kind == "collection") << "an item kind";
        IniFile* ini = Open(name.c_str());
        if (!ini) continue;
        std::string v;
        Check(ini, {"main", "model", K_MODEL}, v);
        Check(ini, {"special", "particleImg", K_FILE}, v);
        EXPECT_EQ(Flag(ini) & 0x10, 0) << "EF_TOUCHNONSOLID";
        // A collection item needs nothing further; love and care are asked of resources alone.
        if (kind != "resource") continue;
        Check(ini, {"special", "love", K_COUNT0}, v);
        Check(ini, {"special", "care", K_COUNT0}, v);
        // One of the two may be 0, as with love 0 and care 5, but a resource must give something.
        EXPECT_GT(Int(ini, "special", "love") + Int(ini, "special", "care"), 0) << "it adds";
        // The largest amount allowed is 65535, the most that fits in 16 unsigned bits.
        EXPECT_LT(Int(ini, "special", "love"), 65536);
        EXPECT_LT(Int(ini, "special", "care"), 65536);
    }
}

} // namespace
