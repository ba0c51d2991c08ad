// Creatures: the base of every living thing in a level, the player's Kiv-Kivs
// and the enemies. A creature has hit points, a move and a turn speed, a path
// it may walk by itself and one timed effect (the blink after a hit, a
// teleport's fade, a stun). Its kind is described by a definition file of the
// data-file registry; damage is taken only through Creature::Damage.
#pragma once
#include "game/entity/entity.h"
#include "game/entity/playerinput.h"
#include "game/entity/waypoint.h"
#include "gfx/fx/fx.h"
#include "platform/core/timer.h"

struct IniFile;
struct Model;
struct ModelInstance;
struct Texture;

// Results of CreatureEffect::Update.
#define EFFECT_CONTINUE 1 // the effect stays; the creature updates normally
#define EFFECT_DONE 10001 // the creature deletes the effect and updates normally
#define EFFECT_HOLD 10002 // the effect stays; the creature skips the rest of its update

// CreatureEffectType
// The most hit points a creature holds, whatever its definition file or a script says: what
// counts through them (a boss's patterns, the HUD's hearts) stays within reason.
#define CREATURE_HP_MAX 99

#define CREATURE_EFFECT_NONE 0
#define CREATURE_EFFECT_HURTBLINK 1
#define CREATURE_EFFECT_TELEPORT 2
#define CREATURE_EFFECT_STUN 3

// A timed state on one creature, held by its handle: an effect whose creature is gone ends
// by itself and touches nothing.
class CreatureEffect
{
public:
    CreatureEffect(const ObjectID& creature, int type);
    virtual ~CreatureEffect();
    CreatureEffect(const CreatureEffect&) = delete;
    CreatureEffect& operator=(const CreatureEffect&) = delete;

    virtual int Update(); // EFFECT_DONE
    virtual void Start(); // a waiting teleport begins its fade: SOUND_OUCH at the creature

    ObjectID creature;
    int type;
    bool started = false;
};

// After a hit: the creature cannot be hurt and blinks out and in once a second.
class HurtBlinkEffect : public CreatureEffect
{
public:
    HurtBlinkEffect(const ObjectID& creature, double ms); // invulnerable, drawn last
    ~HurtBlinkEffect() override;                          // vulnerable again
    int Update() override;

    bool fadingOut = true;
    Timer blink;    // 500 ms: one fade
    Timer duration; // the whole blink
};

// A jump to a destination: waits until started, fades out 250 ms, moves, fades in 250 ms.
class TeleportEffect : public CreatureEffect
{
public:
    TeleportEffect(const ObjectID& creature, const vec3& destination); // invulnerable, drawn last
    ~TeleportEffect() override;                                        // vulnerable again
    int Update() override;
    void Start() override; // the fade's time counts from here

    vec3 destination;
    bool fadingOut = true;
    Timer fade; // 250 ms
};

// A daze: the creature shows its hurt state and does nothing else, under pulsing stars.
class StunEffect : public CreatureEffect
{
public:
    StunEffect(const ObjectID& creature, double ms);
    ~StunEffect() override; // the stars finish
    int Update() override;

    FXHandle stars = FX_NOHANDLE;
    Timer stun;
};

class Creature : public Entity
{
public:
    // Facing (0, 0, -1); pullable and shadowed.
    Creature(int type, int subtype);
    ~Creature() override; // the effect and the path go with it
    // What IDPoolGet<Creature> lets through: a Kiv-Kiv or an enemy.
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV || e->type == ENTITY_ENEMY;
    }

    // The definition file found by name: [main], [bound], then the class's own keys through
    // MSG_LOADDATA, whose answer is returned; 0 when the file is not found.
    int Load(const char* dataName);
    Model* LoadModel(IniFile* ini);                    // [main] model; null when missing
    ModelInstance* LoadObject(IniFile* ini, Model* m); // [main] anifile; null when missing
    Texture* LoadPortrait(IniFile* ini);               // [main] portrait; null when missing

    int Update() override; // the effect, the path step, then MSG_UPDATE; 1 while held

    // Steering: each adds to this frame's displacement; false while the entity is in motion.
    bool MoveForward(float scale);
    bool MoveAlong(const vec3& direction, float scale);
    bool Strafe(float scale); // positive to the right of the facing
    // Turns the facing about the vertical (positive: to the left); returns a frame's turn at
    // full speed.
    virtual float Turn(float scale);
    virtual void TurnByInput();   // LEFT, RIGHT
    virtual void StrafeByInput(); // LEFT, RIGHT in states 0 to 5
    virtual void MoveByInput();   // UP, DOWN in states 0 to 4
    virtual int GetDeathAnim();   // 0
    virtual int GetHurtAnim();    // 0

    CreatureEffect* GetEffect() const;
    void SetEffect(CreatureEffect* effect); // deletes the one held; null clears
    int GetEffectType() const;              // CREATURE_EFFECT_*

    // True when the hit was taken: false while invulnerable or once dead.
    bool Damage(int n);
    // The last hit point gone, in a World: a carried baby is put down, the corpse stays and the
    // creature goes (EF_DEAD). A kind that outlives it answers otherwise.
    virtual void OnKilled();
    void Teleport(const vec3& destination);
    void TeleportToTarget(const char* target); // a target of the World; unknown: no teleport
    void FreezeIntoBlock(Texture* ice, Model* debris);
    bool Stun(double ms);          // false, nothing done, for EF_ONCE or while invulnerable
    uint32_t PlaySound(int index); // at the creature, facing its way; the channel or 0

    // The model's animation state; 0 without a model, and setting it then does nothing.
    int GetState() const;
    void SetState(int state);

    WaypointSlot path;
    int32_t hp = 0;
    int32_t maxhp = 0;
    float movespd = 0; // units per second
    float rotspd = 0;  // radians per second
    CreatureEffect* effect = nullptr;

protected:
    // The [main] keys only a class of its own reads, after the model and before the speeds.
    virtual void LoadMainKeys(IniFile* ini);
    // The player's steering from this frame's actions, whatever the state: what the three
    // above do where their states allow it, and what a kind calls under rules of its own.
    void SteerTurn(float scale); // LEFT turns left, RIGHT right, at scale
    void SteerStrafe();          // LEFT to the left at half speed, RIGHT to the right
    void SteerWalk(bool mayRun); // UP forward, running with EF_RUN when it may; DOWN backward
};
