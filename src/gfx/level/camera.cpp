// The camera: turning by the sine table, aiming, applying.
#include <cstdlib>
#include <cstring>

#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "sys/d3dx/d3dx.h"

// Keeps a camera's eye, direction and target in step and publishes one camera as the current view.
// Turning, moving and aiming change just the Camera record; CameraApply then hands the view to the
// device and copies the eye here. The distance test and the instance callbacks read this copy, so
// they see a move only after the next apply.
static float s_eye[3];

static int _CameraIndex(int degrees)
{
    // The mask wraps whole turns and negative angles: 90 gives 1024, 450 gives 5120 and wraps to
    // 1024, and -90 gives 3072.
    return (degrees * 4096 / 360) & 0xFFF;
}

float CameraSin(int degrees)
{
    return GFXSinTable[_CameraIndex(degrees)];
}

float CameraCos(int degrees)
{
    return GFXSinTable[_CameraIndex(degrees + 90)];
}

Camera* CameraCreate(const D9Vector3* eye, int yaw, int pitch, int roll)
{
    Camera* c = (Camera*)calloc(1, sizeof(Camera));
    if (!c) return nullptr;
    c->up = {0, 1, 0};
    if (eye) c->eye = *eye;
    // calloc left the angles at zero, so these increments act as absolute angles, and a null eye
    // means the origin.
    CameraTurn(c, yaw, pitch, roll);
    return c;
}

void CameraDestroy(Camera** camera)
{
    if (camera && *camera) free(*camera);
}

void CameraTurn(Camera* c, int dyaw, int dpitch, int droll)
{
    if (!c) return;
    c->yaw += dyaw;
    c->pitch += dpitch;
    c->roll += droll;
    float cp = CameraCos(c->pitch);
    // Rebuilt from the stored angles, which CameraSetTarget does not update, so a turn replaces an
    // aimed direction. Yaw 0 and pitch 0 look along -z; yaw 90 looks along +x.
    c->direction = {cp * CameraSin(c->yaw), CameraSin(c->pitch), -(CameraCos(c->yaw) * cp)};
    D9XVec3Add(&c->target, &c->eye, &c->direction);
}

void CameraSetPosition(Camera* c, const D9Vector3* eye)
{
    if (!c) return;
    if (eye) c->eye = *eye;
    // The direction is kept, so the target moves along with the eye.
    D9XVec3Add(&c->target, &c->eye, &c->direction);
}

const D9Vector3* CameraSetTarget(Camera* c, const D9Vector3* target)
{
    if (!c) return nullptr;
    if (target)
    {
        c->target = *target;
        // Not normalised: the direction's length is the distance to the target.
        D9XVec3Subtract(&c->direction, &c->target, &c->eye);
    }
    return &c->direction;
}

void CameraGetPosition(const Camera* c, D9Vector3* out)
{
    if (c && out) *out = c->eye;
}

// Model instances are culled by this camera's frustum and measured from its eye.
static bool _CameraBoxVisible(const float* lo, const float* hi)
{
    return FrustumTestBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}
static bool _CameraEye(float* out)
{
    CameraGetEye(out);
    return true;
}

void CameraApply(Camera* c)
{
    if (!c) return;
    D9XMatrixLookAtRH(&c->view, &c->eye, &c->target, &c->up);
    D9Device* dev = GFXDevice();
    if (dev)
    {
        dev->SetTransform(D9TS_VIEW, &c->view);
        D9Matrix proj;
        // The projection is read back from the device, so it must be set before this call to count
        // in GFXViewProj.
        dev->GetTransform(D9TS_PROJECTION, &proj);
        D9XMatrixMultiply(&GFXViewProj, &c->view, &proj);
    }
    TextureUpdateBillboard();
    FrustumBuild();
    InstanceSetView(_CameraBoxVisible, _CameraEye);
    s_eye[0] = c->eye.x;
    s_eye[1] = c->eye.y;
    s_eye[2] = c->eye.z;
}

void CameraGetEye(float out[3])
{
    memcpy(out, s_eye, sizeof s_eye);
}

bool CameraBeyondDrawDistance(const float p[3])
{
    float dx = p[0] - s_eye[0], dy = p[1] - s_eye[1], dz = p[2] - s_eye[2];
    // Comparing squares avoids a square root; a point exactly at the limit is not beyond it.
    return dx * dx + dy * dy + dz * dz > CAMERA_DRAW_DISTANCE * CAMERA_DRAW_DISTANCE;
}
