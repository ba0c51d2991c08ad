// The nine enemies: mushroom folk on the same round body as the KivKivs, with caps, their
// weapons and the joints their attacks start from, and the states their behaviour picks.
#include "modelgen_local.h"

namespace
{
using Motion = std::function<void(float, MgPose&)>;

// Shapes are laid out in unscaled numbers and sized by the rig's s, so the same figures fit small
// and large enemies.
void P(float out[3], float s, float x, float y, float z)
{
    MgScaled(out, s, x, y, z);
}

// A mushroom cap on the "cap" joint: a wide dome with pale spots.
void AddCap(MgModel& m, const MgRig& r, uint32_t colour, float width, float height)
{
    float s = r.scale, c[3], rad[3];
    int cap = MgMaterial(m, "cap", colour, 0.3f);
    int spot = MgMaterial(m, "spots", 0xFFF8E8, 0.45f);
    P(c, s, 0, 8.4f, 0); // high enough that the eyes show under its rim
    rad[0] = width * s, rad[1] = height * s, rad[2] = width * s;
    MgEllipsoid(m, cap, r.cap, c, rad, 10, 20);
    for (int k = 0; k < 6; k++)
    {
        // Spots stand 60 degrees apart, and el, the angle from the top, alternates between 0.55
        // and 0.85. Before scaling, on a cap 10 wide and 3.4 high, an even spot lies about 5.0
        // from the axis at height 10.7, an odd one about 7.1 out at 10.2.
        float ang = 2 * MG_PI * k / 6 + 0.4f, el = 0.55f + 0.3f * (k % 2);
        float u[3] = {std::cos(ang) * std::sin(el), std::cos(el), std::sin(ang) * std::sin(el)};
        // The factors 0.95 and 0.8 pull the centre just inside the dome's surface, so the ball is
        // partly sunk and reads as a spot.
        P(c, s, 0.95f * width * u[0], 8.4f + 0.8f * height * u[1], 0.95f * width * u[2]);
        rad[0] = rad[1] = rad[2] = 1.1f * s;
        MgEllipsoid(m, spot, r.cap, c, rad, 4, 8);
    }
}

// A mushroom enemy: the round body in stem colours with a cap of its own colour.
MgRig Shroom(MgModel& m, const char* kind, uint32_t cap, float halfHeight, bool angry,
             float capWidth = 10.0f)
{
    m.kind = kind;
    m.path = std::string("Models/Enemy/") + kind;
    m.colour = cap;
    MgBlobLook look;
    look.body = 0xF2E6C8, look.belly = 0xFFF8EA, look.feet = 0x8A6A48;
    look.halfHeight = halfHeight;
    look.angry = angry;
    MgRig r = MgBuildBlob(m, look);
    // The index has to be in r before AddCap binds vertices to it and before a motion is made,
    // because a motion keeps its own copy of the rig.
    r.cap = MgAddJoint(m, "cap", "body", 0, 0, 0); // at the centre: bounds as drawn
    AddCap(m, r, cap, capWidth, 3.4f);
    // In proportion to the body and rounded to whole units: a half height of 12 gives 8, 13 gives
    // 8.67 and so 9, 24 gives 16.
    m.radius = std::round(8.0f * (halfHeight / 12.0f));
    return r;
}

// This and the wrappers below capture the rig by value: the model keeps the motion after the
// builder's local rig is gone, so a reference would dangle.
Motion Idle(const MgRig& r)
{
    return [r](float p, MgPose& q) { MgMotionBreathe(r, p, q); };
}
Motion Look(const MgRig& r)
{
    return [r](float p, MgPose& q) { MgMotionLookAround(r, p, q); };
}
Motion Walk(const MgRig& r)
{
    return [r](float p, MgPose& q) { MgMotionWalk(r, p, q); };
}
Motion Hurt(const MgRig& r)
{
    return [r](float p, MgPose& q) { MgMotionHurt(r, p, q); };
}
Motion Death(const MgRig& r)
{
    return [r](float p, MgPose& q) { MgMotionDeath(r, p, q, 3.5f * r.scale); };
}
Motion WindUp(const MgRig& r)
{
    return [r](float p, MgPose& q) { MgMotionWindUp(r, p, q); };
}
Motion Strike(const MgRig& r)
{
    return [r](float p, MgPose& q) { MgMotionStrike(r, p, q); };
}
// The cap puffs up and the body leans into a spit.
Motion Spit(const MgRig& r, float amount)
{
    return [r, amount](float p, MgPose& q)
    {
        float b = MgBump(p);
        // The factor 0.3 - 0.7 * p changes sign at p = 3/7, so the body leans back first and then
        // forward, towards -z, where the last line also pushes it.
        q.Rot(r.body, (0.3f - 0.7f * p) * b * amount, 0, 0);
        q.Move(r.cap, 0, 1.2f * r.scale * b * amount, 0);
        q.Move(r.body, 0, 0, -0.8f * r.scale * b * amount);
    };
}
Motion Dizzy(const MgRig& r)
{
    return [r](float p, MgPose& q)
    {
        q.Rot(r.body, 0.2f * std::cos(2 * MG_PI * p), 0, 0.2f * MgWave(p));
        // One whole turn per loop, so the cap ends where it began and the repeat shows no jump.
        q.Rot(r.cap, 0, 2 * MG_PI * p, 0);
        q.Rot(r.armL, 0, 0, -0.8f - 0.3f * MgWave(p, 2));
        q.Rot(r.armR, 0, 0, 0.8f + 0.3f * MgWave(p, 2));
    };
}
Motion Alarm(const MgRig& r)
{
    return [r](float p, MgPose& q)
    {
        // The absolute value keeps the base at or above its rest height, so the body hops and does
        // not dip into the floor.
        q.Move(r.base, 0, 2.5f * r.scale * std::fabs(MgWave(p, 2)), 0);
        q.Rot(r.armL, 0, 0, -2.5f);
        q.Rot(r.armR, 0, 0, 2.5f);
        q.Rot(r.cap, 0, 0, 0.25f * MgWave(p, 4));
    };
}

// The attack is a ram with the horn: "windup" leans the body back and "blow" throws it forward.
// The joint "tip_b" hangs on the cap half a unit beyond the horn's end, so both states carry it
// along.
MgModel ZudodAzid()
{
    MgModel m;
    MgRig r = Shroom(m, "ZudodAzid", 0x8E44AD, 10.0f, true, 8.5f);
    float s = r.scale, a[3], b[3];
    // A horn on the front of the cap: the blow's tip.
    P(a, s, 0, 7.5f, -6.0f);
    P(b, s, 0, 8.5f, -10.0f);
    int horn = MgMaterial(m, "horn", 0xE8E0D0, 0.4f);
    MgCylinder(m, horn, r.cap, a, b, 0.9f * s, 8);
    MgAddJoint(m, "tip_b", "cap", 0, 8.5f * s, -10.5f * s);
    m.namedJoints = {"body", "tip_b"};
    MgAddState(m, "idle", 24, 60, false, Idle(r));
    MgAddState(m, "idle_look", 30, 60, false, Look(r));
    MgAddState(m, "idle_bob", 20, 50, false, [r](float p, MgPose& q) { MgMotionBounce(r, p, q); });
    MgAddState(m, "hurt", 12, 45, true, Hurt(r));
    MgAddState(m, "death", 20, 50, true, Death(r));
    MgAddState(m, "windup", 12, 50, true,
               [r](float p, MgPose& q)
               {
                   float e = MgEase(p);
                   q.Rot(r.body, 0.45f * e, 0, 0);
                   q.Move(r.base, 0, -1.0f * r.scale * e, 0);
               });
    MgAddState(m, "blow", 10, 40, true,
               [r](float p, MgPose& q)
               {
                   // a2 climbs from 0 to 1 over the first 0.3 of the state and falls back over the
                   // rest. The lean starts at 0.45, the amount "windup" uses, passes -0.075 at p =
                   // 0.15, reaches -0.6 at p = 0.3 and is 0 again at p = 1.
                   float a2 = p < 0.3f ? p / 0.3f : 1.0f - (p - 0.3f) / 0.7f;
                   q.Rot(r.body, 0.45f * (p < 0.3f ? 1 - a2 : 0) - 0.6f * a2, 0, 0);
                   q.Move(r.base, 0, 0, -2.0f * r.scale * a2);
               });
    return m;
}

MgModel ShroomGuard()
{
    MgModel m;
    MgRig r = Shroom(m, "ShroomGuard", 0xD62828, 13.0f, true);
    float s = r.scale, a[3], b[3];
    // A spear held upright in the right hand, its head forward when it strikes.
    int wood = MgMaterial(m, "shaft", 0x7A5230, 0.3f);
    int iron = MgMaterial(m, "spearhead", 0xB8C0C8, 0.4f);
    // Joints are given in the same space as the vertices, not as an offset from the named parent:
    // "weapon_end" repeats the x and y of "weapon_begin". The parent "arm_r" makes the spear
    // follow the arm.
    int wb = MgAddJoint(m, "weapon_begin", "arm_r", 7.6f * s, -6.5f * s, -0.8f * s);
    MgAddJoint(m, "weapon_end", "weapon_begin", 7.6f * s, -6.5f * s, -16.0f * s);
    // The shaft runs from z = 2 to -13 and the head on to -16, where "weapon_end" sits; a new
    // length has to be changed in both places.
    P(a, s, 7.6f, -6.5f, 2.0f);
    P(b, s, 7.6f, -6.5f, -13.0f);
    MgCylinder(m, wood, wb, a, b, 0.5f * s);
    P(a, s, 7.6f, -6.5f, -13.0f);
    P(b, s, 7.6f, -6.5f, -16.0f);
    MgCylinder(m, iron, wb, a, b, 1.0f * s, 4);
    m.namedJoints = {"body", "weapon_begin", "weapon_end"};
    MgAddState(m, "idle", 24, 60, false, Idle(r));
    MgAddState(m, "walk", 16, 40, false, Walk(r));
    MgAddState(m, "hurt", 12, 45, true, Hurt(r));
    MgAddState(m, "death", 20, 50, true, Death(r));
    MgAddState(m, "windup", 12, 45, true, WindUp(r));
    MgAddState(m, "blow", 10, 40, true, Strike(r));
    return m;
}

MgModel ShroomShooter()
{
    MgModel m;
    MgRig r = Shroom(m, "ShroomShooter", 0x2E9E44, 11.0f, false);
    float s = r.scale, a[3], rad[3];
    // A round mouth below the eyes.
    int mouth = MgMaterial(m, "mouth", 0x3A1020, 0.1f);
    // With a half depth of 0.8 the mouth's front is at -8.4. The joint "mouth" at -9.0 lies just
    // clear of it, so what starts there is outside the face.
    P(a, s, 0, -3.2f, -7.6f);
    rad[0] = 2.2f * s, rad[1] = 1.8f * s, rad[2] = 0.8f * s;
    MgEllipsoid(m, mouth, r.body, a, rad, 6, 12);
    MgAddJoint(m, "mouth", "body", 0, -3.2f * s, -9.0f * s);
    m.namedJoints = {"body", "mouth"};
    MgAddState(m, "idle", 24, 60, false, Idle(r));
    MgAddState(m, "idle_look", 30, 60, false, Look(r));
    MgAddState(m, "spit", 14, 45, true, Spit(r, 1.0f));
    MgAddState(m, "hurt", 12, 45, true, Hurt(r));
    MgAddState(m, "death", 20, 50, true, Death(r));
    return m;
}

MgModel FungaSpy()
{
    MgModel m;
    MgRig r = Shroom(m, "FungaSpy", 0x2F6FD6, 10.0f, false, 8.0f);
    float s = r.scale, a[3], b[3], rad[3];
    // A third eye, the watching one, on a short stalk at the front of the cap; its beam
    // looks along -z.
    int stalk = MgMaterial(m, "stalk", 0xF2E6C8, 0.3f);
    P(a, s, 0, 8.4f, -5.0f);
    P(b, s, 0, 9.0f, -7.4f);
    MgCylinder(m, stalk, r.cap, a, b, 0.7f * s);
    int white = MgMaterial(m, "eyewhite", 0xFFFFFF, 0.5f);
    int red = MgMaterial(m, "iris", 0xD02020, 0.5f);
    // The ball reaches to -8.6 - 1.9 = -10.5 and the iris to -10.6, which is where "eye_b" and the
    // near end of the beam are placed.
    P(a, s, 0, 9.2f, -8.6f);
    rad[0] = rad[1] = rad[2] = 1.9f * s;
    MgEllipsoid(m, white, r.cap, a, rad, 8, 12);
    P(a, s, 0, 9.2f, -10.2f);
    rad[0] = rad[1] = 0.9f * s, rad[2] = 0.4f * s;
    MgEllipsoid(m, red, r.cap, a, rad, 6, 8);
    int eyeB = MgAddJoint(m, "eye_b", "cap", 0, 9.2f * s, -10.6f * s);
    // The beam's end rests unturned over the middle at the eye's height, so that the way from
    // it to the eye is the way the spy looks; the beam moves it out to what it meets.
    int eyeE = MgAddJoint(m, "eye_e", nullptr, 0, 9.2f * s, 0);
    // The beam itself: a thin glowing rod from the eye to the beam's end, its far end on
    // "eye_e", so that it stretches as far as the beam reaches. At rest it hides in the head.
    int ray = MgMaterial(m, "beam", 0xFF3030, 1.0f);
    size_t first = m.vertices.size();
    P(a, s, 0, 9.2f, -10.6f);
    P(b, s, 0, 9.2f, 0);
    MgCylinder(m, ray, eyeB, a, b, 0.35f * s, 6);
    // The rod was bound to "eye_b" as a whole, so its far half is handed to "eye_e" here; starting
    // at first leaves the rest of the model alone. The rod runs from z = -10.6 to 0 with its
    // midpoint at -5.3: the end at 0 changes joint, the end at -10.6 stays.
    for (size_t i = first; i < m.vertices.size(); i++)
        if (m.vertices[i].pos[2] > -5.3f * s) m.vertices[i].bone = (int8_t)eyeE;
    m.namedJoints = {"body", "eye_b", "eye_e"};
    MgAddState(m, "watch", 32, 60, false,
               [r](float p, MgPose& q)
               {
                   MgMotionBreathe(r, p, q);
                   q.Rot(r.cap, 0, 0.25f * MgWave(p), 0);
               });
    MgAddState(m, "hurt", 12, 45, true, Hurt(r));
    MgAddState(m, "death", 20, 50, true, Death(r));
    MgAddState(m, "alarm", 12, 40, false, Alarm(r));
    return m;
}

MgModel FungaSmug()
{
    MgModel m;
    MgRig r = Shroom(m, "FungaSmug", 0xA8C23A, 12.0f, true, 9.0f);
    m.namedJoints = {"body"};
    MgAddState(m, "idle", 24, 60, false, Idle(r));
    MgAddState(m, "walk", 16, 45, false, Walk(r));
    MgAddState(m, "hurt", 12, 45, true, Hurt(r));
    MgAddState(m, "death", 20, 50, true, Death(r));
    MgAddState(m, "gassing", 16, 50, true,
               [r](float p, MgPose& q)
               {
                   float b = MgBump(p);
                   // The cap hangs on the body, which sinks 1.2 at the same time. At b = 1 the gap
                   // between them has opened by 2.5, but the cap is only 1.3 higher than at rest.
                   q.Move(r.cap, 0, 2.5f * r.scale * b, 0);
                   q.Rot(r.cap, 0, 4 * MG_PI * p, 0);
                   q.Move(r.body, 0, -1.2f * r.scale * b, 0);
                   q.Rot(r.armL, 0, 0, -1.0f * b);
                   q.Rot(r.armR, 0, 0, 1.0f * b);
               });
    return m;
}

MgModel FungaMusketeer()
{
    MgModel m;
    MgRig r = Shroom(m, "FungaMusketeer", 0xF07818, 12.0f, false);
    float s = r.scale, a[3], b[3];
    int wood = MgMaterial(m, "stock", 0x6A4020, 0.3f);
    int iron = MgMaterial(m, "barrel", 0x505860, 0.35f);
    // Stock and barrel are bound to this joint under "arm_r", so turning the arm aims the musket.
    // "weapon_start" lies on the barrel's line, half a unit beyond its end at -12.
    int wb = MgAddJoint(m, "musket", "arm_r", 7.6f * s, -6.0f * s, 0);
    MgAddJoint(m, "weapon_start", "musket", 7.6f * s, -6.0f * s, -12.5f * s);
    P(a, s, 7.0f, -7.2f, 2.5f);
    P(b, s, 8.2f, -4.8f, -2.0f);
    MgBox(m, wood, wb, a, b);
    P(a, s, 7.6f, -6.0f, -2.0f);
    P(b, s, 7.6f, -6.0f, -12.0f);
    MgCylinder(m, iron, wb, a, b, 0.7f * s);
    m.namedJoints = {"body", "weapon_start"};
    MgAddState(m, "idle", 24, 60, false, Idle(r));
    MgAddState(m, "walk", 16, 40, false, Walk(r));
    MgAddState(m, "hurt", 12, 45, true, Hurt(r));
    MgAddState(m, "death", 20, 50, true, Death(r));
    MgAddState(m, "aim", 12, 50, true,
               [r](float p, MgPose& q)
               {
                   float e = MgEase(p);
                   q.Rot(r.armR, 0.5f * e, 0, -0.2f * e);
                   q.Rot(r.body, 0, 0.15f * e, 0);
               });
    MgAddState(m, "fire", 8, 40, true,
               [r](float p, MgPose& q)
               {
                   // The factor 1 - p brings the recoil to 0 at p = 1, so the shot settles into
                   // the constant part: arm 0.5 and -0.2, body 0.15. "aim" turns by the same
                   // amounts, so change both states together or they no longer join.
                   float k = MgBump(p) * (1 - p);
                   q.Rot(r.armR, 0.5f + 0.6f * k, 0, -0.2f);
                   q.Rot(r.body, 0.25f * k, 0.15f, 0);
                   q.Move(r.base, 0, 0, 1.2f * r.scale * k);
               });
    MgAddState(m, "guard", 10, 45, true,
               [r](float p, MgPose& q)
               {
                   float e = MgEase(p);
                   q.Rot(r.armR, 1.3f * e, 0, -0.9f * e); // the musket across the body
                   q.Rot(r.armL, 1.3f * e, 0, 0.6f * e);
                   q.Move(r.base, 0, -1.2f * r.scale * e, 0);
               });
    return m;
}

MgModel ShroomPa()
{
    MgModel m;
    MgRig r = Shroom(m, "ShroomPa", 0x8B4513, 24.0f, true, 11.0f);
    float s = r.scale, a[3], rad[3];
    int mouth = MgMaterial(m, "mouth", 0x3A1020, 0.1f);
    P(a, s, 0, -3.4f, -7.4f);
    rad[0] = 3.2f * s, rad[1] = 1.6f * s, rad[2] = 0.8f * s;
    MgEllipsoid(m, mouth, r.body, a, rad, 6, 12);
    MgAddJoint(m, "mouth", "body", 0, -3.4f * s, -9.0f * s);
    // A moustache: he is the father of them all.
    int hair = MgMaterial(m, "moustache", 0xF5F0E0, 0.4f);
    // The halves are mirrored about x = 0. Each is centred 2.4 out with a half width of 2.6, so
    // they overlap by 0.2 past the middle and look like one piece.
    for (int side = -1; side <= 1; side += 2)
    {
        P(a, s, side * 2.4f, -1.6f, -7.6f);
        rad[0] = 2.6f * s, rad[1] = 0.9f * s, rad[2] = 0.9f * s;
        MgEllipsoid(m, hair, r.body, a, rad, 6, 10);
    }
    m.namedJoints = {"body", "mouth"};
    MgAddState(m, "stand", 24, 60, false, Idle(r));
    // This one repeats, at 0.6 of the full lean and puff, unlike the single spits of the other
    // enemies.
    MgAddState(m, "spitting", 12, 45, false, Spit(r, 0.6f));
    MgAddState(m, "walk", 16, 50, false, Walk(r));
    MgAddState(m, "charge", 12, 35, false,
               [r](float p, MgPose& q)
               {
                   MgMotionWalk(r, p, q, 1.5f);
                   q.Rot(r.body, -0.35f, 0, 0);
                   q.Rot(r.armL, -0.8f, 0, -0.3f);
                   q.Rot(r.armR, -0.8f, 0, 0.3f);
               });
    MgAddState(m, "spit_windup", 14, 50, true,
               [r](float p, MgPose& q)
               {
                   float e = MgEase(p);
                   q.Rot(r.body, 0.4f * e, 0, 0);
                   q.Move(r.cap, 0, 1.0f * r.scale * e, 0);
               });
    MgAddState(m, "dizzy", 24, 50, false, Dizzy(r));
    MgAddState(m, "hurt", 12, 45, true, Hurt(r));
    MgAddState(m, "death", 24, 50, true, Death(r));
    return m;
}

// Built without Shroom, because the body has its own colours instead of the stem's; kind, path,
// colour, cap and radius are therefore set here. The portrait colour is the body's, where Shroom
// takes the cap's.
MgModel CatterShroom()
{
    MgModel m;
    m.kind = "CatterShroom";
    m.path = "Models/Enemy/CatterShroom";
    m.colour = 0x6ABF3A;
    MgBlobLook look;
    look.body = 0x6ABF3A, look.belly = 0xE8F8C0, look.feet = 0x2E6A1A;
    look.halfHeight = 18.0f;
    look.angry = true;
    MgRig r = MgBuildBlob(m, look);
    float s = r.scale, a[3], rad[3];
    r.cap = MgAddJoint(m, "cap", "body", 0, 0, 0);
    AddCap(m, r, 0xC0392B, 8.0f, 3.4f);
    int mouth = MgMaterial(m, "mouth", 0x3A1020, 0.1f);
    P(a, s, 0, -3.6f, -7.2f);
    rad[0] = 2.6f * s, rad[1] = 1.8f * s, rad[2] = 0.8f * s;
    MgEllipsoid(m, mouth, r.body, a, rad, 6, 12);
    MgAddJoint(m, "mouth", "body", 0, -3.6f * s, -9.0f * s);
    // The segments of its long body behind the head, each on its own joint.
    int skin = MgMaterial(m, "skin", 0);
    int stripe = MgMaterial(m, "stripe", 0xF4D03F, 0.35f);
    int segs[3];
    for (int k = 0; k < 3; k++)
    {
        // Segments shrink towards the tail: z = 9, 16, 23 with radius 6.5, 5.6, 4.7. A centre at
        // -12 + rr rests each of them on the level -12. Half lengths of 0.85 * rr make neighbours
        // overlap: the first ends near 14.5, the second begins near 11.2.
        float z = 9.0f + 7.0f * k, rr = 6.5f - 0.9f * k;
        // Hung on "base" and not on "body", so the head can lean without swinging the tail.
        segs[k] = MgAddJoint(m, ("seg" + std::to_string(k + 1)).c_str(), "base", 0,
                             (-12.0f + rr) * s, z * s);
        P(a, s, 0, -12.0f + rr, z);
        rad[0] = rad[1] = rr * s, rad[2] = rr * 0.85f * s;
        MgEllipsoid(m, skin, segs[k], a, rad, 10, 16);
        // Centred 0.6 below the segment's top with a half height of 0.8, so the stripe stands 0.2
        // above the back.
        P(a, s, 0, -12.0f + 2.0f * rr - 0.6f, z);
        rad[0] = rr * 0.6f * s, rad[1] = 0.8f * s, rad[2] = rr * 0.5f * s;
        MgEllipsoid(m, stripe, segs[k], a, rad, 4, 10);
    }
    m.namedJoints = {"body", "mouth"};
    // It never walks a step; the radius also gives the reach of its field's burst (twice it),
    // which must clear the field round it.
    m.radius = 20.0f;
    // The shift of 0.2 per segment makes each one swing at a different moment, so the sway runs
    // along the tail.
    auto wiggle = [r, segs](float p, MgPose& q, float amount)
    {
        for (int k = 0; k < 3; k++)
            q.Move(segs[k], 1.2f * r.scale * amount * MgWave(p + 0.2f * k), 0, 0);
    };
    MgAddState(m, "idle", 24, 60, false,
               [r, wiggle](float p, MgPose& q) { MgMotionBreathe(r, p, q), wiggle(p, q, 0.5f); });
    // Spit returns a motion, which is called at once with the same p and q. It moves only body and
    // cap, so it does not disturb the segments' sway.
    MgAddState(m, "spit", 14, 45, true,
               [r, wiggle](float p, MgPose& q) { Spit(r, 1.0f)(p, q), wiggle(p, q, 0.3f); });
    MgAddState(m, "mucus_windup", 14, 50, true,
               [r](float p, MgPose& q)
               {
                   float e = MgEase(p);
                   q.Rot(r.body, 0.6f * e, 0, 0); // rearing back to throw upward
                   q.Move(r.body, 0, 1.5f * r.scale * e, 0);
               });
    MgAddState(m, "mucus_throw", 10, 40, true,
               [r](float p, MgPose& q)
               {
                   // Begins from the lean of 0.6 that "mucus_windup" builds up to, and loses it
                   // evenly as 1 - p runs out.
                   q.Rot(r.body, 0.6f * (1 - p) + 0.3f * MgBump(p), 0, 0);
                   q.Move(r.cap, 0, 1.5f * r.scale * MgBump(p), 0);
               });
    MgAddState(m, "spikes", 16, 45, true,
               [r, segs](float p, MgPose& q)
               {
                   float b = MgBump(p);
                   q.Move(r.base, 0, -1.5f * r.scale * b, 0);
                   // The segments hang on the base, so lifting them by the amount it sinks cancels
                   // out: the tail stays in place while the head presses down.
                   for (int k = 0; k < 3; k++) q.Move(segs[k], 0, 1.5f * r.scale * b, 0);
                   q.Rot(r.armL, 0, 0, -1.5f * b);
                   q.Rot(r.armR, 0, 0, 1.5f * b);
               });
    MgAddState(m, "stuck", 20, 50, false,
               [r](float p, MgPose& q)
               {
                   q.Rot(r.body, 0, 0, 0.25f * MgWave(p, 2));
                   q.Rot(r.armL, 0, 0, -1.8f - 0.4f * MgWave(p, 4));
                   q.Rot(r.armR, 0, 0, 1.8f + 0.4f * MgWave(p, 4));
               });
    MgAddState(m, "dig", 20, 50, true,
               [r, segs](float p, MgPose& q)
               {
                   float e = MgEase(p);
                   q.Move(r.base, 0, -20.0f * r.scale * e, 0); // into the ground
                   q.Rot(r.body, -0.6f * e, 0, 0);
                   for (int k = 0; k < 3; k++) q.Move(segs[k], 0, -20.0f * r.scale * e, 0);
               });
    MgAddState(m, "hurt", 12, 45, true, Hurt(r));
    MgAddState(m, "death", 24, 50, true, Death(r));
    return m;
}

// The tallest of the enemies, with a half width of its own. Its cap joint carries horns and no
// dome. "charge" leads into "throw" and "shower_call" into "shower_pose", so the end of one state
// and the start of the next have to be kept alike.
MgModel CorrupKiv()
{
    MgModel m;
    m.kind = "CorrupKiv";
    m.path = "Models/Enemy/CorrupKiv";
    m.colour = 0x4A2A6A;
    MgBlobLook look;
    look.body = 0x4A2A6A, look.belly = 0x9A70C0, look.feet = 0x1E0E30;
    look.halfHeight = 30.0f, look.halfWidth = 21.0f;
    look.angry = true;
    MgRig r = MgBuildBlob(m, look);
    float s = r.scale, a[3];
    r.cap = MgAddJoint(m, "cap", "body", 0, 0, 0);
    // Horns of a crown gone wrong.
    int horn = MgMaterial(m, "horns", 0xC02040, 0.5f);
    for (int side = -1; side <= 1; side += 2)
    {
        P(a, s, side * 3.6f, 6.0f, 0);
        MgCone(m, horn, r.cap, a, 1.4f * s, 5.0f * s, 8);
    }
    MgAddJoint(m, "r_palm", "arm_r", 7.6f * s, -7.2f * s, -1.0f * s);
    m.namedJoints = {"body", "r_palm"};
    m.radius = 16.0f;
    // Here p is how far the arms are up, from 0 to 1, and not the phase: callers pass MgEase(p)
    // while lifting and 1 to hold. both scales the left arm alone; at 1 it goes as high as the
    // right.
    auto raise = [r](float p, MgPose& q, float both)
    {
        q.Rot(r.armR, 0, 0, 2.6f * p);
        q.Rot(r.armL, 0, 0, -2.6f * p * both);
    };
    MgAddState(m, "dormant", 32, 80, false,
               [r](float p, MgPose& q)
               {
                   // Asleep, hunched, breathing slowly.
                   q.Move(r.body, 0, -1.0f * r.scale + 0.5f * r.scale * MgWave(p), 0);
                   q.Rot(r.body, -0.2f, 0, 0.04f * MgWave(p));
               });
    MgAddState(m, "meteor_call", 16, 50, true,
               [r, raise](float p, MgPose& q)
               { raise(MgEase(p), q, 1.0f), q.Rot(r.body, 0.3f * MgEase(p), 0, 0); });
    MgAddState(m, "idle", 24, 60, false, Idle(r));
    MgAddState(m, "charge", 16, 50, true,
               [r](float p, MgPose& q)
               {
                   q.Rot(r.armR, -0.6f * MgEase(p), 0, 1.8f * MgEase(p));
                   q.Rot(r.body, 0.1f, 0.3f * MgEase(p), 0.05f * MgWave(p, 4));
               });
    MgAddState(m, "throw", 10, 40, true,
               [r](float p, MgPose& q)
               {
                   float e = MgEase(p);
                   // At e = 0 this is the pose "charge" builds up to, with the arm at -0.6 and
                   // 1.8. At e = 1 the arm has swung to 1.4 around x and its sideways lift is
                   // gone.
                   q.Rot(r.armR, -0.6f + 2.0f * e, 0, 1.8f * (1 - e));
                   q.Rot(r.body, 0.1f - 0.4f * MgBump(p), 0.3f * (1 - e), 0);
               });
    MgAddState(m, "shower_call", 14, 50, true,
               [r, raise](float p, MgPose& q)
               { raise(MgEase(p), q, 1.0f), q.Move(r.base, 0, 3.0f * r.scale * MgBump(p), 0); });
    MgAddState(m, "shower_pose", 16, 50, false,
               [r, raise](float p, MgPose& q)
               { raise(1.0f, q, 1.0f), q.Rot(r.body, 0, 0.2f * MgWave(p), 0); });
    MgAddState(m, "hurt", 12, 45, true, Hurt(r));
    MgAddState(m, "death", 30, 50, true, Death(r));
    return m;
}
// The box around the model as it stands, rounded up to half units: symmetric in y about
// the centre, the feet on its floor.
void FitBox(MgModel& m)
{
    // Starting from 0 keeps the origin inside the box, so lo is never above 0 and hi never below
    // it; a model without vertices gets a box of size zero.
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (const MgVertex& v : m.vertices)
        for (int a = 0; a < 3; a++)
            lo[a] = std::fmin(lo[a], v.pos[a]), hi[a] = std::fmax(hi[a], v.pos[a]);
    // For example, 7.3 becomes ceil(14.6) / 2 = 7.5.
    auto up = [](float v) { return std::ceil(v * 2.0f) / 2.0f; };
    // The wider side serves for both, so a weapon held in one hand widens the box on the other
    // side too.
    float w = up(std::fmax(-lo[0], hi[0]));
    m.boxMin[0] = -w, m.boxMax[0] = w;
    m.boxMin[2] = -up(-lo[2]), m.boxMax[2] = up(hi[2]);
    // With 10 in front, a back of 8 is under 15 and becomes 10, while a tail reaching 27 keeps its
    // length.
    if (m.boxMax[2] < -m.boxMin[2] * 1.5f) m.boxMax[2] = -m.boxMin[2]; // round ones: symmetric
    // The top mirrors the lowest point and is not rounded; hi[1] plays no part, so a cap or horns
    // may stand out above the box.
    m.boxMin[1] = lo[1], m.boxMax[1] = -lo[1];
}
} // namespace

// The builders return models with shapes, joints and states; box and keys are filled in here for
// the whole list. The box is measured on the vertices at rest, so no motion widens it, and the
// keys need the states to be complete.
std::vector<MgModel> MgBuildEnemies()
{
    std::vector<MgModel> out = {ZudodAzid(), ShroomGuard(),  ShroomShooter(),
                                FungaSpy(),  FungaSmug(),    FungaMusketeer(),
                                ShroomPa(),  CatterShroom(), CorrupKiv()};
    for (MgModel& m : out)
    {
        FitBox(m);
        MgBakeKeys(m);
    }
    return out;
}
