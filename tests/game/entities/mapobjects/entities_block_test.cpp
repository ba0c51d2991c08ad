// Blocks: falling unless inactive, riding a push box, broken only by a
// KivKivTrample's stomp into ten pieces of debris; the freezing of a creature
// into one; and their blocks of a compiled level read into their settings.
#include "../entities_loaders_testing.h"
#include "../entities_testing.h"
#include "entities_mapobject_testing.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/mapobjects/block.h"
#include "game/entities/projectiles/boxes.h"
#include "game/entity/projectile.h"
#include "gfx/fx/fx.h"

#include <functional>

namespace
{

// The loaders' fixture names its block maker Block too.
using BlockObject = class Block;

// Runs blocks with a downward speed set and a one-triangle debris model on disk. Tests either load
// a block from map keys and run frames, or call a block's methods directly with no frame at all.
// The speed, entities, effects and models outlive a single test, so TearDown has to clear them.
class BlockTest : public MapObjectTest
{
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        WriteFile(dir / "Main/Models/debris.ms3d", Ms3dFixture::Triangle1().Bytes());
        EntitySetDownSpeed(300);
    }
    void TearDown() override
    {
        // The speed is global and would pull on the entities of later tests.
        EntitySetDownSpeed(0);
        // Blocks and flying debris hold references to models, so entities and effects go first and
        // the models after them.
        EntityDestroyAllLists();
        FXDestroyAll();
        ModelDestroyAll();
        MapObjectTest::TearDown();
    }
};

} // namespace

TEST_F(BlockTest, AnInactiveBlockHangsInTheAirAndAnActiveOneFalls)
{
    BlockObject* hanging =
        Load<BlockObject>(WorldEntityLoadBlock, MapKey("ID", "hanging") + MapKey("bActive", "0") +
                                                    MapKey("origin", "0 0 100"));
    // With no bActive key a block counts as active. The map's z is the height, so both blocks
    // start at y 100.
    BlockObject* falling = Load<BlockObject>(
        WorldEntityLoadBlock, MapKey("ID", "falling") + MapKey("origin", "50 0 100"));
    ASSERT_NE(nullptr, hanging);
    ASSERT_NE(nullptr, falling);
    EXPECT_STREQ("block", falling->GetSubTypeName());
    EXPECT_TRUE(falling->flags & EF_PULLABLE);
    EXPECT_FALSE(falling->flags & EF_NOMAPCOLLIDE);
    for (int i = 0; i < 10; ++i) Frame();
    // The inactive block must not move at all, hence the exact comparison, while the active one
    // loses 30 units in the same ten frames.
    EXPECT_EQ(100, hanging->position.y);
    EXPECT_NEAR(100 - 30, falling->position.y, 1e-3);
}

TEST_F(BlockTest, APushBoxCarriesItAndOnlyATrampleStompBreaksIt)
{
    KivKiv* trample = new KivKiv(KIVKIV_TRAMPLE);
    KivKiv* tug = new KivKiv(KIVKIV_TUG);
    Creature* enemy = new Creature(ENTITY_ENEMY, 0);
    const vec3 half = {4, 4, 4};
    struct Case
    {
        const char* what;
        // Each case makes its own projectile when its turn comes, because a hit can flag it dead
        // and the loop deletes it.
        std::function<Projectile*()> make;
        // Every hit but the push box is used up by the block, whether or not the block breaks. A
        // plain shot does not break it even when it is Trample's.
        bool shotDies, blockBreaks, rides;
    } cases[] = {
        {"the push box", [&] { return new PushBox(tug->id, 60); }, false, false, true},
        {"Trample's stomp", [&] { return new HitBox(trample->id, half, -1); }, true, true, false},
        {"Trample's swung weapon", [&] { return new SegmentHitBox(trample->id, half, -1, -1); },
         true, true, false},
        {"another creature's hit", [&] { return new HitBox(tug->id, half, -1); }, true, false,
         false},
        {"an enemy's hit", [&] { return new HitBox(enemy->id, half, -1); }, true, false, false},
        {"a shot", [&] { return new Projectile(PROJECTILE_SHOT, trample->id); }, true, false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlockObject* block = new BlockObject();
        Projectile* shot = c.make();
        HitRecord hit = {};
        // The collision is reported by hand, so neither movement nor an overlap of the boxes plays
        // a part in the result.
        block->OnCollide(shot, &hit);
        EXPECT_EQ(c.shotDies, (shot->flags & EF_DEAD) != 0);
        EXPECT_EQ(c.blockBreaks, (block->flags & EF_DEAD) != 0);
        // The size is checked first, so the first rider is read only when there is one.
        EXPECT_EQ(c.rides, shot->riders.size() == 1 && ObjectIDEqual(shot->riders[0], block->id));
        delete shot;
        delete block;
    }
}

TEST_F(BlockTest, ABrokenBlockThrowsTenPiecesOfItsDebrisAndOneWithoutDebrisNone)
{
    BlockObject* crate =
        Load<BlockObject>(WorldEntityLoadBlock, MapKey("ID", "crate") + MapKey("bActive", "0") +
                                                    MapKey("debrisModel", "Models\\debris.ms3d") +
                                                    MapKey("bPushable", "1"));
    BlockObject* plain =
        Load<BlockObject>(WorldEntityLoadBlock, MapKey("ID", "plain") + MapKey("bActive", "0"));
    ASSERT_NE(nullptr, crate);
    ASSERT_NE(nullptr, crate->debris);
    EXPECT_TRUE(crate->flags & EF_PUSHABLE);
    EXPECT_FALSE(plain->flags & EF_PUSHABLE);
    Model* debris = crate->debris;
    // The count is read while the crate still holds its reference, as the base for the sum at the
    // end.
    const int refs = debris->refs;
    // The plain block dies first and alone, so an effect from it could not be mistaken for the
    // crate's.
    plain->flags |= EF_DEAD;
    Frame();
    EXPECT_EQ(0, FXCount());
    crate->flags |= EF_DEAD;
    Frame();
    // All ten pieces belong to one effect, so the effect count rises by one and the pieces show
    // only in the model's references.
    EXPECT_EQ(1, FXCount());
    // The block's own reference went with it; each piece holds one of its own.
    EXPECT_EQ(refs - 1 + 10, debris->refs);
}

TEST_F(BlockTest, SettingADebrisModelReleasesTheOneHeld)
{
    Model* a = ModelLoad(0, "Main\\Models\\debris.ms3d");
    ASSERT_NE(nullptr, a);
    const int refs = a->refs;
    {
        BlockObject block;
        block.SetDebrisModel(ModelAddRef(a));
        // The block takes over the reference it is given. This call adds a second one and releases
        // the first, which leaves one above the start even though the model is the same.
        block.SetDebrisModel(ModelAddRef(a));
        EXPECT_EQ(refs + 1, a->refs);
        block.SetDebrisModel(nullptr);
        EXPECT_EQ(refs, a->refs);
        // This reference is left in place for the destructor, which must give it back at the end
        // of the scope.
        block.SetDebrisModel(ModelAddRef(a));
    }
    EXPECT_EQ(refs, a->refs);
    ModelRelease(&a);
}

TEST_F(CreatureTest, AFrozenCreatureBecomesABlockOfIceWithItsModelAndBox)
{
    // The recorder has to be there before the freeze to catch its sound.
    SoundRecorder sounds;
    WriteFile(dir / "Main/Models/debris.ms3d", Ms3dFixture::Triangle1().Bytes());
    Model* debris = ModelLoad(0, "Main\\Models\\debris.ms3d");
    ASSERT_NE(nullptr, debris);
    Creature* foe = Spawn("KivKivTug", {10, 20, 30});
    ASSERT_NE(nullptr, foe);
    // The instance is kept to show that the block gets this very model and not a copy of it.
    ModelInstance* inst = foe->GetModel();
    ASSERT_NE(nullptr, inst);
    foe->FreezeIntoBlock(nullptr, debris);
    EXPECT_TRUE(foe->flags & EF_DEAD);
    EXPECT_EQ(1, sounds.Count(SOUND_FROZEN));
    // The block is the newest object of the entity list; find it by its model.
    BlockObject* block = nullptr;
    for (int i = 0; i < 4096 && !block; ++i)
    {
        // The pool is searched by slot number; the serial it returns completes the id that the
        // typed lookup needs.
        uint64_t serial;
        if (IDPoolFind(i, &serial))
        {
            ObjectID id = {(uint32_t)i, serial};
            BlockObject* b = IDPoolGet<BlockObject>(id);
            if (b && b->GetModel() == inst) block = b;
        }
    }
    ASSERT_NE(nullptr, block);
    ExpectVec({10, 20, 30}, block->position);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(foe->box.min[i], block->box.min[i]);
        EXPECT_EQ(foe->box.max[i], block->box.max[i]);
    }
    EXPECT_EQ(0, block->box.radius);
    EXPECT_NE(nullptr, block->box.planes);
    // The block shares the debris model passed in, while the test keeps a reference of its own and
    // releases it at the end.
    EXPECT_EQ(debris, block->debris);
    // The creature goes; the block keeps its model.
    const ObjectID gone = foe->id;
    Frame();
    EXPECT_EQ(nullptr, IDPoolGet<Creature>(gone));
    // The creature's deletion must not take the model along, since it now belongs to the block.
    EXPECT_EQ(inst, block->GetModel());
    ModelRelease(&debris);
}

TEST_F(LoadersTest, Blocks)
{
    struct BlockCase
    {
        int n;
        // The path starts at Main, the form in which the tests above pass it to ModelLoad. A block
        // without debris reads as an empty string.
        const char* debris;
        bool pushable;
    } blocksCases[] = {{0, "Main\\Models\\debris.ms3d", true}, {1, "", false}, {2, "", false}};
    for (const BlockCase& c : blocksCases)
    {
        SCOPED_TRACE(c.n);
        BlockSettings s;
        WorldEntityReadBlock(world, Def("Block", c.n), &s);
        EXPECT_EQ(c.debris, s.debrisModel);
        EXPECT_EQ(c.pushable, s.pushable);
    }
}
