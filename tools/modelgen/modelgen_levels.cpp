// The demo levels' props: the Workshop's crate, the splinters a broken crate
// flies into, the gear that circles over the yard, and the Machines' turret.
#include "modelgen_local.h"

namespace
{
// A wooden crate, 32 on a side, standing on its base at the origin: boards with dark gaps
// and a cross brace on each side.
MgModel Crate()
{
    MgModel m;
    m.path = "Models/Props/crate";
    int j = MgAddJoint(m, "crate", nullptr, 0, 0, 0);
    int wood = MgMaterial(m, "wood", 0xB07A3C, 0.35f);
    int dark = MgMaterial(m, "gap", 0x4A3018, 0.1f);
    float lo[3] = {-15.5f, 0.5f, -15.5f}, hi[3] = {15.5f, 31.5f, 15.5f};
    MgBox(m, dark, j, lo, hi);
    // The frame's twelve edges.
    for (int axis = 0; axis < 3; ++axis)
        for (int a = -1; a <= 1; a += 2)
            for (int b = -1; b <= 1; b += 2)
            {
                float c[3], h[3];
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                c[axis] = 0;
                h[axis] = 16;
                c[u] = a * 14;
                h[u] = 2;
                c[v] = b * 14;
                h[v] = 2;
                c[1] += 16;
                float l2[3] = {c[0] - h[0], c[1] - h[1], c[2] - h[2]};
                float h2[3] = {c[0] + h[0], c[1] + h[1], c[2] + h[2]};
                MgBox(m, wood, j, l2, h2);
            }
    // Boards across each side face.
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 3; ++k)
        {
            float y0 = 3 + 9.0f * k, y1 = y0 + 8;
            float a[3] = {-13, y0, side * 16.0f - 0.8f}, b[3] = {13, y1, side * 16.0f + 0.8f};
            MgBox(m, wood, j, a, b);
            float c[3] = {side * 16.0f - 0.8f, y0, -13}, d[3] = {side * 16.0f + 0.8f, y1, 13};
            MgBox(m, wood, j, c, d);
        }
    m.namedJoints = {"crate"};
    // Standing, it creaks: a slow lean of a hair to each side.
    MgAddState(m, "creak", 24, 120, false,
               [j](float p, MgPose& q) { q.Rot(j, 0, 0, 0.02f * MgWave(p)); });
    return m;
}

// One splinter of a broken crate: a short board with a broken end; the debris effect throws
// ten of them.
MgModel CrateDebris()
{
    MgModel m;
    m.path = "Models/Props/crate_debris";
    int j = MgAddJoint(m, "piece", nullptr, 0, 0, 0);
    int wood = MgMaterial(m, "wood", 0xB07A3C, 0.35f);
    int nail = MgMaterial(m, "nail", 0x9A9AA4, 0.4f);
    float lo[3] = {-6, -0.8f, -2}, hi[3] = {4, 0.8f, 2};
    MgBox(m, wood, j, lo, hi);
    // The broken end: one corner torn further than the other.
    float sl[3] = {4, -0.8f, -2}, sh[3] = {6.5f, 0.8f, 0.5f};
    MgBox(m, wood, j, sl, sh);
    float na[3] = {-4.5f, -1.6f, 0}, nb[3] = {-4.5f, 1.6f, 0};
    MgCylinder(m, nail, j, na, nb, 0.35f, 6);
    m.namedJoints = {"piece"};
    MgAddState(m, "tumble", 12, 50, false,
               [j](float p, MgPose& q) { q.Rot(j, 2 * MG_PI * p, 0, MG_PI * p); });
    return m;
}

// A brass gear of eight teeth on an axle, turning as it flies its round over the yard.
MgModel Gear()
{
    MgModel m;
    m.path = "Models/Props/gear";
    int j = MgAddJoint(m, "gear", nullptr, 0, 0, 0);
    int brass = MgMaterial(m, "brass", 0xD8A830, 0.55f);
    int steel = MgMaterial(m, "axle", 0x8890A0, 0.4f);
    float a[3] = {0, 0, -2.5f}, b[3] = {0, 0, 2.5f};
    MgCylinder(m, brass, j, a, b, 9, 20);
    float c[3] = {0, 0, -5}, d[3] = {0, 0, 5};
    MgCylinder(m, steel, j, c, d, 2.2f, 10);
    for (int k = 0; k < 8; ++k)
    {
        float t = 2 * MG_PI * k / 8;
        float from[3] = {8 * std::cos(t), 8 * std::sin(t), 0};
        float to[3] = {12.5f * std::cos(t), 12.5f * std::sin(t), 0};
        MgCylinder(m, brass, j, from, to, 2.0f, 6);
    }
    m.namedJoints = {"gear"};
    MgAddState(m, "turn", 24, 60, false,
               [j](float p, MgPose& q) { q.Rot(j, 0, 0, 2 * MG_PI * p); });
    return m;
}
// A turret on a squat base, its barrel along -z (the way a model faces), nodding as it aims.
// It stands with the barrel's axis at its origin, which the map puts at barrel height.
MgModel Turret()
{
    MgModel m;
    m.path = "Models/Props/turret";
    int base = MgAddJoint(m, "base", nullptr, 0, 0, 0);
    int head = MgAddJoint(m, "head", "base", 0, 0, 0);
    int steel = MgMaterial(m, "steel", 0x6C7480, 0.35f);
    int dark = MgMaterial(m, "muzzle", 0x202428, 0.1f);
    int lamp = MgMaterial(m, "lamp", 0xFF5030, 0.9f);
    float foot[3] = {0, -20, 0}, neck[3] = {0, -6, 0};
    MgCylinder(m, steel, base, foot, neck, 9, 14);
    float c[3] = {0, 0, 0}, r[3] = {8, 7, 9};
    MgEllipsoid(m, steel, head, c, r, 10, 14);
    float b0[3] = {0, 0, -6}, b1[3] = {0, 0, -20};
    MgCylinder(m, steel, head, b0, b1, 3, 10);
    float m0[3] = {0, 0, -20}, m1[3] = {0, 0, -21};
    MgCylinder(m, dark, head, m0, m1, 2.2f, 10);
    float e[3] = {0, 4.5f, -6}, er[3] = {1.6f, 1.6f, 1.6f};
    MgEllipsoid(m, lamp, head, e, er, 6, 8);
    m.namedJoints = {"base", "head"};
    MgAddState(m, "aim", 24, 60, false,
               [head](float p, MgPose& q)
               { q.Rot(head, 0.08f * MgWave(p), 0.12f * MgWave(p, 2), 0); });
    return m;
}
} // namespace

std::vector<MgModel> MgBuildLevelProps()
{
    std::vector<MgModel> out = {Crate(), CrateDebris(), Gear(), Turret()};
    for (MgModel& m : out) MgBakeKeys(m);
    return out;
}
