// The projectiles that leave their owner and act by themselves: the shot that
// flies straight, bounces a set number of times and hurts the first foe it
// touches; the model shot and the fireball, shots with a model and a trail of
// particles; the spike that rises out of the ground and sinks again; the gas
// cloud that hangs round its owner and hurts every foe in it. A foe is a
// creature of the other type than the owner's; every hit takes 1 hit point.
#pragma once
#include "game/entity/projectile.h"
#include "gfx/fx/fx.h"
#include "platform/core/timer.h"

struct Model;
struct Texture;

class Shot : public Projectile
{
public:
    // Passes map objects only when it bounces; sound >= 0 starts its flight sound at once, where
    // the shot is (the caller places and aims a plain shot itself, and the sound follows).
    Shot(const ObjectID& owner, float speed, bool bounce, int bouncesAllowed, int sound);
    ~Shot() override; // the flight sound stops
    static bool IsKind(const Entity* e)
    {
        return Projectile::IsKind(e) && e->subtype == PROJECTILE_SHOT;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    float speed; // units per second along the facing
    bool bounce;
    int bounces = 0; // made so far
    int bouncesAllowed;
    uint32_t channel = 0; // the flight sound; 0: none

protected:
    Shot(const ObjectID& owner, float speed, bool bounce, int bouncesAllowed); // no sound yet
    void StartSound(int sound); // the flight sound at the shot, facing its way
    // A model of its own at the position, facing as the owner faces; false without one.
    bool TakeModel(Model* model, const vec3& position);
    void Reflect(const HitRecord* hit); // the facing mirrored on the hit plane, one more bounce
    bool MayBounce() const;             // bouncing, with bounces left
};

// A shot with a model and a trail of fading puffs; it presses buttons. Turrets and shooting
// enemies fire them.
class ModelShot : public Shot
{
public:
    ModelShot(const ObjectID& owner, const vec3& position, float speed, Model* model,
              Texture* trail, uint8_t r, uint8_t g, uint8_t b, bool bounce, int bouncesAllowed,
              int sound);
    ~ModelShot() override; // the trail texture released

    uint8_t colour[3];
    Texture* trailTexture = nullptr; // own reference
};

// A shot with a model in a cube of 0.75 x its radius and a shrinking trail; it presses buttons.
class Fireball : public Shot
{
public:
    Fireball(const ObjectID& owner, const vec3& position, float speed, Model* model, Texture* trail,
             float radius, uint8_t r, uint8_t g, uint8_t b, bool bounce, int bouncesAllowed,
             int sound);
    ~Fireball() override; // the trail asked to finish

    FXHandle trail = FX_NOHANDLE;
};

// Rises from its start to its top height and sinks back, hurting foes it meets on the way up.
class Spike : public Projectile
{
public:
    // Sound 32 at the start; a model may be null. top is a height (y), speed units per second.
    Spike(const ObjectID& owner, Model* model, const vec3& start, float top, float speed);
    static bool IsKind(const Entity* e)
    {
        return Projectile::IsKind(e) && e->subtype == PROJECTILE_SPIKE;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    float speed;
    float top;
    float start;
    float heading = 1; // +1 rising, -1 sinking
};

// Hangs round its owner for its life (negative: until removed), hurting every foe in its box.
class GasCloud : public Projectile
{
public:
    // A texture adds a cloud of particles on the owner's model, drifting along drift.
    GasCloud(const ObjectID& owner, const vec3& position, const vec3& half, const vec3& drift,
             Texture* texture, float size, uint8_t r, uint8_t g, uint8_t b, double lifeMs);
    ~GasCloud() override; // the cloud asked to finish
    static bool IsKind(const Entity* e)
    {
        return Projectile::IsKind(e) && e->subtype == PROJECTILE_GASCLOUD;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    Timer life;
    bool endless = false;
    FXHandle cloud = FX_NOHANDLE;
};
