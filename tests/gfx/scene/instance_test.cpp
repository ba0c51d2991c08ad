#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/light.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/mfx.h"
#include "gfx/scene/model.h"
#include "gfx/scene/scene_local.h"
#include "gfx/scene/skeleton.h"
#include "model_fixtures.h"
#include "support/engine.h"
#include "support/testing.h"
#include "sys/d3dx/d3dximage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
bool In(const std::vector<ModelInstance*>& list, const ModelInstance* i)
{
    return std::find(list.begin(), list.end(), i) != list.end();
}

// A model file with one joint "hand" that rises from y = 1 to y = 9 over frames 0 to 4.
Ms3dFixture Arm()
{
    Ms3dFixture f = Ms3dFixture::Triangle1();
    f.vertices[2].bone = 0;
    Ms3dFixture::Joint j;
    j.name = "hand";
    j.position[1] = 1;
    j.transKeys = {{0, {0, 0, 0}}, {4.0f / 24, {0, 8, 0}}};
    f.joints = {j};
    f.totalFrames = 5;
    f.materials = {Ms3dFixture::Material{}, Ms3dFixture::Material{}};
    f.groups[0].material = 1;
    return f;
}

class Instances : public ::testing::Test
{
protected:
    TestGraphics device;
    TempDir dir{true};
    FakeClock clock;
    Model* tri = nullptr;
    Model* rise = nullptr;
    Model* arm = nullptr;

    void SetUp() override
    {
        WriteFile("tri.ms3d", Ms3dFixture::Triangle1().Bytes());
        WriteFile("rise.md2", Md2Fixture::Rising(4).Bytes());
        WriteFile("arm.ms3d", Arm().Bytes());
        // State 0 plays frames 0-3 at 100 ms; state 1 holds frame 2; state 2 frames 1-2.
        WriteFile("four.anm", "numStates=3\ns=0 e=3 d=400\ns=2 e=2 d=100\ns=1 e=2 d=200\n");
        WriteFile("two.anm", "numStates=2\ns=0 e=1 d=200\ns=1 e=1 d=0\n");
        WriteFile(
            "five.anm",
            "numStates=5\ns=0 e=0 d=0\ns=0 e=0 d=0\ns=0 e=0 d=0\ns=0 e=0 d=0\ns=0 e=4 d=500\n");
        tri = ModelLoad(0, "tri.ms3d");
        rise = ModelLoad(0, "rise.md2");
        arm = ModelLoad(0, "arm.ms3d");
        ASSERT_TRUE(tri && rise && arm);
    }
    void TearDown() override
    {
        InstanceDestroyAll();
        EXPECT_EQ(InstanceCount(), 0);
        ModelDestroyAll();
    }
    ModelInstance* Make(Model* m, const char* anm = nullptr)
    {
        ModelInstance* i = InstanceCreate(0, m, 0, 0, 0, anm != nullptr, anm);
        EXPECT_NE(i, nullptr);
        return i;
    }
};
} // namespace

TEST_F(Instances, DirectionTurnsAboutY)
{
    struct Case
    {
        float d[3];
        float yaw;
    };
    const Case cases[] = {{{1, 0, 0}, 4.712389f}, {{-1, 0, 0}, 1.5707964f}, {{0, 0, 1}, 3.14f},
                          {{0, 0, -1}, 0.0f},     {{3, 0, -3}, -0.785398f}, {{2, 7, 2}, 3.925398f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.yaw);
        ModelInstance* i = Make(tri);
        const float start[3] = {0, 0.7f, 0};
        InstanceSetRotation(i, start, false);
        InstanceSetDirection(i, c.d);
        float r[3];
        InstanceGetRotation(i, r);
        EXPECT_NEAR(r[1], c.yaw, 1e-5f);
        // The model's forward (0, 0, -1) now points along the direction, seen from above.
        const float fwd[3] = {0, 0, -1};
        float out[3];
        MatTransformNormal(out, fwd, &i->rotationMatrix);
        float len = std::hypot(c.d[0], c.d[2]);
        EXPECT_NEAR(out[0], c.d[0] / len, 2e-3f);
        EXPECT_NEAR(out[2], c.d[2] / len, 2e-3f);
        InstanceRelease(&i);
    }
    ModelInstance* i = Make(tri);
    for (const float* d : {(const float[3]){0, 0, 0}, (const float[3]){0, 5, 0}})
    {
        InstanceSetDirection(i, d);
        EXPECT_EQ(i->rotation[1], 0.0f);
        EXPECT_TRUE(MatIsIdentity(&i->rotationMatrix));
    }
}

TEST_F(Instances, WorldMatrixIsRotationScaleThenPosition)
{
    ModelInstance* i = Make(tri);
    const float pos[3] = {1, 2, 3}, rot[3] = {0, 1.5707964f, 0}, scale[3] = {2, 3, 4};
    InstanceSetPosition(i, pos, false);
    InstanceSetPosition(i, pos, true);
    InstanceSetRotation(i, rot, false);
    InstanceSetScale(i, scale, false);
    InstanceAnimate(i); // recomposes
    float p[3];
    const float x[3] = {1, 0, 0};
    MatTransformPoint(p, x, &i->world);
    // A quarter yaw turns +x to -z, then the world z axis is scaled by 4.
    EXPECT_NEAR(p[0], 2.0f, 1e-5f);
    EXPECT_NEAR(p[1], 4.0f, 1e-5f);
    EXPECT_NEAR(p[2], 6.0f - 4.0f, 1e-5f);
    InstanceRotateY(i, -1.5707964f);
    InstanceAnimate(i);
    MatTransformPoint(p, x, &i->world);
    EXPECT_NEAR(p[0], 2.0f + 2.0f, 1e-5f);
    EXPECT_NEAR(i->rotation[1], 0.0f, 1e-6f);
}

TEST_F(Instances, ListsReferencesAndAttachment)
{
    int models = tri->refs;
    ModelInstance* parent = Make(tri);
    ModelInstance* child = Make(tri);
    EXPECT_EQ(tri->refs, models + 2);
    EXPECT_TRUE(In(InstanceVisibleList(), child));
    ASSERT_EQ(InstanceAttach(parent, child, -1, false), 1);
    EXPECT_FALSE(In(InstanceVisibleList(), child));
    EXPECT_TRUE(In(parent->children, child));
    EXPECT_EQ(child->refs, 1);
    EXPECT_TRUE(child->flags & INSTF_ATTACHED);
    // A parent cannot become its child's child.
    EXPECT_EQ(InstanceAttach(child, parent, -1, false), 0);

    // Showing an attached, visible instance ends the attachment but keeps it with its parent.
    InstanceShow(child, true);
    EXPECT_FALSE(child->flags & INSTF_ATTACHED);
    EXPECT_TRUE(In(parent->children, child));
    EXPECT_EQ(child->refs, 0);
    InstanceShow(child, false);
    EXPECT_TRUE(In(InstanceHiddenList(), child));
    EXPECT_TRUE(InstanceIsHidden(child));
    InstanceShow(child, true);
    EXPECT_TRUE(In(InstanceVisibleList(), child));
    EXPECT_FALSE(InstanceIsHidden(child));

    InstanceAttach(parent, child, -1, false);
    InstanceDetach(child);
    EXPECT_EQ(InstanceVisibleList().back(), child);
    EXPECT_EQ(child->refs, 0);
    EXPECT_EQ(InstanceDetach(child), 1); // not attached: nothing

    // Handles stop resolving once the instance is gone; so does a child's parent.
    InstanceAttach(parent, child, -1, false);
    InstanceAddRef(child);
    GFXHandle h;
    InstanceGetHandle(&h, parent);
    EXPECT_EQ(InstanceFromHandle(&h), parent);
    InstanceMoveToBack(parent);
    EXPECT_EQ(InstanceVisibleList().back(), parent);
    // Releasing the parent destroys its children outright, whatever their counts.
    InstanceRelease(&parent);
    EXPECT_EQ(InstanceFromHandle(&h), nullptr);
    EXPECT_EQ(InstanceCount(), 0);
    EXPECT_EQ(tri->refs, models);
}

TEST_F(Instances, DetachingAChildThatOnlyItsParentHeldEndsIt)
{
    ModelInstance* parent = Make(tri);
    ModelInstance* child = Make(tri);
    InstanceAttach(parent, child, -1, false);
    InstanceRelease(&child); // the creator lets go: the parent's reference remains
    EXPECT_EQ(InstanceCount(), 2);
    EXPECT_EQ(InstanceDetach(child), 1);
    EXPECT_EQ(InstanceCount(), 1);
    EXPECT_TRUE(parent->children.empty());
    EXPECT_EQ(InstanceVisibleList().size(), 1u);
}

TEST_F(Instances, FollowersTakeOnlyStatesTheyHave)
{
    ModelInstance* parent = Make(arm, "five.anm");
    ModelInstance* child = Make(rise, "two.anm");
    ASSERT_EQ(InstanceSetState(parent, 4), 1);
    InstanceAttach(parent, child, -1, true);
    EXPECT_EQ(InstanceGetState(child), 0); // no state 4 of its own
    EXPECT_FALSE(InstanceIsStateEnd(child));
    InstanceAnimate(parent);
    ASSERT_EQ(InstanceSetState(parent, 1), 1);
    EXPECT_EQ(InstanceGetState(child), 1);
    ASSERT_EQ(InstanceSetState(parent, 3), 1);
    EXPECT_EQ(InstanceGetState(child), 1);
    EXPECT_EQ(InstanceSetState(parent, 5), 666);
    EXPECT_EQ(InstanceSetState(parent, -1), 666);
    EXPECT_EQ(InstanceGetState(parent), 3);
    // Without states an instance is always at the end of what it plays.
    ModelInstance* still = Make(tri);
    EXPECT_TRUE(InstanceIsStateEnd(still));
    EXPECT_EQ(InstanceSetState(still, 0), 666);
}

TEST_F(Instances, MorphFramesStepWithTheClock)
{
    ModelInstance* i = Make(rise, "four.anm");
    ASSERT_EQ(i->stateCount, 3u);
    EXPECT_EQ(i->frame, 0);
    clock.AdvanceMs(250);
    InstanceAnimate(i);
    EXPECT_EQ(i->prevFrame, 1);
    EXPECT_EQ(i->frame, 2);
    // Halfway from frame 1 to frame 2 ...
    MeshVertex* v;
    MeshLockVtx(&rise->mesh, 0, (void**)&v);
    EXPECT_NEAR(v[1].pos[1], 1.5f, 1e-5f);
    MeshUnlockVtx(&rise->mesh);
    // ... and the half step left over is kept, so 50 ms later a whole step is done.
    clock.AdvanceMs(50);
    InstanceAnimate(i);
    EXPECT_EQ(i->frame, 3);
    MeshLockVtx(&rise->mesh, 0, (void**)&v);
    EXPECT_NEAR(v[1].pos[1], 2.0f, 1e-5f);
    MeshUnlockVtx(&rise->mesh);
    // Past the last frame the state starts over.
    clock.AdvanceMs(100);
    InstanceAnimate(i);
    EXPECT_EQ(i->frame, 0);
    EXPECT_EQ(i->prevFrame, 3);
    // The current state again does not restart it.
    clock.AdvanceMs(110);
    EXPECT_EQ(InstanceSetState(i, 0), 1);
    InstanceAnimate(i);
    EXPECT_EQ(i->frame, 1);
    // A state holding one frame never moves; speed scales time.
    InstanceSetState(i, 1);
    clock.AdvanceMs(5000);
    InstanceAnimate(i);
    EXPECT_EQ(i->frame, 2);
    InstanceSetState(i, 2);
    InstanceSetSpeed(i, 2.0);
    clock.AdvanceMs(50); // one 100 ms key at twice the speed
    InstanceAnimate(i);
    EXPECT_EQ(i->frame, 2);
}

// An animation lasts as long whatever the frame's length: a step that overruns its key keeps
// the rest, so 33 ms frames reach the same key as 10 ms frames, not one every 132 ms.
TEST_F(Instances, FramesStepAtTheSamePaceAtAnyFrameLength)
{
    for (double frame : {10.0, 16.0, 33.0, 45.0})
    {
        SCOPED_TRACE(frame);
        ModelInstance* i = Make(rise, "four.anm");
        InstanceSetPlayOnce(i, true);
        // Frames 1, 2 and 3 are due at 100, 200 and 300 ms: each is reached on the first
        // frame at or after it.
        double played = 0;
        int reached[4] = {0, -1, -1, -1};
        while (played < 600)
        {
            clock.AdvanceMs(frame);
            played += frame;
            InstanceAnimate(i);
            if (reached[i->frame] < 0) reached[i->frame] = (int)played;
        }
        for (int k = 1; k <= 3; ++k)
        {
            EXPECT_GE(reached[k], 100 * k) << k;
            EXPECT_LT(reached[k], 100 * k + frame) << k;
        }
    }
}

TEST_F(Instances, PlayOnceStopsOnTheLastFrame)
{
    ModelInstance* i = Make(rise, "four.anm");
    InstanceSetPlayOnce(i, true);
    clock.AdvanceMs(1000); // ten frame delays at once
    InstanceAnimate(i);
    EXPECT_EQ(i->frame, 3);
    EXPECT_TRUE(i->flags & INSTF_ANIMSTOP);
    EXPECT_TRUE(InstanceIsStateEnd(i));
    clock.AdvanceMs(1000);
    InstanceAnimate(i);
    EXPECT_EQ(i->frame, 3);
    InstanceSetPlayOnce(i, false);
    EXPECT_FALSE(i->flags & (INSTF_ANIMSTOP | INSTF_PLAYONCE));
    // Let go, it plays on from where it stopped: the 1000 ms since are ten keys on.
    InstanceAnimate(i);
    EXPECT_EQ(i->frame, 1);

    // A skeletal play-once state stops stepping at once.
    ModelInstance* s = Make(arm, "five.anm");
    InstanceSetState(s, 4);
    InstanceSetPlayOnce(s, true);
    clock.AdvanceMs(2000);
    InstanceAnimate(s);
    EXPECT_EQ(s->frame, 4);
    EXPECT_TRUE(InstanceIsStateEnd(s));
}

TEST_F(Instances, AnimationFilesAreCheckedAgainstTheModel)
{
    WriteFile("far.anm", "numStates=1\ns=0 e=4 d=100\n"); // frame 4 of a 4-frame model
    int before = rise->refs;
    EXPECT_EQ(InstanceCreate(0, rise, 0, 0, 0, 1, "far.anm"), nullptr);
    EXPECT_EQ(InstanceCreate(0, rise, 0, 0, 0, 1, "missing.anm"), nullptr);
    EXPECT_EQ(rise->refs, before);
    EXPECT_EQ(InstanceCount(), 0);
    // The still model never animates, so its frame numbers are not looked at.
    ModelInstance* still = Make(tri, "far.anm");
    EXPECT_EQ(still->stateCount, 1u);
    // A file of another kind is ignored.
    ModelInstance* other = Make(rise, "four.txt");
    EXPECT_EQ(other->stateCount, 0u);
}

TEST_F(Instances, SkeletonsPoseJointsAndAttachedRootsFollow)
{
    ModelInstance* i = Make(arm, "five.anm");
    ASSERT_NE(i->poses, nullptr);
    InstanceSetState(i, 4); // frames 0-4 at 100 ms
    int hand = InstanceFindJoint(i, "hand");
    ASSERT_EQ(hand, 0);
    EXPECT_EQ(InstanceFindJoint(i, "Hand"), -1);
    // 2.5 frames in: halfway between the keys of frames 1 and 2 (rises of 2 and 4).
    clock.AdvanceMs(250);
    InstanceAnimate(i);
    float p[3];
    InstanceGetJointLocalPos(i, hand, p);
    EXPECT_NEAR(p[1], 1.0f + 3.0f, 1e-4f);
    // Held still (speed 0): frame 1's key, placed with the instance.
    InstanceSetSpeed(i, 0.0);
    const float at[3] = {10, 0, 0};
    InstanceSetPosition(i, at, false);
    InstanceAnimate(i);
    InstanceGetJointPos(i, hand, p);
    EXPECT_NEAR(p[0], 10.0f, 1e-4f);
    EXPECT_NEAR(p[1], 3.0f, 1e-4f);
    // Skinned into the shared mesh, the bound vertex rides on the joint.
    ASSERT_EQ(MeshSkin(&arm->mesh, i->poses, arm->jointCount), 1);
    MeshVertex* v;
    MeshLockVtx(&arm->mesh, 0, (void**)&v);
    EXPECT_NEAR(v[2].pos[1], 3.0f, 1e-4f);
    MeshUnlockVtx(&arm->mesh);

    // A skeleton attached at the hand roots on the hand's pose, and its place adds the hand's.
    ModelInstance* held = Make(arm, "five.anm");
    InstanceAttach(i, held, hand, false);
    InstanceAnimate(i);
    InstanceGetWorldPos(held, p);
    EXPECT_NEAR(p[0], 10.0f, 1e-4f);
    EXPECT_NEAR(p[1], 3.0f, 1e-4f);
    EXPECT_NEAR(held->poses[0].matrix.m[3][1], 1.0f + 3.0f, 1e-4f); // its root on the hand
    // Offsets move a joint and what hangs on it.
    const float up[3] = {0, 1, 0};
    InstanceSetJointOffset(i, hand, up, false);
    InstanceAnimate(i);
    InstanceGetJointLocalPos(i, hand, p);
    EXPECT_NEAR(p[1], 4.0f, 1e-4f);
    EXPECT_NEAR(held->poses[0].matrix.m[3][1], 1.0f + 4.0f, 1e-4f);
    // Joints the model does not have are answered with zero, never read.
    InstanceGetJointPos(i, 5, p);
    EXPECT_EQ(p[1], 0.0f);
    ModelInstance* bad = Make(arm);
    InstanceAttach(i, bad, 9, false);
    InstanceAnimate(i);
    InstanceGetWorldPos(bad, p);
    EXPECT_NEAR(p[0], 10.0f, 1e-4f);
}

TEST_F(Instances, BoxesNeverOverrunTheCallersArray)
{
    ModelInstance* parent = Make(tri);
    ModelInstance* a = Make(tri);
    ModelInstance* b = Make(tri);
    const float at[3] = {5, 0, 0}, scale[3] = {2, 2, 2};
    InstanceSetPosition(parent, at, false);
    InstanceSetScale(parent, scale, false);
    InstanceAttach(parent, a, -1, false);
    InstanceAttach(a, b, -1, false);
    ModelBounds out[4] = {};
    EXPECT_EQ(InstanceGetBoxes(parent, out, 4, false), 3);
    EXPECT_FLOAT_EQ(out[0].radius, tri->bounds.radius * 2);
    EXPECT_FLOAT_EQ(out[0].min[0], tri->bounds.min[0]); // not attached: model space
    InstanceAnimate(parent);
    EXPECT_EQ(InstanceGetBoxes(parent, out, 4, false), 3);
    EXPECT_FLOAT_EQ(out[1].min[0], tri->bounds.min[0] + 5); // placed with its parent
    ModelBounds one[2] = {};
    one[1].radius = -7;
    EXPECT_EQ(InstanceGetBoxes(parent, one, 1, false), 1);
    EXPECT_EQ(one[1].radius, -7.0f);
    EXPECT_EQ(InstanceGetBoxes(parent, out, 4, true), 1);
}

TEST_F(Instances, ClonesCopyStateFlagsAndChildren)
{
    ModelInstance* src = Make(rise, "four.anm");
    ModelInstance* a = Make(arm);
    ModelInstance* b = Make(tri);
    InstanceSetState(src, 2);
    InstanceSetPlayOnce(src, true);
    const float dir[3] = {1, 0, 0};
    InstanceSetDirection(src, dir);
    InstanceAttach(src, a, 0, true);
    InstanceAttach(src, b, -1, false);
    InstanceShow(src, false);
    ModelInstance* c = InstanceClone(src, 9, 1, 2, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->user, 9);
    EXPECT_EQ(c->position[2], 3.0f);
    EXPECT_EQ(c->state, 2);
    EXPECT_EQ(c->frame, src->frame);
    EXPECT_EQ(c->stateCount, 3u);
    EXPECT_TRUE(c->flags & INSTF_PLAYONCE);
    EXPECT_FALSE(c->flags & INSTF_HIDDEN);
    EXPECT_TRUE(In(InstanceVisibleList(), c));
    EXPECT_NEAR(c->rotation[1], 4.712389f, 1e-6f);
    ASSERT_EQ(c->children.size(), 2u);
    EXPECT_EQ(c->children[0]->model, arm);
    EXPECT_EQ(c->children[0]->parentJoint, 0);
    EXPECT_TRUE(c->children[0]->flags & INSTF_FOLLOWSTATE);
    EXPECT_EQ(c->children[1]->parentJoint, -1);
    EXPECT_FALSE(c->children[1]->flags & INSTF_FOLLOWSTATE);
    EXPECT_EQ(InstanceCount(), 6);
}

TEST_F(Instances, MaterialsAndTexturesAreTheInstancesOwn)
{
    _SceneTextureHooks saved = _sceneTextures;
    static int refs;
    refs = 1;
    _sceneTextures = {[](const char*) -> Texture* { return nullptr; }, [](Texture*) { refs++; },
                      [](Texture*) { refs--; }, [](Texture*, uint32_t) {}};
    Texture* tex = (Texture*)&refs;
    ModelInstance* i = Make(arm);
    ModelInstance* j = Make(arm);
    EXPECT_EQ(InstanceGetMaterialCount(i), 2u);
    EXPECT_EQ(InstanceSetAlpha(i, 0.25f), 2u);
    MeshMaterial m = {};
    InstanceGetMaterial(i, 1, &m);
    EXPECT_EQ(m.Diffuse.a, 0.25f);
    InstanceGetMaterial(j, 1, &m);
    EXPECT_EQ(m.Diffuse.a, 1.0f); // the other instance keeps its colours
    EXPECT_EQ(InstanceSetMaterial(i, 2, &m), 0);
    EXPECT_EQ(InstanceSetMaterial(i, 0, &m), 1);
    EXPECT_EQ(InstanceSetTexture(i, 1, tex), 1);
    EXPECT_EQ(refs, 2);
    EXPECT_EQ(InstanceSetTexture(i, 2, tex), 0);
    InstanceRelease(&i);
    EXPECT_EQ(refs, 1);
    // A model without materials takes none and says so with 1.
    ModelInstance* r = Make(tri);
    EXPECT_EQ(InstanceSetTexture(r, 0, tex), 1);
    EXPECT_EQ(refs, 1);
    _sceneTextures = saved;
}

namespace
{
float g_eye[3];
bool g_hasEye;
int g_lightPicks;
bool g_frustumOpen = true;
} // namespace

TEST_F(Instances, DrawingIsCulledByViewAndDistanceAndCarriesTheChildren)
{
    _SceneView saved = _sceneView;
    _sceneView = {[](const float*, const float*) { return g_frustumOpen; },
                  [](float out[3])
                  {
                      for (int a = 0; a < 3; a++) out[a] = g_eye[a];
                      return g_hasEye;
                  },
                  [](const float*) { g_lightPicks++; }};
    g_hasEye = true;
    g_eye[0] = g_eye[1] = g_eye[2] = 0;
    g_lightPicks = 0;
    ModelInstance* parent = Make(tri);
    ModelInstance* child = Make(tri);
    const float at[3] = {0, 0, -1000}, off[3] = {0, 0, 3};
    InstanceSetPosition(parent, at, false);
    InstanceSetPosition(child, off, false);
    InstanceAttach(parent, child, -1, false);
    InstanceAnimate(parent);
    D9RecordClear(device.Device());
    InstanceRenderAll();
    const std::vector<D9DrawRecord>& draws = D9RecordDraws(device.Device());
    ASSERT_EQ(draws.size(), 2u); // exactly 1000 units away: drawn, with its child
    EXPECT_EQ(g_lightPicks, 1);  // the child uses its parent's lights
    EXPECT_EQ(draws[0].rs[D9RS_CULLMODE], (uint32_t)D9CULL_CW);
    EXPECT_EQ(draws[0].fvf, (uint32_t)MESH_FVF);
    EXPECT_EQ(draws[0].world.m[3][2], -1000.0f);
    // The child is drawn relative to its parent's world matrix.
    EXPECT_EQ(draws[1].world.m[3][2], -997.0f);

    const float farther[3] = {0, 0, -1000.01f};
    InstanceSetPosition(parent, farther, false);
    D9RecordClear(device.Device());
    InstanceRenderAll();
    EXPECT_EQ(D9RecordDraws(device.Device()).size(), 0u);
    // Out of the view: nothing either; hidden instances are drawn only when asked for.
    InstanceSetPosition(parent, at, false);
    g_frustumOpen = false;
    InstanceRenderAll();
    EXPECT_EQ(D9RecordDraws(device.Device()).size(), 0u);
    g_frustumOpen = true;
    InstanceShow(parent, false);
    InstanceRenderAll();
    EXPECT_EQ(D9RecordDraws(device.Device()).size(), 0u);
    InstanceRender(parent, false);
    EXPECT_EQ(D9RecordDraws(device.Device()).size(), 2u);
    _sceneView = saved;
}

// With the graphics engine started, instances draw through its own camera,
// lights and texture cache.
class EngineInstances : public GFXRecordingTest
{
protected:
    TempDir dir{true};
    Camera* cam = nullptr;

    void TearDown() override
    {
        CameraDestroy(&cam);
        GFXRecordingTest::TearDown();
    }
    void Look(D9Vector3 eye, D9Vector3 at)
    {
        CameraDestroy(&cam);
        cam = CameraCreate(&eye, 0, 0, 0);
        CameraSetTarget(cam, &at);
        CameraApply(cam);
    }
    static void AddLight(uint32_t type, D9Vector3 pos)
    {
        D9Light l = {};
        l.Type = type;
        l.Position = pos;
        l.Direction = {0, 0, -1};
        l.Range = 100;
        GFXHandle h;
        LightAdd(&h, &l);
    }
    size_t Draws()
    {
        D9RecordClear(GFXDevice());
        InstanceRenderAll();
        return D9RecordDraws(GFXDevice()).size();
    }
};

TEST_F(EngineInstances, CameraLightsAndTexturesAreTheEnginesOwn)
{
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    D9XImage skin;
    skin.width = skin.height = 2;
    skin.pixels.assign(4, 0xFF00FF00);
    ASSERT_EQ(D9XImageSaveFile("skin.bmp", skin, D9XIFF_BMP), 1);
    Ms3dFixture f = Ms3dFixture::Triangle1();
    f.materials = {Ms3dFixture::Material{}};
    f.materials[0].texture = "skin.bmp";
    f.groups[0].material = 0;
    WriteFile("tri.ms3d", f.Bytes());
    Model* m = ModelLoad(0, "tri.ms3d");
    ASSERT_NE(m, nullptr);
    // The material's image comes from the texture cache, found by its resolved path.
    Texture* tex = m->textures[0];
    ASSERT_NE(tex, nullptr);
    const std::string path = tex->name;
    Texture* again = TextureCreate(0, path.c_str(), false, 0); // the cached one, shared
    EXPECT_EQ(again, tex);
    TextureRelease(&again);
    ModelInstance* inst = InstanceCreate(0, m, 0, 0, 0, 0, nullptr);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(tex->extraRefs, 1); // the model's and the instance's
    ModelRelease(&m);

    // Two of the three lights: the directional one first, then the nearer point light.
    LightSetMax(2);
    AddLight(D9LIGHT_POINT, {0, 0, 50});
    AddLight(D9LIGHT_POINT, {0, 0, 5});
    AddLight(D9LIGHT_DIRECTIONAL, {0, 0, 0});
    Look({0, 0, 10}, {0, 0, 0});
    ASSERT_EQ(Draws(), 1u);
    const D9DrawRecord& d = D9RecordDraws(GFXDevice())[0];
    EXPECT_EQ(d.textures[0], tex->texture);
    ASSERT_EQ(d.lightCount, 2);
    EXPECT_EQ(d.lights[0].Type, (uint32_t)D9LIGHT_DIRECTIONAL);
    EXPECT_EQ(d.lights[1].Position.z, 5.0f);

    // Looking away from it, nothing is drawn.
    Look({0, 0, 10}, {0, 0, 20});
    EXPECT_EQ(Draws(), 0u);
    // A box that reaches towards the eye stays in the view; the draw distance is
    // measured from the instance's position to the eye of the camera applied last.
    const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 900};
    InstanceSetBounds(inst, lo, hi);
    Look({0, 0, 999.5f}, {0, 0, 0});
    EXPECT_EQ(Draws(), 1u);
    Look({0, 0, 1000.5f}, {0, 0, 0});
    EXPECT_EQ(Draws(), 0u);

    // The last reference to the image goes with the instance.
    InstanceRelease(&inst);
    EXPECT_EQ(ModelCount(), 0);
    // Not cached any more: asking for it again loads a texture of its own.
    Texture* fresh = TextureCreate(0, path.c_str(), false, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->extraRefs, 0);
    TextureRelease(&fresh);
}
