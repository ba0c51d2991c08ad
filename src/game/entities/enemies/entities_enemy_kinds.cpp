// The enemies' kind table: one row per EnemyType, in its order, with the
// kind's name in map text (also its definition file's), its class made with
// its own keys of the Enemy block, the states its corpse and its hits play and
// the sounds that answer its shots. A new kind is its own files and a row.
#include <iterator>

#include "game/entities/creatures/creaturekind.h"
#include "game/entities/enemies/cattershroom.h"
#include "game/entities/enemies/corrupkiv.h"
#include "game/entities/enemies/enemy.h"
#include "game/entities/enemies/fungamusketeer.h"
#include "game/entities/enemies/fungasmug.h"
#include "game/entities/enemies/fungaspy.h"
#include "game/entities/enemies/shroomguard.h"
#include "game/entities/enemies/shroompa.h"
#include "game/entities/enemies/shroomshooter.h"
#include "game/entities/enemies/zudodazid.h"
#include "game/entity/sounds.h"

namespace
{

struct EnemyKind
{
    const char* name;
    // The kind's class; a kind with map keys of its own reads them from the block (null: none).
    Enemy* (*make)(const EntityDef* def);
    int death, hurt; // animation states
    int miss, hit;   // the answers to the kind's shots; -1: none
};

// A kind without map keys of its own.
template <class T> Enemy* _Make(const EntityDef*)
{
    return new T();
}

// The kinds whose shots are not their own answer nothing.
const EnemyKind kKinds[] = {
    {.name = "ZudodAzid",
     .make = _Make<ZudodAzid>,
     .death = 4,
     .hurt = 3,
     .miss = SOUND_STOMP_MISS,
     .hit = SOUND_CLUB_HIT},
    {.name = "ShroomGuard",
     .make = _Make<ShroomGuard>,
     .death = 3,
     .hurt = 2,
     .miss = SOUND_STOMP_MISS,
     .hit = SOUND_FOE_HURT},
    {.name = "ShroomShooter",
     .make = _Make<ShroomShooter>,
     .death = 4,
     .hurt = 3,
     .miss = -1,
     .hit = SOUND_SHOT_HIT},
    {.name = "FungaSpy",
     .make = WorldEntityMakeFungaSpy,
     .death = 2,
     .hurt = 1,
     .miss = -1,
     .hit = -1},
    {.name = "FungaSmug", .make = _Make<FungaSmug>, .death = 3, .hurt = 2, .miss = -1, .hit = -1},
    {.name = "FungaMusketeer",
     .make = _Make<FungaMusketeer>,
     .death = 3,
     .hurt = 2,
     .miss = -1,
     .hit = SOUND_SHOT_HIT},
    {.name = "ShroomPa",
     .make = _Make<ShroomPa>,
     .death = 7,
     .hurt = 6,
     .miss = -1,
     .hit = SOUND_TURRET_HIT},
    {.name = "CatterShroom",
     .make = _Make<CatterShroom>,
     .death = 8,
     .hurt = 7,
     .miss = -1,
     .hit = SOUND_SHOT_HIT},
    {.name = "CorrupKiv",
     .make = _Make<CorrupKiv>,
     .death = 8,
     .hurt = 7,
     .miss = -1,
     .hit = SOUND_FIRE_HIT},
};
static_assert(std::size(kKinds) == ENEMY_TYPE_COUNT, "one row per EnemyType, in its order");

const EnemyKind* _Kind(int kind)
{
    return KindTableRow(kKinds, kind);
}

} // namespace

const char* EnemyTypeName(int kind)
{
    const EnemyKind* k = _Kind(kind);
    return k ? k->name : nullptr;
}

int EnemyTypeByName(const char* name)
{
    return KindTableFind(kKinds, name);
}

int EnemyTypeDeathAnim(int kind)
{
    const EnemyKind* k = _Kind(kind);
    return k ? k->death : 0;
}

int EnemyTypeHurtAnim(int kind)
{
    const EnemyKind* k = _Kind(kind);
    return k ? k->hurt : 0;
}

int EnemyTypeShotAnswer(int kind, int event)
{
    const EnemyKind* k = _Kind(kind);
    if (!k) return -1;
    if (event == 0) return k->miss;
    if (event == 1) return k->hit;
    return -1;
}

Enemy* EnemyTypeMake(int kind, const EntityDef* def)
{
    const EnemyKind* k = _Kind(kind);
    return k ? k->make(def) : nullptr;
}
