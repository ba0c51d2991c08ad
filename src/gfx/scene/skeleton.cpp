// Joints, poses and the rotation maths they are built on.
#include "gfx/scene/skeleton.h"
#include "gfx/scene/mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The three angles turn about x, then y, then z, each entering as its half angle. EulerToMatrix
// uses the same order and signs, so both describe one rotation: angles {0, 0, 90 degrees} give z =
// w = 0.707, and QuatToMatrix turns that into m[0][1] = 1, the sz * cy of EulerToMatrix.
void EulerToQuat(Quat* out, const float angles[3])
{
    float cr = std::cos(angles[0] * 0.5f), sr = std::sin(angles[0] * 0.5f);
    float cp = std::cos(angles[1] * 0.5f), sp = std::sin(angles[1] * 0.5f);
    float cy = std::cos(angles[2] * 0.5f), sy = std::sin(angles[2] * 0.5f);
    out->x = sr * cp * cy - cr * sp * sy;
    out->y = cr * sp * cy + sr * cp * sy;
    out->z = cr * cp * sy - sr * sp * cy;
    out->w = cr * cp * cy + sr * sp * sy;
}

void EulerToMatrix(Mat4* out, const float position[3], const float angles[3])
{
    float cx = std::cos(angles[0]), sx = std::sin(angles[0]);
    float cy = std::cos(angles[1]), sy = std::sin(angles[1]);
    float cz = std::cos(angles[2]), sz = std::sin(angles[2]);
    Mat4& m = *out;
    m.m[0][0] = cz * cy, m.m[0][1] = sz * cy, m.m[0][2] = -sy, m.m[0][3] = 0;
    m.m[1][0] = cz * sx * sy - cx * sz, m.m[1][1] = sz * sx * sy + cx * cz;
    m.m[1][2] = sx * cy, m.m[1][3] = 0;
    m.m[2][0] = cz * cx * sy + sx * sz, m.m[2][1] = sz * cx * sy - sx * cz;
    m.m[2][2] = cx * cy, m.m[2][3] = 0;
    m.m[3][0] = position[0], m.m[3][1] = position[1], m.m[3][2] = position[2], m.m[3][3] = 1;
}

// Nothing is normalised here, so a quaternion of another length would scale or skew the result. An
// all-zero one leaves 1 on the diagonal and 0 elsewhere, which is no rotation.
void QuatToMatrix(const Quat* q, const float position[3], Mat4* out)
{
    float x = q->x, y = q->y, z = q->z, w = q->w;
    Mat4& m = *out;
    m.m[0][0] = 1 - 2 * (y * y + z * z), m.m[0][1] = 2 * (x * y + w * z);
    m.m[0][2] = 2 * (x * z - w * y), m.m[0][3] = 0;
    m.m[1][0] = 2 * (x * y - w * z), m.m[1][1] = 1 - 2 * (x * x + z * z);
    m.m[1][2] = 2 * (y * z + w * x), m.m[1][3] = 0;
    m.m[2][0] = 2 * (x * z + w * y), m.m[2][1] = 2 * (y * z - w * x);
    m.m[2][2] = 1 - 2 * (x * x + y * y), m.m[2][3] = 0;
    m.m[3][0] = position[0], m.m[3][1] = position[1], m.m[3][2] = position[2], m.m[3][3] = 1;
}

// Keys that j already holds are overwritten, not freed, so j has to be new or released by
// JointFree.
int JointInit(Joint* j, const char* name, int parent, const float rotation[3],
              const float position[3], int frameCount)
{
    std::memset(j, 0, sizeof(*j));
    // At most 31 characters are copied and the memset left the last byte 0, so a longer name is
    // cut but still terminated.
    std::strncpy(j->name, name ? name : "", sizeof(j->name) - 1);
    j->parent = parent;
    for (int i = 0; i < 3; i++) j->rotation[i] = rotation[i], j->position[i] = position[i];
    // Placeholders until SkeletonBindPose computes both from rotation and position.
    MatIdentity(&j->absolute);
    MatIdentity(&j->relative);
    if (frameCount > 0)
    {
        j->keys = (JointKey*)std::calloc((size_t)frameCount, sizeof(JointKey));
        // keyCount is still 0 here, so a failed joint never claims keys it lacks.
        if (!j->keys) return 0;
        j->keyCount = (uint32_t)frameCount;
    }
    return 1;
}

void JointFree(Joint* j)
{
    if (!j) return;
    std::free(j->keys);
    // Clearing the pointer makes a second call harmless.
    std::memset(j, 0, sizeof(*j));
}

int JointFind(const Joint* joints, uint32_t count, const char* name)
{
    if (!joints || !name) return -1;
    // Case counts, and of joints with equal names the first is returned.
    for (uint32_t i = 0; i < count; i++)
        if (std::strcmp(joints[i].name, name) == 0) return (int)i;
    return -1;
}

void JointPoseInit(JointPose* pose, const Joint* j)
{
    // SkeletonBindPose must have run, or this copies the identity from JointInit.
    pose->matrix = j->absolute;
    MatIdentity(&pose->user);
    pose->offset[0] = pose->offset[1] = pose->offset[2] = 0.0f;
}

void JointGetPos(const JointPose* poses, int index, float out[3])
{
    // Row 3 is where the matrix sends the point (0, 0, 0).
    const Mat4& m = poses[index].matrix;
    out[0] = m.m[3][0], out[1] = m.m[3][1], out[2] = m.m[3][2];
}

// With add, an offset of 2 and a v of 3 give 5; without it, 3. Only user changes here, so the move
// shows in matrix after the next SkeletonAnimate.
int JointSetOffset(JointPose* poses, int index, const float v[3], bool add)
{
    JointPose& p = poses[index];
    for (int i = 0; i < 3; i++)
    {
        p.offset[i] = add ? p.offset[i] + v[i] : v[i];
        p.user.m[3][i] = p.offset[i];
    }
    return 1;
}

// One forward pass is enough because a parent's absolute is finished before its children read it.
// Without rotations, a parent at x = 10 and a child at x = 5 put the child at 15 in model space.
void SkeletonBindPose(Joint* joints, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        Joint& j = joints[i];
        EulerToMatrix(&j.relative, j.position, j.rotation);
        // A parent that does not come earlier has no matrix yet: treat the joint as a root.
        if (j.parent >= 0 && (uint32_t)j.parent < i)
            MatMultiply(&j.absolute, &j.relative, &joints[j.parent].absolute);
        else
            j.absolute = j.relative;
    }
}

// The vertices must still be in model space, and a second call would shift them again. Afterwards
// a joint's posed matrix takes its vertices back to model space.
void SkeletonToJointSpace(const Joint* joints, uint32_t jointCount, const uint8_t* jointBytes,
                          MeshVertex* vertices, uint32_t vertexCount)
{
    if (!jointCount) return;
    // One inverse per joint, not per vertex.
    Mat4* inv = (Mat4*)std::malloc(sizeof(Mat4) * jointCount);
    if (!inv) return;
    // A matrix without an inverse gets the identity, which leaves its vertices where they are.
    for (uint32_t j = 0; j < jointCount; j++)
        if (!D9XMatrixInverse(&inv[j], nullptr, &joints[j].absolute)) MatIdentity(&inv[j]);
    for (uint32_t i = 0; i < vertexCount; i++)
    {
        uint8_t b = jointBytes[i];
        // Vertices with no joint, or with a number past the end, stay in model space.
        if (b == MESH_NOJOINT || b >= jointCount) continue;
        MatTransformPoint(vertices[i].pos, vertices[i].pos, &inv[b]);
        MatTransformNormal(vertices[i].normal, vertices[i].normal, &inv[b]);
    }
    std::free(inv);
}

// Joints are posed in index order, each from its parent's finished pose. Poses in parentPoses have
// to be up to date before the call.
void SkeletonAnimate(JointPose* poses, const Joint* joints, uint32_t count, float t,
                     uint32_t frameCount, uint32_t f0, uint32_t f1, const JointPose* parentPoses,
                     int parentJoint)
{
    for (uint32_t i = 0; i < count; i++)
    {
        const Joint& j = joints[i];
        JointPose& pose = poses[i];
        if (frameCount == 0 || !j.keys || j.keyCount == 0)
        {
            // Without keys the joint takes its bind matrix as it is; user and the parent's pose
            // play no part.
            pose.matrix = j.absolute;
            continue;
        }
        // Frames beyond the keys hold the last key rather than read past them.
        uint32_t a = f0 < j.keyCount ? f0 : j.keyCount - 1;
        // With 10 keys, f0 = 9 and f1 = 10 both become 9, so the last key is held and t has no
        // effect.
        uint32_t b = f1 < j.keyCount ? f1 : j.keyCount - 1;
        const JointKey& k0 = j.keys[a];
        const JointKey& k1 = j.keys[b];
        float pos[3];
        Quat rot;
        if (a == b)
        {
            pos[0] = k1.pos[0], pos[1] = k1.pos[1], pos[2] = k1.pos[2];
            rot = k1.rot;
        }
        else
        {
            // Positions blend in a straight line: from 2 to 6 at t = 0.25 gives 3. Rotations need
            // the slerp to stay unit length.
            for (int c = 0; c < 3; c++) pos[c] = k0.pos[c] + (k1.pos[c] - k0.pos[c]) * t;
            D9XQuaternionSlerp(&rot, &k0.rot, &k1.rot, t);
        }
        Mat4 k, l, world;
        QuatToMatrix(&rot, pos, &k);
        // A key is a change on top of the bind pose, not a replacement: it applies first, then
        // relative leads into the parent's space.
        MatMultiply(&l, &k, &j.relative);
        if (j.parent >= 0 && (uint32_t)j.parent < i)
            MatMultiply(&world, &l, &poses[j.parent].matrix);
        else if (j.parent < 0 && parentPoses && parentJoint != -1)
            MatMultiply(&world, &l, &parentPoses[parentJoint].matrix);
        else
            world = l;
        // user comes first, so the offset runs along the joint's own posed axes, and children
        // inherit it through this matrix.
        MatMultiply(&pose.matrix, &pose.user, &world);
    }
}
