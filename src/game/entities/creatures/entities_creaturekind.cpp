// What the files of creature kinds share: the end of a state, the current
// creature, their looping sounds and beams.
#include "game/entities/creatures/creaturekind.h"
#include "game/world/world.h"
#include "gfx/scene/instance.h"
#include "sys/audio/sysaudio.h"

bool KindStateEnded(const Creature* c)
{
    ModelInstance* inst = c->GetModel();
    return inst && InstanceIsStateEnd(inst);
}

double KindStateLength(const Creature* c)
{
    const ModelInstance* inst = c->GetModel();
    if (!inst || !inst->stateCount || !(inst->speed > 0)) return -1;
    const AnimState& st = inst->states[inst->state];
    if (!(st.delay > 0)) return 0;
    return (double)(st.last - st.first + 1) * st.delay / inst->speed;
}

bool KindIsCurrent(const Entity* e)
{
    return CurrentWorld && ObjectIDEqual(CurrentWorld->GetCurrent(), e->GetHandle());
}

void KindStopSound(uint32_t* channel)
{
    if (*channel) SysAudioChannelStop(*channel);
    *channel = 0;
}

void KindEndBeam(ObjectID* beam, uint32_t* channel)
{
    if (Entity* e = IDPoolGet<Entity>(*beam)) e->flags |= EF_DEAD;
    *beam = NULL_OBJECTID;
    KindStopSound(channel);
}
