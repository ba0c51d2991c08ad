// The Button and the Lever: pressing, throwing, sliding between their two
// positions and running their scripts at each end; their keys and loaders.
#include <cmath>

#include "game/entities/mapobjects/mapobject.h"
#include "game/entities/mapobjects/switches.h"
#include "game/entity/entitydef.h"
#include "game/entity/projectile.h"
#include "game/world/world.h"
#include "platform/audio/audio.h"
#include "platform/core/timer.h"

// A sound of the list at the object (the audio space has z negated).
static void _PlayAt(int sound, const vec3& p)
{
    SysAudioVector pos = {p.x, p.y, -p.z};
    KivKivSoundPlay(sound, &pos, nullptr, nullptr);
}

Button::Button() : MapObject(MAPOBJECT_BUTTON)
{
    flags |= EF_NOMAPCOLLIDE;
}

// EF_PASS means pressed. A touch sets it between updates; each update reads it, moves the button a
// step toward the matching end and clears it again unless held, so a creature or block must keep
// touching to keep the button down.
int Button::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_COLLIDE:
        {
            Entity* other = (Entity*)a;
            if (!other || (flags & EF_PASS)) return 1;
            const bool creature = other->type == ENTITY_KIVKIV || other->type == ENTITY_ENEMY;
            const bool shot = other->type == ENTITY_PROJECTILE && (other->flags & EF_PUSHABLE);
            const bool block = other->type == ENTITY_OBJECT && other->subtype == MAPOBJECT_BLOCK;
            // Creatures need EF_PUSHABLE on the button, shots need it on themselves, and a block
            // presses any button.
            if (!(creature && (flags & EF_PUSHABLE)) && !shot && !block) return 1;
            flags |= EF_PASS;
            moving = true;
            // A shot may touch only once, so held keeps EF_PASS set until the button reaches its
            // switched position.
            if (shot) held = true;
            return 1;
        }
        case MSG_GRAVITY: return 0;
        case MSG_UPDATE:
        {
            const bool pressed = (flags & EF_PASS) != 0;
            // A button that is down and no longer touched starts back to rest; with locked set the
            // move below is still refused.
            if (down && !pressed) moving = true; // on its way back
            if (down != pressed && moving && !locked)
            {
                const float step = (float)ScaleByFrameTime(speed);
                const vec3 goal = pressed ? switched : rest;
                const vec3 d = {goal.x - position.x, goal.y - position.y, goal.z - position.z};
                const float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
                // With a step of 2 units and 5 to go it moves 2, then 2 again; the last 1 fits the
                // step and ends the slide.
                if (length > step)
                {
                    const vec3 u = {d.x / length, d.y / length, d.z / length};
                    SetDirection(u);
                    SetVelocity({velocity.x + u.x * step, velocity.y + u.y * step,
                                 velocity.z + u.z * step});
                }
                else
                {
                    SetVelocity(d);
                    // down, held, moving and locked are all settled before the script runs. With
                    // EF_ONCE the first arrival locks the button, so its way back is refused.
                    down = pressed;
                    if (pressed) held = false;
                    moving = false;
                    if (flags & EF_ONCE) locked = true;
                    // Only an end that has a script makes a sound.
                    if (pressed ? onScript : offScript)
                    {
                        _PlayAt(SOUND_BUTTON, position);
                        RunSwitchScript(pressed);
                    }
                }
            }
            if (!held) flags &= ~EF_PASS;
            return 1;
        }
        default: return 1;
    }
}

const char* Button::GetSubTypeName()
{
    return "button";
}

Lever::Lever() : MapObject(MAPOBJECT_LEVER)
{
    flags |= EF_NOMAPCOLLIDE;
}

// A hit by PROJECTILE_WRENCHBOX flips EF_PASS, which here holds the lever's side and lasts between
// updates, unlike the button's. Updates then carry the lever to that side and run the script once
// it is there. Hits during the throw are ignored.
int Lever::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_COLLIDE:
        {
            Entity* other = (Entity*)a;
            if (!other || other->type != ENTITY_PROJECTILE ||
                other->subtype != PROJECTILE_WRENCHBOX || switching)
                return 1;
            _PlayAt(SOUND_LEVER, position);
            flags ^= EF_PASS;
            switching = true;
            return 1;
        }
        case MSG_GRAVITY: return 0;
        case MSG_UPDATE:
        {
            if (!switching || locked) return 1;
            const bool on = (flags & EF_PASS) != 0;
            const vec3 goal = on ? switched : rest;
            // The whole remaining way is set at once, with no speed step, so this is zero once the
            // lever stands on its goal.
            SetVelocity({goal.x - position.x, goal.y - position.y, goal.z - position.z});
            // Still away from the goal: the physics step takes it there.
            if (!IsAtRest()) return 1;
            // Clearing switching ends the throw, so the script runs once per throw.
            switching = false;
            if (flags & EF_ONCE) locked = true;
            RunSwitchScript(on);
            return 1;
        }
        default: return 1;
    }
}

const char* Lever::GetSubTypeName()
{
    return "lever";
}

// The target point is the switched position, the rest position without one.
template <typename S>
static void _ReadSwitch(World* world, const EntityDef* def, const vec3& rest, S* out)
{
    out->once = EntityKeyFlag(def, "bOnce");
    out->switched = rest;
    EntityKeyTarget(world, def, "target", &out->switched);
    out->sceneFile = WorldMapSceneFile(world);
    EntityKeyText(def, "OnScript", &out->onScript);
    EntityKeyText(def, "OffScript", &out->offScript);
}

void WorldEntityReadLever(World* world, const EntityDef* def, const vec3& rest, LeverSettings* out)
{
    *out = LeverSettings();
    _ReadSwitch(world, def, rest, out);
}

void WorldEntityReadButton(World* world, const EntityDef* def, const vec3& rest,
                           ButtonSettings* out)
{
    *out = ButtonSettings();
    out->pushable = EntityKeyFlag(def, "bPushable");
    _ReadSwitch(world, def, rest, out);
}

// The settings both switches share on the object: its two positions, EF_ONCE and the scripts.
template <typename T, typename S> static void _ApplySwitch(T* o, const S& s)
{
    // Needs the object already placed by WorldEntityLoadCommon, since its present position becomes
    // rest.
    o->rest = o->position;
    o->switched = s.switched;
    // Set or cleared outright, so bOnce alone decides, whatever the common keys left in flags.
    if (s.once)
        o->flags |= EF_ONCE;
    else
        o->flags &= ~EF_ONCE;
    o->SetSwitchScript(true, s.sceneFile.c_str(), s.onScript.c_str());
    o->SetSwitchScript(false, s.sceneFile.c_str(), s.offScript.c_str());
}

int WorldEntityLoadLever(World* world, QBSP* level, const EntityDef* def)
{
    Lever* lever = new Lever();
    WorldEntityLoadCommon(world, level, def, lever);
    LeverSettings settings;
    // The position is read after the common keys have placed the lever, because a missing target
    // falls back to it and leaves nowhere to slide.
    WorldEntityReadLever(world, def, lever->position, &settings);
    _ApplySwitch(lever, settings);
    return 1;
}

int WorldEntityLoadButton(World* world, QBSP* level, const EntityDef* def)
{
    Button* button = new Button();
    WorldEntityLoadCommon(world, level, def, button);
    ButtonSettings settings;
    WorldEntityReadButton(world, def, button->position, &settings);
    _ApplySwitch(button, settings);
    if (settings.pushable)
        button->flags |= EF_PUSHABLE;
    else
        button->flags &= ~EF_PUSHABLE;
    return 1;
}
