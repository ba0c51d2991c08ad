// What the fungus enemies shoot: the FungaMusketeer's musket ball and ShroomPa's spore
// balls.
#include "modelgen_local.h"

namespace
{
// A ball that spins as it flies.
MgModel Ball(const char* path, uint32_t colour, uint32_t spots, float radius)
{
    MgModel m;
    m.path = path;
    int j = MgAddJoint(m, "ball", nullptr, 0, 0, 0);
    int core = MgMaterial(m, "core", colour, 0.8f);
    int dot = MgMaterial(m, "spots", spots, 0.9f);
    float c[3] = {0, 0, 0}, r[3] = {radius, radius, radius};
    MgEllipsoid(m, core, j, c, r, 8, 12);
    for (int k = 0; k < 4; k++)
    {
        float a = 2 * MG_PI * k / 4;
        // The spots sit at quarter turns, alternately low and high. With radius 3.0 the first is
        // at (2.7, -0.9, 0), about 0.95 of the radius from the centre, so its outer part stands
        // proud of the core.
        float at[3] = {0.9f * radius * std::cos(a), 0.3f * radius * (k % 2 ? 1 : -1),
                       0.9f * radius * std::sin(a)};
        float rr[3] = {0.35f * radius, 0.35f * radius, 0.35f * radius};
        MgEllipsoid(m, dot, j, at, rr, 4, 6);
    }
    m.namedJoints = {"ball"};
    // One full turn over p from 0 to 1 ends in the pose it began with. The joint index is captured
    // by value, so the motion stays valid after this function returns.
    MgAddState(m, "spin", 12, 40, false,
               [j](float p, MgPose& q) { q.Rot(j, 2 * MG_PI * p, 0.3f * MgWave(p), 0); });
    return m;
}
} // namespace

std::vector<MgModel> MgBuildFungusShots()
{
    std::vector<MgModel> out = {Ball("Models/Shots/musketball", 0x505860, 0xFFD060, 1.6f),
                                Ball("Models/Shots/sporeball", 0xB0703A, 0xF0E0A0, 3.0f)};
    // Taken by reference, so that the keys land in the returned models and not in copies.
    for (MgModel& m : out) MgBakeKeys(m);
    return out;
}
