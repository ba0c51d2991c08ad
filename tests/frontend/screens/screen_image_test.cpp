// Screen images: created hidden, fading between transparent black and the base
// colour over a second on the clock, and shown or hidden by handle as a sign does.
#include "frontend/frontend_testing.h"
#include "frontend/screens/screenimage.h"
#include "game/entity/waypoint.h"

namespace
{

using ScreenImageTest = FrontendTest;

// The rows of one table share a single starting point, so their times must ascend: the loops
// advance the clock only by the difference from the row before.
struct FadeStep
{
    double atMs;    // clock time since the status was set
    D9Color colour; // expected after the image's update
    int status;     // expected after it
};

TEST_F(ScreenImageTest, FadesInAndOutOverASecondFromTheBaseColour)
{
    // The corners give the size, 0.5 - 0.1 = 0.4 across and 0.6 - 0.2 = 0.4 down. The base colour
    // 200, 100, 50 with alpha 128 packs as alpha, red, green, blue into 0x80C86432.
    ScreenImage image(nullptr, 0.1f, 0.2f, 0.5f, 0.6f, 200, 100, 50, 128);
    EXPECT_EQ(image.status, SCREENIMAGE_HIDDEN);
    EXPECT_FLOAT_EQ(image.width, 0.4f);
    EXPECT_FLOAT_EQ(image.height, 0.4f);

    image.SetStatus(SCREENIMAGE_FADEIN);
    // At 250 ms alpha is 128 / 4 = 32 (0x20), red 50 (0x32), green 25 (0x19) and blue 12.5, cut to
    // 12 (0x0C).
    const FadeStep in[] = {
        {0, 0x00000000, SCREENIMAGE_FADEIN},
        {250, 0x2032190C, SCREENIMAGE_FADEIN}, // a quarter of each channel, truncated
        {500, 0x40643219, SCREENIMAGE_FADEIN},
        {1001, 0x80C86432, SCREENIMAGE_SHOWN}, // half transparent: the base alpha is 128
    };
    double now = 0;
    for (const FadeStep& s : in)
    {
        clock.AdvanceMs(s.atMs - now);
        now = s.atMs;
        image.Update();
        EXPECT_EQ(image.colour, s.colour) << "fade in at " << s.atMs;
        EXPECT_EQ(image.status, s.status) << "fade in at " << s.atMs;
    }

    image.SetStatus(SCREENIMAGE_FADEOUT);
    // The last row lies well past the second, so the colour has to stop at zero instead of running
    // below it.
    const FadeStep out[] = {
        {0, 0x80C86432, SCREENIMAGE_FADEOUT}, // from the half transparency it reached
        {500, 0x40643219, SCREENIMAGE_FADEOUT},
        {1200, 0x00000000, SCREENIMAGE_HIDDEN},
    };
    // The fade out is timed from its own SetStatus, and the clock has not moved since that call.
    now = 0;
    for (const FadeStep& s : out)
    {
        clock.AdvanceMs(s.atMs - now);
        now = s.atMs;
        image.Update();
        EXPECT_EQ(image.colour, s.colour) << "fade out at " << s.atMs;
        EXPECT_EQ(image.status, s.status) << "fade out at " << s.atMs;
    }
}

TEST_F(ScreenImageTest, FadeInOnAShownImageStartsAgainFromTransparentBlack)
{
    ScreenImage image(nullptr, 0, 0, 1, 1, 255, 255, 255, 255);
    // Setting the shown status gives the full base colour at once, without an Update.
    image.SetStatus(SCREENIMAGE_SHOWN);
    EXPECT_EQ(image.colour, 0xFFFFFFFFu);
    image.SetStatus(SCREENIMAGE_FADEIN);
    image.Update();
    EXPECT_EQ(image.colour, 0x00000000u);
    // 990 ms is still inside the second; the 11 ms further on make 1001 and end the fade.
    clock.AdvanceMs(990);
    image.Update();
    EXPECT_EQ(image.status, SCREENIMAGE_FADEIN);
    clock.AdvanceMs(11);
    image.Update();
    EXPECT_EQ(image.status, SCREENIMAGE_SHOWN);
    EXPECT_EQ(image.colour, 0xFFFFFFFFu);
}

TEST_F(ScreenImageTest, StatusesOutsideTheFourChangeNothing)
{
    ScreenImage image(nullptr, 0, 0, 1, 1, 10, 20, 30, 40);
    for (int s : {-1, 4, 1000})
    {
        image.SetStatus(s);
        EXPECT_EQ(image.status, SCREENIMAGE_HIDDEN) << s;
    }
}

TEST_F(ScreenImageTest, ShowByHandleActsOnlyOnAHiddenOrAShownImage)
{
    struct Case
    {
        int status;
        bool show;
        int after;
    };
    // A fade under way is never turned round: hiding during a fade in, or showing during a fade
    // out, leaves the status as it was.
    const Case cases[] = {
        {SCREENIMAGE_HIDDEN, true, SCREENIMAGE_FADEIN},
        {SCREENIMAGE_SHOWN, false, SCREENIMAGE_FADEOUT},
        {SCREENIMAGE_SHOWN, true, SCREENIMAGE_SHOWN},
        {SCREENIMAGE_HIDDEN, false, SCREENIMAGE_HIDDEN},
        {SCREENIMAGE_FADEIN, false, SCREENIMAGE_FADEIN},
        {SCREENIMAGE_FADEOUT, true, SCREENIMAGE_FADEOUT},
    };
    for (const Case& c : cases)
    {
        ScreenImage image(nullptr, 0, 0, 1, 1, 255, 255, 255, 255);
        image.SetStatus(c.status);
        ScreenImage::ShowByHandle(image.id, c.show);
        EXPECT_EQ(image.status, c.after) << c.status << (c.show ? " show" : " hide");
    }
    // A handle that is gone, or names something else, does nothing.
    ObjectID gone;
    {
        // The inner scope destroys the image, so the copied handle outlives what it named.
        ScreenImage image(nullptr, 0, 0, 1, 1, 255, 255, 255, 255);
        gone = image.id;
    }
    ScreenImage::ShowByHandle(gone, true);
    // This handle is live but belongs to a path, so finding an object is not enough; its type has
    // to count too.
    WaypointPath path("not an image");
    ScreenImage::ShowByHandle(path.id, true);
}

TEST_F(ScreenImageTest, TheWorldDropsADeletedImageOnItsNextUpdate)
{
    ScreenImage* a = new ScreenImage(nullptr, 0, 0, 1, 1, 255, 255, 255, 255);
    ScreenImage* b = new ScreenImage(nullptr, 0, 0, 1, 1, 255, 255, 255, 255);
    world->AddImage(a);
    world->AddImage(b);
    b->SetStatus(SCREENIMAGE_FADEIN);
    // The world's list is not told here; the stale entry goes during the Update below.
    delete a;
    clock.AdvanceMs(500);
    world->Update();
    ASSERT_EQ(world->images.size(), 1u);
    EXPECT_TRUE(ObjectIDEqual(world->images[0], b->id));
    // Half of 255 is 127.5, truncated to 127.
    EXPECT_EQ(b->colour >> 24, 127u); // the World updates the fades
}

} // namespace
