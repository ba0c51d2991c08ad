// The camera as a player sees it, checked on any frame of play: the eye in no
// solid (the level's drawn walls, the brush models, the boxes of solid map
// objects and creatures), and the creature under control on screen and not
// filling it.
#pragma once
#include "game/entities/creatures/creature.h"
#include "game/entity/entity.h"
#include "game/world/world.h"
#include "gfx/level/camera.h"
#include "gfx/level/qbsp/qbsp.h"
#include "sys/d3dx/d3dxmath.h"

#include <algorithm>
#include <cstdio>
#include <string>

// The share of the frame's height that the current creature's box takes as the drawn camera
// sees it (45 degrees, frameW x frameH); -1 when a corner lies behind the near plane. onScreen,
// when asked: the box's middle is in front of the eye and inside the frame.
inline float CameraCreatureShare(World* w, int frameW, int frameH, bool* onScreen = nullptr)
{
    if (onScreen) *onScreen = false;
    Creature* c = w ? IDPoolGet<Creature>(w->GetCurrent()) : nullptr;
    if (!c || !w->view.camera || frameW <= 0 || frameH <= 0) return -1;
    const D9Vector3 eye = w->view.camera->eye, at = w->view.camera->target, up = {0, 1, 0};
    D9Matrix view, proj, vp;
    D9XMatrixLookAtRH(&view, &eye, &at, &up);
    D9XMatrixPerspectiveFovRH(&proj, 0.7853982f, (float)frameW / (float)frameH, 1.0f, 10000.0f);
    D9XMatrixMultiply(&vp, &view, &proj);
    const vec3 p = c->GetPosition();
    const D9Vector3 middle = {p.x + (c->box.min[0] + c->box.max[0]) / 2,
                              p.y + (c->box.min[1] + c->box.max[1]) / 2,
                              p.z + (c->box.min[2] + c->box.max[2]) / 2};
    D9Vector4 q;
    D9XVec3Transform(&q, &middle, &vp);
    if (onScreen) *onScreen = q.w >= 1.0f && q.x >= -q.w && q.x <= q.w && q.y >= -q.w && q.y <= q.w;
    float lo = 1e30f, hi = -1e30f;
    for (int k = 0; k < 8; ++k)
    {
        const D9Vector3 corner = {p.x + (k & 1 ? c->box.max[0] : c->box.min[0]),
                                  p.y + (k & 2 ? c->box.max[1] : c->box.min[1]),
                                  p.z + (k & 4 ? c->box.max[2] : c->box.min[2])};
        D9XVec3Transform(&q, &corner, &vp);
        if (q.w < 1.0f) return -1;
        lo = std::min(lo, q.y / q.w);
        hi = std::max(hi, q.y / q.w);
    }
    // Clip space spans 2 from the bottom of the frame to its top.
    return (hi - lo) / 2;
}

// Why the frame the camera shows is wrong, or "" when it is right: the eye in no solid (nor
// behind a drawn wall from the point it looks at) and the creature under control on screen, no
// taller than half the frame. The eye is the one drawn (the renderer's camera, as the World left
// it); the frame is frameW x frameH pixels seen with the game's 45 degree field of view. Nothing is
// checked while a scene flies the camera or when no creature is under control.
inline std::string CameraCheckFrame(World* w, int frameW, int frameH)
{
    if (!w || !w->level || !w->view.camera || w->runningScene || frameW <= 0 || frameH <= 0)
        return "";
    Creature* c = IDPoolGet<Creature>(w->GetCurrent());
    if (!c || c->type != ENTITY_KIVKIV) return "";
    const vec3 eye = w->view.camera->eye;
    char where[96];
    snprintf(where, sizeof where, " (eye %.1f %.1f %.1f)", eye.x, eye.y, eye.z);
    // A drawn wall or brush model met on the way from the point looked at to the eye with the
    // near plane round it (1 unit): the eye is in it or behind it. Walls whose texture did not
    // load (invisible clip brushes) are not seen, and may hold the eye.
    const vec3 at = w->view.camera->target;
    const vec3 nearMin = {-1, -1, -1}, nearMax = {1, 1, 1};
    HitRecord h;
    QBSPTrace(w->level, &nearMin, &nearMax, &at, &eye, &h, 1.0f);
    if (h.fraction < 1.0f && QBSPGetTexture(w->level, h.surface))
        return std::string("the eye is in a wall or behind one") + where;
    for (int m = 1; m < QBSPModelCount(w->level); ++m)
        if (QBSPTraceModel(w->level, m, &nearMin, &nearMax, &at, &eye, &h, 1.0f) &&
            QBSPGetTexture(w->level, h.surface))
            return "the eye is in brush model " + std::to_string(m) + " or behind it" + where;
    // In the box of a solid entity, the creature under control too.
    for (const ObjectID& id : EntityListHandles())
    {
        Entity* e = IDPoolGet<Entity>(id);
        if (!e || e->type < ENTITY_OBJECT || (e->flags & (EF_NONSOLID | EF_DEAD)) ||
            e->box.brushModel > 0)
            continue;
        const vec3 p = e->GetPosition();
        bool inside = true;
        for (int i = 0; i < 3; ++i)
            inside = inside && (&eye.x)[i] > (&p.x)[i] + e->box.min[i] - 1 &&
                     (&eye.x)[i] < (&p.x)[i] + e->box.max[i] + 1;
        if (inside) return "the eye is in the box of " + e->name + where;
    }
    // The creature's box projected: in front of the near plane, its middle on screen and its
    // height on screen at most half the frame's.
    bool onScreen = false;
    const float share = CameraCreatureShare(w, frameW, frameH, &onScreen);
    if (!onScreen) return "the creature is off screen" + std::string(where);
    // So close that the creature is drawn see-through, it may fill the frame.
    if (w->view.closeUp) return "";
    if (share < 0) return "the creature reaches behind the eye" + std::string(where);
    if (share > 0.5f)
    {
        char size[48];
        snprintf(size, sizeof size, " (%.0f%% of the frame)", share * 100);
        return "the creature fills the frame" + std::string(size) + where;
    }
    return "";
}
