// The CatterShroom on GL on the demo's model and definition file, in a
// compiled room under a ceiling with a Kiv-Kiv near it: its field and gas,
// the spit fan, the mucus glob and its shadow, the spike line, the field's
// burst. With KK_FRAME_DIR set the frames are saved there as PNG files.
#include "entities_room_testing.h"
#include "game/entities/enemies/cattershroom.h"

#include <functional>
#include <string>

namespace
{

// The Tug south of the CatterShroom, within its reach, the boss facing it from the north.
class CatterShroomShown : public RoomShown
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            Enter(RockRoom("384 250 32", RoomEnemy("CatterShroom", "boss", "384 380 24", "270"))));
    }
};

} // namespace

TEST_F(CatterShroomShown, ItsFieldItsAttacksAndTheBurst)
{
    shell.Frames(300, 10); // the fade and the camera's flight in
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
        shell.Frames(8, 10);
        px = readback.Read(s.frame, true);
        EXPECT_GT(GLFrameColours(px, 640, 480), 8);
    }
    boss->SetState(CATTERSHROOM_PATTERN);
    boss->SetForceField(false);
    EXPECT_FALSE(boss->IsForceFieldUp());
    shell.Frames(45, 10);
    readback.Read("cattershroom_burst", true);
}
