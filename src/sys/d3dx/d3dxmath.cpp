// Vectors, matrices, quaternions and planes in the row-vector convention.
#include <cmath>
#include <cstring>

#include "sys/d3dx/d3dxmath.h"

// ---- Vectors ----

float D9XVec3Length(const D9Vector3* v)
{
    return sqrtf(D9XVec3LengthSq(v));
}

// Skips the square root, so a range check can compare this with the squared radius instead.
float D9XVec3LengthSq(const D9Vector3* v)
{
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

float D9XVec3Dot(const D9Vector3* a, const D9Vector3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

D9Vector3* D9XVec3Cross(D9Vector3* out, const D9Vector3* a, const D9Vector3* b)
{
    // Built apart and stored last, because out may be a or b and each component reads two axes of
    // both.
    D9Vector3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

// The braced list is worked out in full before the assignment, so out may be a or b; the one-line
// functions below rely on the same rule.
D9Vector3* D9XVec3Add(D9Vector3* out, const D9Vector3* a, const D9Vector3* b)
{
    *out = {a->x + b->x, a->y + b->y, a->z + b->z};
    return out;
}

D9Vector3* D9XVec3Subtract(D9Vector3* out, const D9Vector3* a, const D9Vector3* b)
{
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
    return out;
}

D9Vector3* D9XVec3Scale(D9Vector3* out, const D9Vector3* v, float s)
{
    *out = {v->x * s, v->y * s, v->z * s};
    return out;
}

// s is not clamped: from 2 to 6, s = 0.25 gives 3 and s = 1.5 runs on to 8.
D9Vector3* D9XVec3Lerp(D9Vector3* out, const D9Vector3* a, const D9Vector3* b, float s)
{
    *out = {a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z)};
    return out;
}

// Works per component, so the result may be neither input: (1, 5, 0) and (3, 2, 0) give (1, 2, 0).
// fminf drops a NaN when the other value is a number.
D9Vector3* D9XVec3Minimize(D9Vector3* out, const D9Vector3* a, const D9Vector3* b)
{
    *out = {fminf(a->x, b->x), fminf(a->y, b->y), fminf(a->z, b->z)};
    return out;
}

D9Vector3* D9XVec3Maximize(D9Vector3* out, const D9Vector3* a, const D9Vector3* b)
{
    *out = {fmaxf(a->x, b->x), fmaxf(a->y, b->y), fmaxf(a->z, b->z)};
    return out;
}

D9Vector3* D9XVec3Normalize(D9Vector3* out, const D9Vector3* v)
{
    // The length is taken before out is written, so normalising in place works; the look-at
    // functions do that.
    float len = D9XVec3Length(v);
    if (len == 0.0f)
    {
        // No direction: zero, never NaN (quads built from a zero axis simply vanish).
        *out = {0, 0, 0};
        return out;
    }
    *out = {v->x / len, v->y / len, v->z / len};
    return out;
}

D9Vector3* D9XVec3TransformCoord(D9Vector3* out, const D9Vector3* v, const D9Matrix* m)
{
    // a[row][column]: each result component is the point times one column, and the a[3] terms add
    // the translation, as the point's own w is taken as 1.
    const float(*a)[4] = m->m;
    float x = v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0] + a[3][0];
    float y = v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1] + a[3][1];
    float z = v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2] + a[3][2];
    float w = v->x * a[0][3] + v->y * a[1][3] + v->z * a[2][3] + a[3][3];
    // A w of 0 has no finite point, as for z = 0 under the perspective matrices below. Dividing by
    // 1 instead keeps infinities and NaN out of the result.
    if (w == 0.0f) w = 1.0f;
    *out = {x / w, y / w, z / w};
    return out;
}

D9Vector3* D9XVec3TransformNormal(D9Vector3* out, const D9Vector3* v, const D9Matrix* m)
{
    const float(*a)[4] = m->m;
    // The fourth row is left out, so translation does not move a direction. The length follows the
    // matrix's scale and is not brought back to 1.
    D9Vector3 r = {v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0],
                   v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1],
                   v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2]};
    *out = r;
    return out;
}

D9Vector4* D9XVec3Transform(D9Vector4* out, const D9Vector3* v, const D9Matrix* m)
{
    // w = 1 lets the translation row take part; the caller gets w back undivided.
    D9Vector4 p = {v->x, v->y, v->z, 1.0f};
    return D9XVec4Transform(out, &p, m);
}

D9Vector4* D9XVec4Transform(D9Vector4* out, const D9Vector4* v, const D9Matrix* m)
{
    const float(*a)[4] = m->m;
    // Copied first so that out may be v.
    float in[4] = {v->x, v->y, v->z, v->w};
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = in[0] * a[0][j] + in[1] * a[1][j] + in[2] * a[2][j] + in[3] * a[3][j];
    *out = {r[0], r[1], r[2], r[3]};
    return out;
}

D9Vector3* D9XVec3CatmullRom(D9Vector3* out, const D9Vector3* v0, const D9Vector3* v1,
                             const D9Vector3* v2, const D9Vector3* v3, float s)
{
    float s2 = s * s, s3 = s2 * s;
    // One axis of the spline. The slope is (p2 - p0) / 2 at s = 0 and (p3 - p1) / 2 at s = 1, so
    // neighbouring segments join smoothly. The curve can overshoot: 0, 1, 1, 0 at s = 0.5 gives
    // 1.125.
    auto f = [&](float p0, float p1, float p2, float p3)
    {
        return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                       (3.0f * p1 - p0 - 3.0f * p2 + p3) * s3);
    };
    D9Vector3 r = {f(v0->x, v1->x, v2->x, v3->x), f(v0->y, v1->y, v2->y, v3->y),
                   f(v0->z, v1->z, v2->z, v3->z)};
    *out = r;
    return out;
}

D9Vector2* D9XVec2Normalize(D9Vector2* out, const D9Vector2* v)
{
    float len = sqrtf(v->x * v->x + v->y * v->y);
    if (len == 0.0f)
        *out = {0, 0};
    else
        *out = {v->x / len, v->y / len};
    return out;
}

// ---- Matrices ----

D9Matrix* D9XMatrixIdentity(D9Matrix* out)
{
    memset(out, 0, sizeof *out);
    out->m[0][0] = out->m[1][1] = out->m[2][2] = out->m[3][3] = 1.0f;
    return out;
}

bool D9XMatrixIsIdentity(const D9Matrix* m)
{
    // No tolerance: a rounding remainder of 1e-8 or a NaN makes it false, while -0.0 still counts
    // as 0.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m->m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    return true;
}

D9Matrix* D9XMatrixMultiply(D9Matrix* out, const D9Matrix* a, const D9Matrix* b)
{
    // The product is gathered in r because out may be a or b, whose entries are needed until the
    // last element is done.
    D9Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] +
                        a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

D9Matrix operator*(const D9Matrix& a, const D9Matrix& b)
{
    D9Matrix r;
    D9XMatrixMultiply(&r, &a, &b);
    return r;
}

D9Matrix* D9XMatrixMultiplyTranspose(D9Matrix* out, const D9Matrix* a, const D9Matrix* b)
{
    // The transpose is taken of the finished product, which equals b transposed times a
    // transposed.
    D9Matrix r;
    D9XMatrixMultiply(&r, a, b);
    return D9XMatrixTranspose(out, &r);
}

D9Matrix* D9XMatrixTranspose(D9Matrix* out, const D9Matrix* m)
{
    // Transposing straight into out would, when out is m, overwrite m[0][1] before m[1][0] is
    // filled from it.
    D9Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// The cofactor expansion, in doubles so that near-singular matrices keep their precision.
static double _D9XCofactors(const D9Matrix* m, double inv[16])
{
    // The matrix is flattened to a[4 * row + column]. inv receives the cofactors already
    // transposed (inv[4] belongs to a[1]), so the inverse is inv divided by the determinant with
    // no further transpose.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m->m[i / 4][i % 4];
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
    // The determinant, from the first row of m times the first column of inv.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

float D9XMatrixDeterminant(const D9Matrix* m)
{
    double inv[16];
    return (float)_D9XCofactors(m, inv);
}

D9Matrix* D9XMatrixInverse(D9Matrix* out, float* det, const D9Matrix* m)
{
    double inv[16];
    double d = _D9XCofactors(m, inv);
    // Stored before the test below, so the caller gets it even when null is returned. It may read
    // 0 for a matrix that does invert: scaling by 1e-16 on three axes gives 1e-48, which a double
    // holds and a float does not.
    if (det) *det = (float)d;
    // Only an exact zero counts as singular; the second test refuses a determinant spoiled by NaN
    // or infinite entries.
    if (d == 0.0 || !std::isfinite(d)) return nullptr;
    // inv no longer depends on m, so out may be m here.
    for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = (float)(inv[i] / d);
    return out;
}

D9Matrix* D9XMatrixTranslation(D9Matrix* out, float x, float y, float z)
{
    D9XMatrixIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

D9Matrix* D9XMatrixScaling(D9Matrix* out, float x, float y, float z)
{
    D9XMatrixIdentity(out);
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
    return out;
}

D9Matrix* D9XMatrixRotationX(D9Matrix* out, float angle)
{
    // The rows are where the axes end up: at 90 degrees y goes to z, in row 1, and z goes to -y,
    // in row 2.
    float c = cosf(angle), s = sinf(angle);
    D9XMatrixIdentity(out);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

D9Matrix* D9XMatrixRotationY(D9Matrix* out, float angle)
{
    // The minus sign sits above the diagonal here, unlike in the X and Z rotations, because the
    // turn runs from z to x: 90 degrees takes (0, 0, 1) to (1, 0, 0).
    float c = cosf(angle), s = sinf(angle);
    D9XMatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

D9Matrix* D9XMatrixRotationZ(D9Matrix* out, float angle)
{
    float c = cosf(angle), s = sinf(angle);
    D9XMatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

D9Matrix* D9XMatrixRotationAxis(D9Matrix* out, const D9Vector3* axis, float angle)
{
    // The formula needs a unit axis, so a normalised copy is used and the caller's length does not
    // matter. The axis must not be zero: n would stay zero and leave only cos(angle) on the
    // diagonal. With axis (0, 0, 1) the result is D9XMatrixRotationZ.
    D9Vector3 n;
    D9XVec3Normalize(&n, axis);
    float c = cosf(angle), s = sinf(angle), t = 1.0f - c;
    D9XMatrixIdentity(out);
    out->m[0][0] = t * n.x * n.x + c;
    out->m[0][1] = t * n.x * n.y + s * n.z;
    out->m[0][2] = t * n.x * n.z - s * n.y;
    out->m[1][0] = t * n.x * n.y - s * n.z;
    out->m[1][1] = t * n.y * n.y + c;
    out->m[1][2] = t * n.y * n.z + s * n.x;
    out->m[2][0] = t * n.x * n.z + s * n.y;
    out->m[2][1] = t * n.y * n.z - s * n.x;
    out->m[2][2] = t * n.z * n.z + c;
    return out;
}

D9Matrix* D9XMatrixRotationYawPitchRoll(D9Matrix* out, float yaw, float pitch, float roll)
{
    D9Matrix rz, rx, ry;
    D9XMatrixRotationZ(&rz, roll);
    D9XMatrixRotationX(&rx, pitch);
    D9XMatrixRotationY(&ry, yaw);
    *out = rz * rx * ry;
    return out;
}

D9Matrix* D9XMatrixRotationQuaternion(D9Matrix* out, const D9Quaternion* q)
{
    // Takes q as a unit quaternion and does not normalise it. Each term is a product of two
    // components, so q and -q give the same matrix. For 90 degrees about z, z = w = 0.7071, so
    // m[0][0] = 0 and m[0][1] = 1, as in D9XMatrixRotationZ.
    float x = q->x, y = q->y, z = q->z, w = q->w;
    D9XMatrixIdentity(out);
    out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    out->m[0][1] = 2.0f * (x * y + w * z);
    out->m[0][2] = 2.0f * (x * z - w * y);
    out->m[1][0] = 2.0f * (x * y - w * z);
    out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    out->m[1][2] = 2.0f * (y * z + w * x);
    out->m[2][0] = 2.0f * (x * z + w * y);
    out->m[2][1] = 2.0f * (y * z - w * x);
    out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

// The view matrix with the given axes (x right, y up, z pointing back at the eye).
static D9Matrix* _D9XView(D9Matrix* out, const D9Vector3& x, const D9Vector3& y, const D9Vector3& z,
                          const D9Vector3* eye)
{
    // The axes go into the columns, so a row point times the matrix gives its dot product with
    // each axis. This undoes the camera's rotation only if the axes are unit length and at right
    // angles.
    D9XMatrixIdentity(out);
    out->m[0][0] = x.x;
    out->m[1][0] = x.y;
    out->m[2][0] = x.z;
    out->m[0][1] = y.x;
    out->m[1][1] = y.y;
    out->m[2][1] = y.z;
    out->m[0][2] = z.x;
    out->m[1][2] = z.y;
    out->m[2][2] = z.z;
    // The last row brings the eye to the origin. With the eye at (0, 0, 5) and z = (0, 0, 1),
    // m[3][2] is -5, so the world origin lands at z = -5.
    out->m[3][0] = -D9XVec3Dot(&x, eye);
    out->m[3][1] = -D9XVec3Dot(&y, eye);
    out->m[3][2] = -D9XVec3Dot(&z, eye);
    return out;
}

D9Matrix* D9XMatrixLookAtRH(D9Matrix* out, const D9Vector3* eye, const D9Vector3* at,
                            const D9Vector3* up)
{
    // up need not be unit length or square to the view, since x is normalised and y is rebuilt
    // from z and x, needing no normalising of its own. But eye must differ from at, and up must
    // not lie along the view line, or the cross product is zero and x and y vanish.
    D9Vector3 z, x, y;
    D9XVec3Subtract(&z, eye, at);
    D9XVec3Normalize(&z, &z);
    D9XVec3Cross(&x, up, &z);
    D9XVec3Normalize(&x, &x);
    D9XVec3Cross(&y, &z, &x);
    return _D9XView(out, x, y, z, eye);
}

D9Matrix* D9XMatrixLookAtLH(D9Matrix* out, const D9Vector3* eye, const D9Vector3* at,
                            const D9Vector3* up)
{
    // Only z is reversed against the right-handed version: it points at the target. x = up x z
    // flips with it, while y = z x x comes out the same.
    D9Vector3 z, x, y;
    D9XVec3Subtract(&z, at, eye);
    D9XVec3Normalize(&z, &z);
    D9XVec3Cross(&x, up, &z);
    D9XVec3Normalize(&x, &x);
    D9XVec3Cross(&y, &z, &x);
    return _D9XView(out, x, y, z, eye);
}

D9Matrix* D9XMatrixPerspectiveFovRH(D9Matrix* out, float fovy, float aspect, float zn, float zf)
{
    // ys is the cotangent of half the vertical angle: 90 degrees gives 1, and an aspect (width
    // over height) of 16/9 then gives xs = 0.5625.
    float ys = 1.0f / tanf(fovy * 0.5f), xs = ys / aspect;
    memset(out, 0, sizeof *out);
    out->m[0][0] = xs;
    out->m[1][1] = ys;
    // With m[3][2] this maps depth after the divide by w. For zn = 1 and zf = 100 both are about
    // -1.0101: z = -1 gives 0 and z = -100 gives 1. zn must be above 0, as at 0 the depth would be
    // 1 everywhere, and must differ from zf.
    out->m[2][2] = zf / (zn - zf);
    // Makes w = -z, the distance in front of the eye, which is what shrinks far things.
    out->m[2][3] = -1.0f;
    out->m[3][2] = zn * zf / (zn - zf);
    return out;
}

D9Matrix* D9XMatrixPerspectiveFovLH(D9Matrix* out, float fovy, float aspect, float zn, float zf)
{
    float ys = 1.0f / tanf(fovy * 0.5f), xs = ys / aspect;
    memset(out, 0, sizeof *out);
    out->m[0][0] = xs;
    out->m[1][1] = ys;
    // Against the right-handed matrix only this scale and m[2][3] change sign, so w = z; m[3][2]
    // has the same value in both.
    out->m[2][2] = zf / (zf - zn);
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zn * zf / (zf - zn);
    return out;
}

D9Matrix* D9XMatrixOrthoRH(D9Matrix* out, float w, float h, float zn, float zf)
{
    return D9XMatrixOrthoOffCenterRH(out, -w / 2, w / 2, -h / 2, h / 2, zn, zf);
}

D9Matrix* D9XMatrixOrthoLH(D9Matrix* out, float w, float h, float zn, float zf)
{
    return D9XMatrixOrthoOffCenterLH(out, -w / 2, w / 2, -h / 2, h / 2, zn, zf);
}

D9Matrix* D9XMatrixOrthoOffCenterLH(D9Matrix* out, float l, float r, float b, float t, float zn,
                                    float zf)
{
    // The fourth column stays that of the identity, so w remains 1 and there is no perspective.
    // With l = 0 and r = 800, x = 0, 400, 800 maps to -1, 0, 1; b = 600 and t = 0 put y = 0 at the
    // top. The two bounds of a pair must differ, as their difference is a divisor.
    D9XMatrixIdentity(out);
    out->m[0][0] = 2.0f / (r - l);
    out->m[1][1] = 2.0f / (t - b);
    out->m[2][2] = 1.0f / (zf - zn);
    out->m[3][0] = (l + r) / (l - r);
    out->m[3][1] = (t + b) / (b - t);
    out->m[3][2] = zn / (zn - zf);
    return out;
}

D9Matrix* D9XMatrixOrthoOffCenterRH(D9Matrix* out, float l, float r, float b, float t, float zn,
                                    float zf)
{
    // The left-handed matrix fills everything, so the z scale must be replaced after it. With the
    // sign turned, the visible range is z = -zn to -zf.
    D9XMatrixOrthoOffCenterLH(out, l, r, b, t, zn, zf);
    out->m[2][2] = 1.0f / (zn - zf);
    return out;
}

// ---- Quaternions ----

D9Quaternion* D9XQuaternionIdentity(D9Quaternion* out)
{
    *out = {0, 0, 0, 1};
    return out;
}

float D9XQuaternionDot(const D9Quaternion* a, const D9Quaternion* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float D9XQuaternionLength(const D9Quaternion* q)
{
    return sqrtf(D9XQuaternionDot(q, q));
}

D9Quaternion* D9XQuaternionNormalize(D9Quaternion* out, const D9Quaternion* q)
{
    float len = D9XQuaternionLength(q);
    if (len == 0.0f)
        *out = {0, 0, 0, 0};
    else
        *out = {q->x / len, q->y / len, q->z / len, q->w / len};
    return out;
}

// For a unit quaternion this is already the inverse, with no division.
D9Quaternion* D9XQuaternionConjugate(D9Quaternion* out, const D9Quaternion* q)
{
    *out = {-q->x, -q->y, -q->z, q->w};
    return out;
}

D9Quaternion* D9XQuaternionInverse(D9Quaternion* out, const D9Quaternion* q)
{
    // The squared length, since the inverse is the conjugate over it: (0, 0, 0, 2) has n = 4 and
    // gives w = 0.5. On zero, out is left untouched.
    float n = D9XQuaternionDot(q, q);
    if (n == 0.0f) return nullptr;
    *out = {-q->x / n, -q->y / n, -q->z / n, q->w / n};
    return out;
}

// The order matches the matrices: for unit inputs, the matrix of this result is the matrix of a
// times the matrix of b.
D9Quaternion* D9XQuaternionMultiply(D9Quaternion* out, const D9Quaternion* a, const D9Quaternion* b)
{
    // The Hamilton product b a: applying a first, then b.
    D9Quaternion r = {b->w * a->x + b->x * a->w + b->y * a->z - b->z * a->y,
                      b->w * a->y - b->x * a->z + b->y * a->w + b->z * a->x,
                      b->w * a->z + b->x * a->y - b->y * a->x + b->z * a->w,
                      b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z};
    *out = r;
    return out;
}

D9Quaternion* D9XQuaternionRotationAxis(D9Quaternion* out, const D9Vector3* axis, float angle)
{
    D9Vector3 n;
    D9XVec3Normalize(&n, axis);
    // A quaternion holds half the angle: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
    float s = sinf(angle * 0.5f);
    *out = {n.x * s, n.y * s, n.z * s, cosf(angle * 0.5f)};
    return out;
}

D9Quaternion* D9XQuaternionRotationYawPitchRoll(D9Quaternion* out, float yaw, float pitch,
                                                float roll)
{
    // The product of roll, pitch and yaw written out, in the same order as
    // D9XMatrixRotationYawPitchRoll; changing the order in one needs the same change in the other.
    float cy = cosf(yaw * 0.5f), sy = sinf(yaw * 0.5f);
    float cp = cosf(pitch * 0.5f), sp = sinf(pitch * 0.5f);
    float cr = cosf(roll * 0.5f), sr = sinf(roll * 0.5f);
    *out = {cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
            cy * cp * cr + sy * sp * sr};
    return out;
}

D9Quaternion* D9XQuaternionRotationMatrix(D9Quaternion* out, const D9Matrix* m)
{
    const float(*a)[4] = m->m;
    // Only the upper 3 x 3 part is read, and it must be a pure rotation without scale. Its trace
    // is then 4 w w - 1. In each branch s is four times the component found by the square root,
    // and the others are divided by it, so the branches pick one that is not small.
    float trace = a[0][0] + a[1][1] + a[2][2];
    D9Quaternion q;
    if (trace > 0.0f)
    {
        // A positive trace means w is above 0.5, so s is above 2. For 90 degrees about z the trace
        // is 1, s = 2.828 and z = 2 / 2.828 = 0.7071.
        float s = sqrtf(trace + 1.0f) * 2.0f;
        q = {(a[1][2] - a[2][1]) / s, (a[2][0] - a[0][2]) / s, (a[0][1] - a[1][0]) / s, 0.25f * s};
    }
    else if (a[0][0] > a[1][1] && a[0][0] > a[2][2])
    {
        // Near a half turn w is close to 0 and cannot be the divisor, so the largest diagonal
        // entry picks x, y or z. A half turn about x has the diagonal 1, -1, -1: s = 4 and x = 1.
        float s = sqrtf(1.0f + a[0][0] - a[1][1] - a[2][2]) * 2.0f;
        q = {0.25f * s, (a[0][1] + a[1][0]) / s, (a[2][0] + a[0][2]) / s, (a[1][2] - a[2][1]) / s};
    }
    else if (a[1][1] > a[2][2])
    {
        float s = sqrtf(1.0f + a[1][1] - a[0][0] - a[2][2]) * 2.0f;
        q = {(a[0][1] + a[1][0]) / s, 0.25f * s, (a[1][2] + a[2][1]) / s, (a[2][0] - a[0][2]) / s};
    }
    else
    {
        float s = sqrtf(1.0f + a[2][2] - a[0][0] - a[1][1]) * 2.0f;
        q = {(a[2][0] + a[0][2]) / s, (a[1][2] + a[2][1]) / s, 0.25f * s, (a[0][1] - a[1][0]) / s};
    }
    *out = q;
    return out;
}

D9Quaternion* D9XQuaternionSlerp(D9Quaternion* out, const D9Quaternion* a, const D9Quaternion* b,
                                 float t)
{
    float dot = D9XQuaternionDot(a, b);
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot means the shorter way leads to -b. The
    // sign is kept for wb, and at t = 1 the result is then -b.
    if (dot < 0.0f)
    {
        dot = -dot;
        sign = -1.0f;
    }
    float wa = 1.0f - t, wb = t;
    // Below about 2.6 degrees between the quaternions sin(theta) is too small a divisor, so the
    // linear weights stay. The test also keeps a dot rounded above 1 away from acosf. Both inputs
    // should be unit length.
    if (1.0f - dot > 0.001f)
    {
        float theta = acosf(dot), st = sinf(theta);
        // At t = 0 the weights are 1 and 0; halfway across 60 degrees both are 0.5 / 0.866 =
        // 0.577.
        wa = sinf((1.0f - t) * theta) / st;
        wb = sinf(t * theta) / st;
    }
    wb *= sign;
    *out = {wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z,
            wa * a->w + wb * b->w};
    return out;
}

void D9XQuaternionToAxisAngle(const D9Quaternion* q, D9Vector3* axis, float* angle)
{
    // Not normalised: for a unit q its length is the sine of half the angle, so the identity gives
    // a zero axis. Either output may be null.
    if (axis) *axis = {q->x, q->y, q->z};
    // The clamp stops a w that rounding pushed past 1 from turning into NaN. The angle runs from 0
    // to 2 pi.
    if (angle) *angle = 2.0f * acosf(fmaxf(-1.0f, fminf(1.0f, q->w)));
}

// ---- Planes ----

float D9XPlaneDotCoord(const D9Plane* p, const D9Vector3* v)
{
    // The signed distance from the plane, positive on the side the normal points to, but only when
    // the normal has unit length; otherwise it is scaled by that length.
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

float D9XPlaneDotNormal(const D9Plane* p, const D9Vector3* v)
{
    return p->a * v->x + p->b * v->y + p->c * v->z;
}

// d is chosen so that point satisfies the plane equation. The normal is stored as given, not
// normalised.
D9Plane* D9XPlaneFromPointNormal(D9Plane* out, const D9Vector3* point, const D9Vector3* normal)
{
    *out = {normal->x, normal->y, normal->z, -D9XVec3Dot(point, normal)};
    return out;
}

D9Plane* D9XPlaneFromPoints(D9Plane* out, const D9Vector3* a, const D9Vector3* b,
                            const D9Vector3* c)
{
    // The order of the points sets the side: (0, 0, 0), (1, 0, 0), (0, 1, 0) give the normal (0,
    // 0, 1), and swapping the last two turns it round. Points on one line give an all-zero plane.
    D9Vector3 e1, e2, n;
    D9XVec3Subtract(&e1, b, a);
    D9XVec3Subtract(&e2, c, a);
    D9XVec3Cross(&n, &e1, &e2);
    D9XVec3Normalize(&n, &n);
    return D9XPlaneFromPointNormal(out, a, &n);
}

D9Plane* D9XPlaneNormalize(D9Plane* out, const D9Plane* p)
{
    // d is divided along with the normal so that the plane stays where it is: (0, 0, 2, -6)
    // becomes (0, 0, 1, -3).
    float len = sqrtf(p->a * p->a + p->b * p->b + p->c * p->c);
    if (len == 0.0f)
        *out = {0, 0, 0, 0};
    else
        *out = {p->a / len, p->b / len, p->c / len, p->d / len};
    return out;
}

D9Vector3* D9XPlaneIntersectLine(D9Vector3* out, const D9Plane* p, const D9Vector3* a,
                                 const D9Vector3* b)
{
    D9Vector3 dir;
    D9XVec3Subtract(&dir, b, a);
    float denom = D9XPlaneDotNormal(p, &dir);
    // Also the answer for a line lying within the plane.
    if (denom == 0.0f) return nullptr;
    // t is not held to 0..1, so the hit may lie beyond a or b. For the plane (0, 0, 1, -3) and a
    // line from the origin to (0, 0, 6), t = 3 / 6 and the hit is (0, 0, 3).
    float t = -D9XPlaneDotCoord(p, a) / denom;
    *out = {a->x + t * dir.x, a->y + t * dir.y, a->z + t * dir.z};
    return out;
}

D9Plane* D9XPlaneTransform(D9Plane* out, const D9Plane* p, const D9Matrix* m)
{
    // To move the plane (0, 0, 1, -3) by 5 along z, the inverse transpose has -5 in m[2][3],
    // giving d = -8. The result is not normalised, so scale in m changes the normal's length.
    D9Vector4 v = {p->a, p->b, p->c, p->d}, r;
    D9XVec4Transform(&r, &v, m);
    *out = {r.x, r.y, r.z, r.w};
    return out;
}
