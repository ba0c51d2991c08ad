// The object manager's lists: update order, search by name, the per-frame
// update with the removal of the dead and the goal count, and walks that
// survive entities made and deleted inside them.
#include "entity_testing.h"

using EntityLists = EntityTest;

// Entities are made in a mixed order, so the sorted result cannot come from creation order alone.
// Names joins a list's names with spaces, which lets one string check the whole order.
TEST_F(EntityLists, OrderIsAscendingTypeDescendingSubtypeThenCreation)
{
    struct
    {
        const char* name;
        int type, subtype;
    } made[] = {{"kiv0", 3, 0},  {"shotA", 0, 4}, {"kiv2a", 3, 2}, {"item", 1, 0},
                {"kiv2b", 3, 2}, {"shotB", 0, 4}, {"door", 2, 6},  {"enemy", 4, 1},
                {"shot9", 0, 9}, {"lift", 2, 3},  {"door2", 2, 6}, {"kiv2c", 3, 2}};
    std::vector<TestEntity*> all;
    for (const auto& m : made) all.push_back(new TestEntity(m.name, m.type, m.subtype));
    // Within type 0, subtype 9 comes before the two of subtype 4, and those two keep the order
    // they were made in. The type 2 entities part ways: subtype 3 (lift) stays here, while subtype
    // 6 goes to the mover list.
    EXPECT_EQ("shot9 shotA shotB item lift kiv2a kiv2b kiv2c kiv0 enemy", Names(EntityList));
    EXPECT_EQ("door door2", Names(EntityMoverList));
    // Deleting an entity also takes it out of its list, so no separate unlinking is needed.
    for (TestEntity* e : all) delete e;
    EXPECT_TRUE(EntityList.empty());
    EXPECT_TRUE(EntityMoverList.empty());
}

TEST_F(EntityLists, FindByNameInAnyCaseFirstInListOrder)
{
    // "Gate" is made first but has type 3, so the younger "gate" of type 1 stands ahead of it and
    // is the one found.
    TestEntity late("Gate", 3, 0), early("gate", 1, 0), door("Door", 2, 6);
    EXPECT_TRUE(ObjectIDEqual(early.GetHandle(), EntityFind("GATE")));
    // Each search covers its own list only: the door is unknown to EntityFind, and the gates are
    // unknown to EntityFindMover.
    EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, EntityFind("door")));
    EXPECT_TRUE(ObjectIDEqual(door.GetHandle(), EntityFindMover("door")));
    EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, EntityFindMover("gate")));
    EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, EntityFind("nobody")));
    EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, EntityFind(nullptr)));
}

TEST_F(EntityLists, TheDeadAreToldThenDeletedAndStillCountAsGoals)
{
    TestEntity* a = new TestEntity("a", 1, 0);
    TestEntity* dead = new TestEntity("dead", 2, 0);
    TestEntity* c = new TestEntity("c", 3, 0);
    TestEntity* mover = new TestEntity("mover", 2, 6);
    // The handle is taken now because the update frees the entity and leaves the pointer dangling.
    // Looking the handle up afterwards shows whether the object is gone.
    ObjectID deadId = dead->GetHandle();
    a->flags |= EF_GOAL;
    dead->flags |= EF_GOAL | EF_DEAD;
    mover->flags |= EF_GOAL; // the movers are not counted
    EntityUpdateAll();
    // A dead entity gets no update. It is told of its removal and deleted at its own place in the
    // walk, before c is reached, and the movers follow after the whole main list.
    EXPECT_EQ((std::vector<std::string>{"a:update", "dead:remove", "dead:deleted", "c:update",
                                        "mover:update"}),
              EntityEvents());
    EXPECT_EQ(nullptr, IDPoolGetObject(&deadId));
    EXPECT_EQ("a c", Names(EntityList));
    // The two are a and the entity deleted in this same update. The next update counts afresh and
    // finds only a, hence 1 below.
    EXPECT_EQ(2, EntityGoalCount());
    EntityUpdateAll();
    EXPECT_EQ(1, EntityGoalCount());
    delete a;
    delete c;
    delete mover;
}

TEST_F(EntityLists, RidersAreCarriedRightAfterTheUpdate)
{
    TestEntity lift("lift", 2, 3), rider("rider");
    lift.onUpdate = [&](TestEntity* self)
    {
        // The velocity is set inside the update, so the rider can only end up with -2 if carrying
        // happens after the lift's own update.
        self->velocity = {0, -2, 0};
        self->AddRider(rider.GetHandle());
    };
    EntityUpdateAll();
    EXPECT_EQ(-2, rider.velocity.y);
    // The riders are dropped once carried, so a lift has to add them again in every update.
    EXPECT_TRUE(lift.riders.empty());
}

// A walk visits an entity made during it when it lands after the node that was next when
// the maker was visited; either way it is listed at once.
TEST_F(EntityLists, EntitiesMadeInsideTheUpdateAreListedAtOnce)
{
    TestEntity* first = new TestEntity("first", 1, 0);
    TestEntity* second = new TestEntity("second", 3, 0);
    std::vector<TestEntity*> made;
    bool foundAtOnce = false;
    first->onUpdate = [&](TestEntity*)
    {
        // The callback runs in both updates below; without this return the second would make
        // another pair.
        if (!made.empty()) return;
        made.push_back(new TestEntity("justAfter", 1, 0)); // between first and second
        made.push_back(new TestEntity("atTheEnd", 4, 0));  // after second
        // Searched from inside the callback, while the walk is still standing on first.
        foundAtOnce = !ObjectIDEqual(NULL_OBJECTID, EntityFind("justafter"));
    };
    EntityUpdateAll();
    EXPECT_TRUE(foundAtOnce);
    EXPECT_EQ("first justAfter second atTheEnd", Names(EntityList));
    // When first is visited, second is already the next node. justAfter lands before second and is
    // missed this time, while atTheEnd lands behind it and is reached. The second update visits
    // all four.
    EXPECT_EQ((std::vector<std::string>{"first:update", "second:update", "atTheEnd:update"}),
              EntityEvents());
    EntityEvents().clear();
    EntityUpdateAll();
    EXPECT_EQ((std::vector<std::string>{"first:update", "justAfter:update", "second:update",
                                        "atTheEnd:update"}),
              EntityEvents());
    for (TestEntity* e : made) delete e;
    delete first;
    delete second;
}

// The factory deletes a creature whose definition failed to load, also inside a walk; and
// whatever an update deletes, the walk never stands on a freed node.
TEST_F(EntityLists, EntitiesDeletedInsideAWalkLeaveItWhole)
{
    struct
    {
        const char* what;
        const char* deleter; // whose update deletes
        const char* victim;  // a new one, or a listed one
        const char* events;
        const char* after;
    } cases[] = {
        {"made and deleted at once", "first", "new",
         "first:update new:deleted next:update last:update", "first next last"},
        {"the node that was next", "first", "next", "first:update next:deleted last:update",
         "first last"},
        {"one already visited", "next", "first",
         "first:update next:update first:deleted last:update", "next last"},
        {"one further on", "first", "last", "first:update last:deleted next:update", "first next"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EntityEvents().clear();
        // These live on the heap because a callback deletes one of them during the walk.
        std::vector<TestEntity*> alive = {new TestEntity("first", 1, 0),
                                          new TestEntity("next", 2, 0),
                                          new TestEntity("last", 3, 0)};
        std::string victim = c.victim;
        for (TestEntity* e : alive)
            if (e->name == c.deleter)
                e->onUpdate = [&](TestEntity*)
                {
                    TestEntity* gone = nullptr;
                    if (victim == "new")
                        gone = new TestEntity("new", 4, 0);
                    else
                        for (TestEntity* e : alive)
                            if (e->name == victim) gone = e;
                    // The victim leaves the vector before it is freed, so the loops below neither
                    // touch nor delete it again. For "new" nothing matches and the vector stays as
                    // it was.
                    alive.erase(std::remove(alive.begin(), alive.end(), gone), alive.end());
                    delete gone;
                };
        EntityUpdateAll();
        std::string events;
        for (const std::string& e : EntityEvents()) events += (events.empty() ? "" : " ") + e;
        // In the case of the node that was next, its deletion is logged but no update of it, and
        // last is still reached.
        EXPECT_EQ(c.events, events);
        EXPECT_EQ(c.after, Names(EntityList)) << "the blanked node is gone after the walk";
        // With the callback left in place, the "new" case would make and delete another entity in
        // the second frame.
        for (TestEntity* e : alive) e->onUpdate = nullptr;
        EntityUpdateAll(); // a second frame runs over the list as it is now
        for (TestEntity* e : alive) delete e;
        EXPECT_TRUE(EntityList.empty());
    }
}

TEST_F(EntityLists, DestroyAllDeletesEveryEntityOfBothLists)
{
    ObjectID ids[3] = {(new TestEntity("a", 1, 0))->GetHandle(),
                       (new TestEntity("b", 3, 0))->GetHandle(),
                       (new TestEntity("m", 2, 6))->GetHandle()};
    EntityDestroyAllLists();
    EXPECT_TRUE(EntityList.empty());
    EXPECT_TRUE(EntityMoverList.empty());
    // Empty lists alone would also fit entities that were merely unlinked; the dead handles show
    // that they were deleted.
    for (const ObjectID& id : ids) EXPECT_EQ(nullptr, IDPoolGetObject(&id));
}
