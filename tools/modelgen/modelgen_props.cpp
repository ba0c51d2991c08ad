// The HUD's selection marker, the title screen's button and cursor, and the things the
// KivKivs' abilities make: the fireball and the chunks of a broken block of ice.
#include "modelgen_local.h"

namespace
{
MgModel SelectMarker()
{
    // A golden diamond that points down at the selected creature; the HUD spins it.
    MgModel m;
    m.path = "Models/Misc/select";
    int j = MgAddJoint(m, "marker", nullptr, 0, 0, 0);
    int gold = MgMaterial(m, "marker", 0xFFD21E, 0.6f);
    float base[3] = {0, 0.6f, 0};
    MgCone(m, gold, j, base, 2.2f, -3.0f, 4);
    MgCone(m, gold, j, base, 2.2f, 1.4f, 4);
    m.namedJoints = {"marker"};
    MgAddState(m, "bob", 24, 50, false,
               [j](float p, MgPose& q) { q.Move(j, 0, 0.6f * MgWave(p), 0); });
    return m;
}

// A slab with rounded ends, 4 wide, 1 high and 0.4 deep, facing -z.
MgModel MenuButton()
{
    MgModel m;
    m.path = "Models/Menu/button";
    int j = MgAddJoint(m, "button", nullptr, 0, 0, 0);
    int face = MgMaterial(m, "face", 0x3C8CE0, 0.45f);
    int rim = MgMaterial(m, "rim", 0xFFFFFF, 0.5f);
    float lo[3] = {-1.5f, -0.5f, -0.2f}, hi[3] = {1.5f, 0.5f, 0.2f};
    MgBox(m, face, j, lo, hi);
    for (int side = -1; side <= 1; side += 2)
    {
        float a[3] = {side * 1.5f, 0, -0.2f}, b[3] = {side * 1.5f, 0, 0.2f};
        MgCylinder(m, face, j, a, b, 0.5f, 16);
    }
    // A bright rim along the top edge catches the light.
    float rl[3] = {-1.5f, 0.38f, -0.26f}, rh[3] = {1.5f, 0.46f, -0.18f};
    MgBox(m, rim, j, rl, rh);
    m.namedJoints = {"button"};
    MgAddState(m, "idle", 32, 60, false,
               [j](float p, MgPose& q) { q.Move(j, 0, 0.03f * MgWave(p), 0); });
    MgAddState(m, "highlighted", 16, 45, false,
               [j](float p, MgPose& q)
               {
                   q.Move(j, 0, 0.05f * MgWave(p), -0.25f);
                   q.Rot(j, 0.08f * MgWave(p), 0, 0.04f * MgWave(p, 2));
               });
    return m;
}

// A little KivKiv head that points at the chosen entry, facing -z.
MgModel MenuCursor()
{
    MgModel m;
    m.path = "Models/Menu/cursor";
    int j = MgAddJoint(m, "cursor", nullptr, 0, 0, 0);
    int skin = MgMaterial(m, "skin", 0xE8443A);
    int white = MgMaterial(m, "eyewhite", 0xFFFFFF, 0.5f);
    int black = MgMaterial(m, "pupil", 0x141018, 0.0f);
    float c[3] = {0, 0, 0}, r[3] = {0.3f, 0.28f, 0.28f};
    MgEllipsoid(m, skin, j, c, r, 12, 18);
    for (int side = -1; side <= 1; side += 2)
    {
        float e[3] = {side * 0.1f, 0.06f, -0.22f}, er[3] = {0.08f, 0.1f, 0.06f};
        MgEllipsoid(m, white, j, e, er, 6, 10);
        float pp[3] = {side * 0.095f, 0.05f, -0.27f}, pr[3] = {0.04f, 0.055f, 0.02f};
        MgEllipsoid(m, black, j, pp, pr, 6, 8);
    }
    m.namedJoints = {"cursor"};
    MgAddState(m, "idle", 24, 60, false,
               [j](float p, MgPose& q) { q.Move(j, 0.03f * MgWave(p), 0.02f * MgWave(p, 2), 0); });
    MgAddState(m, "highlighted", 16, 40, false,
               [j](float p, MgPose& q)
               {
                   q.Move(j, 0, 0.08f * std::fabs(MgWave(p)), 0);
                   q.Rot(j, 0.15f * MgWave(p), 0, 0);
               });
    return m;
}
// KivVatar's fireball: a glowing ball in a ring of flames, spinning.
MgModel Fireball()
{
    MgModel m;
    m.path = "Models/Misc/fireball";
    int j = MgAddJoint(m, "ball", nullptr, 0, 0, 0);
    int core = MgMaterial(m, "core", 0xFFD040, 0.9f);
    int flame = MgMaterial(m, "flame", 0xFF6A10, 0.8f);
    float c[3] = {0, 0, 0}, r[3] = {2.4f, 2.4f, 2.4f};
    MgEllipsoid(m, core, j, c, r, 10, 14);
    for (int k = 0; k < 6; k++)
    {
        float a = 2 * MG_PI * k / 6;
        float from[3] = {1.6f * std::cos(a), 0, 1.6f * std::sin(a)};
        float to[3] = {3.6f * std::cos(a), 0.8f * (k % 2 ? 1 : -1), 3.6f * std::sin(a)};
        MgCylinder(m, flame, j, from, to, 0.9f, 6);
    }
    m.namedJoints = {"ball"};
    MgAddState(m, "spin", 12, 40, false,
               [j](float p, MgPose& q) { q.Rot(j, 0.3f * MgWave(p), 2 * MG_PI * p, 0); });
    return m;
}

// What a frozen block breaks into: a few chunks of ice.
MgModel IceChunks()
{
    MgModel m;
    m.path = "Models/Misc/icechunk";
    int j = MgAddJoint(m, "chunks", nullptr, 0, 0, 0);
    int ice = MgMaterial(m, "ice", 0xBFEFFF, 0.5f);
    const float chunks[4][6] = {{-2.0f, -1.5f, -1.8f, 0.4f, 1.2f, 0.6f},
                                {0.2f, -1.0f, -0.6f, 2.2f, 0.8f, 1.8f},
                                {-1.2f, 0.4f, 0.3f, 0.6f, 2.2f, 1.9f},
                                {0.8f, 1.0f, -2.0f, 2.0f, 2.0f, -0.6f}};
    for (const auto& b : chunks) MgBox(m, ice, j, b, b + 3);
    m.namedJoints = {"chunks"};
    MgAddState(m, "tumble", 16, 50, false,
               [j](float p, MgPose& q) { q.Rot(j, 2 * MG_PI * p, MG_PI * p, 0); });
    return m;
}
} // namespace

std::vector<MgModel> MgBuildProps()
{
    std::vector<MgModel> out = {SelectMarker(), MenuButton(), MenuCursor(), Fireball(),
                                IceChunks()};
    for (MgModel& m : out) MgBakeKeys(m);
    return out;
}
