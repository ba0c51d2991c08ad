// The collision box every entity carries: two corners relative to its
// position, six optional planes and an optional brush model of the level, and
// the swept tests with which the physics step asks whether a moving box runs
// into it. They fill the same HitRecord as the level traces.
#pragma once
#include <memory>

#include "gfx/level/qbsp/qbsp.h"
#include "sys/d3dx/d3dxmath.h"

struct CollisionBox
{
    // Size of the blob shadow and height of a step a mover may climb; 0: neither, no ground trace.
    float radius = 0;
    float min[3] = {0, 0, 0};               // lowest corner, relative to the position
    float max[3] = {0, 0, 0};               // highest corner, relative to the position
    float position[3] = {0, 0, 0};          // the owner's position as the box last heard it
    std::unique_ptr<D9Plane[]> planes;      // six, or none
    std::unique_ptr<D9Plane[]> worldPlanes; // a copy of the six that the plane test reads
    int brushModel = -1;                    // the level brush model forming the owner, -1: none

    void SetPosition(const vec3& p); // copies the point into the box position
    void BuildPlanes();              // the six planes, made afresh
    void FreePlanes();               // no planes
    // On the target box at target: does the mover box, moving from start by disp, run into it?
    // out comes prepared (zeroed, fraction 1) and keeps the nearest hit; limit is 1.
    bool SweepTest(QBSP* level, const vec3& target, const CollisionBox& mover, const vec3& start,
                   const vec3& disp, HitRecord* out, float limit) const;
    // The swept test against the world planes; out is changed only for a nearer entry.
    void SweepPlanes(const float moverMin[3], const float moverMax[3], const vec3& start,
                     const vec3& disp, HitRecord* out) const;
    // Do the two boxes overlap: does the mover's position lie strictly inside this box at target,
    // grown by the mover's box (its lowest corner less the mover's max, its highest less the
    // mover's min)?
    bool Overlap(const vec3& target, const CollisionBox& mover, const vec3& moverPos) const;
};
