// The timed effects on a creature: the blink after a hit, a teleport's fade
// out and in, and the daze of a stun under pulsing stars.
#include "game/entities/creatures/creature.h"
#include "game/entity/sounds.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"

// The blink and the teleport: untouchable while they live, drawn after the others.
static void _Untouchable(const ObjectID& id, bool on)
{
    Creature* c = IDPoolGet<Creature>(id);
    if (!c) return;
    if (!on)
    {
        c->flags &= ~EF_INVULNERABLE;
        return;
    }
    c->flags |= EF_INVULNERABLE;
    if (ModelInstance* inst = c->GetModel()) InstanceMoveToBack(inst);
}

static void _Alpha(Creature* c, float alpha)
{
    if (ModelInstance* inst = c->GetModel()) InstanceSetAlpha(inst, alpha);
}

CreatureEffect::CreatureEffect(const ObjectID& c, int t) : creature(c), type(t) {}

CreatureEffect::~CreatureEffect() = default;

int CreatureEffect::Update()
{
    return EFFECT_DONE;
}

void CreatureEffect::Start()
{
    started = true;
    if (Creature* c = IDPoolGet<Creature>(creature)) c->PlaySound(SOUND_OUCH);
}

HurtBlinkEffect::HurtBlinkEffect(const ObjectID& c, double ms)
    : CreatureEffect(c, CREATURE_EFFECT_HURTBLINK)
{
    TimerInit(&blink, 500);
    TimerInit(&duration, ms);
    _Untouchable(creature, true);
}

HurtBlinkEffect::~HurtBlinkEffect()
{
    _Untouchable(creature, false);
}

int HurtBlinkEffect::Update()
{
    Creature* c = IDPoolGet<Creature>(creature);
    if (!c) return EFFECT_DONE;
    double t = TimerElapsed(&blink) / 500.0;
    bool turn = t >= 1;
    if (turn)
    {
        TimerReset(&blink);
        t = 1;
    }
    // The end of a fade is shown in that fade's direction before it turns, so that the
    // creature never flashes fully in (or out) at a turn.
    _Alpha(c, (float)(fadingOut ? 1 - t : t));
    if (turn) fadingOut = !fadingOut;
    if (TimerExpired(&duration))
    {
        _Alpha(c, 1);
        return EFFECT_DONE;
    }
    return EFFECT_CONTINUE;
}

TeleportEffect::TeleportEffect(const ObjectID& c, const vec3& to)
    : CreatureEffect(c, CREATURE_EFFECT_TELEPORT), destination(to)
{
    TimerInit(&fade, 250);
    _Untouchable(creature, true);
}

TeleportEffect::~TeleportEffect()
{
    _Untouchable(creature, false);
}

void TeleportEffect::Start()
{
    // However long the teleport waited, it fades out for its whole time.
    TimerReset(&fade);
    CreatureEffect::Start();
}

int TeleportEffect::Update()
{
    if (!started) return EFFECT_CONTINUE;
    Creature* c = IDPoolGet<Creature>(creature);
    if (!c) return EFFECT_DONE;
    double t = TimerElapsed(&fade) / 250.0;
    if (t >= 1)
    {
        t = 1;
        TimerReset(&fade);
    }
    _Alpha(c, (float)(fadingOut ? 1 - t : t));
    if (t < 1) return EFFECT_CONTINUE;
    if (!fadingOut) return EFFECT_DONE;
    fadingOut = false;
    c->SetPosition(destination);
    c->SetVelocity({0, 0, 0});
    c->PlaySound(SOUND_TELEPORT);
    return EFFECT_CONTINUE;
}

StunEffect::StunEffect(const ObjectID& c, double ms) : CreatureEffect(c, CREATURE_EFFECT_STUN)
{
    TimerInit(&stun, ms);
    Creature* who = IDPoolGet<Creature>(creature);
    ModelInstance* inst = who ? who->GetModel() : nullptr;
    // A stun of no time has no pulse to show (its fade would last nothing).
    if (!inst || ms <= 0) return;
    Texture* star = TextureCreate(0, "Main\\Textures\\Particles\\star.tga", false, 0);
    if (!star) return;
    FXPulseParams p = {};
    p.texture = star;
    p.r = p.g = p.b = 255;
    p.sizeA = 0;
    p.sizeB = 2 * who->box.radius;
    p.duration = ms / 8;
    p.repeat = 1;
    stars = FXCreate(FX_PULSE, &p, -1, inst, -1, nullptr);
    // The effect holds its own reference.
    TextureRelease(&star);
}

StunEffect::~StunEffect()
{
    FXKill(stars);
}

int StunEffect::Update()
{
    Creature* c = IDPoolGet<Creature>(creature);
    if (!c) return EFFECT_DONE;
    c->SetState(c->GetHurtAnim());
    return TimerExpired(&stun) ? EFFECT_DONE : EFFECT_HOLD;
}
