// What the World shows over the level: screen images and dialogs updated after
// the entities, images before dialogs, drawn over the level inside the 2D batch,
// surviving one that deletes itself, and gone with the level.
#include "game/world/overlay.h"
#include "gfx/core/gfx_device.h"
#include "world_testing.h"

#include <string>

namespace
{

std::string g_calls;

class Recorded : public Overlay
{
public:
    Recorded(const char* name, int lifeFrames) : m_name(name), m_life(lifeFrames) {}
    ~Recorded() override { g_calls += std::string("~") + m_name + " "; }
    void Update() override
    {
        g_calls += std::string("update ") + m_name + " ";
        if (--m_life == 0) delete this; // a fade that ended
    }
    void Draw() override
    {
        g_calls += std::string("draw ") + m_name + ((GFXFlags & GFXF_SPRITE) ? "+ " : "- ");
    }

private:
    const char* m_name;
    int m_life;
};

using WorldOverlayTest = WorldTest;

TEST_F(WorldOverlayTest, ImagesThenDialogsUpdateAndDrawInsideThe2DBatch)
{
    g_calls.clear();
    world->AddDialog(new Recorded("dialog", -1));
    world->AddImage(new Recorded("image", -1));
    world->AddImage(nullptr);
    world->Update();
    world->Display();
    EXPECT_EQ(g_calls, "update image update dialog draw image+ draw dialog+ ");
    g_calls.clear();
    world->ClearLevel();
    EXPECT_EQ(g_calls, "~image ~dialog ");
    g_calls.clear();
    world->Update();
    world->Display();
    EXPECT_EQ(g_calls, "");
}

TEST_F(WorldOverlayTest, OneThatEndsInItsUpdateIsDroppedAndTheOthersGoOn)
{
    g_calls.clear();
    world->AddImage(new Recorded("short", 1));
    world->AddImage(new Recorded("long", -1));
    world->Update();
    world->Display();
    EXPECT_EQ(g_calls, "update short ~short update long draw long+ ");
    world->ClearLevel();
}

} // namespace
