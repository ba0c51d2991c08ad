// A menu file read into its menu: camera, light, fonts (a bad one shifting the
// later ones down), sounds, items in file order with typeless and unknown
// sections skipped, the start item selected with the cursor on it at once;
// missing keys and garbled numbers giving the defaults; a missing file.
#include "frontend/items/menufile.h"
#include "gfx/2d/font.h"
#include "menu_testing.h"
#include "platform/core/ini.h"
#include "sys/files/files.h"

#include <cmath>

namespace
{

// Each oddity drives one check below. Types differ in case, itm_1 has no type, itm_2 has an
// unknown one, and the gaps at font_4 and itm_5 leave font_5 and itm_6 unread. Changing a number,
// a gap or the order here changes the expected pixels, ids and indexes in the test.
const char kFull[] = "[main]\n"
                     "cursorType=1\n"
                     "cameraLoc=1,2,3\n"
                     "cameraTarget=4,5,6\n"
                     "lightDiffuse=0.5,0.25,1,1\n"
                     "lightSpecular=0.1,0.2,0.3,0.4\n"
                     "lightAmbient=0.2,0.2,0.2,1\n"
                     "lightDir=0,-1,0.5\n"
                     "startItmInd=2\n"
                     "[fonts]\n"
                     "font_0=\"DejaVu Sans\",0.04\n"
                     "font_1=\"DejaVu Sans\",big\n"
                     "font_2=\"DejaVu Sans\",5\n"
                     "font_3=\"DejaVu Sans\",0.05\n"
                     "font_5=\"DejaVu Sans\",0.06\n"
                     "[sound]\n"
                     "action=Sounds\\ok.wav\n"
                     "move=Sounds\\move.wav\n"
                     "[itm_0]\ntype=ButtonText\nID=10\nfontInd=1\ntext=Play\n"
                     "[itm_1]\nID=11\n"
                     "[itm_2]\ntype=Slider\nID=12\n"
                     "[itm_3]\ntype=buttontext\nID=-4\n"
                     "[itm_4]\ntype=BUTTON2D\nID=13\neLoc=0.5,0.5\ncursorOfs=-0.1,0.05,0\n"
                     "[itm_6]\ntype=ButtonText\nID=14\n"
                     "[special]\nmusic=Music\\title.ogg\n"
                     "[cursor2D]\nimg=Textures\\Menu\\cursor.tga\nsize=0.05,0.1\n"
                     "color=255,0,0,128\n";

// Set by the handler while the menu loads and read after activation, because the open file reaches
// the handler only as the argument of the load message. The test clears it first.
bool g_sawSpecial;

} // namespace

TEST_F(MenuTest, AMenuFileLoadsIntoItsFields)
{
    Write("menu_main", kFull);
    g_sawSpecial = false;
    // Must be in place before MenuActivate, since the load message is sent during that call.
    g_menuReact = [](Menu*, int msg, intptr_t a, intptr_t)
    {
        if (msg == MENUMSG_LOAD) g_sawSpecial = IniHasKey((const IniFile*)a, "special", "music");
    };
    ASSERT_EQ(1, MenuActivate(MENU_MAIN));
    Menu* m = MenuStackGet(0);
    ASSERT_NE(nullptr, m);
    // Places and sizes in the file are fractions of the screen, so every pixel figure below holds
    // only at 640 by 480. These asserts stop the test if the fixture's size changes.
    GFXSize screen = GFXGetScreenSize();
    ASSERT_EQ(640, screen.width);
    ASSERT_EQ(480, screen.height);

    EXPECT_EQ("menu_main", m->title);
    // An exact comparison, so it also proves that MF_NOLIGHT is clear once the light keys have
    // been read.
    EXPECT_EQ((uint32_t)MF_HIDDEN, m->flags) << "loaded hidden, lit";
    EXPECT_EQ(MENU_IDLE, m->state);
    // The current and the destination camera are sampled on different axes: cameraLoc=1,2,3 must
    // reach both eye and eyeDest, and cameraTarget both target and targetDest. Otherwise the
    // camera would start with a move.
    EXPECT_EQ(1.0f, m->camera.eye.x);
    EXPECT_EQ(3.0f, m->camera.eyeDest.z);
    EXPECT_EQ(5.0f, m->camera.target.y);
    EXPECT_EQ(6.0f, m->camera.targetDest.z);
    EXPECT_EQ((uint32_t)D9LIGHT_DIRECTIONAL, m->light.Type);
    // No key in the file gives the attenuation or the range, so 1 and 0 are what the loader itself
    // leaves in the light.
    EXPECT_EQ(1.0f, m->light.Attenuation0);
    EXPECT_EQ(0.25f, m->light.Diffuse.g);
    EXPECT_EQ(0.4f, m->light.Specular.a);
    EXPECT_EQ(0.2f, m->light.Ambient.r);
    EXPECT_EQ(0.5f, m->light.Direction.z);
    EXPECT_EQ(0.0f, m->light.Range);

    // font_1 (garbled) and font_2 (taller than the screen is wide) are left out; the list
    // ends at the first missing number, so font_5 is never read.
    ASSERT_EQ(2u, m->fonts.size());
    // The product is 25.6 and the fraction is dropped, not rounded.
    EXPECT_EQ(25, m->fonts[0]->height); // 640 x 0.04
    EXPECT_EQ(32, m->fonts[1]->height); // font_3, now index 1
    EXPECT_NE(0u, m->samples[0]);
    EXPECT_NE(0u, m->samples[1]);

    // Sections without a type or of an unknown type are skipped; the reading ends at the
    // first missing number.
    ASSERT_EQ(3u, m->items.size());
    std::vector<int> ids, types;
    for (const ObjectID& i : m->items)
    {
        MenuItem* item = IDPoolGet<MenuItem>(i);
        ASSERT_NE(nullptr, item);
        EXPECT_TRUE(ObjectIDEqual(item->owner, m->id));
        ids.push_back(item->itemId);
        types.push_back(item->type);
    }
    // 10 is itm_0, 0 is itm_3 with its ID of -4, and 13 is itm_4. The ids 11 and 12 belong to the
    // skipped sections, and 14 lies behind the gap at itm_5.
    EXPECT_EQ((std::vector<int>{10, 0, 13}), ids) << "a negative ID is kept as 0";
    EXPECT_EQ((std::vector<int>{MENUITEM_BUTTONTEXT, MENUITEM_BUTTONTEXT, MENUITEM_BUTTON2D}),
              types);

    // Index 2 counts the items made: the picture button, with the cursor on it at once.
    EXPECT_EQ(2, m->selected);
    EXPECT_EQ(13, m->GetSelectedItemId());
    MenuCursor2D* cursor = dynamic_cast<MenuCursor2D*>(m->cursor);
    ASSERT_NE(nullptr, cursor);
    // The cursor sits at the item's end place plus its cursorOfs, both scaled by the screen: x is
    // 0.5 x 640 - 0.1 x 640 = 256, y is 0.5 x 480 + 0.05 x 480 = 264. Current equal to destination
    // means that it does not glide there.
    EXPECT_FLOAT_EQ(320 - 64, cursor->current.x);
    EXPECT_FLOAT_EQ(240 + 24, cursor->current.y);
    EXPECT_FLOAT_EQ(cursor->current.x, cursor->destination.x);
    EXPECT_FLOAT_EQ(cursor->current.y, cursor->destination.y);
    // Width scales with the screen's width and height with its height: 0.05 x 640 and 0.1 x 480.
    EXPECT_FLOAT_EQ(32, cursor->width);
    EXPECT_FLOAT_EQ(48, cursor->height);
    // The file lists red, green, blue, alpha, while the packed value holds alpha in its top byte:
    // 128 becomes 0x80 and 255 red becomes 0xFF.
    EXPECT_EQ(0x80FF0000u, cursor->color);

    // The handler reads its own sections from the open file.
    ASSERT_FALSE(g_menuMsgs.empty());
    EXPECT_EQ(MENUMSG_LOAD, g_menuMsgs.back().message);
    EXPECT_TRUE(g_sawSpecial);
}

TEST_F(MenuTest, AnEmptyFileGivesAMenuOfDefaults)
{
    Write("menu_options", "");
    ASSERT_EQ(1, MenuActivate(MENU_OPTIONS));
    Menu* m = MenuStackGet(0);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ((uint32_t)(MF_HIDDEN | MF_NOLIGHT), m->flags);
    EXPECT_EQ(nullptr, m->cursor);
    EXPECT_EQ(0.0f, m->camera.eye.z);
    EXPECT_EQ(-1.0f, m->camera.target.z);
    EXPECT_EQ(-1, m->selected);
    EXPECT_TRUE(m->fonts.empty());
    EXPECT_TRUE(m->items.empty());
    EXPECT_EQ(0u, m->samples[0]);
    EXPECT_EQ(1, Count(MENUMSG_LOAD)) << "the handler still reads the file";
    EXPECT_TRUE(Log().empty()) << "the file is there";
}

TEST_F(MenuTest, GarbledNumbersGiveTheKeysDefaults)
{
    // Apart from type, sLoc and eAlpha, every value here is bad in its own way: trailing letters,
    // nan, infinity, overflow, a fraction for an index, or too few or too many numbers in a list.
    Write("menu_main", "[main]\ncursorType=1x\ncameraLoc=1,nan,3\ncameraTarget=1,2\n"
                       "lightDiffuse=1,1,1,1,1\nlightDir=0,inf,0\nstartItmInd=0.5\n"
                       "[itm_0]\ntype=Button2D\nID=7q\nsLoc=0.5,0.5\neLoc=0.25,1e999\n"
                       "sAlpha=--3\neAlpha=255\ndelay=soon\nlinks=1,2,3\ncursorOfs=0,0,x\n");
    ASSERT_EQ(1, MenuActivate(MENU_MAIN));
    Menu* m = MenuStackGet(0);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(nullptr, m->cursor);
    // The leading 1 of "1,nan,3" is valid, yet x stays 0: one bad number refuses the whole list,
    // so no half-read vector is left.
    EXPECT_EQ(0.0f, m->camera.eye.x);
    EXPECT_EQ(0.0f, m->camera.eye.y) << "left as constructed";
    EXPECT_EQ(-1.0f, m->camera.target.z);
    EXPECT_EQ(0.0f, m->light.Diffuse.r);
    EXPECT_TRUE(m->flags & MF_NOLIGHT);
    EXPECT_EQ(-1, m->selected);
    ASSERT_EQ(1u, m->items.size());
    Button2D* b = IDPoolGet<Button2D>(m->items[0]);
    EXPECT_EQ(0, b->itemId);
    // The good start place is still taken, 0.5 x 640, so a bad key does not spoil its neighbours.
    // The 0.25 in eLoc would have given 160.
    EXPECT_EQ(320.0f, b->fly.start[0]);
    EXPECT_EQ(0.0f, b->fly.end[0]) << "an end place with a bad number is not taken";
    EXPECT_EQ(-1.0f, b->fly.startAlpha);
    EXPECT_EQ(-1.0f, b->fly.delay);
    // Three links were given where four are needed, so none is stored. GetLink also answers -1 for
    // a direction outside 0 to 3.
    for (int d = 0; d < 4; ++d) EXPECT_EQ(-1, b->GetLink(d));
    EXPECT_EQ(-1, b->GetLink(4));
    EXPECT_EQ(-1, b->GetLink(-1));
    EXPECT_EQ(0.0f, b->cursorOfs.x);
    // A fly of no time ends at once at its end place, and the alpha stays in its byte.
    EXPECT_EQ(-1, b->OnMessage(ITEMMSG_UPDATE, 1, 0));
    EXPECT_FALSE(std::isnan(b->fly.place[0]));
    EXPECT_EQ(0.0f, b->fly.place[0]);
    EXPECT_EQ(0xFFFFFFFFu, b->color);
}

TEST_F(MenuTest, NumbersAreReadWhole)
{
    // Whole and fractional parsing have separate expectations, because some texts suit just one of
    // them: "99999999999" overflows an int but fits a float, and "1." is no integer. The "5\r" row
    // covers files with Windows line ends.
    struct Case
    {
        const char* text;
        bool intOk;
        int i;
        bool floatOk;
        float f;
    } cases[] = {
        {"12", true, 12, true, 12},
        {" 7 ", true, 7, true, 7},
        {"-5", true, -5, true, -5},
        {"+5", true, 5, true, 5},
        {"5\r", true, 5, true, 5},
        {"12abc", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"abc", false, 0, false, 0},
        {"0x10", false, 0, false, 0},
        {"- 5", false, 0, false, 0},
        {"99999999999", false, 0, true, 1e11f},
        {"nan", false, 0, false, 0},
        {"inf", false, 0, false, 0},
        {"1e999", false, 0, false, 0},
        {"1.", false, 0, true, 1},
        {".5", false, 0, true, 0.5f},
        {"1e3", false, 0, true, 1000},
        {"-0.25", false, 0, true, -0.25f},
        {"1,2", false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // 42 is no row's expected value, so finding it afterwards proves that a refused text
        // leaves the caller's variable untouched. Callers can thus preset their default.
        int i = 42;
        EXPECT_EQ(c.intOk, MenuFileParseInt(c.text, &i));
        EXPECT_EQ(c.intOk ? c.i : 42, i);
        float f = 42;
        EXPECT_EQ(c.floatOk, MenuFileParseFloat(c.text, &f));
        EXPECT_EQ(c.floatOk ? c.f : 42.0f, f);
    }
}

TEST_F(MenuTest, AMissingOrUnregisteredFileIsLoggedOnceAndTheGameGoesOn)
{
    // Not registered: no menu, one line however often the game asks.
    EXPECT_EQ(0, MenuActivate(MENU_GAMEOVER));
    EXPECT_EQ(0, MenuActivate(MENU_GAMEOVER));
    EXPECT_EQ(0, MenuStackCount());
    EXPECT_FALSE(MenuIsAvailable("menu_gameover"));
    // Registered, then gone: a menu of defaults, one line.
    Write("menu_victory", "[main]\n");
    // Write has made the name known, so removing the file afterwards reaches the failed read and
    // not the failed lookup tested above.
    ASSERT_TRUE(SysRemove((shell.Dir() / "Main/Data/Menus/menu_victory.ini").c_str()));
    EXPECT_EQ(1, MenuActivate(MENU_VICTORY));
    EXPECT_EQ(1, MenuActivate(MENU_VICTORY));
    // Both activations pushed a menu, though the failure was logged once.
    EXPECT_EQ(2, MenuStackCount());
    EXPECT_TRUE(MenuStackGet(0)->items.empty());
    std::vector<std::string> log = Log();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("Menu: No menu file for menu_gameover", log[0]);
    EXPECT_NE(std::string::npos, log[1].find("menu_victory.ini")) << log[1];
    // Indexes outside the table make nothing.
    EXPECT_EQ(0, MenuActivate(-1));
    // MENU_COUNT is one past the last valid index.
    EXPECT_EQ(0, MenuActivate(MENU_COUNT));
}

TEST_F(MenuTest, FileNamesThatLeaveTheDataFolderAreRefused)
{
    // Six names, three that climb with ".." and three that start at a root or a drive, spread over
    // sounds, a model, textures and the cursor image so that each kind of loading is covered.
    Write("menu_main", "[main]\ncursorType=1\n[sound]\naction=..\\..\\ok.wav\nmove=/dev/zero\n"
                       "[itm_0]\ntype=Button3D\nbtnMDL=Models\\..\\..\\..\\x.ms3d\n"
                       "[itm_1]\ntype=Button2D\nimage=C:\\x.tga\nactionSnd=Sounds\\..\\..\\x\n"
                       "[cursor2D]\nimg=\\etc\\x.tga\n");
    ASSERT_EQ(1, MenuActivate(MENU_MAIN));
    Menu* m = MenuStackGet(0);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(0u, m->samples[0]);
    EXPECT_EQ(0u, m->samples[1]);
    // A refused name costs the item its resource, not its existence: both items are made, with a
    // null model or texture.
    ASSERT_EQ(2u, m->items.size());
    EXPECT_EQ(nullptr, IDPoolGet<Button3D>(m->items[0])->instance);
    EXPECT_EQ(nullptr, IDPoolGet<Button2D>(m->items[1])->texture);
    EXPECT_EQ(0u, IDPoolGet<Button2D>(m->items[1])->actionSnd);
    // One line for each of the six names. The rfind from position 0 below tests that a line starts
    // with the prefix.
    EXPECT_EQ(6u, Log().size());
    for (const std::string& line : Log()) EXPECT_EQ(0u, line.rfind("Menu: Refused file name ", 0));
}
