// The items and cursors on the clock: the fly in and out of each type, flies
// of no time, alphas held to their range, a picture button's size and scale,
// a text button's centring and literal text, a model button kept out of the
// level's drawing with its animation following the selection, the glide.
#include "../menus/menu_testing.h"
#include "gfx/2d/font.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model_fixtures.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/d3dx/d3dxsprite.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

// TextDrawn casts the locked vertex buffer to this struct, so the order and size of the fields
// must match what the text drawing writes there.
struct TextVertex
{
    float x, y, z, rhw;
    D9Color color;
    float u, v;
};

} // namespace

// Puts a small picture, a one-material model and a two-state animation under the shell's folder,
// then lets each test describe its items as menu text. Times come from the test clock, so a fly
// moves on only when a test advances it.
class ItemTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        std::filesystem::create_directories(shell.Dir() / "Main/Textures/Menu");
        D9XImage img;
        img.width = 16, img.height = 8, img.hasAlpha = true;
        img.pixels.assign(16 * 8, 0xFFFFFFFF);
        ASSERT_EQ(1, D9XImageSaveFile((shell.Dir() / "Main/Textures/Menu/button.tga").c_str(), img,
                                      D9XIFF_TGA));
        Ms3dFixture model = Ms3dFixture::Triangle1();
        model.materials.push_back({});
        // Ties the triangle to a material, so that the alpha tests have a material 0 to read back
        // from the instance.
        model.groups[0].material = 0;
        ASSERT_TRUE(WriteFile(shell.Dir() / "Main/Models/Menu/button.ms3d", model.Bytes()));
        // Two states, 0 and 1, let a test tell an unselected button from a selected one by the
        // instance's state.
        ASSERT_TRUE(WriteFile(shell.Dir() / "Main/Models/Menu/button.anm",
                              "numStates=2\ns=0 e=0 d=0\ns=0 e=0 d=0\n"));
    }
    // The menu of one file, made and left hidden; its item n.
    template <class T> T* Item(const std::string& text, int n = 0)
    {
        Write("menu_main", text);
        // The menu of an earlier call goes first, so that the new text is read. The tests finish
        // with one item, and with its menu's fonts, before they ask for the next.
        MenuDestroyAll();
        EXPECT_EQ(1, MenuActivate(MENU_MAIN));
        Menu* m = MenuStackGet(0);
        if (!m || n >= (int)m->items.size()) return nullptr;
        // An item of another type gives null, which the callers assert on; Item<MenuItem> accepts
        // whichever type the text names.
        return dynamic_cast<T*>(IDPoolGet<MenuItem>(m->items[n]));
    }
    // What one message to the item drew.
    std::vector<D9DrawRecord> Draw(MenuItem* item)
    {
        // Earlier records are dropped, so that the result holds the draws of this one message
        // only.
        D9RecordClear(GFXDevice());
        GFXBeginScene();
        item->OnMessage(ITEMMSG_DRAW, 0, 0);
        GFXEndScene();
        return D9RecordDraws(GFXDevice());
    }
    // Copies the vertices of a text draw from the start of its buffer, three to a triangle: "OK"
    // is two quads, hence 4 triangles and 12 vertices.
    std::vector<TextVertex> TextDrawn(const D9DrawRecord& d)
    {
        D9VertexBuffer* vb = const_cast<D9VertexBuffer*>(d.stream0);
        void* p = nullptr;
        vb->Lock(0, 0, &p, D9LOCK_READONLY);
        std::vector<TextVertex> out((TextVertex*)p, (TextVertex*)p + d.primitiveCount * 3);
        vb->Unlock();
        return out;
    }
    float TextLeft(MenuItem* item)
    {
        std::vector<D9DrawRecord> draws = Draw(item);
        // NAN compares equal to nothing, so a text drawn in no call or in several fails the
        // caller's comparison instead of passing by chance.
        if (draws.size() != 1) return NAN;
        float left = 1e9f;
        for (const TextVertex& v : TextDrawn(draws[0])) left = std::min(left, v.x);
        return left;
    }
};

// Places and sizes are fractions of a 640x480 screen: the end place is 320,240 and the width 160.
// The alpha runs from 0 to 255 in one second.
const char kPicture[] = "[itm_0]\ntype=Button2D\nimage=Textures\\Menu\\button.tga\n"
                        "sLoc=0,0\neLoc=0.5,0.5\nsize=0.25,0.1\nsAlpha=0\neAlpha=255\n"
                        "delay=1000\n";

TEST_F(ItemTest, APictureButtonFliesInAndOutOverItsDelay)
{
    Button2D* b = Item<Button2D>(kPicture);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, b->texture);
    EXPECT_EQ(0.0f, b->fly.place[0]) << "at its start place until it flies";
    // The start alpha of 0 is not applied before the first update; a text button, by contrast,
    // takes its start alpha when it is made.
    EXPECT_EQ(0xFFFFFFFFu, b->color);
    // At 500 of 1000 ms the place is half of 320,240 and the alpha is 127.5 cut to 127. Past the
    // delay both hold their end values and the result turns from 1 to -1. The last row passes 0
    // instead of 1: the item rests at its end place and reports 1.
    struct Step
    {
        double at; // ms since the restart
        int a;
        float x, y;
        uint8_t alpha;
        intptr_t result;
    } steps[] = {
        {0, 1, 0, 0, 0, 1},           {500, 1, 160, 120, 127, 1},  {1001, 1, 320, 240, 255, -1},
        {1500, 1, 320, 240, 255, -1}, {1500, 0, 320, 240, 255, 1},
    };
    b->OnMessage(ITEMMSG_RESTART, 0, 0);
    double now = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.at);
        // The steps give absolute times, so the clock moves by the difference; the two steps at
        // 1500 share one moment.
        clock.AdvanceMs(s.at - now);
        now = s.at;
        EXPECT_EQ(s.result, b->OnMessage(ITEMMSG_UPDATE, s.a, 0));
        EXPECT_FLOAT_EQ(s.x, b->fly.place[0]);
        EXPECT_FLOAT_EQ(s.y, b->fly.place[1]);
        EXPECT_EQ(s.alpha, b->color >> 24);
        EXPECT_EQ(0xFFFFFFu, b->color & 0xFFFFFF);
    }
    // Out: from the end place back to the start.
    b->OnMessage(ITEMMSG_RESTART, 0, 0);
    EXPECT_EQ(1, b->OnMessage(ITEMMSG_UPDATE, 2, 0));
    EXPECT_FLOAT_EQ(320, b->fly.place[0]);
    EXPECT_EQ(255u, b->color >> 24);
    clock.AdvanceMs(250);
    b->OnMessage(ITEMMSG_UPDATE, 2, 0);
    // A quarter of the way out: 320 less 80 is 240, and three quarters of 255 is 191.25, cut to
    // 191.
    EXPECT_FLOAT_EQ(240, b->fly.place[0]);
    EXPECT_EQ(191u, b->color >> 24);
    // 250 and 751 make 1001 ms, just past the delay.
    clock.AdvanceMs(751);
    EXPECT_EQ(-1, b->OnMessage(ITEMMSG_UPDATE, 2, 0));
    EXPECT_FLOAT_EQ(0, b->fly.place[1]);
    EXPECT_EQ(0u, b->color >> 24);
    vec3 cursor;
    b->GetCursorPos(cursor);
    EXPECT_FLOAT_EQ(320, cursor.x) << "the end place, whatever the fly";
}

TEST_F(ItemTest, AFlyOfNoTimeIsCompleteAtOnce)
{
    // Zero, negative, missing and not a number. NaN needs its own case because every ordered
    // comparison with it is false, so a check for a delay of 0 or less would let it through.
    for (const char* delay : {"delay=0\n", "delay=-20\n", "", "delay=nan\n"})
    {
        SCOPED_TRACE(delay);
        for (const char* type : {"Button2D", "ButtonText", "Button3D"})
        {
            SCOPED_TRACE(type);
            bool is3D = std::string(type) == "Button3D";
            std::string text =
                std::string("[itm_0]\ntype=") + type +
                (is3D ? "\nbtnMDL=Models\\Menu\\button.ms3d\nsLoc=0,0,0\neLoc=1,2,3\n"
                      : "\nsLoc=0,0\neLoc=0.5,0.5\n") +
                "sAlpha=0\neAlpha=" + (is3D ? "1" : "255") + "\n" + delay;
            // Taken as the base type, so that one loop serves all three kinds; the casts further
            // down choose the check that fits.
            MenuItem* item = Item<MenuItem>(text);
            ASSERT_NE(nullptr, item);
            for (int a : {1, 2})
            {
                item->OnMessage(ITEMMSG_RESTART, 0, 0);
                // The clock has not moved since the restart, so the very first update must already
                // report the end, flying in (1) as well as out (2).
                EXPECT_EQ(-1, item->OnMessage(ITEMMSG_UPDATE, a, 0));
            }
            // The loop ended with a fly out, which leaves the item at its start place; it must fly
            // in again before the end place can be checked.
            item->OnMessage(ITEMMSG_RESTART, 0, 0);
            item->OnMessage(ITEMMSG_UPDATE, 1, 0);
            if (Button2D* b = dynamic_cast<Button2D*>(item))
            {
                EXPECT_EQ(320.0f, b->fly.place[0]);
            }
            if (ButtonText* t = dynamic_cast<ButtonText*>(item))
            {
                EXPECT_EQ(320.0f, t->fly.place[0]);
            }
            if (Button3D* b = dynamic_cast<Button3D*>(item))
            {
                ASSERT_NE(nullptr, b->instance);
                // A model's place is used as written, not scaled to the screen: 2 is the second
                // number of eLoc.
                EXPECT_EQ(2.0f, b->instance->position[1]);
            }
        }
    }
}

TEST_F(ItemTest, AlphasStayInTheirRange)
{
    ButtonText* t = Item<ButtonText>(
        "[itm_0]\ntype=ButtonText\ncolor=10,20,300\nsAlpha=-50\neAlpha=300\ndelay=100\n");
    ASSERT_NE(nullptr, t);
    // The start alpha of -50 is held to 0 and the blue of 300 to 255.
    EXPECT_EQ(D9COLOR_ARGB(0, 10, 20, 255), t->color) << "at creation: the start alpha";
    clock.AdvanceMs(200);
    t->OnMessage(ITEMMSG_UPDATE, 1, 0);
    EXPECT_EQ(D9COLOR_ARGB(255, 10, 20, 255), t->color);
    // Without alpha keys (-1 each) the picture is clear, never a wrapped byte.
    Button2D* b = Item<Button2D>("[itm_0]\ntype=Button2D\ndelay=0\n");
    ASSERT_NE(nullptr, b);
    b->OnMessage(ITEMMSG_UPDATE, 1, 0);
    EXPECT_EQ(0x00FFFFFFu, b->color);
    // A model's alpha is a material's, 0 to 1.
    Button3D* m = Item<Button3D>(
        "[itm_0]\ntype=Button3D\nbtnMDL=Models\\Menu\\button.ms3d\nsAlpha=-1\neAlpha=4\ndelay=0\n");
    ASSERT_NE(nullptr, m);
    ASSERT_NE(nullptr, m->instance);
    // The end alpha of 4 is held to 1; the fly out below ends at the start alpha of -1, held to 0.
    m->OnMessage(ITEMMSG_UPDATE, 1, 0);
    MeshMaterial mat;
    InstanceGetMaterial(m->instance, 0, &mat);
    EXPECT_EQ(1.0f, mat.Diffuse.a);
    m->OnMessage(ITEMMSG_UPDATE, 2, 0);
    InstanceGetMaterial(m->instance, 0, &mat);
    EXPECT_EQ(0.0f, mat.Diffuse.a);
}

TEST_F(ItemTest, APictureButtonDrawsItsSizeTimesItsScaleFromItsLeftEdge)
{
    Button2D* b = Item<Button2D>(kPicture);
    ASSERT_NE(nullptr, b);
    clock.AdvanceMs(1000);
    b->OnMessage(ITEMMSG_UPDATE, 1, 0);
    std::vector<D9DrawRecord> full = Draw(b);
    ASSERT_EQ(1u, full.size());
    const D9XSprite::Vertex* v = (const D9XSprite::Vertex*)full[0].vertices.data();
    // The first two vertices differ in x, but either may be the left one, hence the min and max.
    float left = std::min(v[0].x, v[1].x), right = std::max(v[0].x, v[1].x);
    EXPECT_NEAR(320, left, 0.5);
    EXPECT_NEAR(160, right - left, 0.5) << "a quarter of 640";
    EXPECT_EQ(0xFFFFFFFFu, v[0].color);
    // Only the width shrinks, 160 * 0.25 = 40, while the left edge stays at 320, so the picture
    // shortens from the right like a bar.
    b->scale.x = 0.25f;
    std::vector<D9DrawRecord> bar = Draw(b);
    ASSERT_EQ(1u, bar.size());
    v = (const D9XSprite::Vertex*)bar[0].vertices.data();
    EXPECT_NEAR(left, std::min(v[0].x, v[1].x), 0.5);
    EXPECT_NEAR(40, std::fabs(v[1].x - v[0].x), 0.5);
    // Without a picture it draws nothing.
    Button2D* none = Item<Button2D>("[itm_0]\ntype=Button2D\nimage=Textures\\none.tga\n");
    ASSERT_NE(nullptr, none);
    EXPECT_TRUE(Draw(none).empty());
}

TEST_F(ItemTest, ATextButtonCentresOnItsPlaceAndShowsItsTextAsItIs)
{
    const std::string fonts = "[fonts]\nfont_0=\"DejaVu Sans\",0.04\n";
    // Start and end are the same place and the delay is 0, so one update puts the text there at
    // full alpha.
    const std::string keys = "sLoc=0.5,0.5\neLoc=0.5,0.5\nsAlpha=255\neAlpha=255\ndelay=0\n";
    ButtonText* plain =
        Item<ButtonText>(fonts + "[itm_0]\ntype=ButtonText\nfontInd=0\ntext=OK\n" + keys);
    ASSERT_NE(nullptr, plain);
    plain->OnMessage(ITEMMSG_UPDATE, 1, 0);
    float plainLeft = TextLeft(plain);
    Menu* m = MenuStackGet(0);
    int extent[2];
    // Measured before the next Item call, which destroys the menu that holds this font.
    FontGetExtent(m->fonts[0], "OK", extent);
    ButtonText* centred = Item<ButtonText>(
        fonts + "[itm_0]\ntype=ButtonText\nfontInd=0\ntext=OK\nbCenter=1\n" + keys);
    ASSERT_NE(nullptr, centred);
    centred->OnMessage(ITEMMSG_UPDATE, 1, 0);
    // Centring moves the text left by half its width in whole pixels: a width of 25 would give 12.
    // Taking the difference of two drawn edges cancels any gap before the first letter.
    EXPECT_FLOAT_EQ((float)(extent[0] / 2), plainLeft - TextLeft(centred));

    // A percent sign is a character like any other: one quad per character.
    EXPECT_EQ(1, centred->OnMessage(ITEMMSG_SETTEXT, (intptr_t) "100%", 0));
    std::vector<D9DrawRecord> draws = Draw(centred);
    ASSERT_EQ(1u, draws.size());
    // Four characters at two triangles each.
    EXPECT_EQ(8u, draws[0].primitiveCount);
    EXPECT_STREQ("100%", (const char*)centred->OnMessage(ITEMMSG_GETTEXT, 0, 0));
    centred->OnMessage(ITEMMSG_SETTEXT, (intptr_t) "", 0);
    EXPECT_STREQ("", (const char*)centred->OnMessage(ITEMMSG_GETTEXT, 0, 0));
    // A null text must leave a string that can be read, so GETTEXT gives an empty text here and
    // not a null pointer.
    centred->OnMessage(ITEMMSG_SETTEXT, 0, 0);
    EXPECT_STREQ("", (const char*)centred->OnMessage(ITEMMSG_GETTEXT, 0, 0));

    // No font at the index, or no menu: nothing drawn.
    for (const char* index : {"-1", "1", "x"})
    {
        // One index below the range, one just past the only font, and one that is no number, which
        // must not be taken for font 0.
        ButtonText* t = Item<ButtonText>(
            fonts + "[itm_0]\ntype=ButtonText\ntext=OK\nfontInd=" + index + "\n" + keys);
        ASSERT_NE(nullptr, t);
        EXPECT_TRUE(Draw(t).empty()) << index;
    }
    ButtonText orphan(NULL_OBJECTID, nullptr, "itm_0");
    EXPECT_TRUE(Draw(&orphan).empty());
    // The other types take no text.
    Button2D* b = Item<Button2D>(kPicture);
    EXPECT_EQ(1, b->OnMessage(ITEMMSG_SETTEXT, (intptr_t) "x", 0));
    // This 1 is a plain result and not a pointer: only a text button's answer to GETTEXT may be
    // read as a string.
    EXPECT_EQ(1, b->OnMessage(ITEMMSG_GETTEXT, 0, 0));
}

TEST_F(ItemTest, AModelButtonStaysOutOfTheLevelAndItsAnimationFollowsTheSelection)
{
    Button3D* b = Item<Button3D>("[itm_0]\ntype=Button3D\nbtnMDL=Models\\Menu\\button.ms3d\n"
                                 "btnAnim=Models\\Menu\\button.anm\nsLoc=0,-5,0\neLoc=0,0,-10\n"
                                 "cursorOfs=-2,0,0\nsAlpha=0\neAlpha=1\ndelay=400\n");
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, b->instance);
    EXPECT_TRUE(InstanceIsHidden(b->instance));
    const std::vector<ModelInstance*>& visible = InstanceVisibleList();
    // The button draws itself on ITEMMSG_DRAW, so its instance must not be in the list of visible
    // instances as well.
    EXPECT_EQ(visible.end(), std::find(visible.begin(), visible.end(), b->instance));
    EXPECT_EQ(-5.0f, b->instance->position[1]) << "made at its start place";
    b->OnMessage(ITEMMSG_SELECT, 1, 0);
    EXPECT_EQ(1, InstanceGetState(b->instance));
    b->OnMessage(ITEMMSG_SELECT, 0, 0);
    EXPECT_EQ(0, InstanceGetState(b->instance));
    // There is no restart, so the fly counts from the making of the item, and the selection does
    // not disturb it. 200 of 400 ms is half way: y goes from -5 to -2.5 and z from 0 to -5.
    clock.AdvanceMs(200);
    EXPECT_EQ(1, b->OnMessage(ITEMMSG_UPDATE, 1, 0));
    EXPECT_FLOAT_EQ(-2.5f, b->instance->position[1]);
    EXPECT_FLOAT_EQ(-5.0f, b->instance->position[2]);
    vec3 at;
    // The end place 0,0,-10 plus the cursor offset -2,0,0, although the button itself is only half
    // way there.
    b->GetCursorPos(at);
    EXPECT_EQ(-2.0f, at.x);
    EXPECT_EQ(-10.0f, at.z);

    // Without its model: nothing drawn, the selection ignored, the fly still ends.
    Button3D* none =
        Item<Button3D>("[itm_0]\ntype=Button3D\nbtnMDL=Models\\none.ms3d\ndelay=100\n");
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(nullptr, none->instance);
    none->OnMessage(ITEMMSG_SELECT, 1, 0);
    EXPECT_TRUE(Draw(none).empty());
    clock.AdvanceMs(101);
    // Time alone ends the fly: 101 ms is past the delay of 100, with no instance to move.
    EXPECT_EQ(-1, none->OnMessage(ITEMMSG_UPDATE, 1, 0));
}

TEST_F(ItemTest, AModelButtonIsDrawnInItsMenusLight)
{
    // The button stands at z -10, straight ahead of a camera at the origin that looks along -z.
    // The green of 0.5 and the direction of -1 are the values looked for in the recorded light.
    Write("menu_main", "[main]\ncameraLoc=0,0,0\ncameraTarget=0,0,-1\nlightDiffuse=1,0.5,0,1\n"
                       "lightAmbient=0.25,0.25,0.25,1\nlightDir=0,0,-1\nstartItmInd=0\n"
                       "[itm_0]\ntype=Button3D\nbtnMDL=Models\\Menu\\button.ms3d\n"
                       "sLoc=0,0,-10\neLoc=0,0,-10\nsAlpha=1\neAlpha=1\ndelay=0\n");
    Open(MENU_MAIN);
    D9Device* dev = GFXDevice();
    D9RecordClear(dev);
    GFXBeginScene();
    MenuDrawAll();
    GFXEndScene();
    int lit = 0;
    for (const D9DrawRecord& d : D9RecordDraws(dev))
        if (!d.userPointer)
        {
            // Asserted, not just expected, because the lines below read the first light.
            ASSERT_EQ(1, d.lightCount);
            EXPECT_EQ(0u, d.lightIndex[0]);
            EXPECT_EQ(0.5f, d.lights[0].Diffuse.g);
            EXPECT_EQ(-1.0f, d.lights[0].Direction.z);
            ++lit;
        }
    // Without this count the test would pass even if the loop had found no draw to check.
    EXPECT_EQ(1, lit) << "the button, once";
}

TEST_F(ItemTest, TheModelCursorStaysOutOfTheLevel)
{
    Write("menu_main", "[main]\ncursorType=0\n[cursor3D]\ncursorMDL=Models\\Menu\\button.ms3d\n"
                       "cursorBoundMin=-1,-2,-3\ncursorBoundMax=1,2,3\n");
    ASSERT_EQ(1, MenuActivate(MENU_MAIN));
    MenuCursor3D* c = dynamic_cast<MenuCursor3D*>(MenuStackGet(0)->cursor);
    ASSERT_NE(nullptr, c);
    ASSERT_NE(nullptr, c->instance);
    EXPECT_TRUE(InstanceIsHidden(c->instance));
    // Each bound has three different numbers, so a mix-up of axes or of min and max would show.
    EXPECT_EQ(-2.0f, c->box.min[1]);
    EXPECT_EQ(3.0f, c->box.max[2]);
    c->SetPosition({1, 2, 3});
    c->Update();
    EXPECT_EQ(2.0f, c->instance->position[1]);
}

TEST_F(ItemTest, ACursorMovedWhileGlidingStartsFromWhereOneMoreStepTakesIt)
{
    // The end places are 160,0 and 0,120 on the 640x480 screen, so each move changes one axis to a
    // value of its own.
    Button2D* a = Item<Button2D>("[itm_0]\ntype=Button2D\neLoc=0.25,0\n"
                                 "[itm_1]\ntype=Button2D\neLoc=0,0.25\n");
    ASSERT_NE(nullptr, a);
    Button2D* b = dynamic_cast<Button2D*>(IDPoolGet<MenuItem>(MenuStackGet(0)->items[1]));
    MenuCursor c(MENUCURSOR_GLIDE_MS);
    c.SetPosition({0, 0, 0});
    c.MoveToItem(a);
    EXPECT_EQ(160.0f, c.destination.x);
    EXPECT_EQ(0.0f, c.current.x) << "no time has passed";
    clock.AdvanceMs(250);
    c.Update();
    // Half of the 160 after 250 ms, which makes the whole glide 500 ms.
    EXPECT_FLOAT_EQ(80, c.current.x);
    c.MoveToItem(b);
    // MoveToItem takes a step towards the old destination before it sets the new one: 80 plus half
    // of the remaining 80 is 120, though no time has passed since the update.
    EXPECT_FLOAT_EQ(120, c.current.x) << "one more step of half the way left";
    EXPECT_EQ(0.0f, c.destination.x);
    EXPECT_EQ(120.0f, c.destination.y);
    // A null item leaves the destination as it was, and the glide to the second item goes on to
    // its end below.
    c.MoveToItem(nullptr);
    EXPECT_EQ(120.0f, c.destination.y);
    clock.AdvanceMs(500);
    c.Update();
    EXPECT_FLOAT_EQ(0, c.current.x);
    EXPECT_FLOAT_EQ(120, c.current.y);
}

TEST_F(ItemTest, TypesByName)
{
    // The case of the letters does not matter, but the whole name must match: a shorter name or a
    // leading space gives -1.
    struct Case
    {
        const char* name;
        int type;
    } cases[] = {{"Button3D", 0}, {"button2d", 1}, {"BUTTONTEXT", 2},
                 {"Button", -1},  {"", -1},        {" Button2D", -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.type, MenuItemTypeFromName(c.name)) << c.name;
        MenuItem* item = MenuItemCreate(NULL_OBJECTID, c.name, nullptr, "itm_0");
        // The factory must agree with the lookup: a name of type -1 makes no item, and each other
        // name makes one.
        EXPECT_EQ(c.type < 0, item == nullptr) << c.name;
        if (item)
        {
            EXPECT_EQ(c.type, item->type);
        }
        // The item was made without a menu, so the test frees it; deleting the null of an unknown
        // name does nothing.
        delete item;
    }
    EXPECT_EQ(-1, MenuItemTypeFromName(nullptr));
}
