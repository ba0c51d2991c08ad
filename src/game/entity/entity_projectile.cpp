// The projectile base: the owner it acts for, the report to it and the rule that
// it never touches it.
#include "game/entity/projectile.h"
#include "platform/audio/audio.h"
#include "platform/core/errorlog.h"

// Ties a shot to an owner held by handle: once that handle no longer resolves, the shot is marked
// EF_DEAD and a later list update deletes it. Updates, collisions and level hits all arrive at
// OnMessage, whose 0 for gravity keeps EntityGravity from setting a fall speed. TellOwner reports
// back to the owner.
Projectile::Projectile(int subtype, const ObjectID& owner)
    : Entity(ENTITY_PROJECTILE, subtype), owner(owner)
{
    flags |= EF_NONSOLID;
    if (!IDPoolGetObject(&owner))
    {
        ErrorLogAdd("Projectile", "Invalid ID");
        flags |= EF_DEAD;
    }
}

int Projectile::Update()
{
    if (!GetOwnerEntity())
    {
        flags |= EF_DEAD;
        return 1;
    }
    return OnMessage(MSG_UPDATE, 0, 0);
}

int Projectile::OnMessage(int msg, intptr_t, intptr_t)
{
    // Projectiles fly, hang or follow their owner: none falls.
    return msg == MSG_GRAVITY ? 0 : 1;
}

void Projectile::OnCollide(Entity* other, HitRecord* hit)
{
    // EntityCollidePair spares the owner only when the shot is the mover; this also covers an
    // owner that moves into its own shot.
    if (!other || ObjectIDEqual(owner, other->id)) return;
    OnMessage(MSG_COLLIDE, (intptr_t)other, (intptr_t)hit);
}

void Projectile::OnHitMap(QBSP* level, HitRecord* hit)
{
    OnMessage(MSG_HITMAP, (intptr_t)level, (intptr_t)hit);
}

ObjectID Projectile::GetOwner() const
{
    return owner;
}

void Projectile::SetOwner(const ObjectID& id)
{
    owner = id;
}

Entity* Projectile::GetOwnerEntity() const
{
    return IDPoolGet<Entity>(owner);
}

bool Projectile::IsFoe(const Entity* other) const
{
    const Entity* o = GetOwnerEntity();
    if (!o || !other) return false;
    const bool creature = other->type == ENTITY_KIVKIV || other->type == ENTITY_ENEMY;
    return creature && other->type != o->type;
}

int Projectile::TellOwner(int event)
{
    // The owner may write a sound number here; left at -1, PlaySound plays nothing and returns 0.
    int sound = -1;
    if (Entity* o = GetOwnerEntity()) o->OnMessage(MSG_SHOTDONE, event, (intptr_t)&sound);
    return sound;
}

uint32_t Projectile::PlaySound(int n)
{
    if (n < 0) return 0;
    // The audio space has z negated.
    SysAudioVector pos = {position.x, position.y, -position.z};
    SysAudioVector front = {direction.x, direction.y, -direction.z};
    return KivKivSoundPlay(n, &pos, &front, nullptr);
}
