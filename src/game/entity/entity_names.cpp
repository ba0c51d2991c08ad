// The names of map and script text that no kind table holds: the items' kinds and the
// waypoint modes.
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

const char* const kItemTypes[] = {"resource", "egg", "collection"};
const char* const kWaypointModes[] = {"stopatend", "repeat", "backtrace"};

} // namespace

int ItemTypeByName(const char* name)
{
    return _Lookup(name, kItemTypes, 3, -1);
}

int WaypointModeByName(const char* name)
{
    return _Lookup(name, kWaypointModes, 3, 0);
}
