// The tutorial walked as a player walks it, on the whole shell frame by frame
// with the player's keys: the camera kept in the open with the creature backed
// into the meadow's corners, against the shut gate and in the garden; and the
// crate on the plate, held in its pit however often Tug pushes on, with the
// gate risen all the way, so that the way home never shuts again; and no sign's
// picture over the creature or the way ahead.
#include "levels_testing.h"

#include "game/entities/mapobjects/volumes.h"
#include "sys/d3dx/d3dximage.h"

#include <algorithm>

namespace
{

class TutorialPlay : public LevelPlay
{
protected:
    void SetUp() override { StartLevel("tutorial_basic"); }
};

} // namespace

TEST_F(TutorialPlay, TheCameraStaysInTheOpenAgainstTheWallsAndTheGate)
{
    int bad = 0;
    const struct
    {
        const char* name;
        LevelSpot at;
    } spots[] = {
        {"the meadow's south-west corner, facing north", {-170, -330, 0, 90}},
        {"the meadow's north-east corner, facing south", {170, 170, 0, 270}},
        {"before the shut gate, facing south", {0, 170, 0, 270}},
        {"the garden's north-west corner, facing south", {-170, 380, 0, 270}},
    };
    for (const auto& s : spots)
    {
        SCOPED_TRACE(s.name);
        PlaceAt(s.at);
        HoldWatchingTheCamera({TKEY_DOWN}, 150, bad); // backed into the wall
        HoldWatchingTheCamera({TKEY_DOWN, TKEY_LEFT}, 150, bad);
        PlaceAt(s.at);
        HoldWatchingTheCamera({TKEY_DOWN}, 60, bad);
        HoldWatchingTheCamera({TKEY_B, TKEY_LEFT}, 400, bad); // the camera round the creature
        HoldWatchingTheCamera({TKEY_B, TKEY_UP}, 120, bad);
        HoldWatchingTheCamera({TKEY_B, TKEY_DOWN}, 240, bad);
    }
    EXPECT_EQ(bad, 0);
}

// Tug pushes the crate onto the plate and goes on pushing: the crate stays in the plate's pit,
// the plate stays down and the gate rises all the way.
TEST_F(TutorialPlay, TheGateOpensForGoodOnceTheCrateIsOnThePlate)
{
    Entity* crate = IDPoolGet<Entity>(EntityFind("crate"));
    Entity* plate = IDPoolGet<Entity>(EntityFind("plate"));
    Entity* gate = IDPoolGet<Entity>(EntityFind("gate"));
    ASSERT_TRUE(crate && plate && gate);
    const float shut = MapPoint(gate->GetPosition()).z;
    shell.Key(TKEY_D, true); // Tug
    Frames(1);
    shell.Key(TKEY_D, false);
    Frames(1);
    ASSERT_STREQ(Current()->GetSubTypeName(), "KivKivTug");
    PlaceAt({-96, -70, 0, 90});
    for (int push = 0; push < 14; ++push)
    {
        shell.Key(TKEY_UP, true);
        Frames(30);
        shell.Key(TKEY_UP, false);
        shell.Key(TKEY_A, true);
        Frames(2);
        shell.Key(TKEY_A, false);
        Frames(60);
    }
    EXPECT_NEAR(MapPoint(crate->GetPosition()).y, 76, 6) << "held over the plate";
    EXPECT_LT(MapPoint(crate->GetPosition()).z, 16) << "sunk with it";
    Frames(200);
    EXPECT_NEAR(MapPoint(plate->GetPosition()).z, -6, 0.1) << "the plate stays down";
    EXPECT_NEAR(MapPoint(gate->GetPosition()).z, shut + 62, 0.1) << "up in the wall";
}

// Each sign's picture, shown at its own size in the middle of a 640 x 480 frame, leaves clear
// the creature the camera looks at there and the way ahead above it: none of it over the middle
// column (x 280 to 360) nor round the creature (x 224 to 416, y 144 to 400); and some of it is
// seen.
TEST_F(TutorialPlay, NoSignsPictureCoversTheCreatureOrTheWayAhead)
{
    const char* source = getenv("KK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string map = ReadFile(std::string(source) + "/data/Main/Maps/tutorial_basic.map");
    std::vector<std::string> pictures;
    const std::string key = "\"image\" \"";
    for (size_t at = map.find(key); at != std::string::npos; at = map.find(key, at + 1))
    {
        const size_t from = at + key.size();
        std::string path = map.substr(from, map.find('"', from) - from);
        std::replace(path.begin(), path.end(), '\\', '/');
        pictures.push_back(path);
    }
    int signs = 0;
    for (const ObjectID& id : EntityListHandles())
        if (Entity* e = IDPoolGet<Entity>(id); e && Sign::IsKind(e)) ++signs;
    ASSERT_EQ(signs, (int)pictures.size()) << "a picture for every sign";
    for (const std::string& path : pictures)
    {
        SCOPED_TRACE(path);
        D9XImage img;
        ASSERT_EQ(D9XImageLoadFile((shell.Dir().path() + "/Main/" + path).c_str(), &img), 1);
        SignSettings at;
        SignPlacement(img.width, img.height, &at);
        int seen = 0, over = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
            {
                if ((img.pixels[(size_t)y * img.width + x] >> 24) == 0) continue;
                const float sx = 640 * (at.left + (at.right - at.left) * (x + 0.5f) / img.width);
                const float sy = 480 * (at.top + (at.bottom - at.top) * (y + 0.5f) / img.height);
                if (sx < 0 || sx >= 640 || sy < 0 || sy >= 480) continue;
                ++seen;
                const bool way = sx >= 280 && sx < 360;
                const bool creature = sx >= 224 && sx < 416 && sy >= 144 && sy < 400;
                if (way || creature) ++over;
            }
        EXPECT_GT(seen, 10000) << "the slate is seen";
        EXPECT_EQ(over, 0) << "pixels over the creature or the way ahead";
    }
}
