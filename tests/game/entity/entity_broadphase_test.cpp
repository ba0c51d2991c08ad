// The broad phase: over seeded random scenes, every pair whose widened boxes
// overlap on all three axes becomes contacts both ways; small groups pair
// everyone; separate groups never meet; stale handles change nothing; and a
// group the endpoint buffer cannot hold gets no contacts.
#include "entity_testing.h"

#include <algorithm>
#include <random>
#include <set>

namespace
{

// An entity's interval on axis a, widened by 1 each side and by its velocity.
void Widened(const Entity* e, int a, float* lo, float* hi)
{
    // Reads x, y and z as consecutive floats, so axis 0, 1 or 2 picks the component. Velocity
    // stretches only the side it points to: position 10, box -6 to 6 and velocity -4 give 10 - 6 -
    // 1 - 4 = -1 up to 10 + 6 + 1 = 17.
    float p = (&e->position.x)[a], v = (&e->velocity.x)[a];
    *lo = p + e->box.min[a] - 1 + std::min(v, 0.0f);
    *hi = p + e->box.max[a] + 1 + std::max(v, 0.0f);
}

// Intervals that merely touch count as overlapping, unlike in CollisionBox::Overlap, so the broad
// phase is held to the wider reading.
bool OverlapOn(const Entity* a, const Entity* b, int axis)
{
    float alo, ahi, blo, bhi;
    Widened(a, axis, &alo, &ahi);
    Widened(b, axis, &blo, &bhi);
    return alo <= bhi && blo <= ahi;
}

bool HasContact(const Entity* a, const Entity* b)
{
    for (const ObjectID& id : a->contacts)
        if (ObjectIDEqual(id, b->id)) return true;
    return false;
}

// The fixture owns the entities through raw pointers in all. Tests fill it, pass Group() to the
// broad phase and then read the contacts off the entities, which must stay alive until those
// checks are done.
class Broadphase : public EntityTest
{
protected:
    std::vector<TestEntity*> all;
    // Entities go before the base fixture is torn down. This also cleans up after a test that
    // returned early.
    void TearDown() override
    {
        for (TestEntity* e : all) delete e;
        all.clear();
        EntityTest::TearDown();
    }
    std::vector<ObjectID> Group() const
    {
        std::vector<ObjectID> g;
        for (const TestEntity* e : all) g.push_back(e->GetHandle());
        return g;
    }
    // Entities with random boxes and velocities inside a box of the given size.
    void Scatter(std::mt19937& rng, int count, vec3 extent, float speed)
    {
        std::uniform_real_distribution<float> u(0, 1);
        for (int i = 0; i < count; i++)
        {
            vec3 at = {u(rng) * extent.x, u(rng) * extent.y, u(rng) * extent.z};
            vec3 half = {2 + 20 * u(rng), 2 + 20 * u(rng), 2 + 20 * u(rng)};
            TestEntity* e = new TestEntity("e", ENTITY_KIVKIV, 0, at, half, false);
            e->velocity = {(u(rng) - 0.5f) * speed, (u(rng) - 0.5f) * speed,
                           (u(rng) - 0.5f) * speed};
            all.push_back(e);
        }
    }
    // Collects contacts as directed pairs, then looks at each unordered pair once. Contacts
    // between entities that do not overlap are accepted if they go both ways, since a broad phase
    // may report too much but not too little.
    void ExpectComplete(const char* what)
    {
        SCOPED_TRACE(what);
        std::set<std::pair<uint32_t, uint32_t>> pairs;
        for (const TestEntity* e : all)
            for (const ObjectID& id : e->contacts)
            {
                EXPECT_FALSE(ObjectIDEqual(id, e->id)) << "itself";
                EXPECT_TRUE(pairs.insert({e->id.index, id.index}).second) << "twice";
            }
        // Failures are counted instead of reported singly: 500 entities make 124750 pairs.
        int missing = 0, oneWay = 0;
        // Below this size the broad phase pairs everyone, so a missing contact is an error even
        // without overlap.
        bool small = all.size() < ENTITY_BROADPHASE_PAIRALL;
        for (size_t i = 0; i < all.size(); i++)
            for (size_t j = i + 1; j < all.size(); j++)
            {
                bool ij = pairs.count({all[i]->id.index, all[j]->id.index}) > 0;
                bool ji = pairs.count({all[j]->id.index, all[i]->id.index}) > 0;
                bool overlap = OverlapOn(all[i], all[j], 0) && OverlapOn(all[i], all[j], 1) &&
                               OverlapOn(all[i], all[j], 2);
                if ((overlap || small) && !(ij && ji)) missing++;
                if (ij != ji) oneWay++;
            }
        EXPECT_EQ(0, missing) << "overlapping pairs without contacts";
        EXPECT_EQ(0, oneWay) << "contacts one way only";
    }
    size_t ContactCount() const
    {
        size_t n = 0;
        for (const TestEntity* e : all) n += e->contacts.size();
        return n;
    }
};

} // namespace

TEST_F(Broadphase, EveryOverlappingPairBecomesContactsBothWays)
{
    struct
    {
        int count;
        vec3 extent;
        float speed;
    } scenes[] = {
        {5, {400, 100, 400}, 20},   {9, {2000, 2000, 2000}, 5}, {10, {200, 50, 200}, 10},
        {40, {600, 80, 600}, 30},   {200, {3000, 64, 3000}, 8}, {150, {800, 800, 800}, 40},
        {500, {4000, 40, 400}, 16},
    };
    for (unsigned seed = 1; seed <= 3; seed++)
        for (const auto& s : scenes)
        {
            // Gives each combination of seed and count its own repeatable sequence: seed 1 with 5
            // entities starts from 7924.
            std::mt19937 rng(seed * 7919 + s.count);
            Scatter(rng, s.count, s.extent, s.speed);
            // The last argument is the entry of the endpoint buffer at which the group may start,
            // here the very beginning.
            EntityBroadphase(nullptr, Group(), 1, 2, 3, 0);
            ExpectComplete(
                ("seed " + std::to_string(seed) + ", " + std::to_string(s.count) + " entities")
                    .c_str());
            // One broken scene is enough to report; TearDown deletes its entities.
            if (HasFailure()) return;
            for (TestEntity* e : all) delete e;
            all.clear();
        }
}

TEST_F(Broadphase, GroupsApartOnAnAxisNeverMeet)
{
    std::mt19937 rng(42);
    Scatter(rng, 8, {100, 100, 100}, 4);
    size_t left = all.size();
    Scatter(rng, 8, {100, 100, 100}, 4);
    // The first group reaches at most x = 100 + 22 + 1 + 2 = 125, and after the shift the second
    // begins no lower than 500 - 22 - 1 - 2 = 475.
    for (size_t i = left; i < all.size(); i++)
        all[i]->SetPosition({all[i]->position.x + 500, all[i]->position.y, all[i]->position.z});
    EntityBroadphase(nullptr, Group(), 1, 2, 3, 0);
    // Looks in one direction only; ExpectComplete then catches a contact held just by the other
    // side.
    for (size_t i = 0; i < left; i++)
        for (size_t j = left; j < all.size(); j++) EXPECT_FALSE(HasContact(all[i], all[j]));
    ExpectComplete("two groups");
}

TEST_F(Broadphase, StaleHandlesNeitherOpenNorCloseACluster)
{
    // A chain of overlapping boxes along x around 0, where a stale handle's entries would sit.
    for (int i = 0; i < 14; i++)
        all.push_back(
            new TestEntity("link", ENTITY_KIVKIV, 0, {-65.0f + 10 * i, 0, 0}, {6, 6, 6}, false));
    std::vector<ObjectID> group = Group();
    for (int i = 0; i < 3; i++)
    {
        // The handle is taken while the entity lives and goes stale on delete. The three end up at
        // places 0, 4 and 8 of the group.
        TestEntity* gone = new TestEntity("gone");
        group.insert(group.begin() + 4 * i, gone->GetHandle());
        delete gone;
    }
    EntityBroadphase(nullptr, group, 1, 2, 3, 0);
    ExpectComplete("a chain with stale handles");
}

TEST_F(Broadphase, AGroupTheBufferCannotHoldGetsNoContacts)
{
    std::mt19937 rng(3);
    Scatter(rng, 20, {50, 50, 50}, 2);
    // Twenty entities need forty entries: thirty left is too few.
    EntityBroadphase(nullptr, Group(), 1, 2, 3, ENTITY_BROADPHASE_ENTRIES - 30);
    EXPECT_EQ(0u, ContactCount());
    // The same group with the whole buffer free does get contacts, so the refusal above came from
    // the lack of room.
    EntityBroadphase(nullptr, Group(), 1, 2, 3, 0);
    EXPECT_GT(ContactCount(), 0u);
    // Contacts stay on the entities after the call, so they are cleared before the next count of
    // zero.
    for (TestEntity* e : all) e->ClearContacts();
    // At the end of the buffer not even a small group is paired.
    std::vector<ObjectID> group = Group();
    std::vector<ObjectID> few(group.begin(), group.begin() + 3);
    EntityBroadphase(nullptr, few, 1, 2, 3, ENTITY_BROADPHASE_ENTRIES);
    EXPECT_EQ(0u, ContactCount());
    // A single free entry is enough for a small group, which does not need two per entity. Three
    // entities form three pairs, held both ways: 6 contacts.
    EntityBroadphase(nullptr, few, 1, 2, 3, ENTITY_BROADPHASE_ENTRIES - 1);
    EXPECT_EQ(6u, ContactCount());
}

TEST_F(Broadphase, ThePhysicsStepFillsAndEmptiesTheContacts)
{
    // Two touching creatures among ten far apart: they meet, and the step leaves no contacts.
    for (int i = 0; i < 10; i++)
        all.push_back(new TestEntity("far", ENTITY_KIVKIV, 0, {200.0f * i, 500, 0}));
    TestEntity* a = new TestEntity("a", ENTITY_KIVKIV, 0, {5000, 16, 0});
    TestEntity* b = new TestEntity("b", ENTITY_ENEMY, 0, {5040, 16, 0});
    all.push_back(a);
    all.push_back(b);
    a->velocity = {20, 0, 0};
    EntityPhysicsStep(nullptr);
    // The step has emptied the contacts by the time it returns, so the recorded collision is the
    // evidence that the pair met. More than one record is allowed, but only of a.
    ASSERT_FALSE(b->collidedWith.empty());
    for (const std::string& who : b->collidedWith) EXPECT_EQ("a", who);
    for (const TestEntity* e : all) EXPECT_TRUE(e->contacts.empty());
}
