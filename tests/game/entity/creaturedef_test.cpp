// The readers of a creature's definition file: one rule for colours, vectors,
// files and the kinds' single numbers.
#include "game/entity/creaturedef.h"
#include "gfx/fx/fx.h"
#include "platform/core/ini.h"
#include "platform/core/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A definition file of one [special] section, in memory.
IniFile* Special(const std::string& keys)
{
    // The keys go in as whole lines, so a test can pass several joined by line breaks. The caller
    // closes the file with IniClose.
    return IniOpenBytes("Main\\Data\\Test.ini", "[special]\n" + keys + "\n");
}

} // namespace

// A value of three numbers ("v=" + value; null: no key) and what the reader makes of it, out
// starting as {1, 2, 3}: whether it read and the three it leaves.
struct TripleCase
{
    // Null leaves the key out altogether, while an empty string writes the key with nothing after
    // it; both must fail to read.
    const char* value;
    bool read;
    // Doubles hold the expected bytes and the expected floats alike, and the fractions used are
    // exact in both types.
    double x, y, z;
};

// T is the type of the three numbers and Reader is called with the file, section, key and an array
// of three. The array is set afresh for each case, so a reader that stores numbers as it goes is
// caught: "140,x,90" must leave 1, 2, 3 and not 140, 2, 3.
template <typename T, typename Reader>
void ExpectTriples(const std::vector<TripleCase>& cases, Reader reader)
{
    for (const TripleCase& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        IniFile* ini = Special(c.value ? std::string("v=") + c.value : "other=1");
        // This leaves the helper at the first file that does not open and skips the remaining
        // cases.
        ASSERT_NE(nullptr, ini);
        T out[3] = {1, 2, 3};
        EXPECT_EQ(c.read, reader(ini, "special", "v", out));
        EXPECT_EQ(c.x, out[0]);
        EXPECT_EQ(c.y, out[1]);
        EXPECT_EQ(c.z, out[2]);
        IniClose(&ini);
    }
}

// Clamping must hold beyond the range of a 32-bit int too: 99999999999 reads as 255, and -5 as 0
// and not as the wrapped 251.
TEST(CreatureDef, ColoursReadWholeAndClampedOrKeepTheCallersColour)
{
    ExpectTriples<uint8_t>(
        {
            {"140,255,90", true, 140, 255, 90},
            {" 140, 255, 90", true, 140, 255, 90}, // blanks before each number
            {"300,0,0", true, 255, 0, 0},          // clamped, not wrapped to 44
            {"-5,256,99999999999", true, 0, 255, 255},
            {"4,5,6,7", true, 4, 5, 6}, // what follows the third is ignored
            {"140,x,90", false, 1, 2, 3},
            {"255,100", false, 1, 2, 3},
            {"140 ,255,90", false, 1, 2, 3}, // the comma right after the number
            {"", false, 1, 2, 3},
            {nullptr, false, 1, 2, 3},
        },
        CreatureDefColour);
}

// Text after the third number is ignored, as in "30abc", but the commas between the numbers are
// required. Values that are not finite are refused, so a caller never gets one from a file.
TEST(CreatureDef, VectorsReadWholeOrKeepTheCallersVector)
{
    ExpectTriples<float>(
        {
            {"0,1,0", true, 0, 1, 0},
            {"-0.5, 2.25,1e2", true, -0.5, 2.25, 100},
            {"30,20,30abc", true, 30, 20, 30},
            {"30,20", false, 1, 2, 3},
            {"30,,30", false, 1, 2, 3},
            {"30;20;30", false, 1, 2, 3},
            {"nan,0,0", false, 1, 2, 3},
            {"0,inf,0", false, 1, 2, 3},
            {"0,0,1e99", false, 1, 2, 3}, // out of a float's range
            {nullptr, false, 1, 2, 3},
        },
        CreatureDefVector);
    // Its own start values show that a null file also leaves the vector alone.
    float v[3] = {7, 8, 9};
    EXPECT_FALSE(CreatureDefVector(nullptr, "special", "v", v)) << "no file";
    EXPECT_EQ(7, v[0]);
}

TEST(CreatureDef, FilesAreNamedUnderTheDataFolderAndNeverOutsideIt)
{
    // "deep" starts inside the data folder: its first .. cancels Models and the second steps out,
    // so looking only at the start of the path would let it through.
    IniFile* ini = Special("model=Models\\kiv.ms3d\nup=..\\outside.ms3d\n"
                           "deep=Models\\..\\..\\outside.ms3d");
    ASSERT_NE(nullptr, ini);
    std::string path = "kept";
    EXPECT_TRUE(CreatureDefPath(ini, "special", "model", &path));
    EXPECT_EQ("Main\\Models\\kiv.ms3d", path);
    for (const char* key : {"up", "deep", "missing"})
    {
        SCOPED_TRACE(key);
        EXPECT_FALSE(CreatureDefPath(ini, "special", key, &path));
        // The model and texture readers refuse what the path reader refuses and give null, the
        // same as for a missing key.
        EXPECT_EQ(nullptr, CreatureDefModel(ini, "special", key));
        EXPECT_EQ(nullptr, CreatureDefTexture(ini, "special", key));
    }
    EXPECT_FALSE(CreatureDefPath(nullptr, "main", "model", &path)) << "no file";
    IniClose(&ini);
}

// Ranges come back squared, so -1 and a missing key both give 1 and cannot be told from a range of
// 1.
TEST(CreatureDef, SingleNumbersKeepTheKindsMissingValue)
{
    IniFile* ini = Special("range=-1\nfar=30\nangle=90\nstate=9\nnostate=-1\n"
                           "boundX=4\nboundZ=2.5\ndelay=250");
    ASSERT_NE(nullptr, ini);
    EXPECT_FLOAT_EQ(1, CreatureDefRange(ini, "special", "range"));
    EXPECT_FLOAT_EQ(900, CreatureDefRange(ini, "special", "far")) << "stored squared";
    EXPECT_FLOAT_EQ(1, CreatureDefRange(ini, "special", "missing")) << "-1 squared";
    // The file holds degrees and the reader gives radians: 90 becomes half of pi.
    EXPECT_NEAR(1.5707963f, CreatureDefAngle(ini, "special", "angle"), 1e-6);
    EXPECT_EQ(9, CreatureDefState(ini, "special", "state"));
    // A state of -1 and a missing one both become state 0, so the result can be used as a state
    // without a check for negatives.
    EXPECT_EQ(0, CreatureDefState(ini, "special", "nostate"));
    EXPECT_EQ(0, CreatureDefState(ini, "special", "missing"));
    // The name is only the stem: X, Y and Z are added to it for the three keys. boundY is left out
    // on purpose.
    vec3 b = CreatureDefBound(ini, "special", "bound");
    EXPECT_FLOAT_EQ(4, b.x);
    EXPECT_FLOAT_EQ(-1, b.y) << "a missing half extent";
    EXPECT_FLOAT_EQ(2.5f, b.z);
    Timer t;
    CreatureDefTimer(ini, "special", "delay", &t);
    EXPECT_EQ(250, t.period);
    // The same timer is used again, so the missing key must overwrite the 250 with -1.
    CreatureDefTimer(ini, "special", "missing", &t);
    EXPECT_EQ(-1, t.period);
    EXPECT_TRUE(TimerExpired(&t)) << "a missing delay expires at every look";
    IniClose(&ini);
}

TEST(CreatureDef, AChargeGlowReadsItsColourByTheSameRule)
{
    IniFile* ini = IniOpenBytes("Main\\Data\\Test.ini",
                                "[chargeFX]\nattackClr=300,170,60\nscale=2\nradius=10\nmax=24\n"
                                "delayGather=600\n[bad]\nattackClr=255\nmax=-1\n");
    ASSERT_NE(nullptr, ini);
    // One set of parameters serves both sections, so the second read has to replace what the first
    // one left.
    FXGatherParams p;
    CreatureDefGather(ini, "chargeFX", &p);
    EXPECT_EQ(nullptr, p.texture);
    EXPECT_EQ(255, p.r);
    EXPECT_EQ(170, p.g);
    EXPECT_EQ(60, p.b);
    EXPECT_FLOAT_EQ(2, p.size);
    EXPECT_EQ(24u, p.maxParticles);
    // travelTime comes from delayGather. The section has no key for a fade time, which therefore
    // reads as -1.
    EXPECT_DOUBLE_EQ(600, p.travelTime);
    EXPECT_DOUBLE_EQ(-1, p.fadeTime);
    CreatureDefGather(ini, "bad", &p);
    // Unlike a direct call of the colour reader, this does not keep the colour already there: 255
    // from the first section becomes 0.
    EXPECT_EQ(0, p.r) << "a colour that does not read is black";
    // The count is unsigned, so a -1 stored as it is would ask for over four billion particles.
    EXPECT_EQ(0u, p.maxParticles) << "a count below one is none";
    IniClose(&ini);
}
