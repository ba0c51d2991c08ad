// The FungaMusketeer: aiming at the nearest creature, the shot and its flash
// from the muzzle, and the guard against what is thrown at it.
#include "entities_fungus_testing.h"
#include "game/entities/enemies/fungamusketeer.h"
#include "game/entity/projectile.h"
#include "gfx/fx/fx.h"

// Drives a single enemy by hand through aiming, firing and guarding, and reads the results from
// its state, the live projectiles and the recorded sounds. Musketeer() writes the definition file
// and loads the enemy from it; the caller owns what it returns and deletes it. Attacks are stepped
// with Tick, which moves the clock, while hits are delivered by calling OnCollide directly, so no
// physics step is involved.
class FungaMusketeerTest : public FungusTest
{
protected:
    FungaMusketeer* Musketeer(const std::string& extra = "attackModel=Models\\shot.ms3d\n")
    {
        Definition("FungaMusketeer",
                   FungusDefinition("", "[special]\nattackRange=220\nattackClr=255,210,90\n"
                                        "attackSpd=160\nblockDelay=100\n" +
                                            extra));
        FungaMusketeer* m = new FungaMusketeer();
        EXPECT_EQ(m->Load("FungaMusketeer"), 1);
        return m;
    }
};

// At 10 ms a tick the aim must play out before anything leaves the muzzle: reaching the last frame
// of the state gives no shot yet, and the update after it both changes to firing and makes the
// projectile.
TEST_F(FungaMusketeerTest, AimsAtTheNearestCreatureAndFiresFromTheMuzzle)
{
    SoundRecorder sounds;
    // The farther creature joins the play list first, so taking the first one in range (150 of
    // 220) would turn the enemy to +z instead of +x.
    Member({0, 0, 150});
    Member({100, 0, 0}); // nearer
    Member({50, 0, 0}, "KeyKeyKiv")->flags |= EF_HIDDEN;
    FungaMusketeer* m = Musketeer();
    Tick(m);
    EXPECT_EQ(m->GetState(), FUNGAMUSKETEER_STATE_AIM);
    EXPECT_FLOAT_EQ(m->GetDirection().x, 1) << "the hiding one is passed over";
    // Counted while still aiming, so that the one effect added by the firing update stands out.
    int effects = FXCount();
    ASSERT_TRUE(TickToStateEnd(m));
    EXPECT_TRUE(Projectiles(PROJECTILE_SHOT).empty());
    Tick(m);
    ASSERT_EQ(Projectiles(PROJECTILE_SHOT).size(), 1u);
    Entity* shot = Projectiles(PROJECTILE_SHOT)[0];
    float muzzle[3];
    // The model has been turned to +x by now, so the joint is asked for its place in the world;
    // the fixture's own numbers hold for the unturned model.
    InstanceGetJointPos(m->GetModel(), InstanceFindJoint(m->GetModel(), "weapon_start"), muzzle);
    EXPECT_FLOAT_EQ(shot->GetPosition().x, muzzle[0]);
    EXPECT_FLOAT_EQ(shot->GetPosition().z, muzzle[2]);
    EXPECT_FLOAT_EQ(shot->GetDirection().x, 1);
    EXPECT_EQ(FXCount(), effects + 1) << "the muzzle flash";
    EXPECT_EQ(m->GetState(), FUNGAMUSKETEER_STATE_FIRE);
    EXPECT_EQ(sounds.Count(23), 1);
    EXPECT_EQ(sounds.Count(24), 1);
    ASSERT_TRUE(TickToStateEnd(m));
    Tick(m);
    EXPECT_EQ(m->GetState(), WALKER_STATE_IDLE);

    // The reply comes back through the pointer passed as the last argument. With 0 nothing is
    // written and -1 survives; with 1 the value 20 is stored.
    int answer = -1;
    m->OnMessage(MSG_SHOTDONE, 0, (intptr_t)&answer);
    EXPECT_EQ(answer, -1) << "a miss is not heard";
    m->OnMessage(MSG_SHOTDONE, 1, (intptr_t)&answer);
    EXPECT_EQ(answer, 20);
    delete m;
}

// Leaving out attackModel takes away the projectile but not the rhythm of the attack: the states
// and both sounds come as before.
TEST_F(FungaMusketeerTest, WithoutAShotModelItAimsAndFiresEmpty)
{
    SoundRecorder sounds;
    Member({100, 0, 0});
    FungaMusketeer* m = Musketeer("");
    Tick(m);
    ASSERT_TRUE(TickToStateEnd(m));
    Tick(m);
    EXPECT_EQ(m->GetState(), FUNGAMUSKETEER_STATE_FIRE);
    EXPECT_TRUE(Projectiles(PROJECTILE_SHOT).empty());
    EXPECT_EQ(sounds.Count(23), 1);
    EXPECT_EQ(sounds.Count(24), 1);
    EXPECT_EQ(m->shot.colour[1], 210);
    delete m;
}

// A frontal shot on guard is turned back and changes owner, a frontal whip loses its owner and
// cuts its thrower short, and hits from behind change nothing.
TEST_F(FungaMusketeerTest, GuardTable)
{
    struct Case
    {
        const char* what;
        bool onGuard;
        int subtype;
        float towardZ; // the projectile's facing; the FungaMusketeer faces -z
        bool dead, mine, loose, reflected, guarding, throwerCut;
    } cases[] = {
        {"shot, off guard", false, PROJECTILE_SHOT, 1, true, false, true, false, true, false},
        {"hit box, off guard", false, PROJECTILE_HITBOX, 1, true, false, true, false, true, true},
        {"shot at its front", true, PROJECTILE_SHOT, 1, false, true, false, true, true, false},
        {"shot at its back", true, PROJECTILE_SHOT, -1, false, false, false, false, true, false},
        {"whip at its front", true, PROJECTILE_WHIP, 1, false, false, true, false, true, true},
        {"whip at its back", true, PROJECTILE_WHIP, -1, false, false, false, false, true, false},
        // A spy's gaze and a teleport's probe are no attack, on guard or off.
        {"scan beam, off guard", false, PROJECTILE_SCANBEAM, 1, false, false, false, false, false,
         false},
        {"scan beam at its front", true, PROJECTILE_SCANBEAM, 1, false, false, false, false, true,
         false},
        {"probe, off guard", false, PROJECTILE_TELEPORTPROBE, 1, false, false, false, false, false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundRecorder sounds;
        KivKiv* thrower = Spawn("KivKivTug", {0, 0, -300});
        // State 9 serves as a mark: a thrower that is cut short drops to 0, otherwise 9 is still
        // there at the end.
        thrower->SetState(9);
        FungaMusketeer* m = Musketeer();
        m->SetDirection({0, 0, -1});
        if (c.onGuard)
        {
            // A shot puts it on guard without disturbing the thrower's state 9, as the first row
            // shows; a hit box would have reset it.
            Projectile first(PROJECTILE_SHOT, thrower->GetHandle());
            m->OnCollide(&first, nullptr);
            ASSERT_EQ(m->GetState(), FUNGAMUSKETEER_STATE_GUARD);
            // Drops the sound of going on guard, so that the count below concerns the second hit
            // alone.
            sounds.Clear();
        }
        Projectile* p = new Projectile(c.subtype, thrower->GetHandle());
        // A unit vector (0.36 + 0.64 = 1) with a sideways part: a reflection turns z from 0.8 to
        // -0.8 and must leave x at 0.6.
        p->SetDirection({0.6f, 0, 0.8f * c.towardZ});
        m->OnCollide(p, nullptr);
        EXPECT_EQ((p->flags & EF_DEAD) != 0, c.dead);
        EXPECT_EQ(ObjectIDEqual(p->GetOwner(), m->GetHandle()), c.mine);
        EXPECT_EQ(ObjectIDEqual(p->GetOwner(), NULL_OBJECTID), c.loose || c.dead);
        if (c.reflected)
        {
            EXPECT_FLOAT_EQ(p->GetDirection().x, 0.6f);
            EXPECT_FLOAT_EQ(p->GetDirection().z, -0.8f) << "back the way it came";
        }
        else
            EXPECT_FLOAT_EQ(p->GetDirection().z, 0.8f * c.towardZ);
        EXPECT_EQ(m->GetState() == FUNGAMUSKETEER_STATE_GUARD, c.guarding);
        EXPECT_EQ(sounds.Count(0), c.guarding && !c.onGuard ? 1 : 0);
        EXPECT_EQ(thrower->GetState(), c.throwerCut ? 0 : 9);
        // The collision merely flags a projectile as dead, so it is still there to be read above
        // and has to be freed here.
        delete p;
        delete m;
        delete thrower;
    }
}

TEST_F(FungaMusketeerTest, TheGuardHoldsForBlockDelayAndTheAnimation)
{
    KivKiv* thrower = Spawn("KivKivTug", {0, 0, -300});
    FungaMusketeer* m = Musketeer();
    Projectile shot(PROJECTILE_SHOT, thrower->GetHandle());
    // The guard starts at this moment of the clock. Ten ticks bring it to exactly 100 ms, where it
    // still holds; the eleventh, at 110 ms, ends it.
    m->OnCollide(&shot, nullptr);
    // 50 ms to the guard's last frame; blockDelay 100 ms.
    for (int i = 0; i < 10; ++i)
    {
        Tick(m);
        EXPECT_EQ(m->GetState(), FUNGAMUSKETEER_STATE_GUARD) << i;
    }
    Tick(m);
    EXPECT_EQ(m->GetState(), WALKER_STATE_IDLE);
    delete m;
}
