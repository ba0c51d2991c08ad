// The maths stand-in: Direct3D's row-vector results for the calls the game makes.
#include <gtest/gtest.h>

#include <cmath>

#include "sys/d3dx/d3dx.h"

namespace
{

// Default absolute tolerance, suited to values near 1. Results that pass through larger numbers,
// such as far-plane depths, are given a looser 1e-4 by their callers.
const float kEps = 1e-5f;

void ExpectMatrixNear(const D9Matrix& a, const D9Matrix& b, float eps = kEps)
{
    // The failure message counts rows and columns from 1, so a mismatch at m[2][3] is reported as
    // "_34".
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "_" << i + 1 << j + 1;
}

void ExpectVecNear(const D9Vector3& a, const D9Vector3& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Treats v as a point: a row vector with w = 1, divided by the resulting w. The projection test
// depends on that divide to get depths.
D9Vector3 Transform(const D9Vector3& v, const D9Matrix& m)
{
    D9Vector3 r;
    D9XVec3TransformCoord(&r, &v, &m);
    return r;
}

TEST(D3DXMath, PerspectiveOfTheGameProjection)
{
    // The engine's projection: 45 degrees, 4:3, near 1, far 1000.
    D9Matrix p;
    D9XMatrixPerspectiveFovRH(&p, 0.7853982f, 800.0f / 600.0f, 1.0f, 1000.0f);
    float ys = 1.0f / tanf(0.7853982f / 2);
    // 1/tan(22.5 degrees) is about 2.414, and x is scaled by a further 600/800. The third row
    // holds far/(near - far), about -1.001. The last row holds that value times near, which looks
    // the same here because near is 1.
    D9Matrix want = {{{ys * 0.75f, 0, 0, 0},
                      {0, ys, 0, 0},
                      {0, 0, 1000.0f / (1 - 1000.0f), -1},
                      {0, 0, 1000.0f / (1 - 1000.0f), 0}}};
    ExpectMatrixNear(p, want);
    // Points on the near and far planes (looking down -z) land on depths 0 and 1.
    EXPECT_NEAR(Transform({0, 0, -1}, p).z, 0.0f, kEps);
    // z becomes 1001.001 - 1.001 = 1000 and w becomes 1000, so the divide gives 1. At z = -1 the
    // two terms cancel to 0.
    EXPECT_NEAR(Transform({0, 0, -1000}, p).z, 1.0f, kEps);
    D9Matrix lh;
    D9XMatrixPerspectiveFovLH(&lh, 0.7853982f, 1.0f, 1.0f, 100.0f);
    EXPECT_NEAR(Transform({0, 0, 1}, lh).z, 0.0f, kEps);
    EXPECT_NEAR(Transform({0, 0, 100}, lh).z, 1.0f, 1e-4f);
}

TEST(D3DXMath, LookAtPutsTheTargetStraightAhead)
{
    struct Case
    {
        // No case looks along its up vector. The cross product of the two would then be zero and
        // leave the camera without a side axis.
        D9Vector3 eye, at, up;
    } cases[] = {
        {{0, 0, 0}, {0, 0, -5}, {0, 1, 0}},
        {{10, 2, 3}, {10, 2, 13}, {0, 1, 0}},
        {{1, 5, 1}, {4, 1, -3}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        D9Matrix rh, lh;
        D9XMatrixLookAtRH(&rh, &c.eye, &c.at, &c.up);
        D9XMatrixLookAtLH(&lh, &c.eye, &c.at, &c.up);
        D9Vector3 d;
        D9XVec3Subtract(&d, &c.at, &c.eye);
        // A view matrix only turns and moves, so the eye-to-target distance must survive as depth.
        // The third case has d = (3, -4, -4), which puts the target at sqrt(41), about 6.403.
        float dist = D9XVec3Length(&d);
        ExpectVecNear(Transform(c.eye, rh), {0, 0, 0});
        ExpectVecNear(Transform(c.at, rh), {0, 0, -dist}, 1e-4f); // right-handed: ahead is -z
        ExpectVecNear(Transform(c.at, lh), {0, 0, dist}, 1e-4f);
        // Up stays up on screen.
        D9Vector3 above = {c.eye.x, c.eye.y + 1, c.eye.z};
        EXPECT_GT(Transform(above, rh).y, 0.0f);
    }
}

TEST(D3DXMath, RotationsTurnInDirect3DsSense)
{
    D9Matrix ry, rx, rz;
    // The builders return their output pointer, so a result can be dereferenced in the same
    // expression.
    ExpectVecNear(Transform({0, 0, -1}, *D9XMatrixRotationY(&ry, D9X_PI / 2)), {-1, 0, 0});
    ExpectVecNear(Transform({0, 1, 0}, *D9XMatrixRotationX(&rx, D9X_PI / 2)), {0, 0, 1});
    ExpectVecNear(Transform({1, 0, 0}, *D9XMatrixRotationZ(&rz, D9X_PI / 2)), {0, 1, 0});
    // The axis has length 2 on purpose: matching the plain Y rotation shows that its length does
    // not affect the result.
    D9Vector3 yAxis = {0, 2, 0};
    D9Matrix ra;
    ExpectMatrixNear(*D9XMatrixRotationAxis(&ra, &yAxis, 0.3f), *D9XMatrixRotationY(&ry, 0.3f));
    // Yaw, pitch and roll: roll first, then pitch, then yaw.
    D9Matrix ypr;
    D9XMatrixRotationYawPitchRoll(&ypr, 0.4f, -0.7f, 1.1f);
    // Separate matrices hold the three factors, because C++ does not fix the order in which the
    // operands are evaluated.
    ExpectMatrixNear(ypr, *D9XMatrixRotationZ(&rz, 1.1f) * *D9XMatrixRotationX(&rx, -0.7f) *
                              *D9XMatrixRotationY(&ry, 0.4f));
}

TEST(D3DXMath, MultiplyAppliesTheLeftMatrixFirst)
{
    D9Matrix t, s;
    D9XMatrixTranslation(&t, 1, 2, 3);
    D9XMatrixScaling(&s, 2, 2, 2);
    // With t * s, x goes (1 + 1) * 2 = 4. With s * t it goes 1 * 2 + 1 = 3, so a swapped product
    // cannot pass.
    ExpectVecNear(Transform({1, 1, 1}, t * s), {4, 6, 8}); // translate, then scale
    ExpectVecNear(Transform({1, 1, 1}, s * t), {3, 4, 5});
    D9Matrix tt;
    D9XMatrixTranspose(&tt, &t);
    // Row vectors keep translation in the fourth row, m[3][0] to m[3][2]. Transposing moves the x
    // offset of 1 to m[0][3].
    EXPECT_EQ(tt.m[0][3], 1.0f);
    EXPECT_EQ(tt.m[3][0], 0.0f);
    D9Vector3 n = {1, 0, 0}, out;
    D9XVec3TransformNormal(&out, &n, &t); // normals ignore translation
    ExpectVecNear(out, {1, 0, 0});
    EXPECT_TRUE(D9XMatrixIsIdentity(D9XMatrixIdentity(&t)));
    // The identity check is exact: an element off by as little as 1e-7 must fail it.
    t.m[2][1] = 1e-7f;
    EXPECT_FALSE(D9XMatrixIsIdentity(&t));
}

TEST(D3DXMath, InverseUndoesAndSingularGivesNull)
{
    D9Matrix a, b, c, inv;
    D9XMatrixRotationYawPitchRoll(&a, 0.3f, 0.2f, -0.5f);
    D9XMatrixTranslation(&b, 5, -3, 12);
    D9XMatrixScaling(&c, 2, 0.5f, 4);
    // Scale, then rotate, then translate. Rotation and translation leave the determinant alone, so
    // it is the product of the scales: 2 * 0.5 * 4 = 4.
    D9Matrix m = c * a * b;
    float det = 0;
    ASSERT_NE(D9XMatrixInverse(&inv, &det, &m), nullptr);
    EXPECT_NEAR(det, 4.0f, 1e-4f);
    D9Matrix id;
    ExpectMatrixNear(m * inv, *D9XMatrixIdentity(&id), 1e-5f);
    D9Matrix flat;
    D9XMatrixScaling(&flat, 1, 0, 1);
    // A singular input must return null and leave the output matrix as it was, while the
    // determinant is still written. keep therefore starts as a known identity, and det still holds
    // 4 from the call above.
    D9Matrix keep = id;
    EXPECT_EQ(D9XMatrixInverse(&keep, &det, &flat), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_TRUE(D9XMatrixIsIdentity(&keep));
}

TEST(D3DXMath, NormalizeOfZeroIsZero)
{
    // The nines show that the zero result is really written and not left over.
    D9Vector3 zero = {0, 0, 0}, out = {9, 9, 9};
    D9XVec3Normalize(&out, &zero);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    D9Vector3 v = {3, 0, 4};
    // Input and output are the same vector, so normalising in place must work: (3, 0, 4) has
    // length 5.
    D9XVec3Normalize(&v, &v);
    ExpectVecNear(v, {0.6f, 0, 0.8f});
    D9Quaternion qz = {0, 0, 0, 0}, qo;
    D9XQuaternionNormalize(&qo, &qz);
    EXPECT_EQ(qo.w, 0.0f);
}

TEST(D3DXMath, CatmullRomPassesThroughItsInnerPoints)
{
    D9Vector3 p0 = {0, 0, 0}, p1 = {1, 2, 0}, p2 = {3, 3, 1}, p3 = {4, 0, 2}, out;
    ExpectVecNear(*D9XVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.0f), p1);
    ExpectVecNear(*D9XVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 1.0f), p2);
    // Evenly spaced points on a line give an even walk along it.
    D9Vector3 a = {0, 0, 0}, b = {1, 1, 1}, c = {2, 2, 2}, d = {3, 3, 3};
    // With equal spacing the tangents at both inner points equal the step between them, so the
    // cubic reduces to a straight line: 1 + 0.25 = 1.25.
    ExpectVecNear(*D9XVec3CatmullRom(&out, &a, &b, &c, &d, 0.25f), {1.25f, 1.25f, 1.25f});
}

TEST(D3DXMath, QuaternionsAgreeWithMatrices)
{
    // Yaw, pitch and roll, first one at a time, so a wrong axis or sign shows alone, then mixed to
    // check their order.
    const float angles[][3] = {
        {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}, {1.2f, -0.4f, 2.5f}};
    for (const auto& a : angles)
    {
        D9Quaternion q;
        D9Matrix fromQ, direct;
        D9XQuaternionRotationYawPitchRoll(&q, a[0], a[1], a[2]);
        D9XMatrixRotationQuaternion(&fromQ, &q);
        D9XMatrixRotationYawPitchRoll(&direct, a[0], a[1], a[2]);
        ExpectMatrixNear(fromQ, direct);
        D9Quaternion back;
        D9XQuaternionRotationMatrix(&back, &direct);
        // q and -q are the same rotation, and the conversion back may return either. A negative
        // dot product means the opposite sign, so flip it before comparing components.
        if (D9XQuaternionDot(&back, &q) < 0) back = {-back.x, -back.y, -back.z, -back.w};
        EXPECT_NEAR(back.x, q.x, kEps);
        EXPECT_NEAR(back.w, q.w, kEps);
    }
    // Multiply (a, b) is a followed by b, as the matrices a x b.
    D9Quaternion qa, qb, qab;
    D9Vector3 x = {1, 0, 0}, y = {0, 1, 0};
    // The axes differ so that the rotations do not commute. Multiplying in the wrong order would
    // give another matrix.
    D9XQuaternionRotationAxis(&qa, &x, 0.7f);
    D9XQuaternionRotationAxis(&qb, &y, -1.3f);
    D9XQuaternionMultiply(&qab, &qa, &qb);
    D9Matrix ma, mb, mab;
    D9XMatrixRotationQuaternion(&ma, &qa);
    D9XMatrixRotationQuaternion(&mb, &qb);
    D9XMatrixRotationQuaternion(&mab, &qab);
    ExpectMatrixNear(mab, ma * mb);
}

TEST(D3DXMath, SlerpTakesTheShortWayAndLeavesZeroAtZero)
{
    D9Quaternion a, b, out;
    D9Vector3 y = {0, 1, 0};
    D9XQuaternionRotationAxis(&a, &y, 0.0f);
    D9XQuaternionRotationAxis(&b, &y, 1.0f);
    D9XQuaternionSlerp(&out, &a, &b, 0.5f);
    D9Quaternion half;
    D9XQuaternionRotationAxis(&half, &y, 0.5f);
    // Halfway from 0 to 1 radian is 0.5, so y is sin(0.25), about 0.247, and w is cos(0.25), about
    // 0.969.
    EXPECT_NEAR(out.y, half.y, kEps);
    EXPECT_NEAR(out.w, half.w, kEps);
    // The same rotation written with the opposite sign: still the short way.
    D9Quaternion nb = {-b.x, -b.y, -b.z, -b.w};
    D9XQuaternionSlerp(&out, &a, &nb, 0.5f);
    // The result may carry either overall sign, so magnitudes are compared. The product below then
    // requires y and w to agree in sign, which means a turn of +0.5 and not -0.5.
    EXPECT_NEAR(fabsf(out.y), half.y, kEps);
    EXPECT_NEAR(fabsf(out.w), half.w, kEps);
    EXPECT_GT(out.w * out.y, 0.0f);
    // A joint with no rotation keys has zero quaternions: the blend stays zero.
    D9Quaternion z = {0, 0, 0, 0};
    D9XQuaternionSlerp(&out, &z, &z, 0.3f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.w, 0.0f);
}

TEST(D3DXMath, Planes)
{
    // (b - a) x (c - a) is (0, 1, 0), so the plane is y = 2 with its normal up and d = -2. The
    // distances are then 7 - 2 = 5 and -1 - 2 = -3. Another point order would flip both signs.
    D9Vector3 a = {0, 2, 0}, b = {1, 2, 0}, c = {0, 2, -1};
    D9Plane p;
    D9XPlaneFromPoints(&p, &a, &b, &c);
    D9Vector3 above = {5, 7, 5}, below = {0, -1, 0};
    EXPECT_NEAR(D9XPlaneDotCoord(&p, &above), 5.0f, kEps);
    EXPECT_NEAR(D9XPlaneDotCoord(&p, &below), -3.0f, kEps);
    D9Vector3 hit;
    ASSERT_NE(D9XPlaneIntersectLine(&hit, &p, &above, &below), nullptr);
    EXPECT_NEAR(hit.y, 2.0f, kEps);
    D9Vector3 s = {0, 5, 0}, e = {3, 5, 1};
    EXPECT_EQ(D9XPlaneIntersectLine(&hit, &p, &s, &e), nullptr); // parallel
    // Normalising divides all four values by the normal's length, 4, so d becomes -2 and distances
    // come out in true units.
    D9Plane big = {0, 4, 0, -8}, n;
    D9XPlaneNormalize(&n, &big);
    EXPECT_NEAR(n.b, 1.0f, kEps);
    EXPECT_NEAR(n.d, -2.0f, kEps);
    // Moving the plane with a translation: the inverse transpose moves it with the points.
    D9Matrix t, inv, it;
    D9XMatrixTranslation(&t, 0, 3, 0);
    D9XMatrixInverse(&inv, nullptr, &t);
    D9XMatrixTranspose(&it, &inv);
    D9Plane moved;
    D9XPlaneTransform(&moved, &p, &it);
    // The plane y = 2 raised by 3 must contain y = 5.
    D9Vector3 on = {0, 5, 0};
    EXPECT_NEAR(D9XPlaneDotCoord(&moved, &on), 0.0f, kEps);
}

TEST(D3DXMatrixStack, PushMultiplyPop)
{
    D9XMatrixStack* st = nullptr;
    EXPECT_EQ(D9XCreateMatrixStack(1, &st), D9ERR_INVALIDCALL);
    ASSERT_EQ(D9XCreateMatrixStack(0, &st), D9_OK);
    EXPECT_TRUE(D9XMatrixIsIdentity(st->GetTop()));
    D9Matrix parent, child;
    D9XMatrixTranslation(&parent, 10, 0, 0);
    D9XMatrixRotationY(&child, D9X_PI / 2);
    st->MultMatrixLocal(&parent); // top := parent
    st->Push();
    st->MultMatrixLocal(&child); // top := child x parent: the child turns, then the parent moves
    // The child turns (0, 0, -1) to (-1, 0, 0) and the parent adds 10, giving 9. In the other
    // order the result would be (-1, 0, -10).
    ExpectVecNear(Transform({0, 0, -1}, *st->GetTop()), {9, 0, 0});
    st->Pop();
    ExpectMatrixNear(*st->GetTop(), parent);
    EXPECT_EQ(st->Pop(), D9ERR_INVALIDCALL); // the last matrix stays
    st->LoadIdentity();
    st->Translate(0, 1, 0);
    st->Scale(2, 2, 2); // top := top x S
    // The origin rises to y = 1 and is then doubled to 2. If the scale were applied first, y would
    // stay 1.
    ExpectVecNear(Transform({0, 0, 0}, *st->GetTop()), {0, 2, 0});
    // Creation gave the one reference, so this release brings the count to zero and st must not be
    // used afterwards.
    EXPECT_EQ(st->Release(), 0u);
}

} // namespace
