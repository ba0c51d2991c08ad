// The pickups: a heart of love, a drop of care, the crystal of a collectible and
// the tutorial's acorn, as big as half a Kiv-Kiv so that it is seen from afar.
// The game spins and bobs them itself; their state only breathes a little.
#include "modelgen_local.h"

namespace
{

// A still model of one joint, its state a slow swell.
int ItemJoint(MgModel& m, const char* path)
{
    m.path = path;
    int j = MgAddJoint(m, "item", nullptr, 0, 0, 0);
    m.namedJoints = {"item"};
    return j;
}

void ItemState(MgModel& m, int j)
{
    MgAddState(m, "still", 20, 60, false,
               [j](float p, MgPose& q) { q.Move(j, 0, 0.15f * MgWave(p), 0); });
}

// Two lobes above a point, about 6 wide and 6 high, facing -z.
MgModel Love()
{
    MgModel m;
    int j = ItemJoint(m, "Models/Items/love");
    int red = MgMaterial(m, "love", 0xFF3E6C, 0.7f);
    for (int side = -1; side <= 1; side += 2)
    {
        float c[3] = {side * 1.4f, 1.2f, 0}, r[3] = {1.7f, 1.7f, 1.2f};
        MgEllipsoid(m, red, j, c, r, 8, 12);
    }
    float base[3] = {0, 0.9f, 0};
    MgCone(m, red, j, base, 2.9f, -3.8f, 12);
    ItemState(m, j);
    return m;
}

// A drop, round below and pointed above.
MgModel Care()
{
    MgModel m;
    int j = ItemJoint(m, "Models/Items/care");
    int green = MgMaterial(m, "care", 0x58D868, 0.7f);
    float c[3] = {0, -0.8f, 0}, r[3] = {2.2f, 2.2f, 2.2f};
    MgEllipsoid(m, green, j, c, r, 8, 12);
    float base[3] = {0, -0.4f, 0};
    MgCone(m, green, j, base, 2.0f, 3.6f, 12);
    ItemState(m, j);
    return m;
}

// A crystal of two cones point to point, with a ring of light round its middle.
MgModel Artifact()
{
    MgModel m;
    int j = ItemJoint(m, "Models/Items/artifact");
    int gem = MgMaterial(m, "gem", 0xB070FF, 0.8f);
    int ring = MgMaterial(m, "ring", 0xFFE080, 0.9f);
    float mid[3] = {0, 0, 0};
    MgCone(m, gem, j, mid, 2.2f, 3.4f, 6);
    MgCone(m, gem, j, mid, 2.2f, -3.4f, 6);
    float a[3] = {0, -0.2f, 0}, b[3] = {0, 0.2f, 0};
    MgCylinder(m, ring, j, a, b, 2.5f, 16);
    ItemState(m, j);
    return m;
}

// A golden acorn about 10 wide and 13 high: a round nut under a darker cap with a stalk.
MgModel Acorn()
{
    MgModel m;
    int j = ItemJoint(m, "Models/Items/acorn");
    int nut = MgMaterial(m, "nut", 0xF0B040, 0.8f);
    int cap = MgMaterial(m, "cap", 0x8A5A2A, 0.5f);
    float body[3] = {0, -1.5f, 0}, bodyR[3] = {4.6f, 5.2f, 4.6f};
    MgEllipsoid(m, nut, j, body, bodyR, 10, 14);
    float tip[3] = {0, -6.0f, 0};
    MgCone(m, nut, j, tip, 1.6f, -1.6f, 10);
    float top[3] = {0, 2.4f, 0}, topR[3] = {5.2f, 2.6f, 5.2f};
    MgEllipsoid(m, cap, j, top, topR, 10, 14);
    float a[3] = {0, 4.5f, 0}, b[3] = {0.4f, 7.0f, 0};
    MgCylinder(m, cap, j, a, b, 0.7f, 8);
    ItemState(m, j);
    return m;
}

} // namespace

std::vector<MgModel> MgBuildItems()
{
    std::vector<MgModel> out = {Love(), Care(), Artifact(), Acorn()};
    for (MgModel& m : out) MgBakeKeys(m);
    return out;
}
