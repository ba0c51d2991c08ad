// The hub as a player meets it: each portal's sign read on the way to its
// portal shows the stage's picture beside the creature and the portal, never
// over them (the picture, drawn at its own size in the middle of the screen,
// paints only its top right corner).
#include "levels_testing.h"

#include "frontend/screens/screenimage.h"
#include "game/entities/mapobjects/volumes.h"
#include "sys/d3dx/d3dximage.h"

#include <algorithm>

namespace
{

// A rectangle of the frame in fractions of it, from its top left corner.
struct FrameRect
{
    float left, top, right, bottom;
};

bool Overlap(const FrameRect& a, const FrameRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Text(const FrameRect& r)
{
    char s[64];
    snprintf(s, sizeof s, "(%.2f %.2f - %.2f %.2f)", r.left, r.top, r.right, r.bottom);
    return s;
}

// A box of map space as the drawn camera shows it in a 640 x 480 frame, clipped to the frame;
// false when a corner lies behind the eye.
bool FrameBox(World* w, const vec3& mapMin, const vec3& mapMax, FrameRect* out)
{
    const D9Vector3 eye = w->view.camera->eye, at = w->view.camera->target, up = {0, 1, 0};
    D9Matrix view, proj, vp;
    D9XMatrixLookAtRH(&view, &eye, &at, &up);
    D9XMatrixPerspectiveFovRH(&proj, 0.7853982f, 640.0f / 480.0f, 1.0f, 10000.0f);
    D9XMatrixMultiply(&vp, &view, &proj);
    FrameRect r = {1e30f, 1e30f, -1e30f, -1e30f};
    for (int k = 0; k < 8; ++k)
    {
        const vec3 m = {k & 1 ? mapMax.x : mapMin.x, k & 2 ? mapMax.y : mapMin.y,
                        k & 4 ? mapMax.z : mapMin.z};
        const D9Vector3 corner = {m.x, m.z, -m.y};
        D9Vector4 q;
        D9XVec3Transform(&q, &corner, &vp);
        if (q.w < 1.0f) return false;
        const float x = (q.x / q.w + 1) / 2, y = (1 - q.y / q.w) / 2;
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    }
    *out = {std::clamp(r.left, 0.0f, 1.0f), std::clamp(r.top, 0.0f, 1.0f),
            std::clamp(r.right, 0.0f, 1.0f), std::clamp(r.bottom, 0.0f, 1.0f)};
    return true;
}

// A portal of the hub: its trigger's box on the grass (map x, y) and the middle of its sign.
struct HubPortal
{
    float minX, minY, maxX, maxY;
    float signX, signY;
};
const HubPortal kPortals[] = {
    {-40, 568, 40, 608, 80, 640},      {-292, 630, -252, 690, -220, 600},
    {-292, 850, -252, 910, -220, 940}, {-40, 932, 40, 972, 80, 910},
    {252, 850, 292, 910, 220, 940},    {252, 630, 292, 690, 220, 600},
};
const float kGrass = -170;

class HubPlay : public LevelPlay
{
protected:
    // The screen image of the sign of portal n.
    ScreenImage* SignPicture(int n)
    {
        Sign* s = IDPoolGet<Sign>(EntityFind(("portal_" + std::to_string(n) + "_sign").c_str()));
        return s ? IDPoolGet<ScreenImage>(s->image) : nullptr;
    }
    // What the picture of portal n's sign paints on the frame: its pixels that are not clear,
    // where the screen image draws them.
    FrameRect Painted(int n, const ScreenImage& picture)
    {
        D9XImage img;
        const std::string file =
            shell.Dir().path() + "/Main/Textures/Signs/portal" + std::to_string(n) + ".tga";
        EXPECT_EQ(D9XImageLoadFile(file.c_str(), &img), 1) << file;
        int x0 = img.width, y0 = img.height, x1 = 0, y1 = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.pixels[(size_t)y * img.width + x] >> 24)
                {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1);
                    y1 = std::max(y1, y + 1);
                }
        EXPECT_LT(x0, x1) << "the picture paints something";
        const float w = (float)std::max(img.width, 1), h = (float)std::max(img.height, 1);
        return {picture.left + picture.width * x0 / w, picture.top + picture.height * y0 / h,
                picture.left + picture.width * x1 / w, picture.top + picture.height * y1 / h};
    }
    FrameRect CreatureBox()
    {
        Creature* c = Current();
        const vec3 p = MapPoint(c->GetPosition());
        FrameRect r = {0, 0, 0, 0};
        EXPECT_TRUE(FrameBox(CurrentWorld,
                             {p.x + c->box.min[0], p.y - c->box.max[2], p.z + c->box.min[1]},
                             {p.x + c->box.max[0], p.y - c->box.min[2], p.z + c->box.max[1]}, &r));
        return r;
    }
};

// Walking onto each portal's sign on the way to the portal: while its picture is drawn it
// stands clear of the creature, and once the creature stands still on the sign, of the portal
// ahead too.
TEST_F(HubPlay, ASignsPictureLeavesTheCreatureAndThePortalInSight)
{
    StartLevel("cloud");
    for (int n = 0; n < (int)std::size(kPortals); ++n)
    {
        SCOPED_TRACE(testing::Message() << "portal " << n);
        const HubPortal& p = kPortals[n];
        ScreenImage* picture = SignPicture(n);
        ASSERT_NE(picture, nullptr);
        const FrameRect drawn = Painted(n, *picture);
        // From 40 units back on the line from the portal through the sign, facing the portal.
        const float px = (p.minX + p.maxX) / 2, py = (p.minY + p.maxY) / 2;
        const float dx = px - p.signX, dy = py - p.signY, d = hypotf(dx, dy);
        const float degrees = atan2f(dy, dx) * 57.29578f;
        PlaceAt({p.signX - dx / d * 40, p.signY - dy / d * 40, kGrass, degrees});
        Frames(150);
        ASSERT_EQ(SCREENIMAGE_HIDDEN, picture->status) << "off the sign";
        shell.Key(TKEY_UP, true);
        int covered = 0;
        for (int f = 0; f < 200 && picture->status == SCREENIMAGE_HIDDEN; ++f) shell.Frame(kFrame);
        shell.Key(TKEY_UP, false);
        ASSERT_NE(SCREENIMAGE_HIDDEN, picture->status) << "the sign read";
        for (int f = 0; f < 150; ++f)
        {
            shell.Frame(kFrame);
            if (picture->status != SCREENIMAGE_HIDDEN && Overlap(drawn, CreatureBox()) &&
                covered++ == 0)
                ADD_FAILURE() << "the picture " << Text(drawn) << " over the creature "
                              << Text(CreatureBox());
        }
        ASSERT_EQ(SCREENIMAGE_SHOWN, picture->status) << "still on the sign";
        FrameRect portal;
        ASSERT_TRUE(FrameBox(CurrentWorld, {p.minX, p.minY, kGrass}, {p.maxX, p.maxY, kGrass + 70},
                             &portal));
        EXPECT_FALSE(Overlap(drawn, portal))
            << "the picture " << Text(drawn) << " over the portal " << Text(portal);
        EXPECT_LT((drawn.right - drawn.left) * (drawn.bottom - drawn.top), 0.2f)
            << "a fifth of the frame at most";
        // Off the sign again, back the way it came.
        PlaceAt({p.signX - dx / d * 60, p.signY - dy / d * 60, kGrass, degrees});
    }
}

} // namespace
