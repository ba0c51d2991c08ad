// The World's creature factory: player creatures made by kind name, for the
// map's creatures, the profile's team, a dropped baby and the scripts.
#include "game/entities/creatures/kivkiv.h"
#include "game/world/world.h"
#include "platform/core/ini.h"

Creature* World::SpawnKivKiv(const char* kindName, const vec3& position, const char* dataName)
{
    int kind = KivKivTypeByName(kindName);
    if (kind < 0) return nullptr;
    KivKiv* k = KivKivTypeMake(kind);
    if (!k) return nullptr;
    k->name = kindName;
    if (k->Load(dataName && *dataName ? dataName : kindName) != 1)
    {
        delete k;
        return nullptr;
    }
    k->SetPosition(position);
    // Where it came from is where a baby goes back to.
    k->home = position;
    return k;
}

void World::SpawnTeam()
{
    if (profile)
        for (int kind = 0; kind < KIVKIV_TYPE_COUNT; ++kind)
        {
            const char* name = KivKivTypeName(kind);
            vec3 at;
            if (IniGetInt(profile, "KivKiv", name) != 1) continue;
            ObjectID there = EntityFind(name);
            if (IDPoolGetObject(&there)) continue;
            if (!GetTarget(name, &at)) continue;
            // The team the profile names is the player's team.
            if (Creature* c = SpawnKivKiv(name, at, nullptr)) AddToPlayList(c->GetHandle());
        }
    EntityAvailabilityAllLists(profile);
}
