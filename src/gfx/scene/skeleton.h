// Skeletal animation: joint definitions shared by a model, the per-instance
// joint poses, and the conversions between Euler angles, quaternions and
// matrices. Matrices are row-vector style: p' = p x M, translation in row 3,
// A x B applies A first.
#pragma once
#include "sys/d3dx/d3dxmath.h"

#include <cstdint>
#include <cstring>

struct MeshVertex;

typedef D9Matrix Mat4;
typedef D9Quaternion Quat;

// One animation frame of a joint: 28 bytes.
struct JointKey
{
    float pos[3];
    Quat rot; // unit quaternion, or all zero for a joint without rotation keys
};

struct Joint
{
    char name[32];     // at most 31 characters
    int32_t parent;    // -1 for a root; parents come before their children
    float rotation[3]; // bind rotation, Euler angles in radians
    float position[3]; // bind position
    Mat4 absolute;     // joint space to model space at bind time
    Mat4 relative;     // joint space to parent space
    JointKey* keys;    // one per frame, or null
    uint32_t keyCount; // frames the keys cover
};

struct JointPose
{
    Mat4 matrix; // joint space to model space, as posed
    Mat4 user;   // identity with the offset as translation
    float offset[3];
};

// Fills j; 0 when the keys cannot be had
int JointInit(Joint* j, const char* name, int parent, const float rotation[3],
              const float position[3], int frameCount);
void JointFree(Joint* j); // frees the keys, zeroes the definition
int JointFind(const Joint* joints, uint32_t count, const char* name); // exact name, or -1
void JointPoseInit(JointPose* pose, const Joint* j);                  // the bind pose, no offset
void JointGetPos(const JointPose* poses, int index, float out[3]);    // joint origin in model space
int JointSetOffset(JointPose* poses, int index, const float v[3], bool add); // moves the joint; 1

void SkeletonBindPose(Joint* joints, uint32_t count); // both bind matrices of every joint
// Moves every vertex bound to a joint (byte not 255) into that joint's space.
void SkeletonToJointSpace(const Joint* joints, uint32_t jointCount, const uint8_t* jointBytes,
                          MeshVertex* vertices, uint32_t vertexCount);
// Poses every joint between frames f0 and f1 at t; roots follow parentPoses[parentJoint] if given.
void SkeletonAnimate(JointPose* poses, const Joint* joints, uint32_t count, float t,
                     uint32_t frameCount, uint32_t f0, uint32_t f1, const JointPose* parentPoses,
                     int parentJoint);

void EulerToQuat(Quat* out, const float angles[3]);
void EulerToMatrix(Mat4* out, const float position[3], const float angles[3]);
void QuatToMatrix(const Quat* q, const float position[3], Mat4* out);

// The device maths the skeleton is built on, for points kept as float[3].
inline void MatIdentity(Mat4* out)
{
    D9XMatrixIdentity(out);
}
inline bool MatIsIdentity(const Mat4* m)
{
    return D9XMatrixIsIdentity(m);
}
inline void MatMultiply(Mat4* out, const Mat4* a, const Mat4* b)
{
    D9XMatrixMultiply(out, a, b);
}
inline void MatTransformPoint(float out[3], const float p[3], const Mat4* m) // w = 1
{
    D9Vector3 v = {p[0], p[1], p[2]};
    D9XVec3TransformCoord(&v, &v, m);
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
inline void MatTransformNormal(float out[3], const float n[3], const Mat4* m) // upper 3x3 only
{
    D9Vector3 v = {n[0], n[1], n[2]};
    D9XVec3TransformNormal(&v, &v, m);
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
