// What the two bosses carry round them: the CatterShroom's spinning force field and the
// mucus glob it throws.
#include "modelgen_local.h"

namespace
{
// A material the eye sees through: drawn last round its owner, blended by its alpha.
void SeeThrough(MgModel& m, int material, float alpha)
{
    m.materials[material].diffuse[3] = alpha;
}

// A faint red shell round the CatterShroom that the boss shows through, ribbed so that its
// spin shows.
MgModel CatterField()
{
    MgModel m;
    m.path = "Models/Misc/cattershroom_field";
    int j = MgAddJoint(m, "field", nullptr, 0, 0, 0);
    int shell = MgMaterial(m, "shell", 0xFF5040, 0.6f);
    int rib = MgMaterial(m, "ribs", 0xFFC0A0, 0.9f);
    SeeThrough(m, shell, 0.3f);
    SeeThrough(m, rib, 0.7f);
    float c[3] = {0, 0, 0}, r[3] = {26.0f, 24.0f, 26.0f};
    MgEllipsoid(m, shell, j, c, r, 10, 16);
    for (int k = 0; k < 6; k++)
    {
        float a = 2 * MG_PI * k / 6;
        float at[3] = {26.5f * std::cos(a), 0, 26.5f * std::sin(a)};
        float rr[3] = {1.2f, 20.0f, 1.2f};
        MgEllipsoid(m, rib, j, at, rr, 6, 6);
    }
    m.namedJoints = {"field"};
    MgAddState(m, "hum", 12, 40, false, [j](float p, MgPose& q) { q.Rot(j, 0, 2 * MG_PI * p, 0); });
    return m;
}

// A heavy yellow-green glob of mucus, bigger than a spit.
MgModel Mucus()
{
    MgModel m;
    m.path = "Models/Shots/mucus";
    int j = MgAddJoint(m, "glob", nullptr, 0, 0, 0);
    int glob = MgMaterial(m, "mucus", 0xC8E040, 0.6f);
    float c[3] = {0, 0, 0}, r[3] = {6.0f, 5.5f, 6.0f};
    MgEllipsoid(m, glob, j, c, r, 10, 14);
    m.namedJoints = {"glob"};
    MgAddState(m, "wobble", 12, 40, false,
               [j](float p, MgPose& q) { q.Rot(j, 0.2f * MgWave(p), 0, 0.2f * MgWave(p)); });
    return m;
}
// The thorns the CatterShroom sends up along the ground, centred on their origin: a spike
// starts as deep under the floor as its lowest point and rises as high as its top, so the
// whole cluster is hidden at the start and stands clear of the floor at the top.
MgModel CatterSpike()
{
    MgModel m;
    m.path = "Models/Shots/catter_spike";
    int j = MgAddJoint(m, "spike", nullptr, 0, 0, 0);
    int thorn = MgMaterial(m, "thorn", 0x7A4A2A, 0.25f);
    int tip = MgMaterial(m, "tip", 0xF0E6C8, 0.45f);
    const float at[4][3] = {{0, -14, 0}, {4.5f, -14, 2.5f}, {-4, -14, 3}, {1, -14, -4.5f}};
    const float height[4] = {28, 20, 17, 15}, width[4] = {4.0f, 3.0f, 2.8f, 2.6f};
    for (int k = 0; k < 4; k++)
    {
        MgCone(m, thorn, j, at[k], width[k], 0.8f * height[k], 10);
        float top[3] = {at[k][0], at[k][1] + 0.8f * height[k], at[k][2]};
        MgCone(m, tip, j, top, 0.45f * width[k], 0.2f * height[k], 10);
    }
    m.namedJoints = {"spike"};
    MgAddState(m, "quiver", 8, 40, false,
               [j](float p, MgPose& q) { q.Rot(j, 0.05f * MgWave(p), 0, 0.05f * MgWave(p, 2)); });
    return m;
}
} // namespace

std::vector<MgModel> MgBuildBosses()
{
    std::vector<MgModel> out = {CatterField(), Mucus(), CatterSpike()};
    for (MgModel& m : out) MgBakeKeys(m);
    return out;
}
