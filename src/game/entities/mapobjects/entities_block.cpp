// The Block: falling, riding a push box, breaking under a stomp into the
// pieces of its debris model; its keys and loader.
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/mapobjects/block.h"
#include "game/entity/projectile.h"
#include "gfx/fx/fx.h"
#include "gfx/scene/model.h"

Block::Block() : MapObject(MAPOBJECT_BLOCK)
{
    flags |= EF_PULLABLE;
}

Block::~Block()
{
    ModelRelease(&debris);
    debris = nullptr;
}

void Block::SetDebrisModel(Model* model)
{
    // The caller hands over a reference of its own, so the same model held before stays alive.
    ModelRelease(&debris);
    debris = model;
}

// Ten pieces of the debris model burst from the block, fall and bounce off the level for
// ten seconds.
static void _Break(Block* block)
{
    if (!block->debris) return;
    FXDebrisParams p = {};
    p.model = block->debris;
    p.speed = 0.5f;
    p.origin[0] = block->position.x;
    p.origin[1] = block->position.y;
    p.origin[2] = block->position.z;
    p.accel[1] = -0.025f;
    for (int i = 0; i < 3; ++i)
    {
        p.boxMin[i] = -50;
        p.boxMax[i] = 50;
    }
    p.count = 10;
    p.duration = 10000.0;
    FXCreate(FX_DEBRIS, &p, -1, nullptr, -1, WorldTraceRay);
}

int Block::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_GRAVITY: return (flags & EF_INACTIVE) ? 0 : 1;
        case MSG_COLLIDE:
        {
            Projectile* shot = IDPoolGet<Projectile>(a ? ((Entity*)a)->GetHandle() : NULL_OBJECTID);
            if (!shot) return 1;
            if (shot->subtype == PROJECTILE_PUSHBOX)
                shot->AddRider(id);
            else if (shot->subtype == PROJECTILE_HITBOX)
            {
                shot->flags |= EF_DEAD;
                // Only a KivKivTrample's stomp breaks it.
                if (KivKiv* k = IDPoolGet<KivKiv>(shot->GetOwner()))
                    if (k->subtype == KIVKIV_TRAMPLE) flags |= EF_DEAD;
            }
            return 1;
        }
        case MSG_REMOVE: _Break(this); return 1;
        default: return 1;
    }
}

const char* Block::GetSubTypeName()
{
    return "block";
}

void WorldEntityReadBlock(World*, const EntityDef* def, BlockSettings* out)
{
    *out = BlockSettings();
    EntityKeyPath(def, "debrisModel", &out->debrisModel);
    out->pushable = EntityKeyFlag(def, "bPushable");
}

int WorldEntityLoadBlock(World* world, QBSP* level, const EntityDef* def)
{
    Block* block = new Block();
    WorldEntityLoadCommon(world, level, def, block);
    BlockSettings settings;
    WorldEntityReadBlock(world, def, &settings);
    if (!settings.debrisModel.empty())
        block->SetDebrisModel(ModelLoad(0, settings.debrisModel.c_str()));
    if (settings.pushable) block->flags |= EF_PUSHABLE;
    return 1;
}
