/*
 * Checks how effect text becomes MaterialFX records and what applying a record does to the device.
 * Parse passes the text to _MFXParse with two callbacks: one finds a group's number by name, the
 * other gives the address of the record slot to fill. Textures come from counting fakes put into
 * the global _sceneTextures hooks, so references can be followed without image files. The fixture
 * saves those hooks and puts them back after each test.
 */
#include "gfx/scene/scene_local.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct FakeTexture
{
    std::string path;
    int refs;
};
// Owns the fakes until TearDown. A count of zero deletes nothing, so a test can still read refs
// after the last release.
std::vector<FakeTexture*> made;

// Refuses a path containing "missing" and records nothing for it. A new fake starts with one
// reference, which belongs to the caller.
Texture* FakeCreate(const char* path)
{
    if (std::string(path).find("missing") != std::string::npos) return nullptr;
    made.push_back(new FakeTexture{path, 1});
    return (Texture*)made.back();
}
void FakeAddRef(Texture* t)
{
    ((FakeTexture*)t)->refs++;
}
void FakeRelease(Texture* t)
{
    ((FakeTexture*)t)->refs--;
}

class MFX : public ::testing::Test
{
protected:
    std::vector<std::string> names = {"body", "glow", "MD2"};
    MaterialFX* records[3] = {};
    // Taken when the fixture is constructed, before SetUp replaces the hooks.
    _SceneTextureHooks saved = _sceneTextures;

    void SetUp() override
    {
        _sceneTextures = {FakeCreate, FakeAddRef, FakeRelease, [](Texture*, uint32_t) {}};
    }
    void TearDown() override
    {
        // Destroying a record releases its textures through the fake hooks, so this has to come
        // before the fakes are deleted and the hooks restored.
        for (MaterialFX*& r : records) MaterialFXDestroy(&r);
        for (FakeTexture* t : made) delete t;
        made.clear();
        _sceneTextures = saved;
    }
    // The path matters only for texture names, which are resolved against its directory. A failed
    // ASSERT ends this helper and not the test that called it.
    void Parse(const char* text, const char* path = "Main\\Models\\Misc\\thing.mfx")
    {
        // The lookup compares names exactly and answers -1 for a group that does not exist. The
        // second callback returns the slot's address, so the parser can fill it or replace the
        // record already there.
        _MFXGroups g = {this,
                        [](void* u, const char* n)
                        {
                            auto& names = ((MFX*)u)->names;
                            for (size_t i = 0; i < names.size(); i++)
                                if (names[i] == n) return (int)i;
                            return -1;
                        },
                        [](void* u, int i) { return &((MFX*)u)->records[i]; }};
        ASSERT_EQ(_MFXParse(text, path, g), 1);
    }
};

typedef std::vector<std::pair<uint32_t, uint32_t>> States;
// Flattens a state list into pairs while keeping its order, so a comparison also checks where a
// repeated state ended up.
States StatesOf(const std::vector<MFXState>& list)
{
    States out;
    for (const MFXState& e : list) out.push_back({e.state, e.value});
    return out;
}
} // namespace

TEST_F(MFX, StatementsOfABody)
{
    struct Case
    {
        const char* text;
        States render;
        States stage1;
    };
    // In the last case the one readable statement stands at the end: it is found only if each
    // statement before it is skipped without ending the reading.
    const Case cases[] = {
        {"[body]{render_27=1;render_19=5;texture_1_1=4}", {{27, 1}, {19, 5}}, {{1, 4}}},
        // The later value of a repeated state, kept in its first place.
        {"[body]{render_27=1;render_19=2;render_27=0;}", {{27, 0}, {19, 2}}, {}},
        // Keywords in any letter case, blanks before the '_', a last statement without ';'.
        {"[body]\n{\n  RENDER _27=1;\n\tTexture_1_2=3\n}", {{27, 1}}, {{2, 3}}},
        // DWORD values above 2^31 and negative spellings wrap to 32 bits.
        {"[body]{render_60=4278190080;render_61=-1}", {{60, 0xFF000000u}, {61, 0xFFFFFFFFu}}, {}},
        // Unknown keywords, stage 3, unreadable numbers and a keyword without '_' are skipped.
        {"[body]{blend_1=2;texture_3_1=4;render_x=1;render 27=1;render_28;texture_1_5=6}",
         {},
         {{5, 6}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Parse(c.text);
        ASSERT_NE(records[0], nullptr);
        EXPECT_EQ(StatesOf(records[0]->render), c.render);
        EXPECT_EQ(StatesOf(records[0]->stage[1]), c.stage1);
        EXPECT_EQ(records[1], nullptr);
        MaterialFXDestroy(&records[0]);
        // The next case has to start from an empty slot, or a record left here could pass for its
        // result.
        records[0] = nullptr;
    }
}

TEST_F(MFX, SectionsFindTheirGroupsByExactName)
{
    Parse("text outside sections\n"
          "[Body]{render_27=1}\n"   // letter case differs: skipped
          "[nothing]{render_1=1}\n" // no such group
          "[glow]{render_27=1;render_20=2}\n"
          "[body]{}\n"              // an empty body gives an empty record
          "[glow]{render_19=5}\n"); // a second section replaces the first
    ASSERT_NE(records[0], nullptr);
    EXPECT_TRUE(records[0]->render.empty());
    ASSERT_NE(records[1], nullptr);
    EXPECT_EQ(StatesOf(records[1]->render), (States{{19, 5}}));
    EXPECT_EQ(records[2], nullptr);

    // An empty name ends the reading.
    MaterialFXDestroy(&records[1]);
    // Emptied by hand, so that a null afterwards proves the [glow] section behind the empty name
    // was not reached.
    records[1] = nullptr;
    Parse("[]{render_1=1}[glow]{render_2=2}");
    EXPECT_EQ(records[1], nullptr);
}

TEST_F(MFX, TextureAnimationNumbersAreStoredAndSwitchTheStageOn)
{
    // Covers three outcomes: kind r fills the first set, the kind q is unknown though its numbers
    // can be read, and x is not a number.
    Parse("[body]{textureanim_1_r=(1,2,3,4,5,6,7,8);textureanim_2_q=(1,1,1,1,1,1,1,1);"
          "textureanim_0_t=(1,2,x)}");
    ASSERT_NE(records[0], nullptr);
    const MFXStage* st = records[0]->stages;
    EXPECT_EQ(st[1].animate, 1);
    EXPECT_EQ(st[1].sets[0][7], 8.0f);
    EXPECT_EQ(st[2].animate, 1); // an unknown kind stores nothing but still switches on
    for (int set = 0; set < 3; set++) EXPECT_EQ(st[2].sets[set][0], 0.0f);
    EXPECT_EQ(st[0].animate, 0); // numbers that cannot be read: the statement is ignored
    // The refused statement also leaves the stage's matrix at identity.
    EXPECT_TRUE(MatIsIdentity(&st[0].transform));
}

TEST_F(MFX, StageTexturesResolveBesideTheFileAndHoldOneReference)
{
    Parse("[body]{textureimg_1=\"..\\tex\\glow.tga\";textureimg_2=\"missing.tga\";"
          "textureimg_0=\"open.tga}");
    ASSERT_NE(records[0], nullptr);
    // Stage 1 alone makes a fake: the hook refuses "missing.tga", and the name without a closing
    // quote never reaches it.
    ASSERT_EQ(made.size(), 1u);
    // The name is joined to the directory "Main\\Models\\Misc", whose last part the ".." takes
    // away again.
    EXPECT_EQ(made[0]->path, "Main\\Models\\tex\\glow.tga");
    EXPECT_EQ(made[0]->refs, 1); // the creation reference was given back
    EXPECT_EQ(records[0]->textures[1], (Texture*)made[0]);
    EXPECT_EQ(records[0]->textures[0], nullptr);
    EXPECT_EQ(records[0]->textures[2], nullptr);
    MaterialFXDestroy(&records[0]);
    records[0] = nullptr;
    // The record's one reference is gone; the fake itself lives on in the list.
    EXPECT_EQ(made[0]->refs, 0);
}

#include "support/engine.h"

TEST_F(MFX, ApplyAndRestoreLeaveTheDeviceAsItWas)
{
    // Local to the body, so it is already gone when TearDown destroys the record.
    TestGraphics device;
    D9Device* dev = device.Device();
    // State 19 gets a chosen value before anything is applied, so restoring has to bring back what
    // it found.
    dev->SetRenderState(D9RS_SRCBLEND, D9BLEND_SRCALPHA);
    Parse("[body]{render_27=1;render_19=2;render_20=2;texture_1_1=7;texture_0_1=4;"
          "textureimg_2=\"glow.tga\"}");
    ASSERT_NE(records[0], nullptr);
    uint32_t before[3], beforeStage[2];
    dev->GetRenderState(27, &before[0]);
    dev->GetRenderState(19, &before[1]);
    dev->GetRenderState(20, &before[2]);
    dev->GetTextureStageState(1, 1, &beforeStage[0]);
    dev->GetTextureStageState(0, 1, &beforeStage[1]);
    MaterialFXApply(records[0]);
    uint32_t v;
    dev->GetRenderState(27, &v);
    EXPECT_EQ(v, 1u);
    dev->GetRenderState(19, &v);
    EXPECT_EQ(v, 2u);
    dev->GetTextureStageState(1, 1, &v);
    EXPECT_EQ(v, 7u);
    MaterialFXRestore(records[0]);
    dev->GetRenderState(27, &v);
    EXPECT_EQ(v, before[0]);
    dev->GetRenderState(19, &v);
    EXPECT_EQ(v, before[1]);
    EXPECT_EQ(before[1], (uint32_t)D9BLEND_SRCALPHA);
    dev->GetRenderState(20, &v);
    EXPECT_EQ(v, before[2]);
    dev->GetTextureStageState(1, 1, &v);
    EXPECT_EQ(v, beforeStage[0]);
    dev->GetTextureStageState(0, 1, &v);
    EXPECT_EQ(v, beforeStage[1]);
    for (uint32_t s = 0; s < 3; s++)
    {
        // Starts as a non-null pointer, so the null checked below must have been written by
        // GetTexture.
        D9Texture* t = (D9Texture*)1;
        dev->GetTexture(s, &t);
        EXPECT_EQ(t, nullptr) << s;
        D9Matrix m;
        dev->GetTransform(D9TS_TEXTURE0 + s, &m);
        EXPECT_TRUE(D9XMatrixIsIdentity(&m)) << s;
    }
}
