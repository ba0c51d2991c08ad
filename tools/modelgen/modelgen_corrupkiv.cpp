// What the CorrupKiv carries round it: its green force field, which shimmers
// as it turns, and the fireball it throws and calls down as meteors.
#include "modelgen_local.h"

namespace
{
// A faint green shell, banded so that its shimmer shows; it is seen through.
MgModel CorrupField()
{
    MgModel m;
    m.path = "Models/Misc/corrupkiv_field";
    int j = MgAddJoint(m, "field", nullptr, 0, 0, 0);
    int shell = MgMaterial(m, "shell", 0x60FF70, 0.35f);
    int band = MgMaterial(m, "bands", 0xC0FFC0, 0.6f);
    // Blended by the alpha of their material, so the boss shows through.
    m.materials[shell].diffuse[3] = 0.3f;
    m.materials[band].diffuse[3] = 0.55f;
    float c[3] = {0, 0, 0}, r[3] = {30.0f, 34.0f, 30.0f};
    MgEllipsoid(m, shell, j, c, r, 12, 18);
    for (int k = -1; k <= 1; k++)
    {
        float at[3] = {0, 12.0f * k, 0};
        float w = 30.5f * std::sqrt(1.0f - (12.0f * k / 34.0f) * (12.0f * k / 34.0f));
        float rr[3] = {w, 0.8f, w};
        MgEllipsoid(m, band, j, at, rr, 4, 18);
    }
    m.namedJoints = {"field"};
    MgAddState(m, "shimmer", 16, 50, false,
               [j](float p, MgPose& q) { q.Rot(j, 0, 2 * MG_PI * p, 0.05f * MgWave(p)); });
    return m;
}

// A ball of green fire in a crown of flames, spinning.
MgModel CorrupFireball()
{
    MgModel m;
    m.path = "Models/Shots/corrupt_fireball";
    int j = MgAddJoint(m, "ball", nullptr, 0, 0, 0);
    int core = MgMaterial(m, "core", 0xD0FF80, 0.95f);
    int flame = MgMaterial(m, "flame", 0x30D040, 0.8f);
    float c[3] = {0, 0, 0}, r[3] = {3.0f, 3.0f, 3.0f};
    MgEllipsoid(m, core, j, c, r, 10, 14);
    for (int k = 0; k < 8; k++)
    {
        float a = 2 * MG_PI * k / 8;
        float from[3] = {2.0f * std::cos(a), 0, 2.0f * std::sin(a)};
        float to[3] = {4.6f * std::cos(a), 1.2f * (k % 2 ? 1 : -1), 4.6f * std::sin(a)};
        MgCylinder(m, flame, j, from, to, 1.1f, 6);
    }
    m.namedJoints = {"ball"};
    MgAddState(m, "spin", 12, 40, false,
               [j](float p, MgPose& q) { q.Rot(j, 0.3f * MgWave(p), 2 * MG_PI * p, 0); });
    return m;
}
} // namespace

std::vector<MgModel> MgBuildCorrupKiv()
{
    std::vector<MgModel> out = {CorrupField(), CorrupFireball()};
    for (MgModel& m : out) MgBakeKeys(m);
    return out;
}
