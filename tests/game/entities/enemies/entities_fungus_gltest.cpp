// The fungus enemies on GL as a player sees them, with the demo's own models,
// definition files and pictures: the FungaSpy's beam reaching out from its
// eye, the FungaSmug wrapped in gas beside a creature, and the FungaMusketeer's
// muzzle flash. With KK_FRAME_DIR set the frames are saved there as PNG files.

#include <string>
#include <vector>

#include "../entities_scene_testing.h"
#include "game/entities/enemies/fungamusketeer.h"
#include "game/entities/enemies/fungasmug.h"
#include "game/entities/enemies/fungaspy.h"
#include "game/world/world.h"
#include "script/script.h"

namespace
{
class FungusOnScreen : public EntityScene
{
protected:
    World* world = nullptr;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartScene({0, 50, -150}, {0, 10, 0}));
        ASSERT_EQ(1, ScriptInit());
        FrameDelta = 20;
        world = new World();
        CurrentWorld = world;
    }
    void TearDown() override
    {
        delete world;
        EndScene();
        ScriptShutdown();
    }
    Enemy* Make(int kind, const char* name, vec3 at, vec3 facing, const EntityDef* keys = nullptr)
    {
        EnemySettings s;
        s.type = kind;
        s.typeName = name;
        s.position = at;
        s.direction = facing;
        return WorldEntityMakeEnemy(s, keys);
    }
};

} // namespace

TEST_F(FungusOnScreen, TheSpysBeamTheSmugsGasAndTheMusketeersFlash)
{
    EntityDef keys;
    EntityKeyAdd(&keys, "scanLength", "70");
    FungaSpy* spy =
        static_cast<FungaSpy*>(Make(ENEMY_FUNGASPY, "FungaSpy", {-90, 10, 20}, {1, 0, 0}, &keys));
    ASSERT_NE(spy, nullptr);
    // Within the smug's reach, outside its gas.
    Creature* k = world->SpawnKivKiv("KivKivTug", {80, 12, 0}, nullptr);
    ASSERT_NE(k, nullptr);
    world->AddToPlayList(k->GetHandle());
    Enemy* smug = Make(ENEMY_FUNGASMUG, "FungaSmug", {40, 12, 0}, {1, 0, 0});
    ASSERT_NE(smug, nullptr);
    for (int f = 0; f < 40; f++) Frame(nullptr);
    Frame("fungus_beam_gas");
    // The beam: a red rod half way along its reach, at the eye's height.
    float eye[3];
    InstanceGetJointPos(spy->GetModel(), InstanceFindJoint(spy->GetModel(), "eye_b"), eye);
    EXPECT_GT(Count({eye[0] + 35, eye[1], eye[2]}, 4, [](uint32_t c) { return R(c) > G(c) + 80; }),
              2)
        << "the spy's beam";
    EXPECT_EQ(smug->GetState(), FUNGASMUG_STATE_GASSING);
    EXPECT_GT(Count({40, 20, 0}, 30, [](uint32_t c) { return G(c) > B(c) + 40 && R(c) > 90; }), 40)
        << "yellow-green gas about the smug";

    // The musketeer fires at the creature; a flash at its muzzle.
    Enemy* musketeer = Make(ENEMY_FUNGAMUSKETEER, "FungaMusketeer", {-20, 12, -30}, {1, 0, 0});
    ASSERT_NE(musketeer, nullptr);
    bool flashed = false;
    for (int f = 0; f < 60 && !flashed; f++)
    {
        Frame(nullptr);
        flashed = musketeer->GetState() == FUNGAMUSKETEER_STATE_FIRE;
    }
    ASSERT_TRUE(flashed);
    Frame(nullptr);
    Frame("fungus_musket_flash");
    int muzzle = InstanceFindJoint(musketeer->GetModel(), "weapon_start");
    float at[3];
    InstanceGetJointPos(musketeer->GetModel(), muzzle, at);
    EXPECT_GT(Count({at[0], at[1], at[2]}, 20, [](uint32_t c) { return R(c) + G(c) > 400; }), 5)
        << "the flash of sparks";
}
