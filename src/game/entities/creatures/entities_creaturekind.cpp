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
