// What the kinds' builders share: the creature rig and its motions.
#pragma once
#include "modelgen.h"

#include <cmath>

#define MG_PI 3.14159265f

// The joints every creature has; -1 where a kind has none.
struct MgRig
{
    int base = -1, body = -1, armL = -1, armR = -1, footL = -1, footR = -1, cap = -1;
    float scale = 1.0f;
};

inline float MgWave(float p, float cycles = 1.0f)
{
    return std::sin(2.0f * MG_PI * p * cycles);
}
inline float MgBump(float p)
{
    return std::sin(MG_PI * p);
} // 0 at both ends, 1 halfway
inline float MgEase(float p)
{
    return p * p * (3.0f - 2.0f * p);
}

// Motions shared by the creatures; each writes one frame's pose.
void MgMotionBreathe(const MgRig& r, float p, MgPose& pose);
void MgMotionLookAround(const MgRig& r, float p, MgPose& pose);
void MgMotionBounce(const MgRig& r, float p, MgPose& pose);
void MgMotionWalk(const MgRig& r, float p, MgPose& pose, float speed = 1.0f);
void MgMotionWalkBack(const MgRig& r, float p, MgPose& pose);
void MgMotionAir(const MgRig& r, float p, MgPose& pose);
void MgMotionHurt(const MgRig& r, float p, MgPose& pose);
void MgMotionDeath(const MgRig& r, float p, MgPose& pose, float floor);
void MgMotionCheer(const MgRig& r, float p, MgPose& pose);
void MgMotionArmsForward(const MgRig& r, float p, MgPose& pose, float raise);
void MgMotionWindUp(const MgRig& r, float p, MgPose& pose);
void MgMotionStrike(const MgRig& r, float p, MgPose& pose);

// A round creature: body, belly, eyes, arms and feet, in its colours; height 2 x half
// height, standing with its feet at -half height. Returns the rig.
struct MgBlobLook
{
    uint32_t body, belly, feet;
    float halfHeight = 12.0f, halfWidth = 8.5f;
    bool bigFeet = false;
    bool angry = false; // brows
};
MgRig MgBuildBlob(MgModel& m, const MgBlobLook& look);
// The kind-independent states of every player creature, 0 to 8.
void MgAddCreatureStates(MgModel& m, const MgRig& r);
// Materials already added by name, or a new one.
int MgMaterial(MgModel& m, const char* name, uint32_t rgb, float glow = 0.3f);
void MgScaled(float out[3], float s, float x, float y, float z);
