// Game commands on entities by name, on creatures and on the player's team:
// lookups, path followers, animation states, facing, damage, teleports, the
// play list and the carried baby.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "frontend/script_commands/gamecmd_local.h"
#include "game/entities/creatures/creature.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/mapobjects/movers.h"
#include "game/entity/entity.h"
#include "game/world/world.h"
#include "gfx/scene/instance.h"
#include "platform/core/errorlog.h"

// The follower slot a path command acts on: a Platform's or a Doodad's own (with doodads
// only where asked), a creature's; null for every other entity.
static WaypointSlot* _GameWaypointSlot(Entity* e, bool doodads)
{
    if (!e) return nullptr;
    if (Platform* p = IDPoolGet<Platform>(e->GetHandle())) return &p->path;
    if (Doodad* d = IDPoolGet<Doodad>(e->GetHandle())) return doodads ? &d->path : nullptr;
    if (Creature* c = IDPoolGet<Creature>(e->GetHandle())) return &c->path;
    return nullptr;
}

void _CmdEntityAvailable(void*, ScriptArgs* args)
{
    if (int32_t* out = _GameOutInt(args, 1)) *out = _GameFindBoth(_GameArgText(args, 0)) ? 1 : 0;
}

void _CmdEntityGetTypeName(void*, ScriptArgs* args)
{
    Entity* e = _GameFindBoth(_GameArgText(args, 0));
    std::string* out = _GameOutText(args, 1);
    const char* name = e ? e->GetTypeName() : nullptr;
    if (out && name) *out = name;
}

void _CmdEntityGetSubTypeName(void*, ScriptArgs* args)
{
    Entity* e = _GameFindBoth(_GameArgText(args, 0));
    std::string* out = _GameOutText(args, 1);
    const char* name = e ? e->GetSubTypeName() : nullptr;
    if (out && name) *out = name;
}

void _CmdEntityPollDeath(void*, ScriptArgs* args)
{
    if (Entity* e = _GameFindMain(_GameArgText(args, 0))) e->flags |= EF_DEAD;
}

void _CmdEntitySetWp(void*, ScriptArgs* args)
{
    Entity* e = _GameFindBoth(_GameArgText(args, 0));
    if (!e || !CurrentWorld) return;
    WaypointSlot* slot = _GameWaypointSlot(e, true);
    if (!slot) return;
    // A name that matches no path keeps the follower there.
    slot->Follow(CurrentWorld->FindWaypointPath(_GameArgText(args, 1)));
    if (!slot->follower) return;
    slot->follower->mode = WaypointModeByName(_GameArgText(args, 2));
    slot->follower->backward = _GameArgInt(args, 3) != 0;
}

void _CmdEntityIsWpDone(void*, ScriptArgs* args)
{
    int32_t* out = _GameOutInt(args, 1);
    if (!out) return;
    Entity* e = _GameFindBoth(_GameArgText(args, 0));
    // Doodads are never waited for: only Platforms and creatures answer from their path.
    WaypointSlot* slot = _GameWaypointSlot(e, false);
    WaypointFollower* f = slot ? slot->follower : nullptr;
    if (!f)
    {
        *out = 1;
        return;
    }
    vec3 point = e->position;
    f->GetPoint(&point);
    bool onPoint = e->position.x == point.x && e->position.y == point.y && e->position.z == point.z;
    *out = !f->IsDone() && !onPoint ? 0 : 1;
}

void _CmdEntitySetObjState(void*, ScriptArgs* args)
{
    Entity* e = _GameFindBoth(_GameArgText(args, 0));
    if (ModelInstance* m = e ? e->GetModel() : nullptr) InstanceSetState(m, _GameArgInt(args, 1));
}

void _CmdEntityIsObjStateEnd(void*, ScriptArgs* args)
{
    Entity* e = _GameFindBoth(_GameArgText(args, 0));
    ModelInstance* m = e ? e->GetModel() : nullptr;
    int32_t* out = _GameOutInt(args, 1);
    if (m && out) *out = InstanceIsStateEnd(m) ? 1 : 0;
}

void _CmdEntitySetDir(void*, ScriptArgs* args)
{
    Entity* e = _GameFindBoth(_GameArgText(args, 0));
    vec3 at;
    if (!e || !CurrentWorld || !CurrentWorld->GetTarget(_GameArgText(args, 1), &at)) return;
    vec3 d = {at.x - e->position.x, at.y - e->position.y, at.z - e->position.z};
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A target on the entity's own place gives no way to face.
    if (!(length > 0) || !std::isfinite(length)) return;
    e->SetDirection({d.x / length, d.y / length, d.z / length});
}

void _CmdEntitySetBehavior(void*, ScriptArgs* args)
{
    Entity* e = _GameFindBoth(_GameArgText(args, 0));
    if (e && CurrentWorld) e->OnMessage(MSG_BEHAVIOR, _GameArgInt(args, 1), 0);
}

// A Kiv-Kiv or an enemy of the entity list by name, null for anything else.
static Creature* _GameFindCreature(const char* name)
{
    return IDPoolGet<Creature>(EntityFind(name));
}

void _CmdCreatureHit(void*, ScriptArgs* args)
{
    // A dead creature (waiting for its removal) takes no more hits.
    Creature* c = _GameFindCreature(_GameArgText(args, 0));
    if (c && !(c->flags & EF_DEAD)) c->Damage(_GameArgInt(args, 1));
}

// Hit points are kept to what a creature may hold; a count beyond it is said, once a creature.
void _CmdCreatureSetHitPoint(void*, ScriptArgs* args)
{
    Creature* c = _GameFindCreature(_GameArgText(args, 0));
    if (!c) return;
    const int asked = _GameArgInt(args, 1);
    c->hp = std::clamp(asked, 0, CREATURE_HP_MAX);
    static std::set<uint64_t> said; // by serial: a creature made again may be said again
    if (c->hp != asked && said.size() < 64 && said.insert(c->id.serial).second)
        ErrorLogAdd("creaturesethitpoint",
                    ("hit points kept to 0.." + std::to_string(CREATURE_HP_MAX) + ": " + c->name +
                     " asked " + std::to_string(asked))
                        .c_str());
}

void _CmdCreatureTeleport(void*, ScriptArgs* args)
{
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    if (!e) return;
    if (Creature* c = IDPoolGet<Creature>(e->GetHandle()))
    {
        c->TeleportToTarget(_GameArgText(args, 1));
        return;
    }
    vec3 at;
    if (CurrentWorld && CurrentWorld->GetTarget(_GameArgText(args, 1), &at)) e->SetPosition(at);
}

void _CmdKivKivOnPlayList(void*, ScriptArgs* args)
{
    int32_t* out = _GameOutInt(args, 1);
    if (CurrentWorld && out) *out = CurrentWorld->IsOnPlayList(_GameArgText(args, 0)) ? 1 : 0;
}

void _CmdKivKivCurrentTeleport(void*, ScriptArgs* args)
{
    if (!CurrentWorld) return;
    Creature* c = IDPoolGet<Creature>(CurrentWorld->GetCurrent());
    if (c && !(c->flags & EF_DEAD)) c->TeleportToTarget(_GameArgText(args, 0));
}

void _CmdKivKivCurrentSet(void*, ScriptArgs* args)
{
    // Only a Kiv-Kiv can join the team: an enemy or a map object in its play list would be
    // steered as a creature.
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    if (CurrentWorld && e && e->type == ENTITY_KIVKIV) CurrentWorld->SetCurrent(e->GetHandle());
}

void _CmdKivKivCurrentGetTypeName(void*, ScriptArgs* args)
{
    std::string* out = _GameOutText(args, 0);
    if (!CurrentWorld || !out) return;
    // The kind table holds the twelve Kiv-Kiv kinds only.
    KivKiv* k = IDPoolGet<KivKiv>(CurrentWorld->GetCurrent());
    const char* kind = k ? KivKivTypeName(k->subtype) : nullptr;
    if (kind) *out = kind;
}

void _CmdKivKivAddToPlayList(void*, ScriptArgs* args)
{
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    if (CurrentWorld && e && e->type == ENTITY_KIVKIV) CurrentWorld->AddToPlayList(e->GetHandle());
}

void _CmdKivKivDetachAndSpawnBaby(void*, ScriptArgs* args)
{
    KivKiv* carrier = IDPoolGet<KivKiv>(EntityFind(_GameArgText(args, 0)));
    if (!CurrentWorld || !carrier) return;
    vec3 spawn = {0, 0, 0};
    ModelInstance* instance = carrier->DetachCarried(&spawn);
    if (!instance) return;
    float origin[3];
    InstanceGetWorldOrigin(instance, origin);
    InstanceDetach(instance);
    Creature* baby =
        CurrentWorld->SpawnKivKiv("BabyKivKiv", {origin[0], origin[1], origin[2]}, nullptr);
    if (!baby)
    {
        InstanceRelease(&instance);
        return;
    }
    baby->SetModel(instance);
    baby->home = spawn;
    baby->SetPosition(spawn);
}
