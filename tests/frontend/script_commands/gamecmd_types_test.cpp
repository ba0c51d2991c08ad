// The game's script types: vector3 true unless zero; entityid keeping its handle
// on an unknown name; image and dialog owning one overlay each, replaced when
// assigned again, gone with their script, refused outside the data folder.
#include "frontend/frontend_testing.h"
#include "frontend/screens/screendialog.h"
#include "frontend/screens/screenimage.h"
#include "gfx/2d/texture.h"

namespace
{

// Runs short scripts that declare and assign the game's own types, then checks both what the
// scripts probed and what the world holds. A type's truth is seen through an If that raises a
// counter, which is then probed. Overlays are counted in the world's images and dialogs lists,
// mostly after an Update, because the world is where a script's image or dialog lives.
class GameScriptTypesTest : public FrontendTest
{
protected:
    void SetUp() override
    {
        FrontendTest::SetUp();
        // Written under the data folder, so the scripts can name it as Textures\pic.tga.
        ASSERT_TRUE(WriteFile(dir / "Main/Textures/pic.tga", TgaPicture(2, 2, 0xFFC08040)));
    }
};

// The unassigned v leaves r at 0, and ( 0, 0, 1 ) raises it to 1, so one component other than zero
// is enough. The last three probes read w, which shows that vector3set copied all of v.
TEST_F(GameScriptTypesTest, AVector3IsTrueUnlessZeroAndGivesItsComponents)
{
    Script* s = Load("vector3 v\nint r\nfloat f\n"
                     "If ( v ) {\ninc_i ( r )\n}\nprobe_i ( r )\n"
                     "v ( 0.0, 0.0, 1.0 )\nIf ( v ) {\ninc_i ( r )\n}\nprobe_i ( r )\n"
                     "v ( 1.5, -2.0, 3.25 )\nvector3 w\nvector3set ( w, v )\n"
                     "vector3getx ( f, w )\nprobe_f ( f )\nvector3gety ( f, w )\nprobe_f ( f )\n"
                     "vector3getz ( f, w )\nprobe_f ( f )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    EXPECT_EQ(Probes, (std::vector<std::string>{"0", "1", "1.5", "-2", "3.25"}));
}

// The first "nobody" finds no earlier handle to keep, so r stays 0. Then "crate" finds the entity
// named "Crate", so case does not matter, and the second "nobody" leaves that handle in place,
// giving 1.
TEST_F(GameScriptTypesTest, AnEntityIDKeepsItsHandleWhenTheNameMatchesNothing)
{
    Entity* crate = new Entity(ENTITY_OBJECT, 1); // in the entity list (a Doodad is a mover)
    crate->name = "Crate";
    Script* s = Load("entityid e\nint r\ne ( \"nobody\" )\nIf ( e ) {\ninc_i ( r )\n}\n"
                     "probe_i ( r )\ne ( \"crate\" )\ne ( \"nobody\" )\n"
                     "If ( e ) {\ninc_i ( r )\n}\nprobe_i ( r )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    EXPECT_EQ(Probes, (std::vector<std::string>{"0", "1"}));
    delete crate;
}

TEST_F(GameScriptTypesTest, AssigningAnImageTwiceLeavesOneAndDestroyingTheScriptNone)
{
    Script* s = Load("image p\n"
                     "p ( \"Textures\\pic.tga\", 0.0, 0.0, 0.5, 0.5, 255, 255, 255, 255 )\n"
                     "p ( \"Textures\\pic.tga\", 0.5, 0.5, 1.0, 1.0, 255, 255, 255, 128 )\n"
                     "int r\nIf ( p ) {\ninc_i ( r )\n}\nprobe_i ( r )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    EXPECT_EQ(Probes, (std::vector<std::string>{"1"}));
    world->Update();
    ASSERT_EQ(world->images.size(), 1u);
    ScreenImage* image = IDPoolGet<ScreenImage>(world->images[0]);
    ASSERT_NE(image, nullptr);
    // The left edge 0.5 and alpha 128 are the second assignment's values; the first gave 0.0 and
    // 255, so the later overlay is the one that remains.
    EXPECT_FLOAT_EQ(image->left, 0.5f);
    EXPECT_EQ(image->alpha, 128);
    ASSERT_NE(image->texture, nullptr);
    EXPECT_EQ(image->texture->extraRefs, 0); // the image holds the only reference
    EXPECT_EQ(image->status, SCREENIMAGE_HIDDEN);
    // The image goes with the script that declared it, and the list is read again after an Update.
    Destroy(s);
    world->Update();
    EXPECT_TRUE(world->images.empty());
}

// The first script is left undestroyed while the second runs, so its one dialog must still be
// counted at the end. In the second script the last assignments leave d and p without overlays, so
// neither If raises r.
TEST_F(GameScriptTypesTest, ADialogIsReplacedAndAnEmptyNameLeavesNone)
{
    Script* s = Load("dialog d\nd ( \"Textures\\pic.tga\", 0.1, 0.6, 0.9, 0.9 )\n"
                     "d ( \"Textures\\pic.tga\", 0.1, 0.6, 0.9, 0.9 )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    world->Update();
    ASSERT_EQ(world->dialogs.size(), 1u);
    Script* t =
        Load("dialog d\nimage p\nd ( \"Textures\\pic.tga\", 0.1, 0.6, 0.9, 0.9 )\n"
             "p ( \"Textures\\pic.tga\", 0.0, 0.0, 0.5, 0.5, 255, 255, 255, 255 )\n"
             "d ( \"\", 0.1, 0.6, 0.9, 0.9 )\np ( \"\", 0.0, 0.0, 0.5, 0.5, 1, 1, 1, 1 )\n"
             "int r\nIf ( d ) {\ninc_i ( r )\n}\nIf ( p ) {\ninc_i ( r )\n}\nprobe_i ( r )\n");
    ASSERT_NE(t, nullptr);
    Run(t);
    world->Update();
    EXPECT_EQ(world->dialogs.size(), 1u); // the first script's
    EXPECT_TRUE(world->images.empty());
    EXPECT_EQ(Probes, (std::vector<std::string>{"0"}));
}

// The names cover climbing out directly, climbing out from a subfolder, a leading slash of either
// kind and a drive letter. The script still loads, since the refusal comes when the assignments
// run.
TEST_F(GameScriptTypesTest, PicturesOutsideTheDataFolderAreRefusedAndLogged)
{
    const char* names[] = {"..\\\\pic.tga", "Textures\\\\..\\\\..\\\\pic.tga", "/etc/passwd",
                           "\\\\pic.tga", "C:\\\\pic.tga"};
    for (const char* name : names)
    {
        ErrorLogClear();
        Script* s = Load(std::string("image p\ndialog d\np ( \"") + name +
                         "\", 0.0, 0.0, 1.0, 1.0, 255, 255, 255, 255 )\nd ( \"" + name +
                         "\", 0.0, 0.0, 1.0, 1.0 )\n");
        ASSERT_NE(s, nullptr) << name;
        Run(s);
        world->Update();
        EXPECT_TRUE(world->images.empty()) << name;
        EXPECT_TRUE(world->dialogs.empty()) << name;
        // One message for the image and one for the dialog.
        EXPECT_EQ(ErrorLogCount(), 2) << name;
    }
}

// Steps the script by hand so the world can be taken away halfway. Each step here carries out one
// assignment, so the first two make the image and the dialog, and the next two assign them again
// with no current world.
TEST_F(GameScriptTypesTest, WithoutAWorldAnImageStaysAndADialogGoes)
{
    Script* s = Load("image p\ndialog d\n"
                     "p ( \"Textures\\pic.tga\", 0.0, 0.0, 0.5, 0.5, 255, 255, 255, 255 )\n"
                     "d ( \"Textures\\pic.tga\", 0.1, 0.6, 0.9, 0.9 )\n"
                     "p ( \"Textures\\pic.tga\", 0.0, 0.0, 0.5, 0.5, 255, 255, 255, 255 )\n"
                     "d ( \"Textures\\pic.tga\", 0.1, 0.6, 0.9, 0.9 )\n");
    ASSERT_NE(s, nullptr);
    ScriptStep(&world->sceneOwner, s);
    ScriptStep(&world->sceneOwner, s);
    ASSERT_EQ(world->images.size(), 1u);
    ASSERT_EQ(world->dialogs.size(), 1u);
    CurrentWorld = nullptr;
    ScriptStep(&world->sceneOwner, s);
    ScriptStep(&world->sceneOwner, s);
    // Put back before the Update, which then shows the result: the old image is still listed and
    // the dialog is gone.
    CurrentWorld = world;
    world->Update();
    EXPECT_EQ(world->images.size(), 1u);
    EXPECT_TRUE(world->dialogs.empty());
}

// The first two commands are given a literal as the place for their answer and must leave it
// alone. The third writes to the variable t, and its probe shows that the script carried on past
// them.
TEST_F(GameScriptTypesTest, ALiteralWhereACommandWritesIsLeftAlone)
{
    Entity* crate = new Entity(ENTITY_OBJECT, 6);
    crate->name = "crate";
    // Written through, the literal's characters would be taken for a text object.
    Script* s = Load("entitygettypename ( \"crate\", \"a literal\" )\n"
                     "entitygetsubtypename ( \"crate\", \"x\" )\n"
                     "string t\nentitygettypename ( \"crate\", t )\nprobe_s ( t )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    EXPECT_EQ(Probes, (std::vector<std::string>{"object"}));
    delete crate;
}

} // namespace
