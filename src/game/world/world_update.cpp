// A frame of the World: gravity, camera, scenes, the entities, the physics,
// the effects and the listener in a fixed order; and its drawing.
#include "game/entity/entity.h"
#include "game/flow/menucalls.h"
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

int World::Update()
{
    if (flags & WF_PAUSED) return 1;
    if (!(flags & WF_NOINPUT)) ClockUpdate(&levelClock);
    EntityGravity();
    view.Update();
    bool scene = SceneUpdate();
    if (scene)
        view.SetListener();
    else if (IsPlayListEmpty())
    {
        // Game over; the reached goal that holds it back joins with the head-up display.
        // Shown only when it was made: without its file, showing would open again whatever
        // menu lies idle on the stack (the title, or the pause menu), every frame.
        if (!GameMenuIsAvailable("menu_gameover") && GameMenuActivate("menu_gameover"))
            GameMenuShowTop(true);
    }
    // The player's control of the current creature, its air control and the listener at it
    // come with the creatures.
    EntityUpdateAll();
    EntityPhysicsStep(level);
    if (!runningScene) view.ClipToMap(level);
    // The victory check joins with the head-up display and the stages.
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
    InstanceAnimateAll();
    FXUpdateAll();
    if (!(StartupFlags & FLAG_NOAUDIO)) SysAudioApply3D();
    MapLoadPending();
    return 1;
}

int World::Display()
{
    view.Apply();
    SkyBoxRender();
    if (level) QBSPRender(level, view.camera);
    InstanceRenderAll();
    EntityDrawShadows();
    FXRenderAll();
    GFXBeginSprite();
    // The head-up display draws here, before the images and the dialogs.
    for (const std::vector<ObjectID>* list : {&images, &dialogs})
        for (const ObjectID& id : *list)
            if (Overlay* o = IDPoolGet<Overlay>(id)) o->Draw();
    GFXEndSprite();
    return 1;
}
