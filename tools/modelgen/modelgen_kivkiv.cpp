// The twelve KivKivs: one round body each, in its own colours, with what the kind carries,
// the shared states 0 to 8 and the kind's own from 9 on.
#include "modelgen_local.h"

namespace
{
using Motion = std::function<void(float, MgPose&)>;
using KindLook = MgKivKivLook;

// Kinds in their game order; colours far apart so that each is known at a glance.
const KindLook kKinds[12] = {
    {"CaptainKivKiv", 0xE8443A, 0xFFD7B0, 0x7A2418, 0xF4C430},
    {"KivKivTug", 0xF08A24, 0xFFE2B8, 0x7A4210, 0x8A5A2B},
    {"TinkerKiv", 0x3FA34D, 0xD8F5C8, 0x1E5A25, 0x9AA4AE},
    {"KivKivTrample", 0x8D5A3B, 0xE9C9A8, 0x3D2416, 0x5A5A5A},
    {"HopKivHop", 0x9BD34A, 0xF1FFD8, 0x4E7A1E, 0xFF9DC0},
    {"FrostKiv", 0x7FD3F0, 0xF0FCFF, 0x3A7FA0, 0xDDF6FF},
    {"ParaKivKiv", 0xF5D03A, 0xFFF6C8, 0x9A7A10, 0x5CC0E8},
    {"LoopKivLoop", 0xB04FD0, 0xF2D8FA, 0x5A2070, 0x6B3A1E},
    {"KeyKeyKiv", 0x5A6AD8, 0xDCE0FF, 0x262E70, 0xF4C430},
    {"ChiKiv", 0x2FC4B0, 0xD0FFF6, 0x147066, 0xE03A3A},
    {"KivVatar", 0xD8302A, 0xFFC080, 0x601010, 0xFF8A1E},
    {"BabyKivKiv", 0xFFA6C8, 0xFFF0F6, 0xC8507A, 0xFFFFFF},
};

void P(float out[3], float s, float x, float y, float z)
{
    MgScaled(out, s, x, y, z);
}

// The captain's round shield, slung on his back on a joint of its own at its centre; his
// shield states bring it round before him (ShieldBefore). Silver with a gold rim and boss, its
// outer face away from him.
void AddShield(MgModel& m, const MgRig& r, uint32_t gold)
{
    float s = r.scale, c[3], rad[3];
    int sh = MgAddJoint(m, "shield", "body", 0, 0.5f * s, 8.3f * s);
    int face = MgMaterial(m, "shield", 0x6F84A8, 0.2f);
    int rim = MgMaterial(m, "shield_rim", gold, 0.35f);
    P(c, s, 0, 0.5f, 8.0f);
    rad[0] = 7.4f * s, rad[1] = 8.0f * s, rad[2] = 0.6f * s;
    MgEllipsoid(m, rim, sh, c, rad, 6, 24);
    P(c, s, 0, 0.5f, 8.3f);
    rad[0] = 6.4f * s, rad[1] = 7.0f * s, rad[2] = 0.9f * s;
    MgEllipsoid(m, face, sh, c, rad, 6, 24);
    P(c, s, 0, 0.5f, 9.0f);
    rad[0] = rad[1] = 1.8f * s, rad[2] = 0.45f * s;
    MgEllipsoid(m, rim, sh, c, rad, 6, 12);
}

// The shield's way round from his back (t = 0) to before him (t = 1), held up high enough that
// its top shows over his crown to a camera behind him: turned to face out, swung past his right
// side rather than through him.
void ShieldBefore(const MgRig& r, int shield, float t, MgPose& q)
{
    float s = r.scale;
    q.Rot(shield, 0, MG_PI * t, 0);
    q.Move(shield, 10.0f * s * MgBump(t), 8.0f * s * t, -19.3f * s * t);
}

// What each kind wears or holds, and its named joints.
void AddExtras(MgModel& m, int kind, const MgRig& r, uint32_t colour)
{
    float s = r.scale, a[3], b[3], rad[3];
    int extra = MgMaterial(m, "extra", colour, 0.35f);
    switch (kind)
    {
        case 0: // a gold crown
            for (int k = 0; k < 5; k++)
            {
                float ang = 2 * MG_PI * k / 5;
                P(a, s, 2.6f * std::cos(ang), 6.8f, 2.6f * std::sin(ang) - 0.5f);
                MgCone(m, extra, r.body, a, 1.3f * s, 3.6f * s, 8);
            }
            P(a, s, 0, 6.6f, -0.5f);
            rad[0] = 3.4f * s, rad[1] = 1.0f * s, rad[2] = 3.4f * s;
            MgEllipsoid(m, extra, r.body, a, rad, 6, 14);
            AddShield(m, r, colour);
            break;
        case 1: // a sturdy rope coil on the back and a headband
            P(a, s, 0, 0, 7.2f);
            rad[0] = 4.0f * s, rad[1] = 4.0f * s, rad[2] = 1.6f * s;
            MgEllipsoid(m, extra, r.body, a, rad, 8, 14);
            P(a, s, 0, 4.6f, 0);
            rad[0] = 8.2f * s, rad[1] = 1.0f * s, rad[2] = 7.6f * s;
            MgEllipsoid(m, MgMaterial(m, "band", 0xFFFFFF, 0.4f), r.body, a, rad, 6, 20);
            break;
        case 2: // a cap and the wrench in the right hand
        {
            P(a, s, 0, 6.2f, 0);
            rad[0] = 6.2f * s, rad[1] = 2.6f * s, rad[2] = 6.0f * s;
            MgEllipsoid(m, MgMaterial(m, "cap", 0xF4C430, 0.35f), r.body, a, rad, 8, 16);
            int wb = MgAddJoint(m, "wrench_b", "arm_r", 7.6f * s, -6.4f * s, -0.8f * s);
            MgAddJoint(m, "wrench_e", "wrench_b", 7.6f * s, -6.4f * s, -7.5f * s);
            P(a, s, 7.6f, -6.4f, -0.8f);
            P(b, s, 7.6f, -6.4f, -6.0f);
            MgCylinder(m, extra, wb, a, b, 0.6f * s);
            P(a, s, 6.4f, -7.4f, -7.5f);
            P(b, s, 8.8f, -5.4f, -5.8f);
            MgBox(m, extra, wb, a, b);
            m.namedJoints = {"wrench_b", "wrench_e"};
            break;
        }
        case 3: // a helmet with a spike; the stomping foot's tip
            P(a, s, 0, 5.0f, 0);
            rad[0] = 7.0f * s, rad[1] = 4.0f * s, rad[2] = 6.6f * s;
            MgEllipsoid(m, extra, r.body, a, rad, 8, 16);
            P(a, s, 0, 8.2f, 0);
            MgCone(m, extra, r.body, a, 1.6f * s, 3.6f * s, 10);
            // High enough that the stomp's box (half as tall as the definition file says) clears
            // the floor it stomps on: touching the level would end the stomp before it lands.
            MgAddJoint(m, "tip_b", "foot_r", 3.8f * s, -3.5f * s, -6.6f * s);
            m.namedJoints = {"tip_b"};
            break;
        case 4: // long bunny ears
            for (int side = -1; side <= 1; side += 2)
            {
                P(a, s, side * 2.6f, 8.6f, 0.5f);
                rad[0] = 1.4f * s, rad[1] = 3.2f * s, rad[2] = 0.9f * s;
                MgEllipsoid(m, MgMaterial(m, "skin", 0), r.body, a, rad, 8, 10);
                P(a, s, side * 2.6f, 8.6f, 0.0f);
                rad[0] = 0.8f * s, rad[1] = 2.4f * s, rad[2] = 0.6f * s;
                MgEllipsoid(m, extra, r.body, a, rad, 6, 8);
            }
            break;
        case 5: // an ice crystal on the head, which the beam leaves
            P(a, s, 0, 6.0f, 0);
            MgCone(m, extra, r.body, a, 2.4f * s, 5.6f * s, 6);
            P(a, s, -2.6f, 6.0f, 0.6f);
            MgCone(m, extra, r.body, a, 1.2f * s, 3.4f * s, 6);
            P(a, s, 2.6f, 6.0f, 0.6f);
            MgCone(m, extra, r.body, a, 1.2f * s, 3.4f * s, 6);
            // From the crystal and level: a camera behind and above it sees the stream over
            // its head, where its own round body would hide a beam from the mouth.
            MgAddJoint(m, "freeze_start", "body", 0, 9.0f * s, -2.5f * s);
            MgAddJoint(m, "freeze_end", "freeze_start", 0, 9.0f * s, -62.0f * s);
            m.namedJoints = {"freeze_start", "freeze_end"};
            break;
        case 6: // a leaf on the head that opens into a glider
            P(a, s, 0, 7.4f, 0);
            rad[0] = 7.0f * s, rad[1] = 0.8f * s, rad[2] = 4.0f * s;
            MgEllipsoid(m, extra, r.cap, a, rad, 6, 18);
            P(a, s, 0, 6.2f, 0);
            P(b, s, 0, 7.6f, 0);
            MgCylinder(m, MgMaterial(m, "stalk", 0x2E7D32, 0.3f), r.cap, a, b, 0.5f * s);
            break;
        case 7: // the coiled whip in the right hand
        {
            P(a, s, 7.6f, -6.6f, -0.8f);
            P(b, s, 7.6f, -6.6f, -4.5f);
            MgCylinder(m, extra, r.armR, a, b, 0.5f * s);
            // The lash's end is its own joint: the whip moves it out along the joint's z axis,
            // which is turned to point ahead of the creature (the model faces -z).
            int we = MgAddJoint(m, "whip_end", "arm_r", 7.6f * s, -6.8f * s, -5.6f * s);
            m.joints[we].rotation[1] = 3.14159265f;
            P(a, s, 7.6f, -6.8f, -5.2f);
            rad[0] = 0.8f * s, rad[1] = 1.4f * s, rad[2] = 1.4f * s;
            const int lash = MgMaterial(m, "lash", 0xC8A060, 0.35f);
            MgEllipsoid(m, lash, we, a, rad, 6, 10);
            // The cord from the handle to the end: held in the hand at one end, it stretches
            // with the lash as the whip runs out.
            P(a, s, 7.6f, -6.6f, -4.5f);
            P(b, s, 7.6f, -6.8f, -5.2f);
            MgCord(m, lash, r.armR, we, a, b, 0.35f * s, 6);
            m.namedJoints = {"whip_end"};
            break;
        }
        case 8: // a big key on the back and a mask over the eyes
            P(a, s, 0, 1.0f, 7.2f);
            P(b, s, 0, 7.5f, 7.2f);
            MgCylinder(m, extra, r.body, a, b, 0.7f * s);
            P(a, s, 0, 9.0f, 7.2f);
            rad[0] = 2.2f * s, rad[1] = 2.2f * s, rad[2] = 0.8f * s;
            MgEllipsoid(m, extra, r.body, a, rad, 6, 12);
            P(a, s, 0, 2.6f, -5.6f);
            rad[0] = 6.6f * s, rad[1] = 1.6f * s, rad[2] = 1.6f * s;
            MgEllipsoid(m, MgMaterial(m, "mask", 0x1A1A40, 0.2f), r.body, a, rad, 6, 16);
            break;
        case 9: // a magnet antenna
            P(a, s, 0, 7.0f, 0);
            P(b, s, 0, 10.0f, 0);
            MgCylinder(m, MgMaterial(m, "stalk", 0x888888, 0.3f), r.cap, a, b, 0.4f * s);
            P(a, s, 0, 10.6f, 0);
            rad[0] = rad[1] = rad[2] = 1.3f * s;
            MgEllipsoid(m, extra, r.cap, a, rad, 8, 12);
            break;
        case 10: // a flame tuft; the fireball is held above the right hand
            P(a, s, 0, 6.4f, 0.4f);
            MgCone(m, extra, r.cap, a, 3.2f * s, 5.4f * s, 10);
            P(a, s, 1.6f, 6.4f, 1.2f);
            MgCone(m, MgMaterial(m, "flame", 0xFFD040, 0.6f), r.cap, a, 1.6f * s, 4.0f * s, 8);
            MgAddJoint(m, "fireball", "arm_r", 7.6f * s, -4.0f * s, -6.0f * s);
            m.namedJoints = {"fireball"};
            break;
        case 11: // a tuft of hair
            P(a, s, 0, 7.4f, 0);
            MgCone(m, extra, r.cap, a, 1.2f * s, 3.0f * s, 8);
            break;
    }
}

// The kind's own states from 9 on, named as its definition file names them.
void AddKindStates(MgModel& m, int kind, const MgRig& r)
{
    auto add = [&](const char* name, int frames, float ms, bool once, Motion f)
    { MgAddState(m, name, frames, ms, once, f); };
    float s = r.scale;
    switch (kind)
    {
        case 0:
        {
            const int sh = MgFindJoint(m, "shield");
            add("blockState", 8, 45, true,
                [r, sh](float p, MgPose& q)
                {
                    MgMotionArmsForward(r, 0, q, MgEase(p));
                    q.Move(r.base, 0, -0.6f * r.scale * p, 0);
                    ShieldBefore(r, sh, MgEase(p), q);
                });
            add("blockStandState", 16, 60, false,
                [r, sh](float p, MgPose& q)
                {
                    // Braced behind the shield, looking left and right over it.
                    MgMotionArmsForward(r, p, q, 1.0f);
                    q.Move(r.base, 0, -0.6f * r.scale, 0);
                    q.Rot(r.body, 0, 0.15f * MgWave(p), 0);
                    ShieldBefore(r, sh, 1.0f, q);
                });
            add("blockMoveState", 16, 50, false,
                [r, sh](float p, MgPose& q)
                {
                    MgMotionWalk(r, p, q, 0.5f);
                    q.rot[r.armL * 3] = q.rot[r.armR * 3] = 0;
                    MgMotionArmsForward(r, p, q, 1.0f);
                    ShieldBefore(r, sh, 1.0f, q);
                });
            break;
        }
        case 1:
            add("pushState", 14, 45, true,
                [r, s](float p, MgPose& q)
                {
                    float t = MgBump(p);
                    q.Rot(r.body, -0.45f * t, 0, 0);
                    q.Move(r.base, 0, 0, -2.5f * s * std::fabs(MgWave(p, 1.5f)) * t);
                    q.Rot(r.armL, 1.5f * t, 0, 0.2f);
                    q.Rot(r.armR, 1.5f * t, 0, -0.2f);
                    q.Move(r.footR, 0, 0, 2.0f * s * t);
                });
            break;
        case 2:
            add("useState", 16, 45, true,
                [r](float p, MgPose& q)
                {
                    float t = MgBump(p);
                    q.Rot(r.armR, 1.2f * t + 0.9f * std::sin(4 * MG_PI * p) * t, 0, -0.3f * t);
                    q.Rot(r.body, -0.2f * t, -0.35f * t, 0);
                    q.Rot(r.armL, 0, 0, -0.4f * t);
                });
            break;
        case 3:
            add("attackPrepareState", 10, 45, true,
                [r, s](float p, MgPose& q)
                {
                    float e = MgEase(p);
                    q.Move(r.footR, 0, 5.0f * s * e, -1.5f * s * e);
                    q.Rot(r.footR, -0.6f * e, 0, 0);
                    q.Rot(r.body, 0.25f * e, 0, -0.15f * e);
                    q.Rot(r.armL, 0, 0, -1.0f * e);
                    q.Rot(r.armR, 0, 0, 1.0f * e);
                });
            add("attackState", 10, 40, true,
                [r, s](float p, MgPose& q)
                {
                    float up = p < 0.25f ? 1.0f - p / 0.25f : 0.0f;
                    float squash = p < 0.25f ? 0.0f : MgBump((p - 0.25f) / 0.75f);
                    q.Move(r.footR, 0, 5.0f * s * up, -1.5f * s);
                    q.Move(r.base, 0, -1.5f * s * squash, 0);
                    q.Rot(r.body, -0.3f * squash, 0, 0);
                    q.Rot(r.armL, 0, 0, -1.0f * up - 0.6f * squash);
                    q.Rot(r.armR, 0, 0, 1.0f * up + 0.6f * squash);
                });
            add("attackPrepare2State", 12, 45, true,
                [r, s](float p, MgPose& q)
                {
                    float e = MgEase(p);
                    q.Move(r.body, 0, -2.0f * s * e, 0);
                    q.Rot(r.armL, 0, 0, -2.4f * e);
                    q.Rot(r.armR, 0, 0, 2.4f * e);
                    q.Rot(r.body, -0.2f * e, 0, 0);
                });
            add("attack2State", 14, 40, true,
                [r, s](float p, MgPose& q)
                {
                    float jump = p < 0.6f ? MgBump(p / 0.6f) : 0.0f;
                    float land = p < 0.6f ? 0.0f : MgBump((p - 0.6f) / 0.4f);
                    q.Move(r.base, 0, 5.0f * s * jump - 2.0f * s * land, 0);
                    q.Rot(r.footL, -0.5f * jump, 0, 0);
                    q.Rot(r.footR, -0.5f * jump, 0, 0);
                    q.Rot(r.armL, 0, 0, -2.4f * (1 - p));
                    q.Rot(r.armR, 0, 0, 2.4f * (1 - p));
                });
            break;
        case 4:
            add("jumpState", 12, 40, true,
                [r, s](float p, MgPose& q)
                {
                    float crouch = p < 0.3f ? MgBump(p / 0.3f) : 0.0f;
                    float stretch = p < 0.3f ? 0.0f : (p - 0.3f) / 0.7f;
                    q.Move(r.body, 0, -1.8f * s * crouch + 1.0f * s * stretch, 0);
                    q.Rot(r.armL, 0, 0, -2.6f * stretch);
                    q.Rot(r.armR, 0, 0, 2.6f * stretch);
                    q.Rot(r.footL, 0.6f * stretch, 0, 0);
                    q.Rot(r.footR, 0.6f * stretch, 0, 0);
                });
            break;
        case 5:
        {
            // The beam is held level while the body leans into it.
            const int beam = MgFindJoint(m, "freeze_start");
            add("attackState", 12, 45, false,
                [r, beam](float p, MgPose& q)
                {
                    MgMotionArmsForward(r, p, q, 1.0f);
                    q.Rot(r.body, 0, 0.06f * MgWave(p, 3), 0.04f * MgWave(p, 6));
                    q.Rot(beam, 0.15f, 0, 0);
                });
            break;
        }
        case 6:
            add("glideState", 20, 60, false,
                [r, s](float p, MgPose& q)
                {
                    q.Rot(r.armL, 0, 0, -1.5f + 0.15f * MgWave(p));
                    q.Rot(r.armR, 0, 0, 1.5f + 0.15f * MgWave(p));
                    q.Rot(r.base, 0, 0, 0.15f * MgWave(p));
                    q.Rot(r.footL, 0.4f + 0.2f * MgWave(p, 2), 0, 0);
                    q.Rot(r.footR, 0.4f - 0.2f * MgWave(p, 2), 0, 0);
                    q.Move(r.cap, 0, 2.0f * s, 0); // the leaf held up high
                    q.Rot(r.cap, 0, 2 * MG_PI * p, 0);
                });
            break;
        case 7:
            add("attackState", 10, 45, true, [r](float p, MgPose& q) { MgMotionWindUp(r, p, q); });
            // The lash runs out along its end joint's axis: the whip arm swings out to the side
            // and the body only rolls, so that axis keeps pointing straight ahead, level, at
            // the post the creature faces.
            add("attackEndState", 12, 45, false,
                [r](float p, MgPose& q)
                {
                    q.Rot(r.armR, 0, 0, 1.1f + 0.15f * MgWave(p, 2));
                    q.Rot(r.body, 0, 0, 0.06f * MgWave(p));
                    q.Rot(r.armL, -0.3f, 0, -0.5f);
                });
            add("grappleState", 12, 50, false,
                [r](float p, MgPose& q)
                {
                    q.Rot(r.armR, 0, 0, 1.3f);
                    q.Rot(r.armL, 2.1f, 0, 0.1f);
                    q.Rot(r.body, 0, 0, 0.08f * MgWave(p));
                    q.Rot(r.footL, 0.5f * MgWave(p), 0, 0);
                    q.Rot(r.footR, -0.5f * MgWave(p), 0, 0);
                });
            break;
        case 8:
            add("useState", 14, 45, true,
                [r](float p, MgPose& q)
                {
                    float t = MgBump(p);
                    q.Rot(r.armR, 1.4f * t, 0.9f * MgWave(p, 2) * t, 0);
                    q.Rot(r.body, -0.15f * t, 0, 0);
                });
            add("climbState", 16, 50, false,
                [r, s](float p, MgPose& q)
                {
                    float w = MgWave(p);
                    q.Rot(r.body, -0.3f, 0, 0);
                    q.Rot(r.armL, 2.6f + 0.4f * w, 0, 0);
                    q.Rot(r.armR, 2.6f - 0.4f * w, 0, 0);
                    q.Move(r.footL, 0, 1.5f * s * std::fmax(0.0f, w), -1.0f * s);
                    q.Move(r.footR, 0, 1.5f * s * std::fmax(0.0f, -w), -1.0f * s);
                });
            break;
        case 9:
            add("pullState", 12, 45, false,
                [r](float p, MgPose& q)
                {
                    MgMotionArmsForward(r, p, q, 1.0f);
                    q.Rot(r.body, 0.45f, 0, 0.04f * MgWave(p, 4)); // leaning back on the beam
                    q.Rot(r.cap, 0.2f * MgWave(p, 2), 0, 0);
                });
            break;
        case 10:
            add("atkPrepState", 14, 50, false,
                [r, s](float p, MgPose& q)
                {
                    q.Rot(r.armR, -0.4f, 0, 2.4f + 0.1f * MgWave(p));
                    q.Rot(r.armL, 0, 0, -0.6f);
                    q.Rot(r.body, 0.1f, 0.2f, 0);
                    q.Move(r.cap, 0, 0.8f * s * std::fabs(MgWave(p, 2)), 0);
                });
            add("atkState", 10, 40, true,
                [r](float p, MgPose& q)
                {
                    float e = MgEase(p);
                    q.Rot(r.armR, -0.4f + 2.0f * e, 0, 2.4f * (1 - e));
                    q.Rot(r.body, 0.1f - 0.5f * MgBump(p), 0.2f * (1 - e), 0);
                });
            break;
        case 11:
            add("hugState", 16, 60, false,
                [r, s](float p, MgPose& q)
                {
                    // Carried at the carrier's "body" joint: held up in front of its belly.
                    q.Move(r.base, 0, 2.0f * s + 0.3f * s * MgWave(p), -20.0f * s);
                    q.Rot(r.armL, 1.2f, 0, 0.6f + 0.1f * MgWave(p));
                    q.Rot(r.armR, 1.2f, 0, -0.6f - 0.1f * MgWave(p));
                    q.Rot(r.footL, 0.4f * MgWave(p), 0, 0);
                    q.Rot(r.footR, -0.4f * MgWave(p), 0, 0);
                });
            break;
    }
}
} // namespace

const MgKivKivLook* MgKivKivLooks(int* count)
{
    *count = 12;
    return kKinds;
}

std::vector<MgModel> MgBuildKivKivs()
{
    std::vector<MgModel> out;
    for (int k = 0; k < 12; k++)
    {
        const KindLook& look = kKinds[k];
        MgModel m;
        m.kind = look.name;
        m.path = std::string("Models/KivKiv/") + look.name;
        m.colour = look.body;
        MgBlobLook blob;
        blob.body = look.body, blob.belly = look.belly, blob.feet = look.feet;
        blob.bigFeet = k == 3;
        if (k == 11) blob.halfHeight = 8.0f, blob.halfWidth = 6.0f; // the baby is small
        MgRig r = MgBuildBlob(m, blob);
        if (k == 6 || k == 9 || k == 10 || k == 11)
            // At the centre, so that the model's bounds (taken in its joints' spaces) are as drawn.
            r.cap = MgAddJoint(m, "cap", "body", 0, 0, 0);
        AddExtras(m, k, r, look.extra);
        MgAddCreatureStates(m, r);
        AddKindStates(m, k, r);
        MgBakeKeys(m);
        m.namedJoints.insert(m.namedJoints.begin(), "body");
        float h = blob.halfHeight, w = blob.halfWidth + 1.0f;
        m.boxMin[0] = -w, m.boxMin[1] = -h, m.boxMin[2] = -w;
        m.boxMax[0] = w, m.boxMax[1] = h, m.boxMax[2] = w;
        m.radius = k == 11 ? 5.0f : 8.0f;
        out.push_back(m);
    }
    return out;
}
