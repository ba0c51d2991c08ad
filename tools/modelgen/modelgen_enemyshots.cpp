// What the shooting enemies spit and fire: the ShroomShooter's glob of spit.
#include "modelgen_local.h"

namespace
{
// A wobbling green glob with a few droplets round it.
MgModel Spit()
{
    MgModel m;
    m.path = "Models/Shots/spit";
    int j = MgAddJoint(m, "glob", nullptr, 0, 0, 0);
    int glob = MgMaterial(m, "glob", 0x8CFF5A, 0.7f);
    int drop = MgMaterial(m, "drops", 0xC8FFA0, 0.8f);
    float c[3] = {0, 0, 0}, r[3] = {3.2f, 3.0f, 3.8f};
    MgEllipsoid(m, glob, j, c, r, 8, 12);
    for (int k = 0; k < 4; k++)
    {
        float a = 2 * MG_PI * k / 4 + 0.5f;
        float at[3] = {3.5f * std::cos(a), 0.9f * (k % 2 ? 1 : -1), 3.5f * std::sin(a)};
        float dr[3] = {1.0f, 1.0f, 1.0f};
        MgEllipsoid(m, drop, j, at, dr, 4, 6);
    }
    m.namedJoints = {"glob"};
    MgAddState(m, "wobble", 12, 40, false,
               [j](float p, MgPose& q) { q.Rot(j, 0.25f * MgWave(p), 2 * MG_PI * p, 0); });
    return m;
}
} // namespace

std::vector<MgModel> MgBuildEnemyShots()
{
    std::vector<MgModel> out = {Spit()};
    for (MgModel& m : out) MgBakeKeys(m);
    return out;
}
