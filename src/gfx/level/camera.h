// The look-at camera and the view frustum. Applying a camera sets the view,
// refreshes the view-projection matrix, turns the billboard towards the
// viewer, rebuilds the frustum and publishes the eye position from which
// instances, brush models and level leaves measure their draw distance.
// Angles are whole degrees, looked up in the sine table.
#pragma once
#include <cstdint>

#include "gfx/core/gfx_device.h"
#include "sys/d3d/d3d.h"

#define CAMERA_DRAW_DISTANCE GFX_DRAW_DISTANCE // nothing farther from the published eye is drawn

struct Camera
{
    D9Matrix view; // valid after CameraApply
    D9Vector3 eye, target;
    D9Vector3 direction;      // target - eye: unit length after CameraTurn
    D9Vector3 up;             // always (0, 1, 0)
    int32_t yaw, pitch, roll; // degrees; roll is kept but does not turn the view
};

// Yaw 0 and pitch 0 look along -z, yaw 90 along +x, positive pitch upwards.
Camera* CameraCreate(const D9Vector3* eye, int yaw, int pitch, int roll); // null when out of memory
void CameraDestroy(Camera** camera); // the caller's pointer is not cleared
void CameraTurn(Camera* camera, int dyaw, int dpitch, int droll);
// Moves, keeping the direction; null: eye kept
void CameraSetPosition(Camera* camera, const D9Vector3* eye);
const D9Vector3* CameraSetTarget(Camera* camera, const D9Vector3* target); // null: target kept
void CameraGetPosition(const Camera* camera, D9Vector3* out);
void CameraApply(Camera* camera);

void CameraGetEye(float out[3]);                 // the published eye position
bool CameraBeyondDrawDistance(const float p[3]); // farther than CAMERA_DRAW_DISTANCE from it

float CameraSin(int degrees); // GFXSinTable at (degrees x 4096 / 360) and 0xFFF
float CameraCos(int degrees);

void FrustumBuild(); // the planes from the device's view and projection
// False when all eight corners lie on or behind one plane.
bool FrustumTestBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
// 0 out, 1 in, 2 both
int FrustumClassifyBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
struct FrustumPlane // a point p is in front when a p.x + b p.y + c p.z + d > 0
{
    float a, b, c, d;
};
const FrustumPlane* FrustumPlanes(); // six: right, left, bottom, top, far, near

float RandRangeF(float a, float b);    // a .. b from the runtime's generator
void MatrixIdentity4(float* matrices); // four consecutive 4x4 matrices made the identity
