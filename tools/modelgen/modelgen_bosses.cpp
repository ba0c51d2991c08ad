// What the two bosses carry round them: the CatterShroom's spinning force field and the
// mucus glob it throws.
#include "modelgen_local.h"

namespace
{
// A faint red shell round the CatterShroom, ribbed so that its spin shows.
MgModel CatterField()
{
    MgModel m;
    m.path = "Models/Misc/cattershroom_field";
    int j = MgAddJoint(m, "field", nullptr, 0, 0, 0);
    int shell = MgMaterial(m, "shell", 0xFF5040, 0.6f);
    int rib = MgMaterial(m, "ribs", 0xFFC0A0, 0.9f);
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
} // namespace

std::vector<MgModel> MgBuildBosses()
{
    std::vector<MgModel> out = {CatterField(), Mucus()};
    for (MgModel& m : out) MgBakeKeys(m);
    return out;
}
