// The volumes' effects on GL as a player sees them, with the demo's particle
// pictures: a geyser's column of steam, a teleport's ring growing flat on the
// ground and a lightning's bolt once a script has woken it. With KK_FRAME_DIR
// set the frame is saved there as a PNG file.
#include "../entities_scene_testing.h"
#include "game/entities/mapobjects/volumes.h"
#include "gfx/2d/texture.h"

namespace
{
template <class T> T* Placed(vec3 at, vec3 half)
{
    T* v = new T();
    v->SetPosition(at);
    const float h[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i) v->box.min[i] = -h[i], v->box.max[i] = h[i];
    return v;
}

// Effects alone under a night sky: no sun is needed.
class VolumesOnScreen : public EntityScene
{
protected:
    void SetUp() override
    {
        sky = 0xFF101018;
        lit = false;
        ASSERT_NO_FATAL_FAILURE(StartScene({0, 90, -220}, {0, 20, 0}));
    }
    // The pixels clearly brighter than the night sky within r pixels of the point on screen.
    int Lit(const vec3& w, int r) const
    {
        return Count(w, r, [](uint32_t c) { return R(c) + G(c) + B(c) > 150; });
    }
};
} // namespace

TEST_F(VolumesOnScreen, AGeysersColumnATeleportsRingAndALightningsBolt)
{
    Texture* steam = TextureCreate(0, "Main/Textures/FX/frost.tga", false, 0);
    Texture* spark = TextureCreate(0, "Main/Textures/FX/spark.tga", false, 0);
    ASSERT_TRUE(steam && spark);
    Geyser* geyser = Placed<Geyser>({-90, 40, 0}, {16, 40, 16});
    geyser->SetUpSpeed(120);
    geyser->SetFX(steam, 200, 230, 255);
    Teleport* pad = Placed<Teleport>({0, 0, 0}, {24, 4, 24});
    pad->SetFX(steam, 120, 255, 160);
    Lightning* bolt = Placed<Lightning>({90, 40, 0}, {10, 40, 10});
    bolt->flags |= EF_INACTIVE;
    bolt->SetDeactivateDelay(3000);
    FXLightningParams p = {};
    p.texture = spark;
    p.r = 200, p.g = 220, p.b = 255;
    p.size = 6;
    p.boxMin[0] = 80, p.boxMin[1] = 0, p.boxMin[2] = -10;
    p.boxMax[0] = 100, p.boxMax[1] = 80, p.boxMax[2] = 10;
    p.pointCount = 5;
    p.fadeTime = 300;
    p.moveTime = 200;
    bolt->SetFX(p);
    TextureRelease(&steam);
    TextureRelease(&spark);

    for (int f = 0; f < 20; f++) Frame(nullptr);
    Frame("volumes_asleep");
    EXPECT_EQ(0, Lit({90, 40, 0}, 12)) << "the lightning sleeps until woken";
    bolt->flags &= ~EF_INACTIVE; // as objectactivate does
    for (int f = 0; f < 40; f++) Frame(nullptr);
    Frame("geyser_ring_bolt");
    EXPECT_GT(Lit({-90, 50, 0}, 12), 20) << "steam rises in the column";
    EXPECT_GT(Lit({90, 40, 0}, 12), 10) << "the bolt is shown";
    EXPECT_GT(Lit({0, 0, 0}, 30), 20) << "the ring lies round the pad";
    EXPECT_FALSE(bolt->flags & EF_INACTIVE);
}
