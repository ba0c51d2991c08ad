// Map-object test helpers: a World whose scripts may call "count ( n )", which
// adds n to ScriptCountTotal and notes the owner it ran for, and "hold ( n )",
// which never finishes; and a scene file of script sections written into
// "Main\Maps".
#pragma once
#include "../../world/world_testing.h"
#include "game/entities/mapobjects/mapobject.h"
#include "game/world/scriptowner.h"
#include "script/script.h"

#include <string>
#include <vector>

inline int ScriptCountTotal = 0;
inline std::vector<ScriptOwner> ScriptCountOwners;

inline int TestCount(void* owner, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    if (op != SCRIPT_OP_RUN) return 1;
    ScriptCountTotal += *static_cast<int32_t*>(ScriptArgGetData(args, 0));
    const ScriptOwner* o = ScriptOwnerGet(owner);
    ScriptCountOwners.push_back(o ? *o : ScriptOwner{0, NULL_OBJECTID});
    return 1;
}

inline int TestHold(void*, ScriptCommandInstance*, int op, ScriptArgs*)
{
    return op == SCRIPT_OP_RUN ? 0 : 1;
}

class MapObjectTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ScriptCountTotal = 0;
        ScriptCountOwners.clear();
        ScriptRegisterCommand("count", "int", TestCount);
        ScriptRegisterCommand("hold", "int", TestHold);
    }
    void TearDown() override
    {
        EntityDestroyAllLists();
        WorldTest::TearDown();
    }
    // "Main\Maps\<name>" holding the text; its path as the game names it.
    std::string Scene(const std::string& text, const char* name = "test.scn")
    {
        WriteFile(dir / (std::string("Main/Maps/") + name), text);
        return std::string("Main\\Maps\\") + name;
    }
    // The block of the keys given to a loader; the entity it made, found by the block's ID in
    // the entity list or the movers.
    template <typename T>
    T* Load(int (*loader)(World*, QBSP*, const EntityDef*), const std::string& keys,
            QBSP* level = nullptr)
    {
        EntityDef def;
        EntityKeyParse(&def, keys.c_str());
        EXPECT_EQ(1, loader(world, level, &def));
        const char* id = EntityKeyGet(&def, "ID");
        ObjectID found = EntityFind(id);
        if (!IDPoolGetObject(&found)) found = EntityFindMover(id);
        return IDPoolGet<T>(found);
    }
    // A point of the path named, at the map position (x, y, z), waiting delay ms.
    void PathPoint(const char* path, int index, const char* origin, double delay = 0)
    {
        EntityDef def;
        EntityKeyParse(&def, (MapKey("ID", path) + MapKey("Index", std::to_string(index)) +
                              MapKey("origin", origin) + MapKey("delay", std::to_string(delay)))
                                 .c_str());
        WorldEntityLoadWaypoint(world, nullptr, &def);
    }
    // One frame of the object manager after ms: gravity, updates, the physics step.
    void Frame(double ms = 10, QBSP* level = nullptr)
    {
        clock.AdvanceMs(ms);
        FrameDelta = ms;
        EntityGravity();
        EntityUpdateAll();
        EntityPhysicsStep(level);
    }
};

// A section of a scene file.
inline std::string SceneSection(const char* label, const std::string& body)
{
    return std::string("[") + label + "_begin]\n" + body + "[" + label + "_end]\n";
}
