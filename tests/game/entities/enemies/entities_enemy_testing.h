// Enemy kind test helpers: an enemy model with the joints the kinds strike
// and spit from and ten states of three 30 ms frames; the kinds' definition
// files; the team put into the play list; frames of the object manager on the
// fixed clock; and a sound list on the silent output, so that sounds take
// channels that can be watched and stopped.
#pragma once
#include "../entities_loaders_testing.h"
#include "../entities_testing.h"
#include "game/entities/enemies/enemy.h"
#include "game/entity/projectile.h"
#include "platform/audio/audio.h"
#include "sys/audio/sysaudio.h"

#include <cmath>
#include <vector>

// Where the joints stand on an enemy at the origin facing -z.
inline const vec3 kTipB = {0, 8, -10};
inline const vec3 kWeaponBegin = {0, 8, -4};
inline const vec3 kWeaponEnd = {0, 8, -20};
inline const vec3 kMouth = {0, 4, -9};

// One triangle on "body" and four still joints; thirty frames.
inline Ms3dFixture EnemyModelFixture()
{
    Ms3dFixture f = CreatureModelFixture();
    f.totalFrames = 30;
    auto joint = [&](const char* name, vec3 at)
    {
        Ms3dFixture::Joint j;
        j.name = name;
        j.position[0] = at.x, j.position[1] = at.y, j.position[2] = at.z;
        f.joints.push_back(j);
    };
    joint("tip_b", kTipB);
    joint("weapon_begin", kWeaponBegin);
    joint("weapon_end", kWeaponEnd);
    joint("mouth", kMouth);
    return f;
}

// "[main]" with the enemy model, a box 16 wide and 32 high, then the kind's [special] lines.
inline std::string EnemyDefinition(const std::string& special, const std::string& main = "")
{
    return "[main]\nmaxhp=3\nmodel=Models\\enemy.ms3d\nanifile=Models\\enemy.anm\nmovespd=50\n"
           "rotspd=2\n" +
           main + "[bound]\nminx=-8\nminy=-16\nminz=-8\nmaxx=8\nmaxy=16\nmaxz=8\nradius=8\n" +
           "[special]\n" + special;
}

// The bosses' ranges of turning aside, in degrees: one to the left only, one to the right only.
struct AsideRange
{
    int min, max;
};
inline const AsideRange kAsideRanges[] = {{20, 40}, {-40, -20}};

// d, level, is straight ahead (-z) turned by min..max degrees the way D9XMatrixRotationY turns
// it, as every facing of the game turns (the camera's yaw, positive to the left).
inline void ExpectTurnedWithin(vec3 d, const AsideRange& r)
{
    EXPECT_NEAR(0, d.y, 1e-5);
    float yaw = std::atan2(-d.x, -d.z) / 0.017453292f;
    EXPECT_GE(yaw, r.min - 0.01f);
    EXPECT_LE(yaw, r.max + 0.01f);
}

class EnemyKindTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        WriteFile(dir / "Main/Models/enemy.ms3d", EnemyModelFixture().Bytes());
        std::string anm = "numStates=10\n";
        for (int s = 0; s < 10; ++s)
            anm += "s=" + std::to_string(3 * s) + " e=" + std::to_string(3 * s + 2) + " d=90\n";
        WriteFile(dir / "Main/Models/enemy.anm", anm);
        // The silent output still hands out channels; 22 loops, as the chase sound does.
        ASSERT_EQ(1, SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, 44100, 0x24, nullptr));
        ASSERT_TRUE(WriteSineWav(dir / "Main/Sounds/tone.wav", 0.05));
        std::string list;
        for (int n = 0; n < 30; ++n)
            list += "[sound_" + std::to_string(n) +
                    "]\nfile=Sounds\\tone.wav\nmaxSample=4\nb3D=1\n" +
                    (n == 22 ? "bLoop=1\n" : "bLoop=0\n");
        WriteFile(dir / "Main/sounds.cfg", list);
        KivKivSoundLoad("Main\\sounds.cfg");
        ASSERT_EQ(30, KivKivSoundCount());
    }
    void TearDown() override
    {
        EntityDestroyAllLists();
        KivKivSoundFree();
        KivKivAudioStop();
        CreatureTest::TearDown();
    }

    // An enemy of the kind from its definition file ("[special]" lines given), placed.
    Enemy* Make(int kind, const std::string& special, vec3 at = {0, 0, 0}, vec3 facing = {0, 0, -1},
                const std::string& main = "")
    {
        Definition(EnemyTypeName(kind), EnemyDefinition(special, main));
        EnemySettings s;
        s.type = kind;
        s.typeName = EnemyTypeName(kind);
        s.position = at;
        s.direction = facing;
        Enemy* e = WorldEntityMakeEnemy(s);
        EXPECT_NE(nullptr, e);
        return e;
    }
    // A Kiv-Kiv in the team's slot.
    KivKiv* Member(int slot, vec3 at)
    {
        KivKiv* k = Spawn("KivKivTug", at);
        EXPECT_NE(nullptr, k);
        if (k) world->playList[slot] = k->GetHandle();
        return k;
    }
    // One frame of the object manager on the fixed clock, without a level and without falling.
    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            clock.AdvanceMs(10);
            FrameDelta = 10;
            EntityUpdateAll();
            EntityPhysicsStep(nullptr);
            InstanceAnimateAll();
        }
    }
    // Frames until the enemy shows the state, at most limit; the frames it took, or -1.
    int TickUntil(const Creature* c, int state, int limit = 100)
    {
        for (int i = 1; i <= limit; ++i)
        {
            Tick();
            if (c->GetState() == state) return i;
        }
        return -1;
    }
    // The live projectiles the entity owns.
    static std::vector<Projectile*> Owned(const Entity* owner)
    {
        // Walked through the entity list: the handle pool also holds effects, which are no
        // entities.
        std::vector<Projectile*> out;
        for (const ObjectID& id : EntityListHandles())
        {
            Projectile* p = IDPoolGet<Projectile>(id);
            if (p && !(p->flags & EF_DEAD) && ObjectIDEqual(p->owner, owner->GetHandle()))
                out.push_back(p);
        }
        return out;
    }

    SoundRecorder sounds;
};
