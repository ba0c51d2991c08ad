// The hub on GL as a player sees it: the way up to each portal past its sign,
// the sign read with its stage's picture in the frame's top right corner and
// the creature and the portal still in sight.
#include "levels_testing.h"

namespace
{

// A portal's sign (map x, y) and the way it faces toward its portal.
struct HubSign
{
    float x, y, degrees;
};
const HubSign kSigns[] = {{80, 640, -147}, {-220, 600, 131}, {-220, 940, -131},
                          {80, 910, 152},  {220, 940, -49},  {220, 600, 49}};

class HubGL : public LevelGL
{
protected:
    // Pixels of the frame's rectangle (in 640 x 480 pixels) that differ between two frames.
    static int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0,
                       int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += (a[y * 640 + x] & 0xE0E0E0) != (b[y * 640 + x] & 0xE0E0E0);
        return n;
    }
    // Pixels of the rectangle of the Captain's red.
    static int Red(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const uint32_t c = px[y * 640 + x];
                n += (c >> 16 & 0xFF) > 180 && (c >> 8 & 0xFF) < 110 && (c & 0xFF) < 110;
            }
        return n;
    }
};

// Each portal approached past its sign: a step before the sign, the sign read (its picture in
// the top right corner, the creature and the portal as they were), and on to the portal.
TEST_F(HubGL, EachSignIsReadBesideTheCreatureOnTheWayToItsPortal)
{
    StartLevel("cloud");
    Frames(200);
    ASSERT_STREQ("CaptainKivKiv", Current()->GetSubTypeName());
    for (int n = 0; n < (int)std::size(kSigns); ++n)
    {
        SCOPED_TRACE(testing::Message() << "portal " << n);
        const HubSign& s = kSigns[n];
        const float a = s.degrees * 0.017453292f;
        const std::string name = "hub_portal_" + std::to_string(n);
        const std::vector<uint32_t> before =
            Shot((name + "_approach").c_str(),
                 {s.x - cosf(a) * 40, s.y - sinf(a) * 40, -170, s.degrees}, 1);
        const std::vector<uint32_t> read =
            Shot((name + "_sign").c_str(), {s.x, s.y, -170, s.degrees}, 1);
        EXPECT_GT(Colours(read), 8);
        // The picture over 0.66 to 0.98 and 0.03 to 0.35 of the frame; the middle of the frame,
        // where the creature stands, is the hub's.
        EXPECT_GT(Changed(before, read, 430, 20, 625, 165), 195 * 145 / 2) << "the picture";
        EXPECT_GT(Red(read, 250, 160, 390, 320), 400) << "the Captain in the middle";
        Shot((name + "_way").c_str(), {s.x + cosf(a) * 30, s.y + sinf(a) * 30, -170, s.degrees}, 1);
    }
}

} // namespace
