// A fixture level for the game commands' tests: the room with named targets and
// a three-point camera path, compiled in the test, and a few entities made by
// hand: a Button, a Doodad, two Kiv-Kivs, an enemy and an item.
#pragma once
#include "frontend/frontend_testing.h"
#include "game/entities/creatures/creature.h"
#include "game/entities/creatures/kivkiv.h"

#include <string>

// Loads a small compiled level and fills it with named entities that scripts can address, keeping
// pointers to them for the tests' checks. A derived fixture that overrides SetUp must call this
// one first, since the world's map, the entities and the current Kiv-Kiv are set up here.
class GameScriptLevelTest : public FrontendTest
{
protected:
    void SetUp() override
    {
        FrontendTest::SetUp();
        // The name "spot" is given twice, at different places; the position the world answers for
        // it is kept in the spot member below.
        std::string map = MapFixtureRoom(
            "", TargetBlock("spot", "100 100 16") + TargetBlock("look", "256 256 64") +
                    TargetBlock("spot", "1 1 1") + Point(0, "64 64 128") + Point(1, "256 64 128") +
                    Point(2, "448 448 128"));
        ASSERT_TRUE(world->MapLoad(Map("room.bsp", map).c_str()));
        // Make builds a plain Entity with a type and subtype, not an object of a derived class
        // such as Button.
        button = Make(ENTITY_OBJECT, 1, "button", {10, 0, 10});
        doodad = Make(ENTITY_OBJECT, 6, "doodad", {20, 0, 20});
        kiv = Place(new KivKiv(KIVKIV_CAPTAIN), "kiv", {30, 0, 30});
        baby = Place(new KivKiv(KIVKIV_BABY), "baby", {40, 0, 40});
        foe = Place(new Creature(ENTITY_ENEMY, 0), "foe", {50, 0, 50});
        kiv->hp = baby->hp = foe->hp = 5;
        kiv->maxhp = baby->maxhp = foe->maxhp = 5;
        item = Make(ENTITY_ITEM, 0, "item", {60, 0, 60});
        // Puts kiv in the current slot by its id, so commands about the current Kiv-Kiv have one
        // to work on.
        world->playList[0] = kiv->id;
        world->currentSlot = 0;
        ASSERT_TRUE(world->GetTarget("spot", &spot));
        // Cleared last, so a test counts only messages logged after the set-up.
        ErrorLogClear();
    }
    // The points share the ID "fly" and differ by Index, which makes them one path.
    static std::string Point(int index, const char* origin)
    {
        return MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "fly") +
                             MapKey("Index", std::to_string(index)) + MapKey("origin", origin) +
                             MapKey("target", "look"));
    }
    // Returns the pointer it was given, with its own type, so an entity can be created, placed and
    // stored in one statement.
    template <class T> static T* Place(T* e, const char* name, const vec3& at)
    {
        e->name = name;
        e->SetPosition(at);
        return e;
    }
    static Entity* Make(int type, int subtype, const char* name, const vec3& at)
    {
        return Place(new Entity(type, subtype), name, at);
    }

public:
    Entity *button = nullptr, *doodad = nullptr, *item = nullptr;
    KivKiv *kiv = nullptr, *baby = nullptr;
    Creature* foe = nullptr;
    vec3 spot = {0, 0, 0};
};
