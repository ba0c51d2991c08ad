// The camera on the demo levels with the demo's own view settings ([game]
// viewdist=160 of the default game.cfg), on the whole shell frame by frame with
// the player's keys: every frame the eye in no solid and the creature under
// control on screen, no taller than half the frame; at rest in the tutorial's
// open meadow a quarter at most; following a walk and a run; behind the creature
// in the Workshop's trench and the Garden's ravine, where the walls bring it
// close; on the hub's portal; over a jump.
#include "../world/world_camera_testing.h"
#include "levels_testing.h"

#include <cstring>

namespace
{

class CameraPlay : public LevelPlay
{
protected:
    // The level started on the game's own game.cfg (sound off).
    void StartWithDemoView(const char* name)
    {
        std::string cfg = ConfigDefaultText;
        cfg.replace(cfg.find("enable=1"), strlen("enable=1"), "enable=0");
        ASSERT_TRUE(WriteFile(shell.Dir() / "game.cfg", cfg));
        StartLevel(name);
        ASSERT_FLOAT_EQ(CurrentWorld->viewDistance, 160);
    }
    // The keys held for n frames, then let go, every frame checked; the first wrong frame of
    // the test is reported, all are counted.
    void Watch(std::initializer_list<int> keys, int n)
    {
        for (int k : keys) shell.Key(k, true);
        for (int i = 0; i <= n; ++i)
        {
            if (i == n)
                for (int k : keys) shell.Key(k, false);
            shell.Frame(kFrame);
            const std::string why = CameraCheckFrame(CurrentWorld, 640, 480);
            if (!why.empty() && bad++ == 0) ADD_FAILURE() << "frame " << i << ": " << why;
        }
    }
    float Share() { return CameraCreatureShare(CurrentWorld, 640, 480); }
    // The view a player steers by, at rest: the eye within 25 degrees of straight behind the
    // creature, looking down on it by 60 degrees at most, and the creature no taller than half
    // the frame unless it is drawn see-through because the walls bring the eye that close.
    void ExpectSteerable(const char* where)
    {
        SCOPED_TRACE(where);
        const vec3 eye = CurrentWorld->view.camera->eye, p = Current()->GetPosition();
        const vec3 d = Current()->GetDirection(), away = {eye.x - p.x, eye.y - p.y, eye.z - p.z};
        const float flat = sqrtf(away.x * away.x + away.z * away.z);
        float yaw = (atan2f(away.x, away.z) - atan2f(-d.x, -d.z)) * 57.29578f;
        while (yaw > 180) yaw -= 360;
        while (yaw < -180) yaw += 360;
        EXPECT_LE(std::fabs(yaw), 25) << "behind the creature";
        EXPECT_LE(atan2f(away.y, flat) * 57.29578f, 60) << "not looking down steeply";
        EXPECT_TRUE(Share() <= 0.45f || CurrentWorld->view.closeUp) << Share();
    }

    int bad = 0;
};

// One suite a level, so that they run side by side.
class TutorialCamera : public CameraPlay
{
};
class HubCamera : public CameraPlay
{
};
class WorkshopCamera : public CameraPlay
{
};
class GardenCamera : public CameraPlay
{
};

} // namespace

// The check itself, on the tutorial's start with the eye put into each kind of solid, put close
// to the creature and turned away from it.
TEST_F(TutorialCamera, TheCheckSeesEachWrongFrame)
{
    StartWithDemoView("tutorial_basic");
    Watch({}, 10);
    ASSERT_EQ(bad, 0);
    Camera* cam = CurrentWorld->view.camera;
    Creature* c = Current();
    const vec3 p = c->GetPosition();
    auto middle = [](const char* name)
    {
        Entity* e = IDPoolGet<Entity>(EntityFind(name));
        EXPECT_NE(e, nullptr) << name;
        if (!e) return vec3{0, 0, 0};
        const vec3 q = e->GetPosition();
        return vec3{q.x + (e->box.min[0] + e->box.max[0]) / 2,
                    q.y + (e->box.min[1] + e->box.max[1]) / 2,
                    q.z + (e->box.min[2] + e->box.max[2]) / 2};
    };
    const struct
    {
        const char* what;
        vec3 eye, at;
        const char* reason;
    } cases[] = {
        {"in the south wall", {0, 60, 360}, p, "in a wall"},
        {"behind the south wall", {0, 60, 380}, p, "behind one"},
        {"in the gate", middle("gate"), p, "in brush model"},
        {"in the crate", middle("crate"), p, "in brush model"},
        {"in Tug", middle("KivKivTug"), p, "in the box of KivKivTug"},
        {"close by", {p.x, p.y + 10, p.z + 30}, p, "fills the frame"},
        {"turned away", {p.x, p.y + 50, p.z + 60}, {p.x, p.y + 50, p.z + 160}, "off screen"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        CameraSetPosition(cam, &k.eye);
        CameraSetTarget(cam, &k.at);
        EXPECT_NE(CameraCheckFrame(CurrentWorld, 640, 480).find(k.reason), std::string::npos)
            << CameraCheckFrame(CurrentWorld, 640, 480);
    }
}

// At rest where the level starts the eye stands at its distance behind the creature, 20 degrees
// over it as game.cfg says, and looks north over it along the way: the meadow's south wall
// leaves it room. Then walked, backed into the wall and orbited round the creature.
TEST_F(TutorialCamera, TheTutorialMeadow)
{
    StartWithDemoView("tutorial_basic");
    Watch({}, 60);
    EXPECT_LE(Share(), 0.25f) << "at rest at the start";
    const vec3 eye = CurrentWorld->view.camera->eye, at = CurrentWorld->view.camera->target;
    const vec3 d = {at.x - eye.x, at.y - eye.y, at.z - eye.z};
    const float flat = sqrtf(d.x * d.x + d.z * d.z);
    EXPECT_NEAR(sqrtf(flat * flat + d.y * d.y), 160, 2) << "at its distance";
    EXPECT_NEAR(atan2f(-d.y, flat) * 57.29578f, 20, 2) << "looking down 20 degrees, not risen";
    EXPECT_LT(d.z, -0.9f * flat) << "looking north";
    Watch({TKEY_UP}, 120);
    Watch({TKEY_LEFT}, 60);
    Watch({TKEY_DOWN}, 200);
    Watch({}, 60);
    ExpectSteerable("at rest, backed into the wall");
    Watch({TKEY_B, TKEY_LEFT}, 200);
    Watch({TKEY_B, TKEY_UP}, 100);
    Watch({TKEY_B, TKEY_DOWN}, 200);
    EXPECT_EQ(bad, 0);
}

// Across the hub's island a walk and a run, at 100, 60 and 30 frames a second: the eye trails
// the creature by no more than the way it covers in the camera's delay (500 ms), and never comes
// nearer than where it rests.
TEST_F(HubCamera, TheCameraFollowsAWalkAndARunWithinItsDelay)
{
    StartWithDemoView("cloud");
    for (double ms : {10.0, 16.0, 33.0})
        for (bool run : {false, true})
        {
            SCOPED_TRACE(std::to_string(ms) + (run ? " ms, running" : " ms, walking"));
            PlaceAt({-200, 770, -170, 0});
            Watch({}, 60);
            Creature* c = Current();
            auto away = [&]
            {
                const vec3 e = CurrentWorld->view.eye, p = c->GetPosition();
                return sqrtf((e.x - p.x) * (e.x - p.x) + (e.y - p.y) * (e.y - p.y) +
                             (e.z - p.z) * (e.z - p.z));
            };
            EXPECT_NEAR(away(), 160, 0.5f) << "at rest";
            if (run)
            {
                shell.Key(TKEY_UP, true);
                shell.Frame(ms);
                shell.Key(TKEY_UP, false);
                shell.Frame(ms);
            }
            shell.Key(TKEY_UP, true);
            float nearest = 1e9f, farthest = 0;
            for (double t = 0; t < 1500; t += ms)
            {
                shell.Frame(ms);
                nearest = std::min(nearest, away());
                farthest = std::max(farthest, away());
            }
            EXPECT_EQ(run, (c->flags & EF_RUN) != 0);
            shell.Key(TKEY_UP, false);
            shell.Frame(ms);
            const float speed = c->movespd * (run ? RunScale : 1);
            EXPECT_GT(nearest, 159.0f);
            EXPECT_LT(farthest, 160 + speed * 0.5f);
            EXPECT_GT(MapPoint(c->GetPosition()).x, -200 + speed) << "it went on";
        }
}

// Down in the Workshop's trench facing across it, the eye stays behind the creature; then backed
// into the near bank, turned, walked and orbited, and along the trench.
TEST_F(WorkshopCamera, TheWorkshopTrench)
{
    StartWithDemoView("workshop");
    PlaceAt({120, 368, -48, 90});
    Watch({}, 60);
    ExpectSteerable("at rest facing the far bank");
    Watch({TKEY_DOWN}, 100);
    Watch({TKEY_LEFT}, 80);
    Watch({TKEY_UP}, 150);
    Watch({TKEY_B, TKEY_LEFT}, 300);
    Watch({TKEY_B, TKEY_DOWN}, 150);
    PlaceAt({-110, 384, -48, 180});
    Watch({TKEY_UP}, 150);
    Watch({}, 60);
    EXPECT_EQ(bad, 0);
}

// Down in the Garden's ravine (its middle, the narrow gap, under the post and under the ledge),
// backed into its banks and orbited; then HopKivHop running and jumping over the narrow gap.
TEST_F(GardenCamera, TheGardenRavineAndAJump)
{
    StartWithDemoView("garden");
    for (const LevelSpot& s : {LevelSpot{-40, 300, -48, 90}, LevelSpot{-200, 252, -48, 0},
                               LevelSpot{200, 264, -48, 180}, LevelSpot{0, 250, -48, 270}})
    {
        SCOPED_TRACE(s.x);
        PlaceAt(s);
        Watch({}, 60);
        ExpectSteerable("at rest");
        Watch({TKEY_DOWN}, 100);
        Watch({TKEY_DOWN, TKEY_LEFT}, 100);
        Watch({TKEY_B, TKEY_LEFT}, 200);
    }
    ASSERT_STREQ(Current()->GetSubTypeName(), "HopKivHop");
    PlaceAt({-170, 226, 0, 90});
    Press(TKEY_UP, true);
    Press(TKEY_UP, false);
    shell.Key(TKEY_UP, true);
    Watch({TKEY_A}, 2);
    Watch({TKEY_UP}, 100);
    Watch({}, 60);
    EXPECT_GT(MapPoint(Current()->GetPosition()).y, 264) << "over the gap";
    EXPECT_EQ(bad, 0);
}

// The hub: the Captain walks from the team onto the Workshop's portal and stands there.
TEST_F(HubCamera, TheHubsPortal)
{
    StartWithDemoView("cloud");
    Watch({}, 30);
    Watch({TKEY_UP}, 260);
    Watch({}, 100);
    EXPECT_LT(MapPoint(Current()->GetPosition()).y, 620) << "at the portal";
    EXPECT_EQ(bad, 0);
}
