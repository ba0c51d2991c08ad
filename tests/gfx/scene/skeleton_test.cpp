#include "gfx/scene/mesh.h"
#include "gfx/scene/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
void ExpectMatNear(const Mat4& a, const Mat4& b, float eps)
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << r << "," << c;
}

void ExpectVecNear(const float* a, const float* b, float eps)
{
    for (int i = 0; i < 3; i++) EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

// Two joints: a root turned a quarter about z at (1, 0, 0), and a child 2 along its parent's x.
struct TwoJoints
{
    Joint j[2];
    explicit TwoJoints(int frames)
    {
        const float rootRot[3] = {0, 0, 1.5707964f}, rootPos[3] = {1, 0, 0};
        const float childRot[3] = {0.3f, 0, 0}, childPos[3] = {2, 0, 0};
        JointInit(&j[0], "root", -1, rootRot, rootPos, frames);
        JointInit(&j[1], "arm", 0, childRot, childPos, frames);
        SkeletonBindPose(j, 2);
        // Keys that change nothing: no translation, no rotation.
        for (int i = 0; i < 2; i++)
            for (int f = 0; f < frames; f++) j[i].keys[f] = {{0, 0, 0}, {0, 0, 0, 1}};
    }
    ~TwoJoints()
    {
        JointFree(&j[0]);
        JointFree(&j[1]);
    }
};
} // namespace

TEST(Skeleton, QuaternionAndMatrixFromEulerAnglesAgree)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
    const float pos[3] = {1, -2, 3};
    for (int i = 0; i < 200; i++)
    {
        float a[3] = {angle(rng), angle(rng), angle(rng)};
        Quat q;
        Mat4 fromQuat, fromEuler;
        EulerToQuat(&q, a);
        QuatToMatrix(&q, pos, &fromQuat);
        EulerToMatrix(&fromEuler, pos, a);
        ExpectMatNear(fromQuat, fromEuler, 1e-5f);
    }
}

TEST(Skeleton, ZeroQuaternionsInterpolateToZeroAndMeanNoRotation)
{
    Quat zero = {0, 0, 0, 0}, out;
    D9XQuaternionSlerp(&out, &zero, &zero, 0.4f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.w, 0.0f);
    const float p[3] = {4, 5, 6};
    Mat4 m, expect;
    QuatToMatrix(&out, p, &m);
    MatIdentity(&expect);
    expect.m[3][0] = 4, expect.m[3][1] = 5, expect.m[3][2] = 6;
    ExpectMatNear(m, expect, 0);
}

TEST(Skeleton, SlerpTakesTheShorterArc)
{
    // q and -q are the same rotation: halfway between them is that rotation, not a half turn.
    const float a[3] = {0, 0.5f, 0};
    Quat q, neg, out;
    EulerToQuat(&q, a);
    neg = {-q.x, -q.y, -q.z, -q.w};
    D9XQuaternionSlerp(&out, &q, &neg, 0.5f);
    EXPECT_NEAR(std::fabs(out.x * q.x + out.y * q.y + out.z * q.z + out.w * q.w), 1.0f, 1e-5f);
}

TEST(Skeleton, BindPoseChainsChildToParent)
{
    TwoJoints s(0);
    float origin[3];
    JointPose poses[2];
    JointPoseInit(&poses[0], &s.j[0]);
    JointPoseInit(&poses[1], &s.j[1]);
    // The child sits 2 along the parent's x axis, which the quarter turn points along +y.
    JointGetPos(poses, 1, origin);
    const float expect[3] = {1, 2, 0};
    ExpectVecNear(origin, expect, 1e-5f);
    EXPECT_EQ(JointFind(s.j, 2, "arm"), 1);
    EXPECT_EQ(JointFind(s.j, 2, "Arm"), -1);
}

TEST(Skeleton, SkinningAtTheBindPoseGivesBackTheModel)
{
    // With no frames, and with frames whose keys change nothing, posing and
    // skinning reproduce the vertices as authored.
    for (int frames : {0, 3})
    {
        SCOPED_TRACE(frames);
        TwoJoints s(frames);
        MeshVertex v[3] = {};
        const float p[3][3] = {{3, 1, 1}, {-2, 0.5f, 3}, {0, 0, 7}};
        for (int i = 0; i < 3; i++)
            for (int a = 0; a < 3; a++)
                v[i].pos[a] = p[i][a], v[i].normal[a] = a == 1 ? 1.0f : 0.0f;
        uint8_t bytes[3] = {0, 1, MESH_NOJOINT};
        SkeletonToJointSpace(s.j, 2, bytes, v, 3);
        EXPECT_NE(v[0].pos[0], 3.0f); // moved into joint space
        ExpectVecNear(v[2].pos, p[2], 0);
        JointPose poses[2];
        JointPoseInit(&poses[0], &s.j[0]);
        JointPoseInit(&poses[1], &s.j[1]);
        SkeletonAnimate(poses, s.j, 2, 0.5f, frames, 0, frames ? 1 : 0, nullptr, -1);
        for (int i = 0; i < 2; i++)
        {
            float back[3], n[3];
            MatTransformPoint(back, v[i].pos, &poses[bytes[i]].matrix);
            MatTransformNormal(n, v[i].normal, &poses[bytes[i]].matrix);
            ExpectVecNear(back, p[i], 1e-5f);
            const float up[3] = {0, 1, 0};
            ExpectVecNear(n, up, 1e-5f);
        }
    }
}

TEST(Skeleton, OffsetMovesTheJointAlongItsOwnAxesAndCarriesToChildren)
{
    TwoJoints s(2);
    JointPose poses[2], moved[2];
    for (int i = 0; i < 2; i++)
        JointPoseInit(&poses[i], &s.j[i]), JointPoseInit(&moved[i], &s.j[i]);
    const float up2[3] = {0, 2, 0};
    JointSetOffset(moved, 0, up2, false);
    JointSetOffset(moved, 0, up2, true);
    EXPECT_EQ(moved[0].offset[1], 4.0f);
    SkeletonAnimate(poses, s.j, 2, 0, 2, 0, 0, nullptr, -1);
    SkeletonAnimate(moved, s.j, 2, 0, 2, 0, 0, nullptr, -1);
    // The root's own y axis points along model -x after its quarter turn about z.
    float a[3], b[3];
    for (int j = 0; j < 2; j++)
    {
        JointGetPos(poses, j, a);
        JointGetPos(moved, j, b);
        const float expect[3] = {a[0] - 4, a[1], a[2]};
        ExpectVecNear(b, expect, 1e-5f);
    }
}

TEST(Skeleton, KeysInterpolateAndAttachedRootsFollowTheParentJoint)
{
    Joint j;
    const float zero[3] = {0, 0, 0};
    JointInit(&j, "hand", -1, zero, zero, 2);
    SkeletonBindPose(&j, 1);
    j.keys[0] = {{0, 0, 0}, {0, 0, 0, 1}};
    j.keys[1] = {{10, 0, 0}, {0, 0, 0, 1}};
    JointPose pose;
    JointPoseInit(&pose, &j);
    SkeletonAnimate(&pose, &j, 1, 0.25f, 2, 0, 1, nullptr, -1);
    float p[3];
    JointGetPos(&pose, 0, p);
    EXPECT_NEAR(p[0], 2.5f, 1e-5f);

    // The same joint rooted on a parent's pose lying at (0, 5, 0).
    JointPose parent;
    JointPoseInit(&parent, &j);
    parent.matrix.m[3][0] = 0, parent.matrix.m[3][1] = 5;
    SkeletonAnimate(&pose, &j, 1, 0.25f, 2, 0, 1, &parent, 0);
    JointGetPos(&pose, 0, p);
    const float expect[3] = {2.5f, 5, 0};
    ExpectVecNear(p, expect, 1e-5f);
    // Frames beyond the keys hold the last key instead of reading past them.
    SkeletonAnimate(&pose, &j, 1, 0, 2, 7, 9, nullptr, -1);
    JointGetPos(&pose, 0, p);
    EXPECT_NEAR(p[0], 10.0f, 1e-5f);
    JointFree(&j);
}

TEST(Skeleton, InverseUndoesAMatrix)
{
    const float pos[3] = {3, -1, 2}, ang[3] = {0.2f, -1.1f, 2.5f};
    Mat4 m, inv, prod, id;
    EulerToMatrix(&m, pos, ang);
    m.m[0][0] *= 2; // not a pure rotation
    ASSERT_NE(D9XMatrixInverse(&inv, nullptr, &m), nullptr);
    MatMultiply(&prod, &m, &inv);
    MatIdentity(&id);
    ExpectMatNear(prod, id, 1e-5f);
}
