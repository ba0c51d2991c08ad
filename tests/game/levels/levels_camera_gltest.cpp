// The camera on GL as a player sees it with the game's own view settings: the
// tutorial's meadow at the start, before its south wall; down in the Workshop's
// trench facing across it and along it; the Captain before the hub's Workshop portal and on it.
// Each frame passes the camera check, and shows the level round the creature.
#include "../world/world_camera_testing.h"
#include "levels_testing.h"

namespace
{
class CameraGL : public LevelGL
{
protected:
    // The frame read and saved as name; it shows the level and passes the camera check.
    void Look(const char* name)
    {
        SCOPED_TRACE(name);
        EXPECT_GT(Colours(readback.Read(name, true)), 8);
        EXPECT_EQ(CameraCheckFrame(CurrentWorld, 640, 480), "");
        EXPECT_TRUE(CameraCreatureShare(CurrentWorld, 640, 480) <= 0.45f ||
                    CurrentWorld->view.closeUp)
            << "at rest, unless the walls bring the eye so close that it is drawn see-through";
    }
};
} // namespace

TEST_F(CameraGL, TheMeadowAtTheStart)
{
    StartLevel("tutorial_basic");
    Frames(100);
    Look("camera_meadow_start");
    Shot("camera_meadow_south_wall", {0, -150, 0, 90}, 1);
    Look("camera_meadow_south_wall");
}

TEST_F(CameraGL, TheWorkshopTrench)
{
    StartLevel("workshop");
    Frames(100);
    Shot("camera_trench_across", {120, 368, -48, 90}, 1);
    Look("camera_trench_across");
    Shot("camera_trench_along", {-110, 384, -48, 180}, 30);
    Look("camera_trench_along");
}

TEST_F(CameraGL, TheHubsPortal)
{
    StartLevel("cloud");
    Frames(100);
    // Walking up to the portal, then standing on it (the level select opens over the frame).
    shell.Key(TKEY_UP, true);
    Frames(120);
    shell.Key(TKEY_UP, false);
    Frames(100);
    Look("camera_hub_before_portal");
    shell.Key(TKEY_UP, true);
    Frames(140);
    shell.Key(TKEY_UP, false);
    Frames(100);
    EXPECT_LT(MapPoint(Current()->GetPosition()).y, 620) << "on the portal";
    Look("camera_hub_portal");
}
