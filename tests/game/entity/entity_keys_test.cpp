// The checked key readers of entity text: numbers by one rule, colours,
// positions and facings.
#include "game/entity/entitydef.h"
#include "gfx/level/qbsp/qbsp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The small tolerance allows for rounding in facings worked out from an angle.
void ExpectVec(const vec3& expected, const vec3& v)
{
    EXPECT_NEAR(expected.x, v.x, 1e-5);
    EXPECT_NEAR(expected.y, v.y, 1e-5);
    EXPECT_NEAR(expected.z, v.z, 1e-5);
}

// Compares as many components as expected lists, so c must hold at least that many. Expected
// values are ints, which lets a row be written as plain numbers.
void ExpectColor(std::vector<int> expected, const uint8_t* c)
{
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], c[i]) << "component " << i;
}

} // namespace

// Leading blanks, one sign and trailing text are accepted, and reading stops at the first
// character that does not fit the type. So "-0.25e1" is 0 as an int but -2.5 as a float, and
// "1e99" is 1 as an int, too large for a float and fine as a double. Values out of range, nan and
// inf are refused.
TEST(EntityKeyReaders, NumbersAreReadAsFormattedReadingWouldButChecked)
{
    struct Case
    {
        const char* value;
        bool isInt;
        int i;
        bool isFloat;
        float f;
        bool isDouble;
        double d;
    } cases[] = {
        {"12", true, 12, true, 12, true, 12},
        {"  -5", true, -5, true, -5, true, -5},
        {"12abc", true, 12, true, 12, true, 12},
        {"+7", true, 7, true, 7, true, 7},
        {"1.75", true, 1, true, 1.75f, true, 1.75},
        {"-0.25e1", true, 0, true, -2.5f, true, -2.5},
        {"abc", false, 0, false, 0, false, 0},
        {"", false, 0, false, 0, false, 0},
        {"-", false, 0, false, 0, false, 0},
        {"+-3", false, 0, false, 0, false, 0},
        {"99999999999", false, 0, true, 99999999999.0f, true, 99999999999.0},
        {"1e99", true, 1, false, 0, true, 1e99},
        {"1e999", true, 1, false, 0, false, 0},
        {"nan", false, 0, false, 0, false, 0},
        {"inf", false, 0, false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EntityDef def;
        EntityKeyAdd(&def, "n", c.value);
        int i = 0;
        float f = 0;
        double d = 0;
        // The key was added as "n" and is asked for as "N": key names match whatever their case.
        EXPECT_EQ(c.isInt, EntityKeyInt(&def, "N", &i));
        // A refused read must leave the 0 set above, which is why the refused rows expect 0.
        EXPECT_EQ(c.i, i);
        EXPECT_EQ(c.isFloat, EntityKeyFloat(&def, "n", &f));
        EXPECT_EQ(c.f, f);
        EXPECT_EQ(c.isDouble, EntityKeyDouble(&def, "n", &d));
        EXPECT_EQ(c.d, d);
    }
    EntityDef empty;
    // Starting from a value other than 0 tells an untouched output from one that was reset when
    // the key is missing.
    int untouched = 42;
    EXPECT_FALSE(EntityKeyInt(&empty, "n", &untouched));
    EXPECT_EQ(42, untouched);
    EXPECT_FALSE(EntityKeyFlag(&empty, "n"));
}

// Components are read in order and the first that fails ends the reading, keeping those already
// stored: "4,5" gives 4, 5 and leaves the rest. Numbers are clamped to 0..255, and even
// 99999999999, which the int reader refuses, becomes 255.
TEST(EntityKeyReaders, ColoursClampAndKeepWhatDoesNotRead)
{
    struct Case
    {
        const char* value;
        char sep;
        std::vector<int> expected; // from 9, 9, 9, 9
    } cases[] = {
        {"300,-5,128", ',', {255, 0, 128, 9}},
        {"1,2,3", ',', {1, 2, 3, 9}},
        {"1 ,2,3", ',', {1, 9, 9, 9}}, // the comma follows its number at once
        {"1, 2, 3", ',', {1, 2, 3, 9}},
        {"99999999999,0,0", ',', {255, 0, 0, 9}},
        {"a,b,c", ',', {9, 9, 9, 9}},
        {"4,5", ',', {4, 5, 9, 9}},
        {"10 20 30 40", ' ', {10, 20, 30, 40}},
        {"10  20\t30 999", ' ', {10, 20, 30, 255}},
        {"1 2", ' ', {1, 2, 9, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EntityDef def;
        EntityKeyAdd(&def, "c", c.value);
        uint8_t color[4] = {9, 9, 9, 9};
        // Comma rows ask for three components, so their fourth must stay 9; rows separated by
        // blanks ask for four.
        EntityKeyColor(&def, "c", c.sep, c.sep == ' ' ? 4 : 3, color);
        ExpectColor(c.expected, color);
    }
}

// Map x, y, z become x, z, -y here, so "10 20 30" is read as (10, 30, -20). Angles turn the same
// way: 90 degrees points along map +y, which is -z. The two keys are read independently, so a bad
// origin does not spoil the facing.
TEST(EntityKeyReaders, PositionsAndFacings)
{
    struct Case
    {
        const char* origin;
        const char* angle;
        bool placed;
        vec3 position;
        bool faced;
        vec3 facing;
    } cases[] = {
        {"10 20 30", "0", true, {10, 30, -20}, true, {1, 0, 0}},
        {"1 2", "90", false, {7, 7, 7}, true, {0, 0, -1}},
        {"1 x 3", "north", false, {7, 7, 7}, false, {7, 7, 7}},
        {"-1.5 0 2e1", "180", true, {-1.5f, 20, 0}, true, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.origin);
        EntityDef def;
        EntityKeyAdd(&def, "origin", c.origin);
        EntityKeyAdd(&def, "angle", c.angle);
        // The sevens show that a position with a missing or unreadable number is dropped whole,
        // with no component written.
        vec3 p = {7, 7, 7}, f = {7, 7, 7};
        EXPECT_EQ(c.placed, EntityKeyPosition(&def, &p));
        ExpectVec(c.position, p);
        EXPECT_EQ(c.faced, EntityKeyFacing(&def, &f));
        ExpectVec(c.facing, f);
    }
}

// Unlike colours, a rectangle is never half taken: "1 2 x 4" leaves all four outputs alone
// although two numbers were readable. A fifth number is ignored.
TEST(EntityKeyReaders, FourFloatsAllReadOrNoneTaken)
{
    struct Case
    {
        const char* value;
        bool read;
        float out[4]; // from 7s
    } cases[] = {
        {"0.1 0.2 0.3 0.4", true, {0.1f, 0.2f, 0.3f, 0.4f}},
        {" -1 2e1 3 4 5", true, {-1, 20, 3, 4}},
        {"1 2 3", false, {7, 7, 7, 7}},
        {"1 2 x 4", false, {7, 7, 7, 7}},
        {"1 2 3 nan", false, {7, 7, 7, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EntityDef def;
        EntityKeyAdd(&def, "rect", c.value);
        float out[4] = {7, 7, 7, 7};
        EXPECT_EQ(c.read, EntityKeyFloat4(&def, "rect", out));
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c.out[i], out[i]);
    }
}

// Each value is tried as both a pair and a model number. A pair is stored whole or not at all, so
// "2,x" leaves the first output at 7 too. A model number needs the leading star, may have text
// after its digits and must fit an int.
TEST(EntityKeyReaders, PairsAndBrushModelNumbers)
{
    struct Case
    {
        const char* value;
        bool isPair;
        int first, second; // from 7, 7
        bool isModel;
        int model; // from 7
    } cases[] = {
        {"2,3", true, 2, 3, false, 7},
        {" 2, 3", true, 2, 3, false, 7},
        {"2 ,3", false, 7, 7, false, 7}, // the comma follows its number at once
        {"2,x", false, 7, 7, false, 7},
        {"99999999999,1", false, 7, 7, false, 7},
        {"*3", false, 7, 7, true, 3},
        {"*12abc", false, 7, 7, true, 12},
        {"*x", false, 7, 7, false, 7},
        {"3", false, 7, 7, false, 7},
        {"*99999999999", false, 7, 7, false, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EntityDef def;
        EntityKeyAdd(&def, "StageReq", c.value);
        EntityKeyAdd(&def, "model", c.value);
        int a = 7, b = 7, m = 7;
        // Asked for in lower case although added as "StageReq", so the pair reader ignores case as
        // well.
        EXPECT_EQ(c.isPair, EntityKeyIntPair(&def, "stagereq", &a, &b));
        EXPECT_EQ(c.first, a);
        EXPECT_EQ(c.second, b);
        EXPECT_EQ(c.isModel, EntityKeyBrushModel(&def, &m));
        EXPECT_EQ(c.model, m);
    }
}
