// The demo's screens keep their texts to their boxes: on the level select of
// every stage, with the longest records a player can have, each line lies
// inside the frame and clear of the stage's picture and of every other line.
#include "frontend/items/menuitem.h"
#include "gfx/2d/font.h"
#include "screens_play.h"

namespace
{

// A text's rectangle on the screen, in pixels.
struct TextBox
{
    std::string text;
    float left, top, right, bottom;
};

class ScreenBoxes : public DemoShellTest
{
protected:
    void Prepare() override
    {
        // Every stage won, in a time with two-figure hours, its collectibles partly found.
        std::string p;
        for (int s = 0; s < 6; ++s)
            p += "[stage_" + std::to_string(s) + "]\nlevel_0=1\nlevel_0_dat=88,58,59,12,13\n";
        ASSERT_TRUE(WriteFile(shell.Dir() / "Save/ANNA.ini", p));
    }
    // The text lines of the top menu as they are drawn once its items have flown in.
    std::vector<TextBox> Lines()
    {
        std::vector<TextBox> out;
        Menu* m = MenuStackGet(0);
        for (const ObjectID& id : m->items)
        {
            ButtonText* t = IDPoolGet<ButtonText>(id);
            if (!t || t->text.empty() || t->fontIndex < 0 || t->fontIndex >= (int)m->fonts.size())
                continue;
            int size[2] = {0, 0};
            FontGetExtent(m->fonts[t->fontIndex], t->text.c_str(), size);
            const float x = t->fly.place[0] - (t->centred ? (float)(size[0] / 2) : 0);
            out.push_back({t->text, x, t->fly.place[1], x + size[0], t->fly.place[1] + size[1]});
        }
        return out;
    }
    static std::string Text(const TextBox& b)
    {
        char s[160];
        snprintf(s, sizeof s, "\"%s\" (%.0f %.0f - %.0f %.0f)", b.text.c_str(), b.left, b.top,
                 b.right, b.bottom);
        return s;
    }
};

TEST_F(ScreenBoxes, TheLevelSelectsLinesKeepInsideTheFrameClearOfThePictureAndEachOther)
{
    ASSERT_NO_FATAL_FAILURE(LoadFirstProfile());
    const GFXSize screen = GFXGetScreenSize();
    const LevelSelectState* ls = LevelSelectGetState();
    for (int n = 0; n < 6; ++n)
    {
        SCOPED_TRACE(testing::Message() << "stage " << n);
        ASSERT_TRUE(CurrentWorld->ScenePlay(("portal_" + std::to_string(n)).c_str()));
        shell.Frames(5);
        Settle(70);
        ASSERT_EQ("menu_level_select", Top());
        const std::vector<TextBox> lines = Lines();
        EXPECT_GE(lines.size(), 5u) << "the heading, the title, the records, PLAY and BACK";
        const TextBox picture = {"the stage's picture", ls->stagePos[0], ls->stagePos[1],
                                 ls->stagePos[0] + ls->stageSize[0],
                                 ls->stagePos[1] + ls->stageSize[1]};
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const TextBox& a = lines[i];
            EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= screen.width &&
                        a.bottom <= screen.height)
                << Text(a) << " inside the frame";
            for (size_t j = i + 1; j <= lines.size(); ++j)
            {
                const TextBox& b = j < lines.size() ? lines[j] : picture;
                EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                             b.top < a.bottom)
                    << Text(a) << " over " << Text(b);
            }
        }
        Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_A); // BACK
        Settle(30);
    }
}

} // namespace
