// The two small timed effects that outlive an entity's model: the corpse of a
// dead creature and the exit of a creature leaving through a goal.
#include <algorithm>

#include "game/entity/entity.h"
#include "game/world/world.h"
#include "gfx/scene/instance.h"
#include "platform/core/errorlog.h"

Corpse::Corpse(Entity* creature, int deathState)
{
    ModelInstance* inst = creature ? creature->GetModel() : nullptr;
    TimerInit(&timer, 2000);
    if (!inst)
    {
        ErrorLogAdd("Corpse", "Unable to create object");
        return;
    }
    model = InstanceAddRef(inst);
    InstanceMoveToBack(model);
    InstanceSetState(model, deathState);
    InstanceSetPlayOnce(model, true);
}

Corpse::~Corpse()
{
    if (model) InstanceRelease(&model);
}

bool Corpse::Update()
{
    if (!model) return true;
    if (!fading)
    {
        // The end of the death state is looked at first: the timer restarts when it is asked
        // and has run out, so asking it first would put the fade off by another period.
        if (InstanceIsStateEnd(model) && TimerExpired(&timer))
        {
            fading = true;
            TimerInit(&timer, 4500);
        }
        return false;
    }
    double t = std::min(1.0, TimerElapsed(&timer) / 4500.0);
    InstanceSetAlpha(model, (float)(1.0 - t));
    const float up[3] = {0, (float)ScaleByFrameTime(riseSpeed), 0};
    InstanceSetPosition(model, up, true);
    return t >= 1.0;
}

ExitObj::ExitObj(ModelInstance* instance, int firstState, int exit) : exitState(exit)
{
    TimerInit(&timer, 2500);
    if (!instance)
    {
        ErrorLogAdd("ExitObj", "Unable to create object");
        return;
    }
    model = InstanceAddRef(instance);
    InstanceMoveToBack(model);
    InstanceSetState(model, firstState);
}

ExitObj::~ExitObj()
{
    if (model) InstanceRelease(&model);
}

bool ExitObj::Update()
{
    if (!model) return true;
    int state = InstanceGetState(model);
    if (state != exitState)
    {
        if (InstanceIsStateEnd(model))
        {
            InstanceSetState(model, exitState);
            TimerInit(&timer, 2500);
        }
        return false;
    }
    double t = std::min(1.0, TimerElapsed(&timer) / 2500.0);
    InstanceSetAlpha(model, (float)(1.0 - t));
    const float up[3] = {0, (float)ScaleByFrameTime(riseSpeed), 0};
    InstanceSetPosition(model, up, true);
    const float spin[3] = {0, (float)ScaleByFrameTime(spinSpeed), 0};
    InstanceSetRotation(model, spin, true);
    return t >= 1.0;
}

void World::AddCorpse(Entity* creature, int deathState)
{
    corpses.push_back(new Corpse(creature, deathState));
}

void World::AddExitObj(ModelInstance* instance, int firstState, int exitState)
{
    exits.push_back(new ExitObj(instance, firstState, exitState));
}

// Updates each; the finished ones are deleted and unlinked.
template <class T> static void _UpdateAll(std::vector<T*>& list)
{
    std::erase_if(list,
                  [](T* item)
                  {
                      if (!item->Update()) return false;
                      delete item;
                      return true;
                  });
}

void _WorldUpdateCorpses(World* world)
{
    _UpdateAll(world->corpses);
    _UpdateAll(world->exits);
}

void _WorldClearCorpses(World* world)
{
    for (Corpse* c : world->corpses) delete c;
    for (ExitObj* x : world->exits) delete x;
    world->corpses.clear();
    world->exits.clear();
}
