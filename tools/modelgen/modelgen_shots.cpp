// What the shots and spikes look like when nobody of their own draws them: a turret's glowing
// bolt and the cluster of thorns a spike bursts out of the ground with.
#include "modelgen_local.h"

namespace
{
// A glowing bolt along z with a brighter core, spinning about its flight.
MgModel Bolt()
{
    MgModel m;
    m.path = "Models/Shots/bolt";
    int j = MgAddJoint(m, "bolt", nullptr, 0, 0, 0);
    int shell = MgMaterial(m, "shell", 0x60C8FF, 0.8f);
    int core = MgMaterial(m, "core", 0xF0FFFF, 0.9f);
    float c[3] = {0, 0, 0}, r[3] = {1.6f, 1.6f, 3.2f}, cr[3] = {0.8f, 0.8f, 2.0f};
    MgEllipsoid(m, shell, j, c, r, 8, 12);
    MgEllipsoid(m, core, j, c, cr, 6, 10);
    for (int k = 0; k < 3; k++)
    {
        float a = 2 * MG_PI * k / 3;
        float from[3] = {1.2f * std::cos(a), 1.2f * std::sin(a), 1.0f};
        float to[3] = {2.0f * std::cos(a), 2.0f * std::sin(a), 3.4f};
        MgCylinder(m, shell, j, from, to, 0.35f, 5);
    }
    m.namedJoints = {"bolt"};
    MgAddState(m, "spin", 12, 40, false,
               [j](float p, MgPose& q) { q.Rot(j, 0, 0, 2 * MG_PI * p); });
    return m;
}

// Three thorns standing on a clod, the tallest 24 high, its base at the origin.
MgModel Spike()
{
    MgModel m;
    m.path = "Models/Shots/spike";
    int j = MgAddJoint(m, "spike", nullptr, 0, 0, 0);
    int thorn = MgMaterial(m, "thorn", 0x8C6A3C, 0.2f);
    int tip = MgMaterial(m, "tip", 0xE8DCC0, 0.3f);
    int clod = MgMaterial(m, "clod", 0x5A4630, 0.1f);
    const float at[3][3] = {{0, 0, 0}, {3.5f, 0, 2}, {-3, 0, 2.5f}};
    const float height[3] = {24, 16, 13}, width[3] = {3.2f, 2.4f, 2.2f};
    for (int k = 0; k < 3; k++)
    {
        MgCone(m, thorn, j, at[k], width[k], 0.8f * height[k], 10);
        float top[3] = {at[k][0], 0.8f * height[k], at[k][2]};
        MgCone(m, tip, j, top, 0.45f * width[k], 0.2f * height[k], 10);
    }
    float c[3] = {0, 0.5f, 1}, r[3] = {7, 1.5f, 6};
    MgEllipsoid(m, clod, j, c, r, 6, 12);
    m.namedJoints = {"spike"};
    MgAddState(m, "quiver", 8, 40, false,
               [j](float p, MgPose& q) { q.Rot(j, 0.05f * MgWave(p), 0, 0.05f * MgWave(p, 2)); });
    return m;
}
} // namespace

std::vector<MgModel> MgBuildShots()
{
    std::vector<MgModel> out = {Bolt(), Spike()};
    for (MgModel& m : out) MgBakeKeys(m);
    return out;
}
