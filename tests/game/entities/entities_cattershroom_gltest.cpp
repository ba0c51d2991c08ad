// The CatterShroom on GL on the demo's model and definition file, in a
// compiled room under a ceiling with a Kiv-Kiv near it: its field and gas,
// the spit fan, the mucus glob and its shadow, the spike line, the field's
// burst. With KK_FRAME_DIR set the frames are saved there as PNG files.
#include "../game_levels.h"
#include "entities_testing.h"
#include "game/entities/cattershroom.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/mapfixtures.h"

#include <functional>
#include <string>

namespace
{

std::string BossRoom()
{
    const char* rock = "Textures/Demo/rock";
    std::string world = MapBrushBox(-16, -16, -16, 784, 528, 0, "Textures/Demo/grass") +
                        MapBrushBox(-16, -16, 256, 784, 528, 272, rock) +
                        MapBrushBox(-16, -16, 0, 0, 528, 256, rock) +
                        MapBrushBox(768, -16, 0, 784, 528, 256, rock) +
                        MapBrushBox(0, -16, 0, 768, 0, 256, rock) +
                        MapBrushBox(0, 512, 0, 768, 528, 256, rock);
    return MapEntityText(MapKey("classname", "worldspawn") + MapKey("_ambient", "60"), world) +
           MapEntityText(MapKey("classname", "Light") + MapKey("origin", "384 256 220") +
                         MapKey("light", "900") + MapKey("_color", "1 1 1")) +
           MapEntityText(MapKey("classname", "KivKiv") + MapKey("ID", "KivKivTug") +
                         MapKey("origin", "384 120 32")) +
           MapEntityText(MapKey("classname", "Enemy") + MapKey("Type", "CatterShroom") +
                         MapKey("ID", "boss") + MapKey("origin", "384 380 24") +
                         MapKey("angle", "270"));
}

class CatterShroomShown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        INPXKeyboardClear();
        ASSERT_TRUE(AssembleDemoRun(shell.Dir().path()));
        const std::vector<uint8_t>& bytes = CompiledMap(BossRoom());
        ASSERT_TRUE(
            WriteFile(shell.Dir() / "Main/Maps/boss.bsp", std::string(bytes.begin(), bytes.end())));
        ASSERT_TRUE(shell.Start());
        readback.Attach(GFXDevice(), 640, 480);
        shell.Frame(10);
        StartupFlags |= FLAG_MAP;
        MapArgPath = "Main\\Maps\\boss.bsp";
        GameStateSet(GS_GAME);
        ASSERT_NE(CurrentWorld, nullptr);
    }
    void TearDown() override
    {
        readback.Detach();
        GameStateLeave();
        CurrentGameState = GS_NONE;
        TransitionSet(nullptr);
    }
    template <class F> int FramesUntil(F done, int limit)
    {
        for (int i = 1; i <= limit; ++i)
        {
            shell.Frame(10);
            if (done()) return i;
        }
        return -1;
    }

    TestShell shell{WindowedSilentConfig(), 1, false};
    GLReadback readback;
};

} // namespace

TEST_F(CatterShroomShown, ItsFieldItsAttacksAndTheBurst)
{
    for (int i = 0; i < 300; ++i) shell.Frame(10); // the fade and the camera's flight in
    CatterShroom* boss = IDPoolGet<CatterShroom>(EntityFind("boss"));
    ASSERT_NE(nullptr, boss) << "made from its definition file";
    EXPECT_TRUE(boss->IsForceFieldUp());
    Creature* tug = IDPoolGet<Creature>(CurrentWorld->GetCurrent());
    ASSERT_NE(nullptr, tug);
    tug->hp = tug->maxhp = 1000; // it takes what the boss throws
    std::vector<uint32_t> px = readback.Read("cattershroom_field", true);
    EXPECT_GT(GLFrameColours(px, 640, 480), 8);

    // Each attack as it shows: a few spits in the air, the glob on its way, the spikes once the
    // spike animation has ended and three of them have risen out of the floor.
    struct Shown
    {
        int state;
        const char* frame;
        std::function<bool()> ready;
    } shown[] = {
        {CATTERSHROOM_SPIT, "cattershroom_spit", [&] { return boss->spitsFired >= 2; }},
        {CATTERSHROOM_MUCUS, "cattershroom_mucus",
         [&] { return boss->GetState() == CATTERSHROOM_ANIM_THROW; }},
        {CATTERSHROOM_SPIKES, "cattershroom_spikes", [&] { return boss->spikesMade >= 3; }}};
    for (const Shown& s : shown)
    {
        SCOPED_TRACE(s.frame);
        ASSERT_GT(FramesUntil([&] { return boss->state == s.state; }, 3000), 0);
        ASSERT_GT(FramesUntil(s.ready, 500), 0);
        for (int i = 0; i < 8; ++i) shell.Frame(10);
        px = readback.Read(s.frame, true);
        EXPECT_GT(GLFrameColours(px, 640, 480), 8);
    }
    boss->SetState(CATTERSHROOM_PATTERN);
    boss->SetForceField(false);
    EXPECT_FALSE(boss->IsForceFieldUp());
    for (int i = 0; i < 45; ++i) shell.Frame(10);
    readback.Read("cattershroom_burst", true);
}
