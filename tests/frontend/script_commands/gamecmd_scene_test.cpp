// A scene played through on a fixture level frame by frame, as the World runs
// it: the camera glides to a place, a dialog opens and types two lines (the
// second completed by A), a button goes on, a picture fades in and out, and a
// map load takes the game to a second level.
#include <cmath>
#include <functional>

#include "frontend/screens/screendialog.h"
#include "frontend/screens/screenimage.h"
#include "game/entities/entities_testing.h"
#include "gamecmd_testing.h"

namespace
{

const char kScene[] = "[intro_begin]\n"
                      "vector3 eye ( 300.0, 120.0, -300.0 )\nvector3 at\n"
                      "targetget ( \"look\", at )\n"
                      "viewsetdelay ( 500.0 )\nviewmoveloc ( eye )\nviewmovetarget ( at )\n"
                      "wait ( 600 )\n"
                      "dialog d ( \"pic.tga\", 0.1, 0.65, 0.9, 0.9 )\n"
                      "dialogopen ( d, 1 )\nwait ( 1000 )\n"
                      "dialogsettext ( d, \"Hello there.\" )\n"
                      "dialogsettext ( d, \"Press a button to go on.\" )\n"
                      "waitbtn ( 30000 )\ndialogopen ( d, 0 )\n"
                      "image p ( \"pic.tga\", 0.3, 0.2, 0.7, 0.5, 255, 255, 255, 255 )\n"
                      "imagesetstatus ( p, 1 )\nimagesetstatus ( p, 2 )\n"
                      "mapload ( \"Maps\\second.bsp\", \"arrival\", 90.0, 1 )\n"
                      "wait ( 100000 )\n"
                      "[intro_end]\n";

class GameScriptSceneTest : public GameScriptLevelTest
{
protected:
    // The creatures' model and definition files, so that the second level's Kiv-Kiv block
    // makes the team's creature.
    void SetUp() override
    {
        GameScriptLevelTest::SetUp();
        WriteFile(dir / "Main/Models/kiv.ms3d", CreatureModelFixture().Bytes());
        std::string anm = "numStates=10\n";
        for (int s = 0; s < 10; ++s)
            anm += "s=" + std::to_string(2 * s) + " e=" + std::to_string(2 * s + 1) + " d=200\n";
        WriteFile(dir / "Main/Models/kiv.anm", anm);
        WriteFile(dir / "Main/Data/CaptainKivKiv.ini", CreatureDefinition());
        DataFileClear();
        DataFileRegisterAll("Main\\Data", "*.ini");
    }
    void TearDown() override
    {
        GameScriptLevelTest::TearDown();
        DataFileClear();
        ModelDestroyAll();
    }
    // Frames of 50 ms until the condition holds; the frames it took, or -1.
    int Until(const std::function<bool()>& condition, int limit = 400)
    {
        for (int f = 1; f <= limit; ++f)
        {
            Frame();
            if (condition()) return f;
        }
        return -1;
    }
    void Frame(std::initializer_list<std::pair<int, bool>> keys = {})
    {
        clock.AdvanceMs(50);
        Input(keys);
        world->Update();
        eyes.push_back(world->view.eye);
    }
    ScreenDialog* Dialog()
    {
        return world->dialogs.empty() ? nullptr : IDPoolGet<ScreenDialog>(world->dialogs[0]);
    }
    ScreenImage* Image()
    {
        return world->images.empty() ? nullptr : IDPoolGet<ScreenImage>(world->images[0]);
    }
    std::vector<vec3> eyes;
};

TEST_F(GameScriptSceneTest, CameraDialogButtonPictureAndMapLoad)
{
    ASSERT_TRUE(WriteFile(dir / "Main/pic.tga", std::string(18, '\0')));
    ASSERT_TRUE(WriteFile(dir / "Main/Maps/room.scn", kScene));
    Map("second.bsp",
        MapFixtureRoom("", TargetBlock("arrival", "400 400 16") +
                               MapEntityText(MapKey("classname", "KivKiv") +
                                             MapKey("ID", "CaptainKivKiv") +
                                             MapKey("origin", "64 64 16") + MapKey("angle", "0") +
                                             MapKey("bNPC", "0"))));
    ASSERT_TRUE(world->ScenePlay("intro"));
    vec3 look;
    ASSERT_TRUE(world->GetTarget("look", &look));

    // The glide: the eye moves a little closer every frame and arrives.
    int glide = Until([&] { return world->view.eye.x == 300.0f && world->view.eye.z == -300.0f; });
    ASSERT_GT(glide, 3);
    for (size_t i = 2; i < eyes.size(); ++i) EXPECT_GE(eyes[i].x, eyes[i - 1].x) << "frame " << i;
    EXPECT_EQ(world->view.target.x, look.x);

    // The dialog opens, then types its first line a character at a time.
    ASSERT_GT(Until([&] { return Dialog() && Dialog()->currentHeight == Dialog()->fullHeight; }),
              0);
    ASSERT_GT(Until([&] { return Dialog()->shownText == "Hel"; }), 0);
    ASSERT_GT(Until([&] { return Dialog()->shownText == "Hello there."; }), 0);
    // The second line: A shows it whole.
    ASSERT_GT(Until([&] { return Dialog()->shownText == "Pre"; }), 0);
    Frame({{TEST_KEY_A, true}});
    Frame({{TEST_KEY_A, false}});
    EXPECT_EQ(Dialog()->shownText, "Press a button to go on.");
    // The scene now waits for a button: nothing more happens.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Image(), nullptr);
    EXPECT_EQ(Dialog()->boxState, SCREENDIALOG_IDLE);
    Frame({{TEST_KEY_A, true}});
    Frame({{TEST_KEY_A, false}});

    // The dialog closes while the picture fades in, then out.
    ASSERT_GT(Until([&] { return Image() != nullptr; }, 5), 0);
    EXPECT_EQ(Dialog()->boxState, SCREENDIALOG_CLOSING);
    int fadeIn = Until([&] { return Image()->status == SCREENIMAGE_SHOWN; });
    EXPECT_GE(fadeIn, 19);
    EXPECT_LE(fadeIn, 22);
    int fadeOut = Until([&] { return Image()->status == SCREENIMAGE_HIDDEN; });
    EXPECT_GE(fadeOut, 19);
    EXPECT_LE(fadeOut, 23);

    // The map load: the second level, the scene stopped, the overlays gone with the first.
    ASSERT_GT(Until([&] { return world->mapPath == "Main\\Maps\\second.bsp"; }, 10), 0);
    EXPECT_EQ(world->runningScene, nullptr);
    EXPECT_TRUE(world->images.empty());
    EXPECT_TRUE(world->dialogs.empty());
    // The team's creature stands at the start target, turned by the angle: the map faced it
    // along +x, a quarter turn faces it along the map's y.
    vec3 arrival;
    ASSERT_TRUE(world->GetTarget("arrival", &arrival));
    Creature* captain = IDPoolGet<Creature>(world->GetCurrent());
    ASSERT_NE(captain, nullptr);
    EXPECT_EQ(captain->name, "CaptainKivKiv");
    EXPECT_FLOAT_EQ(captain->GetPosition().x, arrival.x);
    EXPECT_FLOAT_EQ(captain->GetPosition().z, arrival.z);
    EXPECT_NEAR(captain->GetDirection().x, 0, 1e-5);
    EXPECT_NEAR(captain->GetDirection().z, -1, 1e-5);
}

} // namespace
