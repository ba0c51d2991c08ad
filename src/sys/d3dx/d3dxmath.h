// D3DX maths stand-in: vectors, matrices, quaternions, planes and the matrix
// stack, in Direct3D's row-vector convention: a point is a row (p' = p x M),
// translation sits in the fourth row, and A x B applies A first. Angles are
// radians. Every function writes its result through out and returns out
// (null when there is none); out may be one of the inputs.
// Naming: D3DXName is D9XName here.
// Left out: the SIMD variants, half floats, spherical harmonics, Vec2/Vec4 beyond
// what the engine uses, and the Hermite, barycentric and Bezier helpers.
#pragma once
#include "sys/d3d/d3d.h"

#define D9X_PI 3.141592654f

struct D9Vector2
{
    float x, y;
};

struct D9Vector4
{
    float x, y, z, w;
};

struct D9Quaternion
{
    float x, y, z, w;
};

struct D9Plane // a x + b y + c z + d = 0
{
    float a, b, c, d;
};

// ---- Vectors ----
float D9XVec3Length(const D9Vector3* v);
float D9XVec3LengthSq(const D9Vector3* v);
float D9XVec3Dot(const D9Vector3* a, const D9Vector3* b);
D9Vector3* D9XVec3Cross(D9Vector3* out, const D9Vector3* a, const D9Vector3* b);
D9Vector3* D9XVec3Add(D9Vector3* out, const D9Vector3* a, const D9Vector3* b);
D9Vector3* D9XVec3Subtract(D9Vector3* out, const D9Vector3* a, const D9Vector3* b);
D9Vector3* D9XVec3Scale(D9Vector3* out, const D9Vector3* v, float s);
// out := a + s (b - a)
D9Vector3* D9XVec3Lerp(D9Vector3* out, const D9Vector3* a, const D9Vector3* b, float s);
D9Vector3* D9XVec3Minimize(D9Vector3* out, const D9Vector3* a, const D9Vector3* b);
D9Vector3* D9XVec3Maximize(D9Vector3* out, const D9Vector3* a, const D9Vector3* b);
D9Vector3* D9XVec3Normalize(D9Vector3* out, const D9Vector3* v); // the zero vector stays zero
// (x, y, z, 1) x M divided by its w; (x, y, z, 0) x M; (x, y, z, 1) x M as a 4-vector.
D9Vector3* D9XVec3TransformCoord(D9Vector3* out, const D9Vector3* v, const D9Matrix* m);
D9Vector3* D9XVec3TransformNormal(D9Vector3* out, const D9Vector3* v, const D9Matrix* m);
D9Vector4* D9XVec3Transform(D9Vector4* out, const D9Vector3* v, const D9Matrix* m);
// The Catmull-Rom spline through v1 (s = 0) and v2 (s = 1), shaped by v0 and v3.
D9Vector3* D9XVec3CatmullRom(D9Vector3* out, const D9Vector3* v0, const D9Vector3* v1,
                             const D9Vector3* v2, const D9Vector3* v3, float s);
D9Vector2* D9XVec2Normalize(D9Vector2* out, const D9Vector2* v);
D9Vector4* D9XVec4Transform(D9Vector4* out, const D9Vector4* v, const D9Matrix* m);

// ---- Matrices ----
D9Matrix* D9XMatrixIdentity(D9Matrix* out);
bool D9XMatrixIsIdentity(const D9Matrix* m); // exactly the identity
D9Matrix* D9XMatrixMultiply(D9Matrix* out, const D9Matrix* a, const D9Matrix* b); // a x b
D9Matrix* D9XMatrixMultiplyTranspose(D9Matrix* out, const D9Matrix* a, const D9Matrix* b);
D9Matrix* D9XMatrixTranspose(D9Matrix* out, const D9Matrix* m);
float D9XMatrixDeterminant(const D9Matrix* m);
// null (out untouched) when m has no inverse; the determinant through det when given.
D9Matrix* D9XMatrixInverse(D9Matrix* out, float* det, const D9Matrix* m);
D9Matrix* D9XMatrixTranslation(D9Matrix* out, float x, float y, float z);
D9Matrix* D9XMatrixScaling(D9Matrix* out, float x, float y, float z);
// Rotations turn clockwise looking along the axis towards the origin (Direct3D's sense):
// D9XMatrixRotationY(90 degrees) turns (0, 0, -1) into (-1, 0, 0).
D9Matrix* D9XMatrixRotationX(D9Matrix* out, float angle);
D9Matrix* D9XMatrixRotationY(D9Matrix* out, float angle);
D9Matrix* D9XMatrixRotationZ(D9Matrix* out, float angle);
D9Matrix* D9XMatrixRotationAxis(D9Matrix* out, const D9Vector3* axis, float angle);
// Roll about z first, then pitch about x, then yaw about y.
D9Matrix* D9XMatrixRotationYawPitchRoll(D9Matrix* out, float yaw, float pitch, float roll);
D9Matrix* D9XMatrixRotationQuaternion(D9Matrix* out, const D9Quaternion* q);
// View matrices: right-handed looks along -z, left-handed along +z.
D9Matrix* D9XMatrixLookAtRH(D9Matrix* out, const D9Vector3* eye, const D9Vector3* at,
                            const D9Vector3* up);
D9Matrix* D9XMatrixLookAtLH(D9Matrix* out, const D9Vector3* eye, const D9Vector3* at,
                            const D9Vector3* up);
// Projections to Direct3D's clip depth 0 (near) .. 1 (far).
D9Matrix* D9XMatrixPerspectiveFovRH(D9Matrix* out, float fovy, float aspect, float zn, float zf);
D9Matrix* D9XMatrixPerspectiveFovLH(D9Matrix* out, float fovy, float aspect, float zn, float zf);
D9Matrix* D9XMatrixOrthoRH(D9Matrix* out, float w, float h, float zn, float zf);
D9Matrix* D9XMatrixOrthoLH(D9Matrix* out, float w, float h, float zn, float zf);
D9Matrix* D9XMatrixOrthoOffCenterRH(D9Matrix* out, float l, float r, float b, float t, float zn,
                                    float zf);
D9Matrix* D9XMatrixOrthoOffCenterLH(D9Matrix* out, float l, float r, float b, float t, float zn,
                                    float zf);

D9Matrix operator*(const D9Matrix& a, const D9Matrix& b); // a x b

// ---- Quaternions ----
D9Quaternion* D9XQuaternionIdentity(D9Quaternion* out);
float D9XQuaternionDot(const D9Quaternion* a, const D9Quaternion* b);
float D9XQuaternionLength(const D9Quaternion* q);
D9Quaternion* D9XQuaternionNormalize(D9Quaternion* out, const D9Quaternion* q); // zero stays zero
D9Quaternion* D9XQuaternionConjugate(D9Quaternion* out, const D9Quaternion* q);
D9Quaternion* D9XQuaternionInverse(D9Quaternion* out, const D9Quaternion* q); // null for zero
// The rotation a followed by the rotation b.
D9Quaternion* D9XQuaternionMultiply(D9Quaternion* out, const D9Quaternion* a,
                                    const D9Quaternion* b);
D9Quaternion* D9XQuaternionRotationAxis(D9Quaternion* out, const D9Vector3* axis, float angle);
D9Quaternion* D9XQuaternionRotationYawPitchRoll(D9Quaternion* out, float yaw, float pitch,
                                                float roll);
D9Quaternion* D9XQuaternionRotationMatrix(D9Quaternion* out, const D9Matrix* m);
// Along the shorter arc; nearly equal inputs blend linearly; the result is not renormalised.
D9Quaternion* D9XQuaternionSlerp(D9Quaternion* out, const D9Quaternion* a, const D9Quaternion* b,
                                 float t);
void D9XQuaternionToAxisAngle(const D9Quaternion* q, D9Vector3* axis, float* angle);

// ---- Planes ----
float D9XPlaneDotCoord(const D9Plane* p, const D9Vector3* v);  // a x + b y + c z + d
float D9XPlaneDotNormal(const D9Plane* p, const D9Vector3* v); // a x + b y + c z
D9Plane* D9XPlaneFromPointNormal(D9Plane* out, const D9Vector3* point, const D9Vector3* normal);
D9Plane* D9XPlaneFromPoints(D9Plane* out, const D9Vector3* a, const D9Vector3* b,
                            const D9Vector3* c);
D9Plane* D9XPlaneNormalize(D9Plane* out, const D9Plane* p); // unit normal; zero stays zero
// Where the line through a and b meets the plane; null when it runs parallel.
D9Vector3* D9XPlaneIntersectLine(D9Vector3* out, const D9Plane* p, const D9Vector3* a,
                                 const D9Vector3* b);
// The plane as a row (a, b, c, d) x m: m is the inverse transpose of the point transform.
D9Plane* D9XPlaneTransform(D9Plane* out, const D9Plane* p, const D9Matrix* m);

// ---- The matrix stack ----
// A stack of matrices, never empty: the top starts as the identity.
class D9XMatrixStack
{
public:
    uint32_t AddRef();
    uint32_t Release();
    D9Result Push(); // duplicates the top
    D9Result Pop();  // D9ERR_INVALIDCALL on the last matrix
    D9Matrix* GetTop();
    D9Result LoadIdentity();
    D9Result LoadMatrix(const D9Matrix* m);
    D9Result MultMatrix(const D9Matrix* m);                       // top := top x m
    D9Result MultMatrixLocal(const D9Matrix* m);                  // top := m x top
    D9Result RotateAxis(const D9Vector3* axis, float angle);      // top := top x R
    D9Result RotateAxisLocal(const D9Vector3* axis, float angle); // top := R x top
    D9Result RotateYawPitchRoll(float yaw, float pitch, float roll);
    D9Result RotateYawPitchRollLocal(float yaw, float pitch, float roll);
    D9Result Scale(float x, float y, float z);
    D9Result ScaleLocal(float x, float y, float z);
    D9Result Translate(float x, float y, float z);
    D9Result TranslateLocal(float x, float y, float z);

private:
    D9XMatrixStack();
    friend D9Result D9XCreateMatrixStack(uint32_t flags, D9XMatrixStack** out);
    uint32_t m_refs = 1;
    std::vector<D9Matrix> m_stack;
};

D9Result D9XCreateMatrixStack(uint32_t flags, D9XMatrixStack** out); // flags must be 0
