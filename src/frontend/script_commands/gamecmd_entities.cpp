// Game commands on entities by name, on creatures and on the player's team:
// lookups, path followers, animation states, facing, damage, teleports, the
// play list and the carried baby.
#include <cmath>

#include "frontend/script_commands/gamecmd_local.h"
#include "game/entity/entity.h"
#include "game/world/world.h"
#include "gfx/scene/instance.h"

#define MAPOBJECT_PLATFORM 0
#define MAPOBJECT_DOODAD 6

static bool _GameIsCreature(const Entity* e)
{
    return e && (e->type == ENTITY_KIVKIV || e->type == ENTITY_ENEMY);
}

// The follower slot a path command acts on: a Platform's or a Doodad's own (with doodads
// only where asked), a creature's; null for every other entity.
static WaypointSlot* _GameWaypointSlot(Entity* e, bool doodads)
{
    if (!e) return nullptr;
    if (e->type == ENTITY_OBJECT)
    {
        if (e->subtype == MAPOBJECT_PLATFORM)
        {
            // LATER(platforms): the Platform's follower slot, once the Platform class lands.
            return nullptr;
        }
        if (e->subtype == MAPOBJECT_DOODAD && doodads)
        {
            // LATER(doodads): the Doodad's follower slot, once the Doodad class lands.
            return nullptr;
        }
        return nullptr;
    }
    if (_GameIsCreature(e))
    {
        // LATER(creatures): the creature's path slot (Creature::path) once it lands on main.
        return nullptr;
    }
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

void _CmdCreatureHit(void*, ScriptArgs* args)
{
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    if (!_GameIsCreature(e) || (e->flags & EF_DEAD)) return;
    // LATER(creatures): Creature::Damage with the int, unless the creature is already dead
    // (no hit points left), once the Creature class lands on main.
}

void _CmdCreatureSetHitPoint(void*, ScriptArgs* args)
{
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    if (!_GameIsCreature(e)) return;
    // LATER(creatures): the creature's hp := the int, once the Creature class lands on main.
}

void _CmdCreatureTeleport(void*, ScriptArgs* args)
{
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    if (!e) return;
    if (_GameIsCreature(e))
    {
        // LATER(creatures): Creature::TeleportToTarget with the target's name, once the Creature
        // class lands on main.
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

void _CmdKivKivCurrentTeleport(void*, ScriptArgs*)
{
    if (!CurrentWorld) return;
    Entity* e = IDPoolGet<Entity>(CurrentWorld->GetCurrent());
    if (!_GameIsCreature(e) || (e->flags & EF_DEAD)) return;
    // LATER(creatures): Creature::TeleportToTarget of the current member with the target's
    // name, once the Creature class lands on main.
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
    static const char* const kinds[] = {"CaptainKivKiv", "KivKivTug", "TinkerKiv",  "KivKivTrample",
                                        "HopKivHop",     "FrostKiv",  "ParaKivKiv", "LoopKivLoop",
                                        "KeyKeyKiv",     "ChiKiv",    "KivVatar",   "BabyKivKiv"};
    std::string* out = _GameOutText(args, 0);
    if (!CurrentWorld || !out) return;
    Entity* e = IDPoolGet<Entity>(CurrentWorld->GetCurrent());
    // The kind table holds the twelve Kiv-Kiv kinds only.
    if (!e || e->type != ENTITY_KIVKIV || e->subtype < 0 || e->subtype >= 12) return;
    *out = kinds[e->subtype];
}

void _CmdKivKivAddToPlayList(void*, ScriptArgs* args)
{
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    if (CurrentWorld && e && e->type == ENTITY_KIVKIV) CurrentWorld->AddToPlayList(e->GetHandle());
}

void _CmdKivKivDetachAndSpawnBaby(void*, ScriptArgs* args)
{
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    if (!CurrentWorld || !e || e->type != ENTITY_KIVKIV) return;
    // LATER(creatures): KivKiv::DetachCarried, the instance's world origin, InstanceDetach,
    // World::SpawnKivKiv ("BabyKivKiv" at the origin), then SetModel, home and SetPosition at
    // the carried baby's spawn point, or InstanceRelease when the spawn fails; once KivKiv and
    // the World's spawn land on main.
}
