#include "gfx/scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
void Fill(Mesh* m, const float (*pos)[3], uint32_t n)
{
    MeshVertex* v;
    ASSERT_EQ(MeshLockVtx(m, 0, (void**)&v), 1);
    for (uint32_t i = 0; i < n; i++)
    {
        std::memcpy(v[i].pos, pos[i], sizeof(v[i].pos));
        v[i].normal[1] = 1;
        v[i].tex[2][0] = (float)i;
    }
    MeshUnlockVtx(m);
    ASSERT_EQ(MeshBackupVtx(m), 1);
}
} // namespace

TEST(Mesh, BoundsAreTheVertexAverageAndTheOneAxisRadius)
{
    Mesh m = {};
    ASSERT_EQ(MeshCreate(&m, 1, 4), 1);
    const float pos[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    Fill(&m, pos, 4);
    ModelBounds b;
    MeshComputeBounds(&m, &b);
    EXPECT_FLOAT_EQ(b.centre[0], 0.5f);
    EXPECT_FLOAT_EQ(b.radius, 1.5f);
    EXPECT_EQ(b.max[0], 2.0f);
    EXPECT_EQ(b.min[1], 0.0f);
    MeshDestroy(&m);
    EXPECT_EQ(m.vertexCount, 0u);
    // The device has no empty vertex buffers.
    EXPECT_EQ(MeshCreate(&m, 1, 0), 0);
}

TEST(Mesh, GroupsKeepTheirNamesAndTheTotals)
{
    Mesh m = {};
    ASSERT_EQ(MeshCreate(&m, 3, 3), 1);
    const std::string name35(35, 'g');
    ASSERT_EQ(MeshInitGroup(&m, 0, name35.c_str(), 2, 4), 1);
    ASSERT_EQ(MeshInitGroup(&m, 1, "b", -1, 1), 1);
    ASSERT_EQ(MeshInitGroup(&m, 2, "empty", 0, 0), 1);
    EXPECT_EQ(MeshInitGroup(&m, 3, "past", 0, 1), 0);
    EXPECT_EQ(std::string(m.groups[0].name), name35);
    EXPECT_EQ(m.triangleTotal, 5u);
    EXPECT_EQ(m.indexTotal, 15u);
    void* p;
    EXPECT_EQ(MeshLockInd(&m, 2, 0, &p), 0); // nothing to lock in an empty group
    EXPECT_EQ(MeshLockInd(&m, 3, 0, &p), 0);
    // Initialising a group again replaces it.
    ASSERT_EQ(MeshInitGroup(&m, 0, "a", 0, 2), 1);
    EXPECT_EQ(m.triangleTotal, 3u);
    MeshFreeGroup(&m, 1);
    EXPECT_EQ(m.triangleTotal, 2u);
    EXPECT_EQ(m.groups[1].name[0], 0);
    MeshDestroy(&m);
}

TEST(Mesh, FrameInterpolationWritesPositionsOnly)
{
    Mesh a = {}, b = {}, target = {};
    const float pa[2][3] = {{0, 0, 0}, {1, 2, 3}}, pb[2][3] = {{10, 0, 0}, {1, 4, 3}};
    ASSERT_EQ(MeshCreate(&a, 1, 2), 1);
    ASSERT_EQ(MeshCreate(&b, 1, 2), 1);
    ASSERT_EQ(MeshCreate(&target, 1, 2), 1);
    Fill(&a, pa, 2);
    Fill(&b, pb, 2);
    Fill(&target, pa, 2);
    MeshVertex* v;
    for (float t : {0.0f, 0.25f, 1.0f})
    {
        ASSERT_EQ(MeshLerpFrames(&a, &b, t, &target), 1);
        MeshLockVtx(&target, 0, (void**)&v);
        EXPECT_FLOAT_EQ(v[0].pos[0], 10 * t);
        EXPECT_FLOAT_EQ(v[1].pos[1], 2 + 2 * t);
        EXPECT_EQ(v[1].normal[1], 1.0f);
        EXPECT_EQ(v[1].tex[2][0], 1.0f);
        MeshUnlockVtx(&target);
    }
    MeshDestroy(&a);
    MeshDestroy(&b);
    MeshDestroy(&target);
}

TEST(Mesh, SkinningMovesBoundVerticesThroughTheirJoint)
{
    Mesh m = {};
    ASSERT_EQ(MeshCreate(&m, 1, 3), 1);
    const float pos[3][3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    Fill(&m, pos, 3);
    m.joints[1] = 0;
    m.joints[2] = 7; // no such pose: left as it is
    JointPose pose;
    const float rot[3] = {0, 0, 1.5707964f}, at[3] = {0, 5, 0};
    EulerToMatrix(&pose.matrix, at, rot);
    pose.matrix.m[1][0] *= 3; // a scaled joint still gives unit normals
    ASSERT_EQ(MeshSkin(&m, &pose, 1), 1);
    MeshVertex* v;
    MeshLockVtx(&m, 0, (void**)&v);
    EXPECT_EQ(std::memcmp(&v[0], &m.system[0], sizeof(MeshVertex)), 0);
    EXPECT_EQ(std::memcmp(&v[2], &m.system[2], sizeof(MeshVertex)), 0);
    EXPECT_NEAR(v[1].pos[0], 0.0f, 1e-5f);
    EXPECT_NEAR(v[1].pos[1], 6.0f, 1e-5f);
    float len = std::sqrt(v[1].normal[0] * v[1].normal[0] + v[1].normal[1] * v[1].normal[1] +
                          v[1].normal[2] * v[1].normal[2]);
    EXPECT_NEAR(len, 1.0f, 1e-5f);
    MeshUnlockVtx(&m);
    // A zero normal stays zero.
    MeshVertex zero = {}, out;
    _MeshTransformVertex(&zero, &pose.matrix, &out);
    EXPECT_EQ(out.normal[0], 0.0f);
    MeshDestroy(&m);
}
