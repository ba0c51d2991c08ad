// The round creature body and the motions every creature shares.
#include "modelgen_local.h"

#include <cstring>

// Builds the round creature's joints and shapes and registers its nine common states. MgBuildBlob
// fills an MgRig with joint indices and a scale; MgAddCreatureStates then wraps the motions in
// functions that hold a copy of that rig. Each motion adds rotations and moves to a pose for a
// phase p from 0 to 1 and keeps nothing between frames. A joint left at -1 in the rig is skipped
// by MgPose, so no motion tests for one. A rig must be complete before it is given to
// MgAddCreatureStates, since later changes don't reach the copies.
void MgScaled(float out[3], float s, float x, float y, float z)
{
    out[0] = x * s, out[1] = y * s, out[2] = z * s;
}

// The name alone decides: when it is already there, rgb and glow are ignored and the first
// material keeps its colour. The index returned also picks the triangle group, as MgAddMaterial
// adds one group with each material.
int MgMaterial(MgModel& m, const char* name, uint32_t rgb, float glow)
{
    for (size_t i = 0; i < m.materials.size(); i++)
        if (m.materials[i].name == name) return (int)i;
    return MgAddMaterial(m, name, rgb, glow);
}

// Rotations: +x tips the top backward (the creature faces -z), +z turns +x toward +y;
// an arm hanging down swings forward with +x and out sideways with +z (right) or -z (left).

void MgMotionBreathe(const MgRig& r, float p, MgPose& pose)
{
    float s = r.scale;
    pose.Move(r.body, 0, 0.35f * s * MgWave(p), 0);
    // The constant part holds the arm a little away from the body and the wave swings it around
    // that. The left arm has the opposite sign because outward is -z on that side.
    pose.Rot(r.armL, 0, 0, -0.12f - 0.08f * MgWave(p));
    pose.Rot(r.armR, 0, 0, 0.12f + 0.08f * MgWave(p));
    pose.Move(r.cap, 0, 0.25f * s * MgWave(p, 2), 0);
}

void MgMotionLookAround(const MgRig& r, float p, MgPose& pose)
{
    pose.Rot(r.body, 0.05f * MgWave(p, 2), 0.45f * MgWave(p), 0);
    pose.Rot(r.armL, 0.2f * MgWave(p), 0, -0.1f);
    pose.Rot(r.armR, -0.2f * MgWave(p), 0, 0.1f);
}

void MgMotionBounce(const MgRig& r, float p, MgPose& pose)
{
    float s = r.scale;
    // The absolute value makes two hops of each cycle: h is 0 at p = 0, 0.5 and 1, and 1 at p =
    // 0.25 and 0.75.
    float h = std::fabs(MgWave(p, 1.0f));
    pose.Move(r.base, 0, 1.6f * s * h, 0);
    pose.Move(r.body, 0, -0.5f * s * (1 - h), 0); // a little squash on each landing
    pose.Rot(r.armL, 0, 0, -0.3f - 0.5f * h);
    pose.Rot(r.armR, 0, 0, 0.3f + 0.5f * h);
    pose.Rot(r.footL, -0.2f * h, 0, 0);
    pose.Rot(r.footR, -0.2f * h, 0, 0);
}

// One full step of both feet for p from 0 to 1. The speed scales the stride and the forward lean,
// but not the lift, the bob or the arm swing.
void MgMotionWalk(const MgRig& r, float p, MgPose& pose, float speed)
{
    float s = r.scale, w = MgWave(p), c = std::cos(2 * MG_PI * p);
    // The left foot is lifted only while c is positive, which is when it travels forward: from z =
    // +2.6 at p = 0.75, through its highest point at p = 0, to -2.6 at p = 0.25 for scale and
    // speed 1. It then slides back on the ground while the right foot does the same half a cycle
    // later.
    pose.Move(r.footL, 0, 1.2f * s * std::fmax(0.0f, c), -2.6f * s * w * speed);
    pose.Move(r.footR, 0, 1.2f * s * std::fmax(0.0f, -c), 2.6f * s * w * speed);
    pose.Rot(r.footL, -0.3f * w, 0, 0);
    pose.Rot(r.footR, 0.3f * w, 0, 0);
    pose.Move(r.base, 0, 0.5f * s * std::fabs(c), 0);
    pose.Rot(r.body, -0.08f * speed, 0, 0.1f * w);
    pose.Rot(r.armL, 0.6f * w, 0, -0.15f);
    pose.Rot(r.armR, -0.6f * w, 0, 0.15f);
}

void MgMotionWalkBack(const MgRig& r, float p, MgPose& pose)
{
    // Running the phase backward reverses the feet, and the loop still closes because p = 1 and p
    // = 0 give the same walking pose.
    MgMotionWalk(r, 1.0f - p, pose, 0.7f);
    // Rotations add up, so this comes on top of the walk's lean: -0.08 * 0.7 + 0.2 = 0.144, a net
    // tilt backward.
    pose.Rot(r.body, 0.2f, 0, 0); // leaning back, looking where it goes
}

void MgMotionAir(const MgRig& r, float p, MgPose& pose)
{
    // 1.9 radians, about 109 degrees from hanging, puts the arms above the horizontal; the flutter
    // runs twice per loop.
    pose.Rot(r.armL, 0.2f * MgWave(p, 2), 0, -1.9f - 0.3f * MgWave(p, 2));
    pose.Rot(r.armR, -0.2f * MgWave(p, 2), 0, 1.9f + 0.3f * MgWave(p, 2));
    pose.Rot(r.footL, 0.5f * MgWave(p, 2), 0, 0);
    pose.Rot(r.footR, -0.5f * MgWave(p, 2), 0, 0);
    pose.Rot(r.body, 0.1f, 0, 0);
    pose.Move(r.cap, 0, 0.6f * r.scale, 0);
}

void MgMotionHurt(const MgRig& r, float p, MgPose& pose)
{
    float s = r.scale, b = MgBump(p);
    pose.Rot(r.body, 0.5f * b, 0, 0);
    // The sideways shake makes four swings that fade out with 1 - p, and the dip follows b, so the
    // pose starts and ends at rest.
    pose.Move(r.base, 0.8f * s * MgWave(p, 4) * (1 - p), -1.0f * s * b, 0);
    pose.Rot(r.armL, 0, 0, -1.4f * b);
    pose.Rot(r.armR, 0, 0, 1.4f * b);
    pose.Move(r.cap, 0, 1.5f * s * b, 0);
}

void MgMotionDeath(const MgRig& r, float p, MgPose& pose, float floor)
{
    // Topples over backward and lies on its back; floor: how far the centre sinks.
    float e = MgEase(p);
    // At p = 1 this is 1.5 radians, nearly flat on the back. Turning the base carries the whole
    // creature, since the body and feet joints hang from it.
    pose.Rot(r.base, 1.5f * e, 0, 0.3f * e);
    pose.Move(r.base, 0, -floor * e, 0);
    pose.Rot(r.armL, 0, 0, -1.2f * e);
    pose.Rot(r.armR, 0, 0, 1.2f * e);
    pose.Rot(r.footL, -0.6f * e, 0, 0);
    pose.Rot(r.footR, -0.6f * e, 0, 0);
    pose.Move(r.cap, 0, 0, 0.8f * r.scale * e);
}

void MgMotionCheer(const MgRig& r, float p, MgPose& pose)
{
    float s = r.scale;
    pose.Move(r.base, 0, 3.0f * s * std::fabs(MgWave(p)), 0);
    pose.Rot(r.armL, 0.3f * MgWave(p, 2), 0, -2.6f);
    pose.Rot(r.armR, -0.3f * MgWave(p, 2), 0, 2.6f);
    pose.Rot(r.body, 0, 0.3f * MgWave(p), 0);
    pose.Rot(r.footL, -0.3f * std::fabs(MgWave(p)), 0, 0);
    pose.Rot(r.footR, -0.3f * std::fabs(MgWave(p)), 0, 0);
}

// Here p drives only the slight bob of the body; raise sets how far the arms come up, with 0
// leaving them hanging. The z turns have the opposite sign to the other motions, so they bring the
// arms inward.
void MgMotionArmsForward(const MgRig& r, float p, MgPose& pose, float raise)
{
    pose.Rot(r.armL, 1.4f * raise, 0, 0.2f * raise);
    pose.Rot(r.armR, 1.4f * raise, 0, -0.2f * raise);
    pose.Rot(r.body, -0.15f * raise, 0, 0);
    pose.Move(r.body, 0, 0.2f * r.scale * MgWave(p), 0);
}

// At p = 1 the body turn, the right arm's swing and the base's dip are the values MgMotionStrike
// begins with at p = 0. Change those numbers in both places, or the blow starts with a jump.
void MgMotionWindUp(const MgRig& r, float p, MgPose& pose)
{
    float e = MgEase(p);
    pose.Rot(r.body, 0.35f * e, 0.3f * e, 0);
    pose.Rot(r.armR, -2.0f * e, 0, 0.3f * e);
    pose.Rot(r.armL, 0.5f * e, 0, -0.3f * e);
    pose.Move(r.base, 0, -0.8f * r.scale * e, 0);
}

void MgMotionStrike(const MgRig& r, float p, MgPose& pose)
{
    // From the wound-up pose to a blow forward, then back to rest.
    float a = p < 0.3f ? p / 0.3f : 1.0f - (p - 0.3f) / 0.7f;
    // The wound-up share fades as the blow comes in: at p = 0.15 both are 0.5 and the right arm's
    // swing is -1.0 + 0.8 = -0.2. From p = 0.3 on, only the blow is left, falling from 1 to 0.
    float from = p < 0.3f ? 1.0f - a : 0.0f;
    pose.Rot(r.body, 0.35f * from - 0.4f * a, 0.3f * from - 0.3f * a, 0);
    pose.Rot(r.armR, -2.0f * from + 1.6f * a, 0, 0.2f);
    pose.Rot(r.armL, -0.4f * a, 0, -0.3f);
    pose.Move(r.base, 0, -0.8f * r.scale * from, -1.0f * r.scale * a);
}

MgRig MgBuildBlob(MgModel& m, const MgBlobLook& look)
{
    // Proportions for a creature of half height 12, then scaled.
    float s = look.halfHeight / 12.0f, w = look.halfWidth / (8.5f * s);
    MgRig r;
    r.scale = s;
    r.base = MgAddJoint(m, "base", nullptr, 0, 0, 0);
    // Parents come before their children, because MgAddJoint looks the parent up by name. The arms
    // hang from the body and follow its lean; the feet hang from the base and stay put when only
    // the body turns. The cap stays -1 here.
    r.body = MgAddJoint(m, "body", "base", 0, 0, 0);
    r.armL = MgAddJoint(m, "arm_l", "body", -7.0f * s * w, -0.5f * s, -0.5f * s);
    r.armR = MgAddJoint(m, "arm_r", "body", 7.0f * s * w, -0.5f * s, -0.5f * s);
    r.footL = MgAddJoint(m, "foot_l", "base", -3.8f * s * w, -10.0f * s, -0.5f * s);
    r.footR = MgAddJoint(m, "foot_r", "base", 3.8f * s * w, -10.0f * s, -0.5f * s);
    int skin = MgMaterial(m, "skin", look.body);
    int belly = MgMaterial(m, "belly", look.belly);
    int feet = MgMaterial(m, "feet", look.feet);
    int white = MgMaterial(m, "eyewhite", 0xFFFFFF, 0.5f);
    int black = MgMaterial(m, "pupil", 0x141018, 0.0f);
    float c[3], rad[3];
    // The round body, from just above the feet to 8 above the centre.
    MgScaled(c, s, 0, -1.0f, 0);
    rad[0] = 8.5f * s * w, rad[1] = 9.0f * s, rad[2] = 7.8f * s * w;
    MgEllipsoid(m, skin, r.body, c, rad, 14, 22);
    MgScaled(c, s, 0, -3.2f, -4.6f * w);
    rad[0] = 5.6f * s * w, rad[1] = 5.2f * s, rad[2] = 3.4f * s;
    MgEllipsoid(m, belly, r.body, c, rad, 10, 16);
    // Big eyes, high on the front.
    for (int side = -1; side <= 1; side += 2)
    {
        // MgScaled applies s to the centre, while the radii carry it themselves. At w = 1 the
        // white reaches z = -7.9, the pupil -8.2 and the glint -8.45, each in front of the last so
        // that none is hidden.
        MgScaled(c, s, side * 3.0f * w, 2.6f, -6.1f * w);
        rad[0] = 2.4f * s, rad[1] = 3.0f * s, rad[2] = 1.8f * s;
        MgEllipsoid(m, white, r.body, c, rad, 8, 12);
        MgScaled(c, s, side * 2.8f * w, 2.3f, -7.6f * w);
        rad[0] = 1.2f * s, rad[1] = 1.6f * s, rad[2] = 0.6f * s;
        MgEllipsoid(m, black, r.body, c, rad, 6, 10);
        MgScaled(c, s, side * 2.4f * w, 3.1f, -8.05f * w);
        rad[0] = rad[1] = rad[2] = 0.4f * s;
        MgEllipsoid(m, white, r.body, c, rad, 4, 6);
        if (look.angry)
        {
            float lo[3], hi[3];
            MgScaled(lo, s, side * 3.0f * w - 2.2f, 5.6f - (side > 0 ? 0.0f : 0.0f), -7.2f * w);
            MgScaled(hi, s, side * 3.0f * w + 2.2f, 6.4f, -6.0f * w);
            MgBox(m, black, r.body, lo, hi);
        }
    }
    // Little arms hanging at the sides.
    for (int side = -1; side <= 1; side += 2)
    {
        MgScaled(c, s, side * 7.6f * w, -3.6f, -0.8f);
        rad[0] = 1.7f * s, rad[1] = 3.2f * s, rad[2] = 1.7f * s;
        MgEllipsoid(m, skin, side < 0 ? r.armL : r.armR, c, rad, 8, 12);
    }
    // Feet, their soles on the ground at -12.
    for (int side = -1; side <= 1; side += 2)
    {
        float fw = look.bigFeet ? 1.35f : 1.0f;
        // Bigger feet also move forward, so most of the extra length goes to the toes: the heel
        // moves from z = 2.2 to about 2.97, the toe from -5.4 to about -7.29.
        MgScaled(c, s, side * 3.8f * w, -10.5f, -1.6f * fw);
        rad[0] = 2.8f * s * fw, rad[1] = 1.5f * s, rad[2] = 3.8f * s * fw;
        MgEllipsoid(m, feet, side < 0 ? r.footL : r.footR, c, rad, 8, 12);
    }
    return r;
}

// The order of the calls sets the state numbers, so this must run before other states are added to
// the model. Only hurt and death play once and reach p = 1; the others loop.
void MgAddCreatureStates(MgModel& m, const MgRig& r)
{
    float floor = 3.5f * r.scale;
    MgAddState(m, "idle", 24, 60, false, [r](float p, MgPose& q) { MgMotionBreathe(r, p, q); });
    MgAddState(m, "idle_look", 30, 60, false,
               [r](float p, MgPose& q) { MgMotionLookAround(r, p, q); });
    MgAddState(m, "idle_bounce", 20, 50, false,
               [r](float p, MgPose& q) { MgMotionBounce(r, p, q); });
    MgAddState(m, "walk", 16, 40, false, [r](float p, MgPose& q) { MgMotionWalk(r, p, q); });
    MgAddState(m, "walk_back", 16, 50, false,
               [r](float p, MgPose& q) { MgMotionWalkBack(r, p, q); });
    MgAddState(m, "air", 12, 50, false, [r](float p, MgPose& q) { MgMotionAir(r, p, q); });
    MgAddState(m, "hurt", 12, 45, true, [r](float p, MgPose& q) { MgMotionHurt(r, p, q); });
    MgAddState(m, "death", 20, 50, true,
               [r, floor](float p, MgPose& q) { MgMotionDeath(r, p, q, floor); });
    MgAddState(m, "victory", 20, 45, false, [r](float p, MgPose& q) { MgMotionCheer(r, p, q); });
}
