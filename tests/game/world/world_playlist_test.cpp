// The World's play list, targets, scenes and music: player creatures only on
// the list, one slot per creature, the selection walking live slots; exact
// target names; scenes queued behind the running one and the end scene
// leading back to the return point; music restarted only by another file.
#include "world_testing.h"

namespace
{

class PlayListTest : public WorldTest
{
protected:
    void TearDown() override
    {
        // Tests drop the entities they make without deleting them, so the lists are emptied here,
        // before the base fixture takes down its own state.
        EntityDestroyAllLists();
        WorldTest::TearDown();
    }
    // Only the handle is handed out. A test that wants the creature itself, for instance to delete
    // it, resolves the handle through the pool.
    ObjectID Creature() { return (new Entity(ENTITY_KIVKIV, 0))->GetHandle(); }
    // The slots as a text: "-" for a slot that counts as empty, else the creature's letter.
    std::string Slots(const std::vector<ObjectID>& known)
    {
        std::string s;
        for (int i = 0; i < WORLD_PLAYLIST_SIZE; ++i)
        {
            // A slot gets a letter only if its handle matches a known one and that handle still
            // resolves. With a deleted and b alive in slots 0 and 1 the text is "-b--", and a
            // creature missing from known also shows as "-".
            char c = '-';
            for (size_t k = 0; k < known.size(); ++k)
                if (ObjectIDEqual(known[k], world->GetPlayListSlot(i)) &&
                    IDPoolGet<Entity>(known[k]))
                    c = (char)('a' + k);
            s += c;
        }
        return s;
    }
};

} // namespace

TEST_F(PlayListTest, OnlyPlayerCreaturesTakeSlotsAndEachTakesOne)
{
    // Five creatures for four slots, so that one can die and the list can still be filled to the
    // end.
    ObjectID a = Creature(), b = Creature(), c = Creature(), d = Creature(), e = Creature();
    ObjectID item = (new Entity(ENTITY_ITEM, 0))->GetHandle();
    ObjectID enemy = (new Entity(ENTITY_ENEMY, 0))->GetHandle();
    std::vector<ObjectID> known = {a, b, c, d, e};
    EXPECT_TRUE(world->IsPlayListEmpty());
    EXPECT_FALSE(world->AddToPlayList(item));
    EXPECT_FALSE(world->AddToPlayList(enemy));
    EXPECT_FALSE(world->AddToPlayList(NULL_OBJECTID));
    EXPECT_TRUE(world->IsPlayListEmpty());
    EXPECT_TRUE(world->AddToPlayList(a));
    EXPECT_TRUE(world->AddToPlayList(b));
    EXPECT_TRUE(world->AddToPlayList(a)) << "already there";
    EXPECT_EQ("ab--", Slots(known));
    // The list is not told of the deletion: slot 0 keeps a handle that no longer resolves, and
    // that alone must make it count as free.
    delete IDPoolGet<Entity>(a);
    // The search for b has to cover the whole list before a free slot is taken; otherwise b would
    // land in slot 0 as well and the text would read "bb--".
    EXPECT_TRUE(world->AddToPlayList(b)) << "still one slot, though slot 0 is free";
    EXPECT_EQ("-b--", Slots(known));
    // c takes the freed slot 0 because the lowest free slot is filled first; d and e then follow
    // in 2 and 3.
    EXPECT_TRUE(world->AddToPlayList(c));
    EXPECT_TRUE(world->AddToPlayList(d));
    EXPECT_TRUE(world->AddToPlayList(e));
    EXPECT_EQ("cbde", Slots(known));
    EXPECT_FALSE(world->AddToPlayList(Creature())) << "full";
    EXPECT_FALSE(world->SetCurrent(item));
    EXPECT_FALSE(world->SetCurrent(NULL_OBJECTID));
    EXPECT_EQ("cbde", Slots(known));
    EXPECT_TRUE(world->IsOnPlayList("CaptainKivKiv"));
    EXPECT_FALSE(world->IsOnPlayList("KivKivTug"));
    EXPECT_FALSE(world->IsOnPlayList("nobody"));
}

TEST_F(PlayListTest, TheSelectionWalksOnlyLiveSlots)
{
    // In live, x is a creature, i an item and a dot an empty slot. From 1 in ".x.i" the walk
    // passes empty 2, the item in 3 and empty 0, then wraps back to 1. With "...." it must give up
    // after a lap and leave the selection at 1.
    struct Case
    {
        const char* live; // slots holding a live creature
        int from;
        bool next;
        int expected;
    } cases[] = {
        {"..x.", 2, true, 2}, {"..x.", 2, false, 2}, {"x.x.", 2, true, 0}, {"x.x.", 0, false, 2},
        {"xxxx", 3, true, 0}, {"xxxx", 0, false, 3}, {"....", 1, true, 1}, {".x.i", 1, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.live) + " from " + std::to_string(c.from));
        for (int i = 0; i < WORLD_PLAYLIST_SIZE; ++i)
        {
            // The slots are written directly because AddToPlayList refuses items and fills from
            // the front, so it could not produce these gaps.
            world->playList[i] = NULL_OBJECTID;
            // An item in a slot counts as empty.
            if (c.live[i] == 'x') world->playList[i] = Creature();
            if (c.live[i] == 'i') world->playList[i] = (new Entity(ENTITY_ITEM, 0))->GetHandle();
        }
        world->currentSlot = c.from;
        if (c.next)
            world->SelectNext();
        else
            world->SelectPrev();
        EXPECT_EQ(c.expected, world->currentSlot);
        EntityDestroyAllLists();
    }
}

TEST_F(PlayListTest, TargetsAreFoundByTheirExactNameFirstFirst)
{
    world->AddTarget("Door", {1, 2, 3});
    world->AddTarget("Door", {4, 5, 6});
    vec3 at;
    EXPECT_FALSE(world->GetTarget("door", &at));
    ASSERT_TRUE(world->GetTarget("Door", &at));
    EXPECT_EQ(1, at.x);
    // The first "Door" is the one moved: had the second changed, the lookup below would still read
    // 1 instead of 7.
    EXPECT_TRUE(world->SetTarget("Door", {7, 8, 9}));
    EXPECT_FALSE(world->SetTarget("DOOR", {0, 0, 0}));
    world->GetTarget("Door", &at);
    EXPECT_EQ(7, at.x);
}

TEST_F(PlayListTest, ASecondSceneWaitsAndStartsTheFrameAfterTheFirstEnds)
{
    WriteFile(dir / "Main/Maps/a.scn",
              "[one_begin]\nint x\ninc_i ( x )\n[one_end]\n[two_begin]\nint y\ninc_i ( y )\n"
              "inc_i ( y )\n[two_end]\n");
    // ScenePlay gets only a scene name; the map's path is what leads it to a.scn beside the map.
    world->mapPath = "Main\\Maps\\a.bsp";
    ASSERT_TRUE(world->ScenePlay("one"));
    // Kept only for comparing addresses; it is not followed after the scene has ended.
    Script* first = world->runningScene;
    ASSERT_TRUE(world->ScenePlay("two"));
    EXPECT_EQ(first, world->runningScene);
    ASSERT_NE(nullptr, world->queuedScene);
    int frames = 0;
    // The cap keeps a scene that never ends from hanging the test. The count carries on into the
    // second loop, which leaves the queued scene at least 20 frames.
    while (world->runningScene == first && frames < 20)
    {
        EXPECT_TRUE(world->SceneUpdate());
        ++frames;
    }
    EXPECT_EQ(nullptr, world->runningScene) << "the first ended this frame";
    // Ending one scene and starting the next take separate updates, so there is one frame in
    // between with no running scene.
    EXPECT_TRUE(world->SceneUpdate()) << "the queued one is promoted";
    EXPECT_NE(nullptr, world->runningScene);
    while (world->runningScene && frames < 40)
    {
        world->SceneUpdate();
        ++frames;
    }
    EXPECT_FALSE(world->SceneUpdate());
    EXPECT_TRUE(Log().empty());
}

TEST_F(PlayListTest, AMissingSceneIsLoggedAndTheEndSceneLeadsToTheReturnPoint)
{
    EXPECT_FALSE(world->SceneLoad("Main\\Maps\\none.scn", "intro"));
    EXPECT_EQ(std::vector<std::string>{"World Cutscene: Error loading scene"}, Log());
    std::string hub = Map("hub.bsp", MapFixtureRoom("", TargetBlock("door", "1 2 3")));
    std::string level = Map("level.bsp", MapFixtureRoom());
    WriteFile(dir / "Main/Maps/level.scn", "[won_begin]\nint x\ninc_i ( x )\n[won_end]\n");
    ASSERT_TRUE(world->MapLoad(hub.c_str()));
    // The return point must be saved while the hub is still the loaded map, before the level
    // replaces it.
    world->SaveReturnPoint();
    ASSERT_TRUE(world->MapLoad(level.c_str()));
    ASSERT_TRUE(world->EndSceneLoad("Main\\Maps\\level.scn", "won"));
    // Loading only holds the scene in endScene; playing moves it to runningScene and leaves
    // endScene null.
    world->EndScenePlay();
    EXPECT_NE(nullptr, world->runningScene);
    EXPECT_EQ(nullptr, world->endScene);
    // The loop stops on the update in which the scene ends. The level is still loaded then, and
    // the hub comes back only with the following update.
    for (int i = 0; i < 20 && world->runningScene; ++i) world->Update();
    EXPECT_EQ(level, world->mapPath);
    world->Update();
    EXPECT_EQ(hub, world->mapPath);
    EXPECT_FALSE(world->flags & WF_RETURNAFTERSCENE);
}

TEST_F(PlayListTest, OnlyAnotherMusicFileChangesTheMusic)
{
    WriteSineWav(dir / "Main/Music/a.wav", 0.2);
    world->MusicPlay("Main\\Music\\a.wav");
    EXPECT_EQ("Main\\Music\\a.wav", world->musicFile);
    uint32_t stream = world->musicStream;
    world->MusicPlay("Main\\Music\\a.wav");
    EXPECT_EQ(stream, world->musicStream) << "the same file keeps playing";
    world->MusicPlay("none");
    EXPECT_EQ(0u, world->musicStream);
    EXPECT_EQ("none", world->musicFile);
    // The path is recorded even though no stream opened, so a repeated request for it compares
    // equal to the current file.
    world->MusicPlay("Main\\Music\\missing.wav");
    EXPECT_EQ(0u, world->musicStream);
    EXPECT_EQ("Main\\Music\\missing.wav", world->musicFile) << "not tried again";
}
