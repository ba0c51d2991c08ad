// The light array and the nearest-light choice, on the recording device.
#include <cstring>

#include "gfx/core/gfx_device.h"
#include "gfx/scene/light.h"
#include "support/engine.h"

namespace
{

class LightTest : public GFXRecordingTest
{
protected:
    // The base class goes first because it supplies the window that GFXInit needs. The maximum is
    // set again for each test because the tests below change it.
    void SetUp() override
    {
        GFXRecordingTest::SetUp();
        ASSERT_EQ(GFXInit(window, nullptr), 1);
        LightSetMax(8);
    }
    void TearDown() override
    {
        LightClearAll();
        GFXRecordingTest::TearDown();
    }

    // Clearing the whole struct first leaves the fields not named here at zero, so two points
    // differ only in x, red and range.
    static D9Light Point(float x, float range = 100)
    {
        D9Light l;
        memset(&l, 0, sizeof l);
        l.Type = D9LIGHT_POINT;
        l.Position = {x, 0, 0};
        l.Range = range;
        l.Attenuation0 = 1;
        l.Diffuse = {x, 1, 1, 1}; // the x in red tells the lights apart
        return l;
    }

    static D9Light Directional(float tag)
    {
        D9Light l;
        memset(&l, 0, sizeof l);
        l.Type = D9LIGHT_DIRECTIONAL;
        l.Direction = {0, -1, 0};
        l.Diffuse = {tag, 1, 1, 1};
        return l;
    }

    // The red of device light i when it is enabled, else -1.
    float DeviceLight(uint32_t i)
    {
        int32_t on = 0;
        D9Light l;
        // A failed query counts as off, the same as a light that is disabled. Tests that read
        // through here must therefore not use -1 as a red tag.
        if (GFXDevice()->GetLightEnable(i, &on) != D9_OK || !on) return -1;
        GFXDevice()->GetLight(i, &l);
        return l.Diffuse.r;
    }
};

struct SelectCase
{
    const char* name;
    int max;
    std::vector<D9Light> lights;
    std::vector<float> enabled; // red of device lights 0.. (-1: off)
};

TEST_F(LightTest, DirectionalFirstThenTheNearest)
{
    GFXHandle h;
    LightAdd(&h, nullptr);
    EXPECT_EQ(h.serial, GFX_NULL_HANDLE.serial); // a null light is not added
    const float here[3] = {0, 0, 0};
    // In the first case both directional lights take slots 0 and 1, which leaves one of the three
    // slots for the nearest point, x = 1. In the second, x = -4 lies at distance 4 and so falls
    // between 2 and 9.
    const SelectCase cases[] = {
        {"two directional, three points",
         3,
         {Directional(-2), Point(5), Point(1), Directional(-3), Point(3)},
         {-3, -3, 1}},
        {"points by distance", 8, {Point(9), Point(-4), Point(2)}, {2, -4, 9}},
        {"maximum zero", 0, {Point(1)}, {-1}},
    };
    for (const SelectCase& c : cases)
    {
        // Device light 0 is still on from the case before when the maximum zero case begins, so
        // its expected -1 also needs the steps from here to LightSelect to switch it off.
        LightClearAll();
        LightSetMax(c.max);
        for (const D9Light& l : c.lights) LightAdd(&h, &l);
        LightSelect(here);
        for (size_t i = 0; i < c.enabled.size(); ++i)
        {
            float got = DeviceLight((uint32_t)i);
            // An expected -3 accepts either directional light, because the two rank equal and
            // their order is not fixed.
            if (c.enabled[i] == -3)
            {
                EXPECT_TRUE(got == -2 || got == -3) << c.name << " light " << i;
            }
            else
            {
                EXPECT_EQ(got, c.enabled[i]) << c.name << " light " << i;
            }
        }
        // The loose match above would also pass if one directional light filled both slots, so the
        // two must differ.
        if (c.max == 3)
        {
            EXPECT_NE(DeviceLight(0), DeviceLight(1)) << c.name;
        }
    }
}

TEST_F(LightTest, DeviceLightsBeyondTheChoiceKeepWhatWasThere)
{
    D9Light menu = Directional(42);
    LightSet(2, &menu, true);
    // Three slots but only two added lights: slot 2 is within the maximum, yet the selection has
    // nothing to put there.
    LightSetMax(3);
    GFXHandle h;
    D9Light one = Point(1), two = Point(2);
    LightAdd(&h, &one);
    LightAdd(&h, &two);
    const float here[3] = {0, 0, 0};
    LightSelect(here);
    EXPECT_EQ(DeviceLight(0), 1.0f);
    EXPECT_EQ(DeviceLight(1), 2.0f);
    EXPECT_EQ(DeviceLight(2), 42.0f);
    LightDisableAll();
    EXPECT_EQ(DeviceLight(2), -1.0f);
    // Disabling acts on the device alone. Both added lights stay in the array, and the one given
    // to LightSet was never counted in it.
    EXPECT_EQ(LightCount(), 2);
}

TEST_F(LightTest, MaximumAboveEightIsIgnored)
{
    LightSetMax(3);
    // Starting from 3 tells ignoring apart from clamping, which would give 8.
    LightSetMax(9);
    EXPECT_EQ(LightGetMax(), 3);
    LightSetMax(8);
    EXPECT_EQ(LightGetMax(), 8);
}

TEST_F(LightTest, ManyEqualDirectionalLightsSortSafelyAndHandlesFollowTheirLights)
{
    std::vector<GFXHandle> handles;
    for (int i = 0; i < 40; ++i)
    {
        GFXHandle h;
        // Odd i gives directional lights with reds -1 to -39, even i gives points at x = 40 down
        // to 2. The points arrive farthest first, so sorting has to reverse them, and no two
        // lights share a red.
        D9Light l = i % 2 ? Directional((float)-i) : Point((float)(40 - i));
        LightAdd(&h, &l);
        handles.push_back(h);
    }
    const float here[3] = {0, 0, 0};
    LightSelect(here);
    // The key -1 is below any distance, which puts the twenty directional lights ahead of the
    // points in ascending order.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(LightGet(i)->key, -1.0f) << i;
    for (int i = 20; i < 39; ++i) EXPECT_LE(LightGet(i)->key, LightGet(i + 1)->key) << i;
    // Every handle still reaches its own light after the array grew and was reordered.
    for (int i = 0; i < 40; ++i)
    {
        const Light* l = (const Light*)GFXHandleResolve(&handles[i]);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->light.Diffuse.r, i % 2 ? (float)-i : (float)(40 - i));
    }
    LightClearAll();
    EXPECT_EQ(GFXHandleResolve(&handles[0]), nullptr);
}

TEST_F(LightTest, LightingSwitchKeepsFlagAndStateTogether)
{
    GFXSetLighting(true);
    EXPECT_TRUE(GFXGetLighting());
    EXPECT_EQ(RS(D9RS_LIGHTING), 1u);
    EXPECT_EQ(GFXFlags & GFXF_NOLIGHTING, 0u);
    GFXSetLighting(false);
    EXPECT_FALSE(GFXGetLighting());
    EXPECT_EQ(RS(D9RS_LIGHTING), 0u);
    GFXSetAmbient(0xFF202020u);
    EXPECT_EQ(RS(D9RS_AMBIENT), 0xFF202020u);
}

} // namespace
