// The World's creature factory: player creatures made by kind name, for the
// map's creatures, the profile's team, a dropped baby and the scripts.
#include "game/entities/kinds_leap.h"
#include "game/entities/kinds_push.h"
#include "game/entities/kinds_reach.h"
#include "game/entities/kivkiv.h"
#include "game/world/world.h"
#include "platform/core/ini.h"

// The class of each kind.
static KivKiv* _MakeKind(int kind)
{
    switch (kind)
    {
        case KIVKIV_CAPTAIN: return new CaptainKivKiv();
        case KIVKIV_TUG: return new KivKivTug();
        case KIVKIV_TINKER: return new TinkerKiv();
        case KIVKIV_TRAMPLE: return new KivKivTrample();
        case KIVKIV_HOP: return new HopKivHop();
        case KIVKIV_FROST: return new FrostKiv();
        case KIVKIV_PARA: return new ParaKivKiv();
        case KIVKIV_LOOP: return new LoopKivLoop();
        case KIVKIV_KEYKEY: return new KeyKeyKiv();
        case KIVKIV_CHI: return new ChiKiv();
        case KIVKIV_VATAR: return new KivVatar();
        case KIVKIV_BABY: return new BabyKivKiv();
    }
    return nullptr;
}

Creature* World::SpawnKivKiv(const char* kindName, const vec3& position, const char* dataName)
{
    int kind = KivKivTypeByName(kindName);
    if (kind < 0) return nullptr;
    KivKiv* k = _MakeKind(kind);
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
