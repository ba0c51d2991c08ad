// Skeletal animation: joint definitions shared by a model, the per-instance
// joint poses, and the conversions between Euler angles, quaternions and
// matrices. Matrices are row-vector style: p' = p x M, translation in row 3,
// A x B applies A first.
#pragma once
#include <cstdint>

struct MeshVertex;

struct Mat4
{
    float m[4][4];
};

struct Quat
{
    float x, y, z, w;
};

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

int JointInit(Joint* j, const char* name, int parent, const float rotation[3],
              const float position[3], int frameCount); // fills j; 0 when the keys cannot be had
void JointFree(Joint* j);                               // frees the keys, zeroes the definition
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

// The maths the skeleton is built on, in the same row-vector convention.
void MatIdentity(Mat4* out);
bool MatIsIdentity(const Mat4* m);
void MatMultiply(Mat4* out, const Mat4* a, const Mat4* b); // a x b; out may alias either
int MatInverse(Mat4* out, const Mat4* m);                  // 0 (out = identity) when singular
void MatTransformPoint(float out[3], const float p[3], const Mat4* m);  // w = 1
void MatTransformNormal(float out[3], const float n[3], const Mat4* m); // upper 3x3 only
void QuatSlerp(Quat* out, const Quat* a, const Quat* b, float t);       // shorter arc
