/*
 * Runs the mesh functions against a test graphics device, from creation and bounds through
 * interpolation and skinning to drawing. Most cases make a small mesh, write known vertices with
 * Fill, run one operation and then lock the vertex buffer to read what it holds. Fill also backs
 * the vertices up into the mesh's system copy, which skinning starts from, so a pose never builds
 * on the pose before it. Meshes are plain zeroed structs that each test hands to MeshDestroy
 * itself.
 */
#include "gfx/scene/mesh.h"
#include "gfx/scene/mfx.h"
#include "gfx/scene/scene_local.h"
#include "gfx/scene/skeleton.h"
#include "support/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
class Meshes : public ::testing::Test
{
protected:
    // As a fixture member it exists before the test body and goes after it, so the MeshDestroy
    // calls at the end of a body still have their device.
    TestGraphics device;
};

// Gives each of the n vertices a position, a normal y of 1 and its own number in the third texture
// pair; n must not exceed the mesh's vertex count. A failed ASSERT leaves only this function, and
// the calling test runs on.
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

TEST_F(Meshes, BoundsAreTheVertexAverageAndTheOneAxisRadius)
{
    Mesh m = {};
    ASSERT_EQ(MeshCreate(&m, 1, 4), 1);
    // The x average is (0 + 2 + 0 + 0) / 4 = 0.5, where the middle of the box would be 1. The
    // vertex farthest from it along x is 2 - 0.5 = 1.5 away, which is the radius expected.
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

TEST_F(Meshes, GroupsKeepTheirNamesAndTheTotals)
{
    Mesh m = {};
    ASSERT_EQ(MeshCreate(&m, 3, 3), 1);
    // Longer than the 32 characters a MilkShape 3D file has for a group name, and still kept
    // whole.
    const std::string name35(35, 'g');
    ASSERT_EQ(MeshInitGroup(&m, 0, name35.c_str(), 2, 4), 1);
    ASSERT_EQ(MeshInitGroup(&m, 1, "b", -1, 1), 1);
    ASSERT_EQ(MeshInitGroup(&m, 2, "empty", 0, 0), 1);
    EXPECT_EQ(MeshInitGroup(&m, 3, "past", 0, 1), 0);
    EXPECT_EQ(std::string(m.groups[0].name), name35);
    // 4 + 1 + 0 triangles, at three indices each; the refused fourth group adds nothing.
    EXPECT_EQ(m.triangleTotal, 5u);
    EXPECT_EQ(m.indexTotal, 15u);
    void* p;
    EXPECT_EQ(MeshLockInd(&m, 2, 0, &p), 0); // nothing to lock in an empty group
    EXPECT_EQ(MeshLockInd(&m, 3, 0, &p), 0);
    // Initialising a group again replaces it.
    ASSERT_EQ(MeshInitGroup(&m, 0, "a", 0, 2), 1);
    // The 4 triangles of the replaced group leave the total before the new 2 enter it: 5 - 4 + 2 =
    // 3. Freeing group 1 then takes off its single one.
    EXPECT_EQ(m.triangleTotal, 3u);
    MeshFreeGroup(&m, 1);
    EXPECT_EQ(m.triangleTotal, 2u);
    EXPECT_EQ(m.groups[1].name[0], 0);
    MeshDestroy(&m);
}

TEST_F(Meshes, FrameInterpolationWritesPositionsOnly)
{
    Mesh a = {}, b = {}, target = {};
    // Only the x of vertex 0 (0 to 10) and the y of vertex 1 (2 to 4) differ between the frames;
    // at t = 0.25 both come to 2.5.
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

TEST_F(Meshes, SkinningMovesBoundVerticesThroughTheirJoint)
{
    Mesh m = {};
    ASSERT_EQ(MeshCreate(&m, 1, 3), 1);
    const float pos[3][3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    Fill(&m, pos, 3);
    // Vertex 0 keeps the joint value that MeshCreate gave it, which has to count as unbound.
    m.joints[1] = 0;
    m.joints[2] = 7; // no such pose: left as it is
    JointPose pose;
    const float rot[3] = {0, 0, 1.5707964f}, at[3] = {0, 5, 0};
    EulerToMatrix(&pose.matrix, at, rot);
    // This row carries the y axis. The position (1, 0, 0) has no y and is not touched by the
    // factor, but the normal (0, 1, 0) comes out three units long and has to be normalised.
    pose.matrix.m[1][0] *= 3; // a scaled joint still gives unit normals
    ASSERT_EQ(MeshSkin(&m, &pose, 1), 1);
    MeshVertex* v;
    MeshLockVtx(&m, 0, (void**)&v);
    EXPECT_EQ(std::memcmp(&v[0], &m.system[0], sizeof(MeshVertex)), 0);
    EXPECT_EQ(std::memcmp(&v[2], &m.system[2], sizeof(MeshVertex)), 0);
    // The quarter turn about z takes (1, 0, 0) to (0, 1, 0), and the joint's place adds 5 to y.
    EXPECT_NEAR(v[1].pos[0], 0.0f, 1e-5f);
    EXPECT_NEAR(v[1].pos[1], 6.0f, 1e-5f);
    float len = std::sqrt(v[1].normal[0] * v[1].normal[0] + v[1].normal[1] * v[1].normal[1] +
                          v[1].normal[2] * v[1].normal[2]);
    EXPECT_NEAR(len, 1.0f, 1e-5f);
    MeshUnlockVtx(&m);
    // A zero normal stays zero.
    MeshVertex zero = {}, out;
    // Normalising divides by the length, which is zero here and would turn the result into NaN.
    _MeshTransformVertex(&zero, &pose.matrix, &out);
    EXPECT_EQ(out.normal[0], 0.0f);
    MeshDestroy(&m);
}

// Instances share their model's buffer: one skinned with the poses the buffer already holds is
// left as it is, any other pose, and any other write in between, is skinned again.
TEST_F(Meshes, SkinningAgainWithThePosesTheBufferHoldsLeavesIt)
{
    Mesh m = {};
    ASSERT_EQ(MeshCreate(&m, 1, 2), 1);
    const float pos[2][3] = {{1, 0, 0}, {1, 0, 0}};
    Fill(&m, pos, 2);
    m.joints[1] = 0;
    JointPose a, b;
    const float rot[3] = {0, 0, 0}, atA[3] = {0, 5, 0}, atB[3] = {0, -5, 0};
    EulerToMatrix(&a.matrix, atA, rot);
    EulerToMatrix(&b.matrix, atB, rot);
    // Locks read-only, so that looking at the vertex does not count as a write in between. A
    // failed lock gives NaN, which fails whatever comparison follows.
    auto y = [&]()
    {
        MeshVertex* v = nullptr;
        EXPECT_EQ(MeshLockVtx(&m, D9LOCK_READONLY, (void**)&v), 1);
        float out = v ? v[1].pos[1] : NAN;
        MeshUnlockVtx(&m);
        return out;
    };
    ASSERT_EQ(MeshSkin(&m, &a, 1), 1);
    EXPECT_FLOAT_EQ(y(), 5.0f);
    ASSERT_EQ(MeshSkin(&m, &a, 1), 1);
    EXPECT_FLOAT_EQ(y(), 5.0f);
    ASSERT_EQ(MeshSkin(&m, &b, 1), 1);
    // Starting from the buffer's present y of 5 would give 0; -5 shows that the backed-up vertex
    // was used.
    EXPECT_FLOAT_EQ(y(), -5.0f);
    ASSERT_EQ(MeshSkin(&m, &a, 1), 1);
    EXPECT_FLOAT_EQ(y(), 5.0f);
    // The pose changed in place, as an animation changes it.
    a.matrix.m[3][1] = 7;
    ASSERT_EQ(MeshSkin(&m, &a, 1), 1);
    EXPECT_FLOAT_EQ(y(), 7.0f);
    // Written by someone else: skinned again with the same poses.
    MeshVertex* v = nullptr;
    ASSERT_EQ(MeshLockVtx(&m, 0, (void**)&v), 1);
    v[1].pos[1] = 100;
    MeshUnlockVtx(&m);
    ASSERT_EQ(MeshSkin(&m, &a, 1), 1);
    EXPECT_FLOAT_EQ(y(), 7.0f);
    MeshDestroy(&m);
    EXPECT_EQ(m.skinned, nullptr);
}

TEST_F(Meshes, DisplayDrawsEachGroupWithItsMaterialAndEffects)
{
    Mesh m = {};
    ASSERT_EQ(MeshCreate(&m, 4, 5), 1);
    ASSERT_EQ(MeshInitGroup(&m, 0, "glow", 0, 1), 1);
    ASSERT_EQ(MeshInitGroup(&m, 1, "bad material", 7, 2), 1);
    ASSERT_EQ(MeshInitGroup(&m, 2, "empty", 0, 0), 1);
    ASSERT_EQ(MeshInitGroup(&m, 3, "plain", 1, 1), 1);
    for (uint32_t g : {0u, 1u, 3u})
    {
        uint16_t* ind;
        ASSERT_EQ(MeshLockInd(&m, g, 0, (void**)&ind), 1);
        // The remainder keeps each index within the five vertices, 0 to 4.
        for (uint32_t k = 0; k < m.groups[g].indexCount; k++) ind[k] = (uint16_t)(k % 5);
        ind[0] = 4;
        MeshUnlockInd(&m, g);
    }
    m.groups[0].fx = MaterialFXCreate();
    MaterialFXSetRenderState(m.groups[0].fx, D9RS_ALPHABLENDENABLE, 1);
    MeshMaterial mats[2] = {};
    mats[0].Diffuse.r = 0.5f;
    mats[1].Diffuse.r = 0.25f;
    device.Device()->SetFVF(MESH_FVF);
    // The state has to start at 0, or the 1 from the first group's effect and its restoring could
    // not be told apart.
    device.Device()->SetRenderState(D9RS_ALPHABLENDENABLE, 0); // the engine's default is on
    D9RecordClear(device.Device());
    ASSERT_EQ(MeshDisplay(&m, mats, nullptr, 2), 1);
    const std::vector<D9DrawRecord>& draws = D9RecordDraws(device.Device());
    ASSERT_EQ(draws.size(), 3u);
    // The empty group makes no draw, so the third record belongs to group 3.
    const uint32_t prims[3] = {1, 2, 1};
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(draws[i].indexed);
        EXPECT_EQ(draws[i].primitiveType, (uint32_t)D9PT_TRIANGLELIST);
        EXPECT_EQ(draws[i].primitiveCount, prims[i]);
        EXPECT_EQ(draws[i].stream0, m.vertices);
        // Position and normal take 12 bytes each and the three texture pairs 24.
        EXPECT_EQ(draws[i].stride, 48u);
    }
    EXPECT_EQ(draws[0].indices, m.groups[0].indices);
    EXPECT_EQ(draws[0].rs[D9RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(draws[1].rs[D9RS_ALPHABLENDENABLE], 0u); // restored after the group
    EXPECT_EQ(draws[0].material.Diffuse.r, 0.5f);
    EXPECT_EQ(draws[1].material.Diffuse.r, 0.5f); // no such material: the device keeps its own
    EXPECT_EQ(draws[2].material.Diffuse.r, 0.25f);
    // Nothing stays bound afterwards.
    D9VertexBuffer* vb = nullptr;
    D9IndexBuffer* ib = nullptr;
    uint32_t off, stride;
    device.Device()->GetStreamSource(0, &vb, &off, &stride);
    device.Device()->GetIndices(&ib);
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(ib, nullptr);
    MeshDestroy(&m);
}
