// The Steak and its loader.
#include "game/entities/mapobjects/steak.h"

// Makes a steak that answers gravity with 0 and every other message with 1, carries
// EF_NOMAPCOLLIDE and is set up from the common keys alone.
Steak::Steak() : MapObject(MAPOBJECT_STEAK)
{
    flags |= EF_NOMAPCOLLIDE;
}

int Steak::OnMessage(int msg, intptr_t, intptr_t)
{
    return msg == MSG_GRAVITY ? 0 : 1;
}

const char* Steak::GetSubTypeName()
{
    return "steak";
}

void WorldEntityReadSteak(World*, const EntityDef*, SteakSettings* out)
{
    *out = SteakSettings();
}

int WorldEntityLoadSteak(World* world, QBSP* level, const EntityDef* def)
{
    SteakSettings settings;
    WorldEntityReadSteak(world, def, &settings);
    WorldEntityLoadCommon(world, level, def, new Steak());
    return 1;
}
