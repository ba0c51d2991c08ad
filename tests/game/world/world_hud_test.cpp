// The head-up display at 800 x 600 with the default layout: the portrait row,
// the dim empty slots, the frame of the current creature, the goal marks and
// the goal box; the goal test; the fade and the selection marker on the clock.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "../../gfx/scene/model_fixtures.h"
#include "../sprite_quads.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entity/entity.h"
#include "game/slots/menucalls.h"
#include "game/world/hud.h"
#include "gfx/2d/font.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/config.h"
#include "platform/core/ini.h"
#include "support/engine.h"
#include "support/testing.h"
#include "world_testing.h"

namespace
{

const GFXMode kMode800 = {800, 600, 0, 0};

TestGraphicsOptions FullScreen800()
{
    TestGraphicsOptions o;
    o.fullScreen = &kMode800;
    return o;
}

// A one-triangle model one unit high with one material, so that its alpha can be read.
std::string MarkerModel()
{
    Ms3dFixture f = Ms3dFixture::Triangle1();
    f.materials = {Ms3dFixture::Material()};
    f.groups[0].material = 0;
    return f.Bytes();
}

// An ".anm" of count one-frame states.
std::string States(int count)
{
    std::string text = "numStates=" + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) text += "s=0 e=0 d=100\n";
    return text;
}

class HudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameDelta = 16;
        const char* images[] = {"blank", "select", "ouch", "health"};
        uint8_t grey = 10;
        for (const char* i : images)
            ASSERT_TRUE(WriteFile(dir / (std::string("Main/textures/portraits/") + i + ".tga"),
                                  TgaPicture(2, 2, 0xFF000000u | (grey += 20) * 0x010101u)));
        ASSERT_TRUE(WriteFile(dir / "Main/Models/Misc/select.ms3d", MarkerModel()));
        ASSERT_TRUE(WriteFile(dir / "Main/Models/Misc/select.anm", "numStates=1\ns=0 e=0 d=100\n"));
        ASSERT_TRUE(WriteFile(dir / "Main/goal.tga", TgaPicture(2, 2, 0xFFC8C8C8)));
        ASSERT_TRUE(WriteFile(dir / "body.ms3d", Ms3dFixture::Triangle1().Bytes()));
        ASSERT_TRUE(WriteFile(dir / "game.cfg", ConfigDefaultText));
        cfg = IniOpen((dir / "game.cfg").c_str());
        // The default layout, with pictures the test can make.
        for (const char* i : images)
            IniSetString(cfg, "HUD", i,
                         (std::string("textures\\portraits\\") + i + ".tga").c_str());
    }
    void TearDown() override { IniClose(&cfg); }
    Texture* Goal() { return TextureCreate(0, "Main\\goal.tga", false, 0); }
    std::vector<SpriteQuad> Draw(HUD& hud, const ObjectID* slots, int current)
    {
        D9RecordClear(GFXDevice());
        GFXBeginSprite();
        hud.Display(slots, 4, current);
        GFXEndSprite();
        return SpriteQuads();
    }
    static void ExpectRect(const SpriteQuad& q, float x, float y, float w, float h)
    {
        EXPECT_NEAR(q.x, x, 2e-3);
        EXPECT_NEAR(q.y, y, 2e-3);
        EXPECT_NEAR(q.w, w, 2e-3);
        EXPECT_NEAR(q.h, h, 2e-3);
    }

    FakeClock clock;
    TestGraphics graphics{FullScreen800()};
    TempDir dir{true};
    IniFile* cfg = nullptr;
};

// The first portrait of the default layout at 800 x 600, and the step to the next.
const float kX0 = 18.75f, kY0 = 484.998f, kW = 97.5f - 18.75f, kH = 563.7498f - 484.998f;
const float kStep = 103.75f;

TEST_F(HudTest, EmptySlotsShowTheBlankPictureDimAlongTheRow)
{
    HUD hud;
    ASSERT_EQ(hud.Load(cfg), 1);
    ASSERT_NE(hud.blankImage, nullptr);
    hud.alpha = 255;
    const ObjectID slots[4] = {NULL_OBJECTID, NULL_OBJECTID, NULL_OBJECTID, NULL_OBJECTID};
    std::vector<SpriteQuad> q = Draw(hud, slots, 0);
    ASSERT_EQ(q.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(q[(size_t)i].Is(hud.blankImage));
        ExpectRect(q[(size_t)i], kX0 + (float)i * kStep, kY0, kW, kH);
        EXPECT_EQ(q[(size_t)i].color, 0x55FFFFFFu); // a third of 255
    }
    // The HUD's opacity carries through: at 100 the blank slots are at 33.
    hud.alpha = 100;
    q = Draw(hud, slots, 0);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].color, 0x21FFFFFFu);
}

TEST_F(HudTest, PortraitsWithTheirFramePipsHurtAndGoalMarks)
{
    HUD hud;
    ASSERT_EQ(hud.Load(cfg), 1);
    hud.alpha = 255;
    ASSERT_TRUE(WriteFile(dir / "body.anm", States(9)));
    Model* body = ModelLoad(0, (dir / "body.ms3d").c_str());
    ASSERT_NE(body, nullptr);
    KivKiv a(KIVKIV_CAPTAIN), b(KIVKIV_TUG);
    Entity item(ENTITY_ITEM, 0);
    a.portrait = TextureCreateCustom(0, "portrait a", 8, 8, 1, 0, GFXFMT_A8R8G8B8);
    b.portrait = TextureCreateCustom(0, "portrait b", 8, 8, 1, 0, GFXFMT_A8R8G8B8);
    a.hp = 3;
    b.hp = 1;
    b.SetModel(InstanceCreate(0, body, 0, 0, 0, 1, (dir / "body.anm").c_str()));
    ModelRelease(&body);
    ASSERT_EQ(InstanceSetState(b.GetModel(), CREATURE_STATE_HURT), 1);
    b.flags |= EF_GOAL;
    item.flags |= EF_GOAL;
    const ObjectID slots[4] = {NULL_OBJECTID, a.GetHandle(), b.GetHandle(), item.GetHandle()};
    const D9Color full = 0xFFFFFFFF, dim = 0x55FFFFFF;
    const float x1 = kX0 + kStep, x2 = kX0 + 2 * kStep, pip = kW / 4, pipH = kH / 4;
    struct Want
    {
        const Texture* image;
        float x, y, w, h;
        D9Color color;
    };
    auto check = [&](const std::vector<SpriteQuad>& got, const std::vector<Want>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "draw " << i);
            EXPECT_TRUE(got[i].Is(want[i].image));
            ExpectRect(got[i], want[i].x, want[i].y, want[i].w, want[i].h);
            EXPECT_EQ(got[i].color, want[i].color);
        }
    };
    // Without a goal picture there are no goal marks and no goal box. Slot 3 holds no creature.
    check(Draw(hud, slots, 1), {
                                   {hud.blankImage, kX0, kY0, kW, kH, dim},
                                   {a.portrait, x1, kY0, kW, kH, full},
                                   {hud.selectImage, x1, kY0, kW, kH, full},
                                   {hud.healthImage, x1, kY0 + kH, pip, pipH, full},
                                   {hud.healthImage, x1 + pip, kY0 + kH, pip, pipH, full},
                                   {hud.healthImage, x1 + 2 * pip, kY0 + kH, pip, pipH, full},
                                   {b.portrait, x2, kY0, kW, kH, dim},
                                   {hud.healthImage, x2, kY0 + kH, pip, pipH, full},
                                   {hud.ouchImage, x2, kY0, kW, kH, full},
                                   {hud.blankImage, kX0 + 3 * kStep, kY0, kW, kH, dim},
                               });
    // With one, creature b on its goal is marked in its portrait's lower left quarter, and the
    // goal box follows the row.
    hud.SetGoalImage(Goal());
    ASSERT_NE(hud.goalImage, nullptr);
    InstanceSetState(b.GetModel(), 0);
    check(Draw(hud, slots, 2),
          {
              {hud.blankImage, kX0, kY0, kW, kH, dim},
              {a.portrait, x1, kY0, kW, kH, dim},
              {hud.healthImage, x1, kY0 + kH, pip, pipH, full},
              {hud.healthImage, x1 + pip, kY0 + kH, pip, pipH, full},
              {hud.healthImage, x1 + 2 * pip, kY0 + kH, pip, pipH, full},
              {b.portrait, x2, kY0, kW, kH, full},
              {hud.selectImage, x2, kY0, kW, kH, full},
              {hud.healthImage, x2, kY0 + kH, pip, pipH, full},
              {hud.goalImage, x2, kY0 + kH / 2, kW / 2, kH / 2, full},
              {hud.blankImage, kX0 + 3 * kStep, kY0, kW, kH, dim},
              {hud.goalImage, 630, 484.9998f, 708.75f - 630, 563.7498f - 484.9998f, full},
          });
}

// A script may give a creature any count of hit points: the HUD draws a row it can hold, and
// the frame ends at once.
TEST_F(HudTest, HeartsAreBoundedWhateverTheHitPoints)
{
    HUD hud;
    ASSERT_EQ(hud.Load(cfg), 1);
    hud.alpha = 255;
    KivKiv a(KIVKIV_CAPTAIN);
    const ObjectID slots[4] = {a.GetHandle(), NULL_OBJECTID, NULL_OBJECTID, NULL_OBJECTID};
    const struct
    {
        int32_t hp;
        size_t hearts;
    } cases[] = {
        {0, 0},
        {-5, 0},
        {3, 3},
        {HUD_HEARTS_MAX, HUD_HEARTS_MAX},
        {HUD_HEARTS_MAX + 1, HUD_HEARTS_MAX},
        {CREATURE_HP_MAX, HUD_HEARTS_MAX},
        {2147483647, HUD_HEARTS_MAX},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hp);
        a.hp = c.hp;
        size_t hearts = 0;
        for (const SpriteQuad& q : Draw(hud, slots, 0)) hearts += q.Is(hud.healthImage);
        EXPECT_EQ(c.hearts, hearts);
    }
}

TEST_F(HudTest, TheCounterIsPrintedOnlyWithAGoalPictureAndAFont)
{
    HUD hud;
    ASSERT_EQ(hud.Load(cfg), 1);
    ASSERT_NE(hud.font, nullptr);
    EXPECT_EQ(hud.font->height, (int)(800 * 0.028125f));
    hud.alpha = 255;
    const ObjectID slots[4] = {NULL_OBJECTID, NULL_OBJECTID, NULL_OBJECTID, NULL_OBJECTID};
    auto textDraws = [&]()
    {
        Draw(hud, slots, 0);
        int n = 0;
        for (const D9DrawRecord& d : D9RecordDraws(GFXDevice())) n += !d.userPointer;
        return n;
    };
    EXPECT_EQ(textDraws(), 0);
    hud.SetGoalImage(Goal());
    EXPECT_GT(textDraws(), 0);
    FontDestroy(&hud.font);
    hud.font = nullptr;
    EXPECT_EQ(textDraws(), 0);
    hud.ResetFont(); // nothing without a font
    // A face without a size makes no font.
    IniFile noSize;
    IniSetString(&noSize, "HUD", "fntType", "Comic Sans");
    HUD sizeless;
    sizeless.Load(&noSize);
    EXPECT_EQ(sizeless.font, nullptr);
}

// Sizes below none, however far, make no font, as a missing one does.
TEST_F(HudTest, ANegativeFontSizeMakesNoFont)
{
    for (const char* size : {"-1", "-0.5", "-1e30", "-3.4e38"})
    {
        SCOPED_TRACE(size);
        IniSetString(cfg, "HUD", "fntSize", size);
        HUD hud;
        ASSERT_EQ(hud.Load(cfg), 1);
        EXPECT_EQ(hud.font, nullptr);
        hud.ResetFont(); // the screen's size changed: still none, and no number past an int's
        EXPECT_EQ(hud.font, nullptr);
    }
}

// A size past the screen's width or no number at all keeps the default height.
TEST_F(HudTest, AnUnusableFontSizeKeepsTheDefault)
{
    for (const char* size : {"1e30", "nan", "inf", "-inf", "2"})
    {
        SCOPED_TRACE(size);
        IniSetString(cfg, "HUD", "fntSize", size);
        HUD hud;
        ASSERT_EQ(hud.Load(cfg), 1);
        ASSERT_NE(hud.font, nullptr);
        EXPECT_EQ(hud.font->height, (int)(800 * 0.028125f));
    }
}

TEST_F(HudTest, TheGoalIsReachedByTheCountAndThisFramesBonusTogether)
{
    struct
    {
        int max, count, bonus;
        bool reached;
    } cases[] = {{0, 0, 0, false},
                 {0, 5, 5, false},
                 {-1, 0, 0, false},
                 {3, 1, 2, true},
                 {3, 1, 1, false},
                 {3, 3, 0, true},
                 {3, 0, 3, true},
                 {3, 4, 0, true},
                 // Counts that would wrap round saturate.
                 {3, 2147483647, 5, true},
                 {3, -2147483647, -5, false}};
    HUD hud;
    for (const auto& c : cases)
    {
        hud.SetGoalMax(c.max);
        hud.SetGoalCount(c.count);
        hud.SetGoalBonus(c.bonus);
        EXPECT_EQ(hud.IsGoalReached(), c.reached) << c.max << " " << c.count << " " << c.bonus;
        EXPECT_EQ(hud.GetGoalCount(), c.count);
    }
}

TEST_F(HudTest, ShownItFadesInWithinThreeSecondsFasterAtTheEnd)
{
    HUD hud;
    EXPECT_EQ(hud.alpha, 0);
    hud.Show(true);
    // Each frame closes the share of the remaining distance that has passed of the 3 s.
    std::vector<float> alphas = {0};
    for (int frame = 0; frame < 3000 / 16 + 1; ++frame)
    {
        clock.AdvanceMs(16);
        hud.Update();
        alphas.push_back(hud.alpha);
    }
    EXPECT_NEAR(alphas[1], 255 * 16 / 3000.0f, 1e-3);
    EXPECT_GT(alphas[2] - alphas[1], alphas[1] - alphas[0]);
    EXPECT_GT(alphas[3] - alphas[2], alphas[2] - alphas[1]);
    for (size_t i = 1; i < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]);
    EXPECT_LT(alphas.back(), 255.0f + 1e-3f);
    EXPECT_FLOAT_EQ(alphas.back(), 255);
    // Whatever the frame rate, it lands within 3 s of the last Show.
    hud.Show(false);
    clock.AdvanceMs(1000);
    hud.Show(false);
    clock.AdvanceMs(2999);
    hud.Update();
    EXPECT_GT(hud.alpha, 0);
    clock.AdvanceMs(1);
    hud.Update();
    EXPECT_FLOAT_EQ(hud.alpha, 0);
}

TEST_F(HudTest, TheMarkerStandsOverTheCreatureSpinsAndFadesThenHides)
{
    Model* body = ModelLoad(0, (dir / "body.ms3d").c_str());
    ASSERT_NE(body, nullptr);
    {
        HUD hud;
        ASSERT_EQ(hud.Load(cfg), 1);
        ModelInstance* m = InstanceFromHandle(&hud.marker);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(InstanceIsHidden(m));
        KivKiv kiv(KIVKIV_CAPTAIN), bare(KIVKIV_CAPTAIN);
        kiv.SetModel(InstanceCreate(0, body, 0, 0, 0, 0, nullptr));
        hud.SetMarker(bare.GetHandle()); // no model: nothing
        hud.SetMarker(NULL_OBJECTID);
        EXPECT_TRUE(InstanceIsHidden(m));
        hud.SetMarker(kiv.GetHandle());
        EXPECT_FALSE(InstanceIsHidden(m));
        EXPECT_TRUE(m->flags & INSTF_ATTACHED);
        EXPECT_FALSE(m->flags & INSTF_FOLLOWSTATE);
        ASSERT_EQ(kiv.GetModel()->children.size(), 1u);
        EXPECT_EQ(m->position[1], 3.0f); // the creature's top 1, and twice the marker's 1
        MeshMaterial mat;
        float turned = m->rotation[1];
        for (int t = 16; t <= 1504; t += 16)
        {
            clock.AdvanceMs(16);
            hud.Update();
        }
        InstanceGetMaterial(m, 0, &mat);
        EXPECT_NEAR(mat.Diffuse.a, 0.5f, 0.01f);
        // 4 radians a second over 94 frames of 16 ms.
        EXPECT_NEAR(m->rotation[1] - turned, 94 * 4 * 0.016f, 1e-3);
        EXPECT_FALSE(InstanceIsHidden(m));
        clock.AdvanceMs(1500);
        hud.Update();
        EXPECT_TRUE(InstanceIsHidden(m));
        EXPECT_FALSE(m->flags & INSTF_ATTACHED);
        EXPECT_TRUE(kiv.GetModel()->children.empty());
        // Shown again and hidden by hand.
        hud.SetMarker(kiv.GetHandle());
        hud.HideMarker();
        EXPECT_TRUE(InstanceIsHidden(m));
        EXPECT_TRUE(kiv.GetModel()->children.empty());
    }
    ModelRelease(&body);
    // The marker's model went with its instance: the load's own reference was not kept.
    EXPECT_EQ(ModelFind("Main\\Models\\Misc\\select.ms3d"), nullptr);
}

TEST_F(HudTest, AMarkerThatWentWithACreaturesModelIsMadeAgain)
{
    Model* body = ModelLoad(0, (dir / "body.ms3d").c_str());
    ASSERT_NE(body, nullptr);
    {
        HUD hud;
        hud.Load(cfg);
        KivKiv dying(KIVKIV_CAPTAIN), next(KIVKIV_TUG);
        dying.SetModel(InstanceCreate(0, body, 0, 0, 0, 0, nullptr));
        next.SetModel(InstanceCreate(0, body, 0, 0, 0, 0, nullptr));
        hud.SetMarker(dying.GetHandle());
        // The creature's model goes while the marker stands on it, and the marker with it.
        dying.SetModel(nullptr);
        EXPECT_EQ(InstanceFromHandle(&hud.marker), nullptr);
        hud.Update();
        hud.HideMarker();
        hud.SetMarker(next.GetHandle());
        ModelInstance* m = InstanceFromHandle(&hud.marker);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(InstanceIsHidden(m));
        ASSERT_EQ(next.GetModel()->children.size(), 1u);
        EXPECT_EQ(next.GetModel()->children[0], m);
    }
    ModelRelease(&body);
    EXPECT_EQ(ModelFind("Main\\Models\\Misc\\select.ms3d"), nullptr);
}

TEST_F(HudTest, WithoutASelectDelayTheMarkerHidesAtOnce)
{
    Model* body = ModelLoad(0, (dir / "body.ms3d").c_str());
    ASSERT_NE(body, nullptr);
    IniSetString(cfg, "HUD", "selectDelay", "0");
    {
        HUD hud;
        hud.Load(cfg);
        KivKiv kiv(KIVKIV_CAPTAIN);
        kiv.SetModel(InstanceCreate(0, body, 0, 0, 0, 0, nullptr));
        hud.SetMarker(kiv.GetHandle());
        ModelInstance* m = InstanceFromHandle(&hud.marker);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(InstanceIsHidden(m));
        clock.AdvanceMs(16);
        hud.Update();
        EXPECT_TRUE(InstanceIsHidden(m));
    }
    ModelRelease(&body);
}

TEST_F(HudTest, WithoutItsKeysTheHudHasNoPicturesFontOrMarker)
{
    IniFile empty;
    HUD hud;
    ASSERT_EQ(hud.Load(&empty), 1);
    EXPECT_EQ(hud.blankImage, nullptr);
    EXPECT_EQ(hud.font, nullptr);
    EXPECT_EQ(InstanceFromHandle(&hud.marker), nullptr);
    EXPECT_EQ(hud.space, -1.0f);
    KivKiv kiv(KIVKIV_CAPTAIN);
    hud.SetMarker(kiv.GetHandle());
    hud.HideMarker();
    hud.ResetFont();
    hud.alpha = 255;
    const ObjectID slots[4] = {kiv.GetHandle(), NULL_OBJECTID, NULL_OBJECTID, NULL_OBJECTID};
    EXPECT_TRUE(Draw(hud, slots, 0).empty());
}

} // namespace

namespace
{

std::vector<std::string> g_menus; // every menu call, in order
bool g_menuFiles = true;          // false: no menu has its file, none is made

int RecActivate(const char* name)
{
    g_menus.push_back(std::string("activate ") + name + (g_menuFiles ? "" : " (no file)"));
    return g_menuFiles ? 1 : 0;
}
int RecShowTop(bool show)
{
    g_menus.push_back(show ? "show" : "hide");
    return 1;
}
bool RecIsAvailable(const char* name)
{
    for (const std::string& m : g_menus)
        if (m == std::string("activate ") + name) return true;
    return false;
}

// The World's use of its head-up display: scenes hide it, a level clear empties the goal,
// the goal entities of a frame count, and a reached goal wins instead of ending the game.
class WorldHudTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        MenuCalls calls = {};
        calls.activate = RecActivate;
        calls.showTop = RecShowTop;
        calls.isAvailable = RecIsAvailable;
        MenuCallsSet(&calls);
        g_menus.clear();
    }
    void TearDown() override
    {
        MenuCallsSet(nullptr);
        g_menuFiles = true;
        WorldTest::TearDown();
    }
};

TEST_F(WorldHudTest, AScenePlaysWithTheHudHidden)
{
    ASSERT_TRUE(WriteFile(dir / "Main/Maps/s.scn", "int n\ninc_i ( n )\n"));
    world->hud.Show(true);
    ASSERT_TRUE(world->SceneLoad("Main\\Maps\\s.scn", nullptr));
    EXPECT_EQ(world->hud.targetAlpha, 0);
    for (int i = 0; i < 5 && world->runningScene; ++i) world->Update();
    EXPECT_EQ(world->runningScene, nullptr);
    EXPECT_EQ(world->hud.targetAlpha, 255);
    ASSERT_TRUE(world->SceneLoad("Main\\Maps\\s.scn", nullptr));
    world->SceneStop();
    EXPECT_EQ(world->hud.targetAlpha, 255);
    // A scene that slowed the camera (as its viewsetdelay does) and was cut short leaves it at
    // the level's glide, as one that ran to its end does.
    for (bool stopped : {false, true})
    {
        ASSERT_TRUE(world->SceneLoad("Main\\Maps\\s.scn", nullptr));
        world->view.SetDelay(4000);
        if (stopped)
            world->SceneStop();
        else
            for (int i = 0; i < 5 && world->runningScene; ++i) world->Update();
        EXPECT_EQ(world->runningScene, nullptr);
        EXPECT_DOUBLE_EQ(world->view.glideTimer.period, 500) << (stopped ? "stopped" : "ended");
    }
}

TEST_F(WorldHudTest, TheLevelsStartBlockSetsTheGoal)
{
    ASSERT_TRUE(WriteFile(dir / "Main/Textures/goal.tga", TgaPicture(2, 2, 0xFF5A5A5A)));
    std::string map =
        Map("goal.bsp", MapFixtureRoom("", MapEntityText(MapKey("classname", "Start") +
                                                         MapKey("goalImg", "Textures\\goal.tga") +
                                                         MapKey("goalMax", "3"))));
    ASSERT_TRUE(world->MapLoad(map.c_str()));
    EXPECT_NE(world->hud.goalImage, nullptr);
    EXPECT_EQ(world->hud.goalMax, 3);
    // The next map without a goal has none.
    std::string plain = Map("plain.bsp", MapFixtureRoom());
    ASSERT_TRUE(world->MapLoad(plain.c_str()));
    EXPECT_EQ(world->hud.goalImage, nullptr);
    EXPECT_EQ(world->hud.goalMax, 0);
}

TEST_F(WorldHudTest, ALevelClearEmptiesTheGoal)
{
    world->hud.SetGoalImage(TextureCreateCustom(0, "goal", 8, 8, 1, 0, GFXFMT_A8R8G8B8));
    world->hud.SetGoalMax(3);
    world->hud.SetGoalCount(2);
    world->hud.SetGoalBonus(1);
    world->ClearLevel();
    EXPECT_EQ(world->hud.goalImage, nullptr);
    EXPECT_EQ(world->hud.goalMax, 0);
    EXPECT_EQ(world->hud.GetGoalCount(), 0);
    EXPECT_EQ(world->hud.goalBonus, 0);
}

TEST_F(WorldHudTest, AReachedGoalWinsOnceInsteadOfEndingTheGame)
{
    // The last creature stands on the goal, or left through it: the play list is empty.
    Entity* onGoal = new Entity(ENTITY_OBJECT, 0);
    onGoal->flags |= EF_GOAL;
    world->hud.SetGoalMax(2);
    world->hud.SetGoalCount(1);
    world->hud.SetGoalBonus(1); // as the last frame counted it
    world->Update();
    EXPECT_EQ(world->hud.goalBonus, 1);
    EXPECT_EQ((std::vector<std::string>{"activate menu_victory", "show"}), g_menus);
    world->Update();
    EXPECT_EQ((std::vector<std::string>{"activate menu_victory", "show"}), g_menus);
    // The goal entity is gone: the next frame counts no bonus, and the one after ends the game.
    delete onGoal;
    g_menus.clear();
    world->Update();
    EXPECT_EQ(world->hud.goalBonus, 0);
    EXPECT_TRUE(g_menus.empty());
    world->Update();
    EXPECT_EQ((std::vector<std::string>{"activate menu_gameover", "show"}), g_menus);
}

TEST_F(WorldHudTest, WithoutTheirFilesTheGameOverAndTheVictoryAreTriedOnceALevel)
{
    g_menuFiles = false;
    std::string plain = Map("plain.bsp", MapFixtureRoom());
    ASSERT_TRUE(world->MapLoad(plain.c_str()));
    for (int i = 0; i < 3; ++i) world->Update();
    EXPECT_EQ((std::vector<std::string>{"activate menu_gameover (no file)"}), g_menus);
    world->hud.SetGoalMax(1);
    world->hud.SetGoalCount(1);
    for (int i = 0; i < 3; ++i) world->Update();
    EXPECT_EQ((std::vector<std::string>{"activate menu_gameover (no file)",
                                        "activate menu_victory (no file)"}),
              g_menus);
    // The next level is a new chance for both.
    g_menus.clear();
    ASSERT_TRUE(world->MapReload());
    for (int i = 0; i < 3; ++i) world->Update();
    EXPECT_EQ((std::vector<std::string>{"activate menu_gameover (no file)"}), g_menus);
}

} // namespace
