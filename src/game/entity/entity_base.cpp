// The entity base: construction into the object manager's lists, the default
// behaviour, the setters that keep the box and the model in step, riders and
// the availability test against the player's profile.
#include "game/entity/entity.h"
#include "game/stage/stage.h"
#include "game/world/world.h"
#include "gfx/scene/instance.h"
#include "platform/core/ini.h"

#include <cstring>

// Registers the entity by id for its lifetime and keeps its position, velocity and direction,
// passing changes on to a model instance that is held as a handle and resolved through GetModel at
// each use. Contacts and riders gather as ids through AddContact and AddRider. CarryRiders
// resolves the riders, adds this entity's velocity to theirs and empties the list, so it has to
// run after they are added. UpdateAvailability turns the stored collection and stage requirements
// into a MSG_ENABLE message, which the default OnMessage accepts without acting on it.
Entity::Entity(int type, int subtype) : type(type), subtype(subtype)
{
    memset(&hit, 0, sizeof hit);
    // A fraction of 1 is the whole move with nothing hit; SweepPlanes records a hit only below the
    // fraction already there, so a 0 left here would hide them.
    hit.fraction = 1.0f;
    EntityListAdd(id);
}

Entity::~Entity()
{
    EntityListRemove(id);
    ModelInstance* inst = GetModel();
    InstanceRelease(&inst);
    model = GFX_NULL_HANDLE;
    riders.clear();
    carried.clear();
    contacts.clear();
    box.FreePlanes();
}

int Entity::Update()
{
    return 1;
}

int Entity::OnMessage(int, intptr_t, intptr_t)
{
    return 1;
}

void Entity::OnMoveState(int) {}

void Entity::OnCollide(Entity*, HitRecord*) {}

void Entity::OnHitMap(QBSP*, HitRecord*) {}

const char* Entity::GetSubTypeName()
{
    return "dumbass";
}

ObjectID Entity::GetHandle() const
{
    return id;
}

vec3 Entity::GetPosition() const
{
    return position;
}

vec3 Entity::GetVelocity() const
{
    return velocity;
}

vec3 Entity::GetDirection() const
{
    return direction;
}

// With a model, instance and box move together. Without one, a brushModel above 0 moves in the
// level, -1 moves the box, and 0 changes only position and inMotion.
void Entity::SetPosition(const vec3& p)
{
    position = p;
    inMotion = false;
    if (ModelInstance* inst = GetModel())
    {
        const float v[3] = {p.x, p.y, p.z};
        InstanceSetPosition(inst, v, false);
        box.SetPosition(p);
        return;
    }
    if (box.brushModel > 0)
    {
        // A brush model keeps its own position in the level; its box is not moved.
        if (QBSP* level = WorldGetLevel()) QBSPModelMove(level, box.brushModel, &p, false);
        return;
    }
    // Without a model the box still follows: it is what others collide with.
    if (box.brushModel == -1) box.SetPosition(p);
}

// While inMotion is set the old velocity stays and the caller gets false; SetPosition clears the
// flag.
bool Entity::SetVelocity(const vec3& v)
{
    if (inMotion) return false;
    velocity = v;
    return true;
}

void Entity::SetDirection(const vec3& d)
{
    direction = d;
    if (ModelInstance* inst = GetModel())
    {
        const float v[3] = {d.x, d.y, d.z};
        InstanceSetDirection(inst, v);
    }
}

void Entity::SetModel(ModelInstance* instance)
{
    ModelInstance* old = GetModel();
    if (old == instance) return; // already held: releasing it first would free it
    if (old) InstanceRelease(&old);
    model = GFX_NULL_HANDLE;
    if (instance) InstanceGetHandle(&model, instance);
}

ModelInstance* Entity::GetModel() const
{
    return InstanceFromHandle(&model);
}

void Entity::ShowModel(bool show)
{
    if (ModelInstance* inst = GetModel())
    {
        InstanceShow(inst, show);
        return;
    }
    if (box.brushModel > 0)
        if (QBSP* level = WorldGetLevel()) QBSPModelShow(level, box.brushModel, show);
}

void Entity::SetStageReq(int stage, int level)
{
    stageReq = stage;
    levelReq = level;
}

void Entity::SetCollectionReq(const char* name)
{
    // Null and empty both become "none", the value UpdateAvailability reads as no requirement.
    collectionReq = name && *name ? name : "none";
}

const char* Entity::GetTypeName() const
{
    static const char* const names[] = {"projectile", "item", "object", "kivkiv", "enemy"};
    return type >= 0 && type < 5 ? names[type] : nullptr;
}

void Entity::AddContact(const ObjectID& other)
{
    contacts.push_back(other);
}

void Entity::ClearContacts()
{
    contacts.clear();
}

void Entity::AddRider(const ObjectID& rider)
{
    for (const ObjectID& r : riders)
        if (ObjectIDEqual(r, rider)) return;
    riders.push_back(rider);
}

void Entity::CarryRiders()
{
    for (const ObjectID& r : riders)
    {
        Entity* rider = IDPoolGet<Entity>(r);
        if (!rider) continue;
        // Written directly: a platform carries its riders whatever their own motion.
        rider->velocity.x += velocity.x;
        rider->velocity.y += velocity.y;
        rider->velocity.z += velocity.z;
        // A rising platform replaces the vertical speed: at 2, with a rider falling at -3, the sum
        // of -1 would sink the rider into it, so the rider gets 2.
        if (velocity.y > 0) rider->velocity.y = velocity.y;
    }
    // The riders just carried stay listed in carried until the next call; to be carried again they
    // must be added again.
    carried.swap(riders);
    riders.clear();
}

void Entity::UpdateAvailability(IniFile* profile)
{
    bool noCollection = collectionReq == "none";
    // One negative number drops the whole stage requirement: stage 2 with level -1 counts as none.
    bool noStage = stageReq < 0 || levelReq < 0;
    if (noCollection && noStage) return;
    if (!profile)
    {
        OnMessage(MSG_ENABLE, 0, 0);
        return;
    }
    bool collection = noCollection || IniGetInt(profile, "collection", collectionReq.c_str()) == 1;
    bool stage = noStage || StageGetLevelStatus(stageReq, levelReq) != STAGE_LOCKED;
    OnMessage(MSG_ENABLE, collection && stage ? 1 : 0, 0);
}

bool Entity::IsAtRest() const
{
    return velocity.x == 0 && velocity.y == 0 && velocity.z == 0;
}
