// The volumes: Trigger, Goal, Sign, OuchField, Teleport, Geyser and
// Lightning, their reactions to what touches them, their keys and their
// loaders.
#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "game/entities/creatures/creature.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/mapobjects/mapobject.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/entity/entitydef.h"
#include "game/entity/sounds.h"
#include "game/slots/imagecalls.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "platform/audio/audio.h"
#include "platform/core/errorlog.h"
#include "script/script.h"

// Turns places in the level into effects: running a script, meeting a goal, showing a picture,
// hurting, teleporting, lifting, or a timed bolt. Trigger, Goal, OuchField, Teleport and Geyser
// act on MSG_COLLIDE; Trigger and Goal take MSG_NEAR as the end of a touch, and timed or polled
// work runs in MSG_UPDATE. Entities that touched are remembered as handles, not pointers. A loader
// reads a settings struct, applies the common keys to the new object and only then its settings,
// because clouds and rings are built from the object's placed position and box.
static bool _HasHandle(const std::vector<ObjectID>& list, const ObjectID& id)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const ObjectID& o) { return ObjectIDEqual(o, id); });
}

// Drops every entry equal to id and tells whether there was one, which is how Goal knows that it
// marked this entity.
static bool _TakeHandle(std::vector<ObjectID>& list, const ObjectID& id)
{
    return std::erase_if(list, [&](const ObjectID& o) { return ObjectIDEqual(o, id); }) > 0;
}

// A null entity gives false, so callers may pass an unchecked pointer.
static bool _IsCreature(const Entity* e)
{
    return e && (e->type == ENTITY_KIVKIV || e->type == ENTITY_ENEMY);
}

// A sound of the list at a place of the level; the audio space has z negated.
static void _SoundAt(int n, const vec3& p)
{
    SysAudioVector at = {p.x, p.y, -p.z};
    KivKivSoundPlay(n, &at, nullptr, nullptr);
}

// ---- Trigger ----

Trigger::Trigger() : MapObject(MAPOBJECT_TRIGGER)
{
    flags |= EF_NOMAPCOLLIDE | EF_NONSOLID;
}

Trigger::~Trigger()
{
    DestroyScript(&script);
}

const char* Trigger::GetSubTypeName()
{
    return "trigger";
}

// Replaces any script held before. A null label is stored as an empty text, since std::string
// cannot be built from null. It returns 1 even when LoadScript yields null; OnMessage then ignores
// touches.
int Trigger::SetScript(const char* sceneFile, const char* label)
{
    DestroyScript(&script);
    scriptLabel = label ? label : "";
    script = LoadScript(sceneFile, label);
    return 1;
}

void Trigger::SetAllowMultiple(bool on)
{
    allowMultiple = on;
}

// With allowMultiple this is the last entity that ran the script and is not cleared when it
// leaves; otherwise it is the one inside now, or NULL_OBJECTID.
ObjectID Trigger::GetEntity() const
{
    return occupant;
}

// Without allowMultiple one entity holds the trigger: A enters and the script runs once, B's
// touches are ignored, A's MSG_NEAR frees it, and B's next touch runs the script. With
// allowMultiple the script runs on every accepted MSG_COLLIDE, including repeated ones from the
// same entity.
int Trigger::OnMessage(int msg, intptr_t a, intptr_t)
{
    Entity* other = reinterpret_cast<Entity*>(a);
    switch (msg)
    {
        case MSG_GRAVITY: return 0;
        case MSG_COLLIDE:
            if (spent || !script || !other || locked) return 1;
            if (!allowMultiple)
            {
                if (occupied || ObjectIDEqual(occupant, other->id)) return 1;
                occupied = true;
            }
            // Set before the script runs, so GetEntity already names the one that set it off.
            occupant = other->id;
            RunScript(script, scriptLabel.c_str());
            // EF_ONCE spends the trigger on its first run, and no message undoes that; locked, by
            // contrast, can be lifted again by MSG_ENABLE.
            if (flags & EF_ONCE) spent = true;
            return 1;
        case MSG_NEAR:
            if (!allowMultiple && other && occupied && ObjectIDEqual(occupant, other->id))
            {
                occupied = false;
                occupant = NULL_OBJECTID;
            }
            return 1;
        case MSG_ENABLE:
            // A portal to a stage that is still locked lets nobody in.
            locked = a == 0;
            return 1;
        default: return 1;
    }
}

// ---- Goal ----

Goal::Goal() : MapObject(MAPOBJECT_GOAL)
{
    flags |= EF_NOMAPCOLLIDE | EF_NONSOLID;
}

const char* Goal::GetSubTypeName()
{
    return "goal";
}

int Goal::TypeFromName(const char* name)
{
    // The index found is the type itself, so the order here has to match the GOAL_ constants. Case
    // is ignored: "Gather" gives 2. A null or unknown name gives -1.
    static const char* const types[] = {"kivkivhome", "rescue", "gather", "destroy"};
    for (int i = 0; name && i < 4; ++i)
        if (strcasecmp(name, types[i]) == 0) return i;
    return -1;
}

void Goal::SetType(int t)
{
    type = t;
}

// "none" stands for no watched entity: a destroy goal then does nothing and a gather goal takes
// any entity.
void Goal::SetTarget(const char* name)
{
    watched = name ? name : "none";
}

// The carried baby leaves through the goal: its model rises and fades where it was hugged.
static bool _GoalRescue(KivKiv* carrier)
{
    // Returns false, so that nothing is counted, when there is no carrier, nothing carried or no
    // model instance to detach.
    if (!carrier || !carrier->IsCarrying()) return false;
    ModelInstance* baby = carrier->DetachCarried(nullptr);
    if (!baby) return false;
    float at[3];
    // The world position is read while the baby is still attached and put back after
    // InstanceDetachCB, so that it stays in place when it comes free of the carrier.
    InstanceGetWorldPos(baby, at);
    InstanceDetachCB(nullptr, baby);
    InstanceSetPosition(baby, at, false);
    const float facing[3] = {carrier->direction.x, carrier->direction.y, carrier->direction.z};
    InstanceSetDirection(baby, facing);
    // The baby model's own states: it cheers, then rises away.
    if (CurrentWorld) CurrentWorld->AddExitObj(baby, 8, 5);
    InstanceRelease(&baby);
    return true;
}

static void _GoalCountOne()
{
    if (CurrentWorld) CurrentWorld->hud.SetGoalCount(CurrentWorld->hud.GetGoalCount() + 1);
}

// Each type works its own way: home and gather mark the entity with EF_GOAL while it is in the
// goal, rescue counts at once, and destroy polls by name on update. flagged lists the entities
// marked here, so MSG_NEAR knows whose mark to remove.
int Goal::OnMessage(int msg, intptr_t a, intptr_t)
{
    Entity* other = reinterpret_cast<Entity*>(a);
    switch (msg)
    {
        case MSG_GRAVITY: return 0;
        case MSG_UPDATE:
        {
            if (type != GOAL_DESTROY || strcasecmp(watched.c_str(), "none") == 0) return 1;
            // Looked up by name on each update, so it does not matter whether the watched entity
            // is made before or after the goal.
            ObjectID found = EntityFind(watched.c_str());
            if (IDPoolGetObject(&found))
            {
                seen = true;
                return 1;
            }
            // Counted only for an entity it saw and that is gone now. One the map names but the
            // level did not make (a block that named no kind, lost its ID, or whose definition or
            // model did not load) was never beaten: the goal waits for it, said once, so a level
            // cannot be won on damaged data.
            if (!seen)
            {
                if (!said)
                {
                    bool unmade = false;
                    if (CurrentWorld)
                        for (const std::string& id : CurrentWorld->unmade)
                            unmade = unmade || strcasecmp(id.c_str(), watched.c_str()) == 0;
                    ErrorLogAdd("Goal", ((unmade ? "Destroy goal watches an entity that was not "
                                                   "made: "
                                                 : "Destroy goal watches no entity: ") +
                                         watched)
                                            .c_str());
                    said = true;
                }
                return 1;
            }
            // Counts once: watched becomes "none", which stops the test above should another
            // update arrive, and EF_DEAD marks the goal itself as finished.
            _GoalCountOne();
            watched = "none";
            flags |= EF_DEAD;
            return 1;
        }
        case MSG_COLLIDE:
            if (!other) return 1;
            if (type == GOAL_KIVKIVHOME && other->type == ENTITY_KIVKIV)
            {
                other->flags |= EF_GOAL;
                if (!_HasHandle(flagged, other->id)) flagged.push_back(other->id);
            }
            else if (type == GOAL_RESCUE && other->type == ENTITY_KIVKIV)
            {
                if (_GoalRescue(IDPoolGet<KivKiv>(other->id))) _GoalCountOne();
            }
            else if (type == GOAL_GATHER && !occupied)
            {
                // The name has to match exactly, case included, unless nothing is watched. The
                // first entity accepted keeps the goal occupied until its own MSG_NEAR.
                if (watched != "none" && other->name != watched) return 1;
                if (ObjectIDEqual(occupant, other->id)) return 1;
                occupant = other->id;
                occupied = true;
                other->flags |= EF_GOAL;
                if (!_HasHandle(flagged, other->id)) flagged.push_back(other->id);
            }
            return 1;
        case MSG_NEAR:
            if (!other) return 1;
            if (occupied && ObjectIDEqual(occupant, other->id))
            {
                occupied = false;
                occupant = NULL_OBJECTID;
            }
            // Only the flag this goal gave goes: another goal it stands on keeps its own.
            if (_TakeHandle(flagged, other->id)) other->flags &= ~EF_GOAL;
            return 1;
        default: return 1;
    }
}

// ---- Sign ----

Sign::Sign() : MapObject(MAPOBJECT_SIGN)
{
    flags |= EF_NOMAPCOLLIDE | EF_NONSOLID;
}

Sign::~Sign()
{
    // The sign owns its picture but holds only a handle; a picture already gone is not found and
    // so not deleted twice.
    if (IDObject* picture = static_cast<IDObject*>(IDPoolGetObject(&image))) delete picture;
}

const char* Sign::GetSubTypeName()
{
    return "sign";
}

void Sign::SetImage(const ObjectID& id)
{
    image = id;
}

// Remembers the request even without a world, but then shows nothing and returns 0.
int Sign::Show(bool on)
{
    shown = on;
    if (!CurrentWorld) return 0;
    GameImageShow(image, on);
    return 1;
}

int Sign::OnMessage(int msg, intptr_t, intptr_t)
{
    switch (msg)
    {
        case MSG_GRAVITY: return 0;
        // After a touch the first update only clears shown; if no touch sets it again, the second
        // one hides the picture. Every untouched update after that calls Show(false) again.
        case MSG_UPDATE:
            // A touch in the physics step sets shown again before the next update: the picture
            // stays while the touching lasts and fades one update after it ends.
            if (shown)
                shown = false;
            else
                Show(false);
            return 1;
        default: return 1;
    }
}

// ---- OuchField ----

OuchField::OuchField() : MapObject(MAPOBJECT_OUCHFIELD)
{
    flags |= EF_NOMAPCOLLIDE | EF_NONSOLID;
}

const char* OuchField::GetSubTypeName()
{
    return "ouchfield";
}

void OuchField::SetHitAmount(int amount)
{
    hitAmount = amount;
}

void OuchField::SetGas(bool on)
{
    gas = on;
}

// A cloud over the object's box in the level.
static FXCloudParams _CloudOver(const Entity* e, Texture* texture, uint8_t r, uint8_t g, uint8_t b)
{
    FXCloudParams p = {};
    p.texture = texture;
    p.r = r;
    p.g = g;
    p.b = b;
    p.driftDir[1] = 1;
    p.spawnInterval = 100.0;
    // The object's box is relative to its position: at x = 100 with a box from -16 to 16 the cloud
    // fills 84 to 116. The sum is taken once, so the object must already be placed.
    const float at[3] = {e->position.x, e->position.y, e->position.z};
    for (int i = 0; i < 3; ++i)
    {
        p.boxMin[i] = at[i] + e->box.min[i];
        p.boxMax[i] = at[i] + e->box.max[i];
    }
    p.maxParticles = 150;
    p.fadeMin = 500.0f;
    p.fadeMax = 1000.0f;
    p.spawning = 1;
    return p;
}

FXHandle OuchField::SetFX(Texture* texture, uint8_t r, uint8_t g, uint8_t b)
{
    FXCloudParams p = _CloudOver(this, texture, r, g, b);
    p.driftSpeed = 5.0f;
    p.fullSize = 20.0f;
    p.growMin = 500.0f;
    p.growMax = 1000.0f;
    return FXCreate(FX_CLOUD, &p, -1, nullptr, -1, nullptr);
}

// Gas hurts only ENTITY_KIVKIV and leaves blocks and enemies alone; a plain field marks blocks
// dead and hurts both kinds of creature. Damage is dealt on every MSG_COLLIDE, with no pause kept
// here.
int OuchField::OnMessage(int msg, intptr_t a, intptr_t)
{
    Entity* other = reinterpret_cast<Entity*>(a);
    if (msg == MSG_GRAVITY) return 0;
    if (msg != MSG_COLLIDE || !other) return 1;
    if (gas)
    {
        // The gliding kind carries EF_PASS and floats above the gas.
        if (other->type == ENTITY_KIVKIV && !(other->flags & EF_PASS))
            if (Creature* c = IDPoolGet<Creature>(other->id)) c->Damage(hitAmount);
        return 1;
    }
    if (other->type == ENTITY_OBJECT && other->subtype == MAPOBJECT_BLOCK)
        other->flags |= EF_DEAD;
    else if (_IsCreature(other))
        if (Creature* c = IDPoolGet<Creature>(other->id)) c->Damage(hitAmount);
    return 1;
}

// ---- Teleport ----

Teleport::Teleport() : MapObject(MAPOBJECT_TELEPORT)
{
    flags |= EF_NOMAPCOLLIDE | EF_NONSOLID;
}

void Teleport::SetDestination(const vec3& d)
{
    destination = d;
}

FXHandle Teleport::SetFX(Texture* texture, uint8_t r, uint8_t g, uint8_t b)
{
    FXExpandParams p = {};
    p.texture = texture;
    p.r = r;
    p.g = g;
    p.b = b;
    p.position[0] = position.x;
    p.position[1] = position.y;
    p.position[2] = position.z;
    p.facing[1] = 1; // a ring lying flat
    p.startSize = 0;
    // The ring grows from nothing to twice the larger of the box's x and z maxima, so it spans the
    // wider flat side: maxima of 24 in x and 40 in z give 80.
    p.endSize = 2 * std::max(box.max[0], box.max[2]);
    p.duration = 1000.0;
    p.repeat = 1;
    return FXCreate(FX_EXPAND, &p, -1, nullptr, -1, nullptr);
}

int Teleport::OnMessage(int msg, intptr_t a, intptr_t)
{
    Entity* other = reinterpret_cast<Entity*>(a);
    if (msg == MSG_GRAVITY) return 0;
    // sends is false when the map names a target that does not exist, and touches then have no
    // effect. _IsCreature also turns away a null other.
    if (msg == MSG_COLLIDE && sends && _IsCreature(other))
        if (Creature* c = IDPoolGet<Creature>(other->id)) c->Teleport(destination);
    return 1;
}

// ---- Geyser ----

Geyser::Geyser() : MapObject(MAPOBJECT_GEYSER)
{
    flags |= EF_NOMAPCOLLIDE | EF_NONSOLID;
    // A delay that the map does not give is 0 ms.
    TimerInit(&onTimer, 0);
    TimerInit(&offTimer, 0);
}

Geyser::~Geyser()
{
    FXKill(fx);
    lifted.clear();
}

// A negative delay means it never stops: the cycle in OnMessage is skipped. Either way it starts
// in its blowing half.
void Geyser::SetOnDelay(double ms)
{
    if (ms < 0)
        alwaysOn = true;
    else
    {
        TimerInit(&onTimer, ms);
        alwaysOn = false;
    }
    off = false;
}

void Geyser::SetOffDelay(double ms)
{
    TimerInit(&offTimer, ms);
}

void Geyser::SetUpSpeed(float s)
{
    upSpeed = s;
}

void Geyser::SetFX(Texture* texture, uint8_t r, uint8_t g, uint8_t b)
{
    // The old cloud goes first and the handle is reset, so a null texture leaves no handle to a
    // killed effect behind.
    FXKill(fx);
    fx = FX_NOHANDLE;
    if (!texture) return;
    FXCloudParams p = _CloudOver(this, texture, r, g, b);
    // Half the lifting speed, so SetUpSpeed has to come before SetFX: 200 gives a drift of 100.
    p.driftSpeed = upSpeed * 0.5f;
    p.fullSize = 10.0f;
    p.growMin = 250.0f;
    p.growMax = 500.0f;
    fx = FXCreate(FX_CLOUD, &p, -1, nullptr, -1, nullptr);
}

int Geyser::OnMessage(int msg, intptr_t a, intptr_t)
{
    Entity* other = reinterpret_cast<Entity*>(a);
    switch (msg)
    {
        case MSG_GRAVITY: return 0;
        case MSG_COLLIDE:
            // Touches only collect handles, each once, and none while it is off; the next update
            // does the lifting.
            if (!off && other && !_HasHandle(lifted, other->id)) lifted.push_back(other->id);
            return 1;
        case MSG_UPDATE:
        {
            const float lift = (float)ScaleByFrameTime(upSpeed);
            // Replaces the vertical velocity instead of adding to it, so repeated lifts do not
            // build up, and keeps x and z. An entity that has vanished since its touch is not
            // found and is skipped.
            for (const ObjectID& id : lifted)
                if (Entity* e = IDPoolGet<Entity>(id))
                    e->SetVelocity({e->velocity.x, lift, e->velocity.z});
            // Emptied each update, so an entity must touch again to be lifted again.
            lifted.clear();
            if (alwaysOn) return 1;
            // The part of the frame past one half of the cycle belongs to the other, so that
            // the cycle keeps its length at any frame rate.
            if (double over; off && (over = EntityTimerLapse(&offTimer)) >= 0)
            {
                off = false;
                // If the off half of 500 ms is found 8 ms late, over is 8 and the on half starts
                // with 8 ms already used. At most one change of half is made per update.
                TimerResetTo(&onTimer, over);
                FXEnable(fx, true);
            }
            else if (!off && (over = EntityTimerLapse(&onTimer)) >= 0)
            {
                off = true;
                TimerResetTo(&offTimer, over);
                FXEnable(fx, false);
            }
            return 1;
        }
        default: return 1;
    }
}

// ---- Lightning ----

Lightning::Lightning() : MapObject(MAPOBJECT_LIGHTNING)
{
    flags |= EF_NOMAPCOLLIDE | EF_NONSOLID;
    TimerInit(&deactivate, 0);
}

Lightning::~Lightning()
{
    FXKill(fx);
}

void Lightning::SetDeactivateDelay(double ms)
{
    if (ms < 0)
        neverOff = true;
    else
        TimerInit(&deactivate, ms);
}

void Lightning::SetFX(const FXLightningParams& params)
{
    FXKill(fx);
    fx = FXCreate(FX_LIGHTNING, &params, -1, nullptr, -1, nullptr);
    // Created switched off with lit false, so the first update starts the bolt, its timer and its
    // sound together.
    FXEnable(fx, false);
    lit = false;
}

// Two states: unlit, where an update starts the bolt and its timer, and lit, where it waits for
// the timer to expire. On expiry it sets EF_INACTIVE and returns to unlit, so the next start
// begins the whole sequence again, sound included.
int Lightning::OnMessage(int msg, intptr_t, intptr_t)
{
    if (msg == MSG_GRAVITY) return 0;
    if (msg != MSG_UPDATE) return 1;
    const bool bolt = FXExists(fx);
    if (lit)
    {
        // Shown: it switches itself off once its time is up.
        if (!neverOff && TimerExpired(&deactivate))
        {
            flags |= EF_INACTIVE;
            FXEnable(fx, false);
            lit = false;
        }
        return 1;
    }
    // An earlier bolt still fading out is waited for; a Lightning without a bolt keeps the same
    // times unseen and unheard.
    if (bolt && FXIsActive(fx)) return 1;
    lit = true;
    TimerReset(&deactivate);
    if (!bolt) return 1;
    FXEnable(fx, true);
    _SoundAt(SOUND_LIGHTNING, position);
    return 1;
}

void WorldEntityReadTrigger(World* world, const EntityDef* def, TriggerSettings* out)
{
    *out = TriggerSettings();
    out->once = EntityKeyFlag(def, "bOnce");
    int multiple = 0;
    // Only a value of exactly 1 allows several; 2 or an unreadable value does not.
    out->allowMultiple = EntityKeyInt(def, "bAllowMultiple", &multiple) && multiple == 1;
    out->sceneFile = WorldMapSceneFile(world);
    EntityKeyText(def, "script", &out->script);
}

void WorldEntityReadGoal(World*, const EntityDef* def, GoalSettings* out)
{
    *out = GoalSettings();
    out->type = Goal::TypeFromName(EntityKeyGet(def, "type"));
    // A goal of no known type counts for nothing: the level's author hears of it.
    if (out->type < 0) EntityKeyReport(def, "type", "names no goal type");
    // The goal is named apart from what it watches: ID "crate" gives the goal "goal_crate", so
    // EntityFind("crate") looks for the crate and not for the goal.
    if (EntityKeyText(def, "ID", &out->target)) out->name = "goal_" + out->target;
}

void SignPlacement(int w, int h, SignSettings* out)
{
    // Centres a picture of w by h pixels on a 640 by 480 screen and gives its edges as fractions.
    // For 200 by 100: left 220/640 = 0.34375, right 420/640 = 0.65625, top 190/480, bottom
    // 290/480. Right and bottom add the full size to the start, so an odd size loses no pixel to
    // the halving.
    out->left = (320 - w / 2) / 640.0f;
    out->top = (240 - h / 2) / 480.0f;
    out->right = (320 - w / 2 + w) / 640.0f;
    out->bottom = (240 - h / 2 + h) / 480.0f;
}

void WorldEntityReadSign(World*, const EntityDef* def, SignSettings* out)
{
    *out = SignSettings();
    // The texture is loaded here only to be measured and is released at once; hasImage is set only
    // if it loads.
    if (EntityKeyPath(def, "image", &out->image))
        if (Texture* picture = TextureCreate(0, out->image.c_str(), false, 0))
        {
            out->hasImage = true;
            SignPlacement((int)TextureGetWidth(picture), (int)TextureGetHeight(picture), out);
            TextureRelease(&picture);
        }
    EntityKeyColor(def, "color", ' ', 4, out->color);
}

void WorldEntityReadOuchField(World*, const EntityDef* def, OuchFieldSettings* out)
{
    *out = OuchFieldSettings();
    EntityKeyInt(def, "hitamt", &out->hitAmount);
    int gas = 0;
    EntityKeyInt(def, "bGas", &gas);
    out->gas = gas != 0;
    // Only a field of bGas exactly 1 shows its gas; any other non-zero value hurts as gas unseen.
    if (gas != 1) return;
    EntityKeyPath(def, "TextureFX", &out->texture);
    EntityKeyColor(def, "clrFX", ',', 3, out->color);
}

void WorldEntityReadTeleport(World* world, const EntityDef* def, TeleportSettings* out)
{
    *out = TeleportSettings();
    // Without the key it sends to the origin; a name of no target point sends nowhere.
    if (EntityKeyGet(def, "target"))
        out->teleports = EntityKeyTarget(world, def, "target", &out->destination);
    EntityKeyPath(def, "TextureFX", &out->texture);
    EntityKeyColor(def, "clrFX", ',', 3, out->color);
}

void WorldEntityReadGeyser(World*, const EntityDef* def, GeyserSettings* out)
{
    *out = GeyserSettings();
    EntityKeyDouble(def, "onDelay", &out->onDelay);
    EntityKeyDouble(def, "offDelay", &out->offDelay);
    double up;
    // Read as a double, kept as a float: a speed beyond a float's range is none.
    if (EntityKeyDouble(def, "upSpd", &up))
    {
        // Converting a double outside float's range is undefined in C++, hence the test before the
        // cast; NaN fails it as well.
        if (fabs(up) <= FLT_MAX)
            out->upSpeed = (float)up;
        else
            EntityKeyReport(def, "upSpd", "does not read as a number");
    }
    EntityKeyPath(def, "TextureFX", &out->texture);
    EntityKeyColor(def, "clrFX", ',', 3, out->color);
}

void WorldEntityReadLightning(World*, const EntityDef* def, const MapObjectPlacement& at,
                              LightningSettings* out)
{
    *out = LightningSettings();
    EntityKeyDouble(def, "deactivateDelay", &out->deactivateDelay);
    EntityKeyPath(def, "FXTexture", &out->texture);
    EntityKeyColor(def, "FXColor", ',', 3, out->color);
    EntityKeyFloat(def, "FXScale", &out->size);
    EntityKeyInt(def, "FXMaxParticle", &out->particleCount);
    int points;
    // Zero or a negative count is ignored and the default stays.
    if (EntityKeyInt(def, "FXMaxPoint", &points) && points > 0) out->pointCount = points;
    EntityKeyDouble(def, "FXDelayON", &out->fadeTime);
    EntityKeyDouble(def, "FXDelayMove", &out->moveTime);
    const float position[3] = {at.position.x, at.position.y, at.position.z};
    for (int i = 0; i < 3; ++i)
    {
        // Turns the box around the object into level coordinates, using the placement passed in,
        // as the loader has not created the object yet.
        out->boxMin[i] = position[i] + at.boxMin[i];
        out->boxMax[i] = position[i] + at.boxMax[i];
    }
}

// Each class is constructed, takes the common keys and then its settings.

int WorldEntityLoadTrigger(World* world, QBSP* level, const EntityDef* def)
{
    TriggerSettings settings;
    WorldEntityReadTrigger(world, def, &settings);
    Trigger* t = new Trigger();
    WorldEntityLoadCommon(world, level, def, t);
    if (settings.once)
        t->flags |= EF_ONCE;
    else
        t->flags &= ~EF_ONCE;
    t->SetAllowMultiple(settings.allowMultiple);
    // Without a script the trigger stays in the level but ignores every touch.
    if (!settings.script.empty()) t->SetScript(settings.sceneFile.c_str(), settings.script.c_str());
    return 1;
}

int WorldEntityLoadGoal(World* world, QBSP* level, const EntityDef* def)
{
    GoalSettings settings;
    WorldEntityReadGoal(world, def, &settings);
    Goal* g = new Goal();
    WorldEntityLoadCommon(world, level, def, g);
    g->SetType(settings.type);
    g->SetTarget(settings.target.c_str());
    // Set after the common keys, so this name is the one that stays.
    g->name = settings.name;
    return 1;
}

int WorldEntityLoadSign(World* world, QBSP* level, const EntityDef* def)
{
    // The picture is loaded once: held here, the settings' reading of its size finds it loaded.
    std::string path;
    Texture* picture =
        EntityKeyPath(def, "image", &path) ? TextureCreate(0, path.c_str(), false, 0) : nullptr;
    SignSettings settings;
    WorldEntityReadSign(world, def, &settings);
    Sign* sign = new Sign();
    WorldEntityLoadCommon(world, level, def, sign);
    // Without a picture the sign shows nothing and has no screen image.
    if (settings.hasImage && picture)
        sign->SetImage(GameImageCreate(picture, settings.left, settings.top, settings.right,
                                       settings.bottom, settings.color));
    if (picture) TextureRelease(&picture);
    return 1;
}

// A particle texture of a block's TextureFX, with the colour; the caller releases it.
static Texture* _EffectTexture(const std::string& path)
{
    return path.empty() ? nullptr : TextureCreate(0, path.c_str(), false, 0);
}

int WorldEntityLoadOuchField(World* world, QBSP* level, const EntityDef* def)
{
    OuchFieldSettings settings;
    WorldEntityReadOuchField(world, def, &settings);
    OuchField* o = new OuchField();
    WorldEntityLoadCommon(world, level, def, o);
    o->SetHitAmount(settings.hitAmount);
    o->SetGas(settings.gas);
    // The cloud is built from position and box, so this comes after WorldEntityLoadCommon; the
    // loader gives up its texture reference once the effect has been created.
    if (Texture* tex = _EffectTexture(settings.texture))
    {
        o->SetFX(tex, settings.color[0], settings.color[1], settings.color[2]);
        TextureRelease(&tex);
    }
    return 1;
}

int WorldEntityLoadTeleport(World* world, QBSP* level, const EntityDef* def)
{
    TeleportSettings settings;
    WorldEntityReadTeleport(world, def, &settings);
    Teleport* t = new Teleport();
    WorldEntityLoadCommon(world, level, def, t);
    t->SetDestination(settings.destination);
    t->sends = settings.teleports;
    if (Texture* tex = _EffectTexture(settings.texture))
    {
        t->SetFX(tex, settings.color[0], settings.color[1], settings.color[2]);
        TextureRelease(&tex);
    }
    return 1;
}

int WorldEntityLoadGeyser(World* world, QBSP* level, const EntityDef* def)
{
    GeyserSettings settings;
    WorldEntityReadGeyser(world, def, &settings);
    Geyser* g = new Geyser();
    WorldEntityLoadCommon(world, level, def, g);
    g->SetOnDelay(settings.onDelay);
    g->SetOffDelay(settings.offDelay);
    g->SetUpSpeed(settings.upSpeed);
    if (Texture* tex = _EffectTexture(settings.texture))
    {
        g->SetFX(tex, settings.color[0], settings.color[1], settings.color[2]);
        TextureRelease(&tex);
    }
    return 1;
}

int WorldEntityLoadLightning(World* world, QBSP* level, const EntityDef* def)
{
    MapObjectPlacement at;
    WorldEntityReadPlacement(level, def, &at);
    LightningSettings settings;
    WorldEntityReadLightning(world, def, at, &settings);
    Lightning* l = new Lightning();
    WorldEntityLoadCommon(world, level, def, l);
    l->SetDeactivateDelay(settings.deactivateDelay);
    FXLightningParams p = {};
    // This reference belongs to the loader, not to the effect parameters, and is released once
    // SetFX has used them.
    p.texture = _EffectTexture(settings.texture);
    p.r = settings.color[0];
    p.g = settings.color[1];
    p.b = settings.color[2];
    p.size = settings.size;
    for (int i = 0; i < 3; ++i)
    {
        p.boxMin[i] = settings.boxMin[i];
        p.boxMax[i] = settings.boxMax[i];
    }
    p.particleCount = settings.particleCount;
    p.pointCount = settings.pointCount;
    p.fadeTime = settings.fadeTime;
    p.moveTime = settings.moveTime;
    // Without a texture there is no bolt to draw.
    if (p.texture)
    {
        l->SetFX(p);
        TextureRelease(&p.texture);
    }
    return 1;
}
