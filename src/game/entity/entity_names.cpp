// The kind names of map and script text.
#include "game/entity/entity.h"
#include "sys/files/files.h"

namespace
{

int _Lookup(const char* name, const char* const* table, int count, int unknown)
{
    if (!name) return unknown;
    for (int i = 0; i < count; i++)
        if (SysStrICmp(name, table[i]) == 0) return i;
    return unknown;
}

const char* const kKivKivTypes[] = {"CaptainKivKiv", "KivKivTug", "TinkerKiv",  "KivKivTrample",
                                    "HopKivHop",     "FrostKiv",  "ParaKivKiv", "LoopKivLoop",
                                    "KeyKeyKiv",     "ChiKiv",    "KivVatar",   "BabyKivKiv"};
const char* const kEnemyTypes[] = {"ZudodAzid", "ShroomGuard",  "ShroomShooter",
                                   "FungaSpy",  "FungaSmug",    "FungaMusketeer",
                                   "ShroomPa",  "CatterShroom", "CorrupKiv"};
const char* const kItemTypes[] = {"resource", "egg", "collection"};
const char* const kWaypointModes[] = {"stopatend", "repeat", "backtrace"};

} // namespace

int KivKivTypeByName(const char* name)
{
    return _Lookup(name, kKivKivTypes, 12, -1);
}

int EnemyTypeByName(const char* name)
{
    return _Lookup(name, kEnemyTypes, 9, -1);
}

const char* EnemyTypeName(int kind)
{
    return kind >= 0 && kind < 9 ? kEnemyTypes[kind] : nullptr;
}

int ItemTypeByName(const char* name)
{
    return _Lookup(name, kItemTypes, 3, -1);
}

int WaypointModeByName(const char* name)
{
    return _Lookup(name, kWaypointModes, 3, 0);
}
