// The first enemies on GL, on the demo's own models and definition files, in
// a compiled room with a Kiv-Kiv: the ZudodAzid's blow takes a hit point, the
// ShroomGuard walks up to the creature it sees, the ShroomShooter's spit flies
// with its trail. With KK_FRAME_DIR set the frames are saved there as PNG files.
#include "../game_levels.h"
#include "entities_testing.h"
#include "game/entities/enemy.h"
#include "game/entity/projectile.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/mapfixtures.h"

#include <cstring>
#include <set>
#include <string>

namespace
{

std::string Enemy(const char* type, const char* id, const char* origin, const char* angle)
{
    return MapEntityText(MapKey("classname", "Enemy") + MapKey("Type", type) + MapKey("ID", id) +
                         MapKey("origin", origin) + MapKey("angle", angle));
}

// A grass floor in rock walls, lit; the Tug in the middle, the three enemies round it.
std::string Room()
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
                         MapKey("origin", "384 64 32")) +
           Enemy("ZudodAzid", "zudod", "160 300 24", "0") +
           Enemy("ShroomGuard", "guard", "620 380 24", "180") +
           Enemy("ShroomShooter", "shooter", "384 470 24", "270");
}

class EnemiesShown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        INPXKeyboardClear();
        ASSERT_TRUE(AssembleDemoRun(shell.Dir().path()));
        const std::vector<uint8_t>& bytes = CompiledMap(Room());
        ASSERT_TRUE(WriteFile(shell.Dir() / "Main/Maps/enemies.bsp",
                              std::string(bytes.begin(), bytes.end())));
        ASSERT_TRUE(shell.Start());
        readback.Attach(GFXDevice(), 640, 480);
        shell.Frame(10);
        StartupFlags |= FLAG_MAP;
        MapArgPath = "Main\\Maps\\enemies.bsp";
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
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) shell.Frame(10);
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
    static Creature* Find(const char* name) { return IDPoolGet<Creature>(EntityFind(name)); }

    TestShell shell{WindowedSilentConfig(), 1, false};
    GLReadback readback;
};

} // namespace

TEST_F(EnemiesShown, TheyStrikeChaseAndSpit)
{
    Frames(300); // the loading picture's fade and the camera's flight in are over
    Creature* tug = IDPoolGet<Creature>(CurrentWorld->GetCurrent());
    ASSERT_NE(nullptr, tug);
    Creature* zudod = Find("zudod");
    Creature* guard = Find("guard");
    Creature* shooter = Find("shooter");
    ASSERT_TRUE(zudod && guard && shooter) << "each made from its definition file";
    EXPECT_NE(nullptr, zudod->GetModel());

    // The Tug beside the ZudodAzid, the camera behind it: the wind-up and the blow.
    // Turned a little away, so that the camera behind it sees both.
    tug->SetPosition({zudod->position.x + 28, tug->position.y, zudod->position.z});
    tug->SetDirection({-0.857f, 0, -0.514f});
    int hp = tug->hp;
    ASSERT_GT(FramesUntil([&] { return zudod->GetState() == 5; }, 200), 0);
    Frames(20);
    std::vector<uint32_t> px = readback.Read("enemy_zudodazid_windup", true);
    EXPECT_GT(GLFrameColours(px, 640, 480), 8);
    ASSERT_GT(FramesUntil([&] { return zudod->GetState() == 6; }, 200), 0);
    Frames(8);
    readback.Read("enemy_zudodazid_blow", true);
    ASSERT_GT(FramesUntil([&] { return tug->hp < hp; }, 100), 0) << "the blow hurts";

    // Away from it, into the ShroomGuard's sight: it walks up.
    tug->SetPosition({guard->position.x - 100, tug->position.y, guard->position.z});
    tug->SetDirection({1, 0, 0});
    float before = guard->position.x;
    Frames(60);
    readback.Read("enemy_shroomguard_chase", true);
    EXPECT_LT(guard->position.x, before - 10) << "toward the creature";

    // Out of everyone's reach, beside the ShroomShooter's line: its next spit comes.
    tug->SetPosition({shooter->position.x + 40, tug->position.y, shooter->position.z + 150});
    tug->SetDirection({-0.26f, 0, -0.966f});
    auto spitting = [&] { return shooter->GetState() == 2; };
    ASSERT_GT(FramesUntil(spitting, 400), 0);
    ASSERT_GT(FramesUntil([&] { return !spitting(); }, 100), 0);
    Frames(20);
    px = readback.Read("enemy_shroomshooter_spit", true);
    EXPECT_GT(GLFrameColours(px, 640, 480), 8);
}
