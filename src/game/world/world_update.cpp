// A frame of the World: gravity, camera, scenes, the entities, the physics,
// the effects and the listener in a fixed order; and its drawing.
#include <algorithm>
#include <cmath>

#include "game/entities/creatures/creature.h"
#include "game/entity/entity.h"
#include "game/entity/playerinput.h"
#include "game/slots/menucalls.h"
#include "game/stage/stage.h"
#include "game/world/overlay.h"
#include "game/world/world.h"
#include "game/world/world_local.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx.h"
#include "gfx/level/skybox/skybox.h"
#include "gfx/scene/instance.h"
#include "platform/audio/audio.h"
#include "platform/core/config.h"
#include "sys/audio/sysaudio.h"
#include "sys/d3dx/d3dxmath.h"

// The player creature in a slot, or null: gone, or not a creature.
static Creature* _Controlled(const ObjectID& id)
{
    Creature* c = IDPoolGet<Creature>(id);
    return c && c->type == ENTITY_KIVKIV ? c : nullptr;
}

// The turn of the creature's model about the vertical; from its facing without a model.
static float _Yaw(const Creature* c)
{
    if (ModelInstance* inst = c->GetModel())
    {
        float r[3];
        InstanceGetRotation(inst, r);
        return r[1];
    }
    const vec3 d = c->GetDirection();
    return atan2f(-d.x, -d.z);
}

// The camera offset turned by the creature's yaw.
static vec3 _TurnedBy(const vec3& v, float yaw, const D9Matrix* before)
{
    D9Matrix m, r;
    D9XMatrixRotationY(&r, yaw);
    if (before)
        D9XMatrixMultiply(&m, before, &r);
    else
        m = r;
    vec3 out;
    D9XVec3TransformNormal(&out, &v, &m);
    return out;
}

// The player's steering of the current creature and the camera behind it.
static void _WorldControl(World* w, Creature* c)
{
    const float pi3 = 1.0471976f;
    const PlayerInput& in = PlayerInputGet();
    if (!(w->flags & WF_NOINPUT))
    {
        // The selection marker shows over the newly selected creature.
        if (in.IsReleased(INPUT_C))
        {
            w->SelectPrev();
            w->hud.SetMarker(w->GetCurrent());
        }
        else if (in.IsReleased(INPUT_D))
        {
            w->SelectNext();
            w->hud.SetMarker(w->GetCurrent());
        }
        if (in.IsDown(INPUT_B))
        {
            // Orbit: the creature stands while the camera goes round it.
            vec3 offset = w->defaultCameraDir;
            offset.y = 0;
            float step = (float)ScaleByFrameTime(w->viewSpeed);
            if (in.IsDown(INPUT_UP))
                w->orbitPitch = std::min(w->orbitPitch + step, pi3);
            else if (in.IsDown(INPUT_DOWN))
                w->orbitPitch = std::max(w->orbitPitch - step, -pi3);
            if (in.IsDown(INPUT_LEFT))
                w->orbitYaw += step;
            else if (in.IsDown(INPUT_RIGHT))
                w->orbitYaw -= step;
            // A default direction straight up or down has no way round the creature: the
            // camera keeps the offset it had.
            if (sqrtf(offset.x * offset.x + offset.z * offset.z) > 1e-4f)
            {
                D9Matrix ypr;
                D9XMatrixRotationYawPitchRoll(&ypr, w->orbitYaw, w->orbitPitch, 0);
                vec3 turned = _TurnedBy(offset, _Yaw(c), &ypr);
                D9XVec3Normalize(&w->cameraOffset, &turned);
            }
        }
        else
        {
            if (in.IsDoubleTapped(INPUT_UP))
            {
                c->flags |= EF_RUN;
                if (ModelInstance* inst = c->GetModel()) InstanceSetSpeed(inst, RunScale);
            }
            else if (in.IsReleased(INPUT_UP))
            {
                c->flags &= ~EF_RUN;
                if (ModelInstance* inst = c->GetModel()) InstanceSetSpeed(inst, 1.0);
            }
            w->orbitPitch = w->orbitYaw = 0;
            int s = c->GetState();
            if (!(c->flags & EF_NOTURN))
            {
                if (in.IsDown(INPUT_E))
                    c->StrafeByInput();
                else
                    c->TurnByInput();
            }
            // In the air the creature neither walks nor acts.
            if (s != CREATURE_STATE_AIR)
            {
                c->MoveByInput();
                if (in.IsDown(INPUT_A))
                    c->OnMessage(MSG_ACTION, 1, 0);
                else if (in.IsReleased(INPUT_A))
                    c->OnMessage(MSG_ACTION, 2, 0);
            }
            w->cameraOffset = _TurnedBy(w->defaultCameraDir, _Yaw(c), nullptr);
        }
    }
}

// The player's camera behind the creature it follows, this frame; cut: at once where it rests;
// another creature than on the frame before: a glide over to it.
static void _WorldFollow(World* w, Creature* c, bool cut)
{
    const ObjectID id = c->GetHandle();
    const bool another = !ObjectIDEqual(id, w->viewFollowed);
    w->viewFollowed = id;
    const vec3 facing = _TurnedBy({0, 0, -1}, _Yaw(c), nullptr);
    WorldViewFollow(w->view, w->level, c, facing, w->cameraOffset, w->viewDistance, FrameDelta, cut,
                    another && !cut);
}

void World::ViewBehind()
{
    Creature* c = _Controlled(GetCurrent());
    if (!c) return;
    orbitPitch = orbitYaw = 0;
    cameraOffset = _TurnedBy(defaultCameraDir, _Yaw(c), nullptr);
    _WorldFollow(this, c, true);
}

int World::Update()
{
    // The player's actions, read once for the whole frame before anything acts on them.
    _WorldReadFrameInput();
    // The level clock stands still while the game is paused or the player has no control, its
    // running second with it: a title card read for a minute adds nothing once play begins.
    if (flags & (WF_PAUSED | WF_NOINPUT))
    {
        if (levelClockHeld < 0) levelClockHeld = TimerElapsed(&levelClock.timer);
        TimerResetTo(&levelClock.timer, levelClockHeld);
    }
    else
    {
        levelClockHeld = -1;
        ClockUpdate(&levelClock);
    }
    if (flags & WF_PAUSED) return 1;
    EntityGravity();
    view.Update();
    bool scene = SceneUpdate();
    // The creature under control this frame; none while a scene runs or the team is gone.
    ObjectID controlled = NULL_OBJECTID;
    if (scene)
    {
        // The scene has the camera; when it ends, the player's is behind the creature at once.
        view.following = false;
        view.SetListener();
    }
    else if (IsPlayListEmpty())
    {
        // Game over, once a level, unless the last creature reached the level's goal. Shown
        // only when it was made: without its file, showing would open whatever menu lies idle
        // on the stack (the title, or the pause menu).
        if (!gameOverShown && !GameMenuIsAvailable("menu_gameover") && !hud.IsGoalReached())
        {
            gameOverShown = true;
            if (GameMenuActivate("menu_gameover")) GameMenuShowTop(true);
        }
    }
    else
    {
        // Bounded: a slot may hold a live entity that is no creature to steer.
        for (int i = 0; i < WORLD_PLAYLIST_SIZE && !_Controlled(GetCurrent()); ++i) SelectNext();
        if (Creature* c = _Controlled(GetCurrent()))
        {
            controlled = GetCurrent();
            _WorldControl(this, c);
        }
    }
    EntityUpdateAll();
    // Air control, also without input. The creature is looked up again: the entities' update
    // may have deleted it.
    if (Creature* c = _Controlled(controlled); c && c->GetVelocity().y > 0)
    {
        if (PlayerInputGet().IsDown(INPUT_UP))
            c->MoveForward(1.0f);
        else if (PlayerInputGet().IsDown(INPUT_DOWN))
            c->MoveForward(-1.0f);
    }
    hud.SetGoalBonus(EntityGoalCount());
    EntityPhysicsStep(level);
    if (!runningScene)
    {
        // The camera follows the creature chosen now, also on the frame a press chose it, and
        // on the frame a scene ended it is behind it at once.
        Creature* followed = _Controlled(GetCurrent());
        if (!followed) followed = _Controlled(controlled);
        if (followed)
            _WorldFollow(this, followed, false);
        else
        {
            view.following = false;
            WorldViewClip(view, level);
        }
    }
    // Victory, once a level: the record and the completion are written here, and the screen
    // is shown only when it was made (as the game over).
    if (!victoryShown && !GameMenuIsAvailable("menu_victory") && hud.IsGoalReached())
    {
        victoryShown = true;
        EntityVictoryAnimAll();
        if (GameMenuActivate("menu_victory")) GameMenuShowTop(true);
        StageSaveRecord(profile, stage, levelIndex);
        StageCompleteLevel(profile, stage, levelIndex);
    }
    _WorldUpdateCorpses(this);
    // Images, then dialogs; one may delete itself (or another) while it updates, so each
    // handle is resolved at its turn over a copy of the list.
    for (std::vector<ObjectID>* list : {&images, &dialogs})
    {
        const std::vector<ObjectID> turn = *list;
        for (const ObjectID& id : turn)
            if (Overlay* o = IDPoolGet<Overlay>(id)) o->Update();
        std::erase_if(*list, [](const ObjectID& id) { return !IDPoolGetObject(&id); });
    }
    // Emitters with nothing more to play are dropped and deleted.
    std::erase_if(sounds,
                  [](const ObjectID& id)
                  {
                      AmbientSound* s = IDPoolGet<AmbientSound>(id);
                      if (s && !s->IsRemovable()) return false;
                      delete s;
                      return true;
                  });
    hud.Update();
    InstanceAnimateAll();
    FXUpdateAll();
    if (!(StartupFlags & FLAG_NOAUDIO))
    {
        // The listener at the creature under control, in audio space (z negated).
        if (Creature* c = _Controlled(controlled))
        {
            const vec3 p = c->GetPosition(), d = c->GetDirection();
            SysAudioVector pos = {p.x, p.y, -p.z}, front = {d.x, d.y, -d.z}, top = {0, 1, 0};
            SysAudioSet3DPosition(&pos, nullptr, &front, &top);
        }
        SysAudioApply3D();
    }
    MapLoadPending();
    return 1;
}

// While the eye is close behind the creature it follows, the creature is drawn see-through, so
// that the player sees the way ahead through it; its own materials back after the drawing.
static const float kSeeThrough = 0.35f;

int World::Display()
{
    view.Apply();
    SkyBoxRender();
    if (level) QBSPRender(level, view.camera);
    ModelInstance* close = nullptr;
    std::vector<MeshMaterial> kept;
    if (view.following && view.closeUp && !runningScene)
        if (Creature* c = _Controlled(viewFollowed)) close = c->GetModel();
    if (close)
    {
        kept.resize(InstanceGetMaterialCount(close));
        for (uint32_t i = 0; i < kept.size(); ++i)
        {
            InstanceGetMaterial(close, (int)i, &kept[i]);
            MeshMaterial m = kept[i];
            m.Diffuse.a *= kSeeThrough;
            InstanceSetMaterial(close, (int)i, &m);
        }
    }
    InstanceRenderAll();
    for (uint32_t i = 0; i < kept.size(); ++i) InstanceSetMaterial(close, (int)i, &kept[i]);
    EntityDrawShadows();
    FXRenderAll();
    GFXBeginSprite();
    hud.Display(playList, WORLD_PLAYLIST_SIZE, currentSlot);
    for (const std::vector<ObjectID>* list : {&images, &dialogs})
        for (const ObjectID& id : *list)
            if (Overlay* o = IDPoolGet<Overlay>(id)) o->Draw();
    GFXEndSprite();
    return 1;
}
