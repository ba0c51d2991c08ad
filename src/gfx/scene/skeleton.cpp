// Joints, poses and the rotation maths they are built on.
#include "gfx/scene/skeleton.h"
#include "gfx/scene/mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

void MatIdentity(Mat4* out)
{
    std::memset(out, 0, sizeof(*out));
    out->m[0][0] = out->m[1][1] = out->m[2][2] = out->m[3][3] = 1.0f;
}

bool MatIsIdentity(const Mat4* m)
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (m->m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

void MatMultiply(Mat4* out, const Mat4* a, const Mat4* b)
{
    Mat4 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] +
                        a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
}

int MatInverse(Mat4* out, const Mat4* src)
{
    // Cofactor expansion in double precision; bind matrices are well conditioned.
    double a[16], inv[16];
    for (int i = 0; i < 16; i++) a[i] = src->m[i / 4][i % 4];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0.0 || !std::isfinite(det))
    {
        MatIdentity(out);
        return 0;
    }
    for (int i = 0; i < 16; i++) out->m[i / 4][i % 4] = (float)(inv[i] / det);
    return 1;
}

void MatTransformPoint(float out[3], const float p[3], const Mat4* m)
{
    float r[3];
    for (int j = 0; j < 3; j++)
        r[j] = p[0] * m->m[0][j] + p[1] * m->m[1][j] + p[2] * m->m[2][j] + m->m[3][j];
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

void MatTransformNormal(float out[3], const float n[3], const Mat4* m)
{
    float r[3];
    for (int j = 0; j < 3; j++) r[j] = n[0] * m->m[0][j] + n[1] * m->m[1][j] + n[2] * m->m[2][j];
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

void QuatSlerp(Quat* out, const Quat* a, const Quat* b, float t)
{
    // The shorter arc, linear weights when the two are nearly equal, and no
    // renormalising: two zero quaternions (a joint without rotation keys) stay zero.
    float dot = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = 1.0f;
    if (dot < 0.0f)
    {
        dot = -dot;
        sign = -1.0f;
    }
    float w0, w1;
    if (1.0f - dot > 1e-6f)
    {
        float theta = std::acos(dot);
        float s = std::sin(theta);
        w0 = std::sin((1.0f - t) * theta) / s;
        w1 = std::sin(t * theta) / s;
    }
    else
    {
        w0 = 1.0f - t;
        w1 = t;
    }
    w1 *= sign;
    Quat r = {w0 * a->x + w1 * b->x, w0 * a->y + w1 * b->y, w0 * a->z + w1 * b->z,
              w0 * a->w + w1 * b->w};
    *out = r;
}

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

int JointInit(Joint* j, const char* name, int parent, const float rotation[3],
              const float position[3], int frameCount)
{
    std::memset(j, 0, sizeof(*j));
    std::strncpy(j->name, name ? name : "", sizeof(j->name) - 1);
    j->parent = parent;
    for (int i = 0; i < 3; i++) j->rotation[i] = rotation[i], j->position[i] = position[i];
    MatIdentity(&j->absolute);
    MatIdentity(&j->relative);
    if (frameCount > 0)
    {
        j->keys = (JointKey*)std::calloc((size_t)frameCount, sizeof(JointKey));
        if (!j->keys) return 0;
        j->keyCount = (uint32_t)frameCount;
    }
    return 1;
}

void JointFree(Joint* j)
{
    if (!j) return;
    std::free(j->keys);
    std::memset(j, 0, sizeof(*j));
}

int JointFind(const Joint* joints, uint32_t count, const char* name)
{
    if (!joints || !name) return -1;
    for (uint32_t i = 0; i < count; i++)
        if (std::strcmp(joints[i].name, name) == 0) return (int)i;
    return -1;
}

void JointPoseInit(JointPose* pose, const Joint* j)
{
    pose->matrix = j->absolute;
    MatIdentity(&pose->user);
    pose->offset[0] = pose->offset[1] = pose->offset[2] = 0.0f;
}

void JointGetPos(const JointPose* poses, int index, float out[3])
{
    const Mat4& m = poses[index].matrix;
    out[0] = m.m[3][0], out[1] = m.m[3][1], out[2] = m.m[3][2];
}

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

void SkeletonToJointSpace(const Joint* joints, uint32_t jointCount, const uint8_t* jointBytes,
                          MeshVertex* vertices, uint32_t vertexCount)
{
    if (!jointCount) return;
    // One inverse per joint, not per vertex.
    Mat4* inv = (Mat4*)std::malloc(sizeof(Mat4) * jointCount);
    if (!inv) return;
    for (uint32_t j = 0; j < jointCount; j++) MatInverse(&inv[j], &joints[j].absolute);
    for (uint32_t i = 0; i < vertexCount; i++)
    {
        uint8_t b = jointBytes[i];
        if (b == MESH_NOJOINT || b >= jointCount) continue;
        MatTransformPoint(vertices[i].pos, vertices[i].pos, &inv[b]);
        MatTransformNormal(vertices[i].normal, vertices[i].normal, &inv[b]);
    }
    std::free(inv);
}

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
            pose.matrix = j.absolute;
            continue;
        }
        // Frames beyond the keys hold the last key rather than read past them.
        uint32_t a = f0 < j.keyCount ? f0 : j.keyCount - 1;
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
            for (int c = 0; c < 3; c++) pos[c] = k0.pos[c] + (k1.pos[c] - k0.pos[c]) * t;
            QuatSlerp(&rot, &k0.rot, &k1.rot, t);
        }
        Mat4 k, l, world;
        QuatToMatrix(&rot, pos, &k);
        MatMultiply(&l, &k, &j.relative);
        if (j.parent >= 0 && (uint32_t)j.parent < i)
            MatMultiply(&world, &l, &poses[j.parent].matrix);
        else if (j.parent < 0 && parentPoses && parentJoint != -1)
            MatMultiply(&world, &l, &parentPoses[parentJoint].matrix);
        else
            world = l;
        MatMultiply(&pose.matrix, &pose.user, &world);
    }
}
