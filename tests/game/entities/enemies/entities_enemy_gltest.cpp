// The first enemies on GL, on the demo's own models and definition files, in
// a compiled room with a Kiv-Kiv: the ZudodAzid's blow takes a hit point, the
// ShroomGuard walks up to the creature it sees, the ShroomShooter's spit flies
// with its trail. With KK_FRAME_DIR set the frames are saved there as PNG files.
#include "entities_room_testing.h"
#include "game/entities/enemies/enemy.h"
#include "game/entity/projectile.h"

#include <cstring>
#include <set>
#include <string>

namespace
{

// The Tug near the middle of the room, the three enemies round it.
class EnemiesShown : public RoomShown
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Enter(
            RockRoom("384 64 32", RoomEnemy("ZudodAzid", "zudod", "160 300 24", "0") +
                                      RoomEnemy("ShroomGuard", "guard", "620 380 24", "180") +
                                      RoomEnemy("ShroomShooter", "shooter", "384 470 24", "270"))));
    }
    static Creature* Find(const char* name) { return IDPoolGet<Creature>(EntityFind(name)); }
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

    // The Tug within the ZudodAzid's short horn, the camera behind it: the wind-up and the blow.
    // Turned a little away, so that the camera behind it sees both.
    tug->SetPosition({zudod->position.x + 20, tug->position.y, zudod->position.z});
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
