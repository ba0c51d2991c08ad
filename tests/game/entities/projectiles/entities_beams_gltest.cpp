// The beams, the whip and the items on GL as a player sees them, with the demo's
// own models and pictures: the frost stream running from FrostKiv's mouth
// ahead of it, LoopKivLoop's whip lashed out, and love, care and a collectible
// floating beside them, one bursting. With KK_FRAME_DIR set the frames are saved
// there as PNG files.

#include <cmath>
#include <string>
#include <vector>

#include "../entities_scene_testing.h"
#include "game/entities/creatures/creature.h"
#include "game/entities/items/item.h"
#include "game/entities/projectiles/beams.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/model.h"

namespace
{

// A creature of the demo's model, standing still.
class Poser : public Creature
{
public:
    Poser(const char* kind, vec3 at) : Creature(ENTITY_KIVKIV, 0)
    {
        std::string base = std::string("Main/Models/KivKiv/") + kind;
        Model* m = ModelLoad(0, (base + ".ms3d").c_str());
        SetModel(InstanceCreate(0, m, 0, 0, 0, 1, (base + ".anm").c_str()));
        if (m) ModelRelease(&m);
        SetDirection(direction);
        SetPosition(at);
    }
    int OnMessage(int msg, intptr_t, intptr_t) override { return msg == MSG_GRAVITY ? 0 : 1; }
    int Joint(const char* name) const { return InstanceFindJoint(GetModel(), name); }
    vec3 JointPos(const char* name) const
    {
        float p[3];
        InstanceGetJointPos(GetModel(), Joint(name), p);
        return {p[0], p[1], p[2]};
    }
};

class BeamsOnScreen : public EntityScene
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartScene({0, 40, -140}, {0, 14, 0})); }
};

} // namespace

TEST_F(BeamsOnScreen, TheFrostStreamTheWhipAndTheItems)
{
    Poser* frost = new Poser("FrostKiv", {-50, 12, 0});
    Texture* particle = TextureCreate(0, "Main/Textures/FX/frost.tga", false, 0);
    ASSERT_NE(nullptr, particle);
    ASSERT_GE(frost->Joint("freeze_start"), 0);
    new FrostBeam(frost->GetHandle(), {4, 4, 4}, frost->Joint("freeze_start"),
                  frost->Joint("freeze_end"), particle, nullptr, nullptr, 170, 225, 255);
    TextureRelease(&particle);

    Poser* loop = new Poser("LoopKivLoop", {0, 12, 0});
    ASSERT_GE(loop->Joint("whip_end"), 0);
    const vec3 rest = loop->JointPos("whip_end");
    new Whip(loop->GetHandle(), loop->Joint("whip_end"), 64, 200, 3000, 11);

    const char* names[] = {"love", "care", "artifact"};
    std::vector<ResourceItem*> items;
    for (int i = 0; i < 3; i++)
    {
        // The collectible's crystal, shown through a resource item of its model.
        if (i == 2)
        {
            ASSERT_TRUE(WriteFile(dir / "Main/Data/artifact.ini",
                                  "[main]\nmodel=Models\\Items\\artifact.ms3d\n"));
        }
        DataFileClear();
        DataFileRegisterAll("Main\\Data", "*.ini");
        ResourceItem* item = new ResourceItem();
        ASSERT_EQ(1, item->Load(names[i])) << names[i];
        item->SetPosition({35.0f + 20 * i, 14, 0});
        item->SetBobRange();
        items.push_back(item);
    }
    // Halfway out, the whip's end has gone about its extension from where it rests, ahead of
    // the creature: a lash behind it would miss a post in front.
    for (int f = 0; f < 8; f++) Frame(nullptr);
    Frame("whip");
    const vec3 tip = loop->JointPos("whip_end");
    const float moved =
        sqrtf((tip.x - rest.x) * (tip.x - rest.x) + (tip.y - rest.y) * (tip.y - rest.y) +
              (tip.z - rest.z) * (tip.z - rest.z));
    EXPECT_NEAR(36, moved, 6);
    const vec3 f = loop->GetDirection();
    EXPECT_GT((tip.x - rest.x) * f.x + (tip.y - rest.y) * f.y + (tip.z - rest.z) * f.z,
              0.8f * moved);
    // After a second of the stream, ice-blue particles between FrostKiv's mouth and the far
    // end of its beam.
    for (int f = 0; f < 50; f++) Frame(nullptr);
    Frame("frost_stream_and_items");
    const vec3 a = frost->JointPos("freeze_start"), b = frost->JointPos("freeze_end");
    const vec3 mid = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    uint32_t ice = Around(mid, 12);
    EXPECT_GT(B(ice), R(ice)) << std::hex << ice;
    EXPECT_GT(B(ice) + G(ice) + R(ice), 200) << std::hex << ice;
    // The items in their own colours.
    uint32_t love = Around(items[0]->GetPosition(), 4), care = Around(items[1]->GetPosition(), 4),
             gem = AtWorld({items[2]->GetPosition().x, items[2]->GetPosition().y + 1.2f,
                            items[2]->GetPosition().z - 0.8f});
    EXPECT_GT(R(love), G(love) + 40) << std::hex << love;
    EXPECT_GT(G(care), R(care) + 40) << std::hex << care;
    EXPECT_GT(B(gem), G(gem) + 40) << std::hex << gem;
    // Taken, the love bursts in sparks around where it was.
    const vec3 at = items[0]->GetPosition();
    items[0]->OnMessage(MSG_ACTION, 0, 0);
    items[0]->flags |= EF_DEAD;
    for (int f = 0; f < 10; f++) Frame(nullptr);
    Frame("love_burst");
    uint32_t spark = Around(at, 16);
    EXPECT_GT(R(spark) + G(spark), 300) << std::hex << spark;
}
