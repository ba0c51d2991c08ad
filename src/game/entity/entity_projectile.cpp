// The projectile base: the owner it acts for.
#include "game/entity/projectile.h"
#include "platform/core/errorlog.h"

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

ObjectID Projectile::GetOwner() const
{
    return owner;
}
