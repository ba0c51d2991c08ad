// The shots on GL as a player sees them, with the demo's own models and
// pictures: a turret's bolt trailing sparks, KivVatar's fireball trailing fire
// and a spike rising out of the ground. With KK_FRAME_DIR set the frames are
// saved there as PNG files.

#include <string>
#include <vector>

#include "../entities_scene_testing.h"
#include "game/entities/creatures/creature.h"
#include "game/entities/projectiles/shots.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/model.h"

namespace
{

// A creature of the demo's model, standing still: the shots' owner.
class Shooter : public Creature
{
public:
    Shooter(const char* model, vec3 at) : Creature(ENTITY_KIVKIV, 0)
    {
        std::string base = std::string("Main/Models/") + model;
        Model* m = ModelLoad(0, (base + ".ms3d").c_str());
        SetModel(InstanceCreate(0, m, 0, 0, 0, 1, (base + ".anm").c_str()));
        if (m) ModelRelease(&m);
        SetPosition(at);
        SetDirection({1, 0, 0});
    }
    int OnMessage(int msg, intptr_t, intptr_t) override { return msg == MSG_GRAVITY ? 0 : 1; }
};

class ShotsOnScreen : public EntityScene
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartScene({0, 40, -140}, {0, 10, 0})); }
};

} // namespace

TEST_F(ShotsOnScreen, ABoltAFireballAndASpike)
{
    Shooter* vatar = new Shooter("KivKiv/KivVatar", {-70, 12, 20});
    Shooter* turret = new Shooter("KivKiv/KivVatar", {-70, 40, 20});
    turret->ShowModel(false);
    Model* fireModel = ModelLoad(0, "Main/Models/Misc/fireball.ms3d");
    Model* boltModel = ModelLoad(0, "Main/Models/Shots/bolt.ms3d");
    Model* spikeModel = ModelLoad(0, "Main/Models/Shots/spike.ms3d");
    Texture* fire = TextureCreate(0, "Main/Textures/FX/fire_trail.tga", false, 0);
    Texture* spark = TextureCreate(0, "Main/Textures/FX/spark.tga", false, 0);
    ASSERT_TRUE(fireModel && boltModel && spikeModel && fire && spark);
    Fireball* ball = new Fireball(vatar->GetHandle(), {-60, 14, 20}, 60, fireModel, fire, 6, 255,
                                  140, 40, false, 0, -1);
    ModelShot* bolt = new ModelShot(turret->GetHandle(), {-60, 40, 20}, 60, boltModel, spark, 255,
                                    230, 160, false, 1, -1);
    Spike* spike = new Spike(vatar->GetHandle(), spikeModel, {40, -24, 0}, 0, 40);
    TextureRelease(&fire);
    TextureRelease(&spark);
    ModelRelease(&fireModel);
    ModelRelease(&boltModel);
    ModelRelease(&spikeModel);
    for (int f = 0; f < 30; f++) Frame(nullptr);
    Frame("bolt_fireball_spike");
    // Both shots have flown their way and trail behind them.
    EXPECT_NEAR(-60 + 31 * 60 * 0.02f, ball->position.x, 0.5f);
    const vec3 b = ball->position, t = bolt->position;
    uint32_t head = Around(b, 3), tail = Around({b.x - 10, b.y, b.z}, 4);
    EXPECT_GT(R(head), B(head) + 60) << std::hex << head;
    EXPECT_GT(R(tail) + G(tail), 150) << "the fire trail: " << std::hex << tail;
    uint32_t boltHead = Around(t, 3), sparks = Around({t.x - 15, t.y, t.z}, 12);
    EXPECT_GT(B(boltHead), R(boltHead)) << std::hex << boltHead;
    // Faint puffs left behind, well above the sky's 80.
    EXPECT_GT(R(sparks) + G(sparks), 140) << "the bolt's sparks: " << std::hex << sparks;
    // The spike stands risen out of the ground near its top.
    EXPECT_NEAR(-24 + 24, spike->position.y, 1.0f);
    EXPECT_GT(
        Count({40, spike->position.y + 12, 0}, 6, [](uint32_t c) { return R(c) > B(c) + 20; }), 10)
        << "brown thorns against the blue";
}
