// The Turret, its keys and its loader.
#include "game/entities/mapobjects/turret.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/sounds.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/model.h"
#include "platform/audio/audio.h"

// Fires model shots along its facing at a set interval, with a sound on a separate 5000 ms timer.
// The loader reads the settings, applies the common keys to the new object and then hands over
// model, trail texture, colour, speed and delay. Each update that finds the fire timer lapsed
// spawns one shot, provided both model and trail are present. The turret owns the model and
// texture it is given and releases them when they are replaced or it is destroyed.
Turret::Turret() : MapObject(MAPOBJECT_TURRET)
{
    flags |= EF_NOMAPCOLLIDE | EF_NONSOLID;
    TimerInit(&fireTimer, 0);
    TimerInit(&soundTimer, 5000);
}

Turret::~Turret()
{
    if (shotModel) ModelRelease(&shotModel);
    if (trail) TextureRelease(&trail);
}

const char* Turret::GetSubTypeName()
{
    return "turret";
}

// Takes over the caller's reference: the loader does not release the model after this call.
void Turret::SetProjModel(Model* model)
{
    if (shotModel) ModelRelease(&shotModel);
    shotModel = model;
}

void Turret::SetFXTexture(Texture* texture)
{
    if (trail) TextureRelease(&trail);
    trail = texture;
}

void Turret::SetFXColor(uint8_t r, uint8_t g, uint8_t b)
{
    trailColor[0] = r;
    trailColor[1] = g;
    trailColor[2] = b;
}

void Turret::SetSpeed(float speed)
{
    shotSpeed = speed;
}

void Turret::SetDelay(double ms)
{
    TimerInit(&fireTimer, ms);
}

// One shot along the turret's facing, which it takes as its direction; it flies without a
// sound and bounces off nothing.
static void _TurretFire(Turret* t)
{
    new ModelShot(t->id, t->position, t->shotSpeed, t->shotModel, t->trail, t->trailColor[0],
                  t->trailColor[1], t->trailColor[2], false, 1, -1);
}

int Turret::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_GRAVITY: return 0;
        // The lapse test comes first, so the timer is consulted even on a turret that lacks a
        // model or trail.
        case MSG_UPDATE:
            // Its shots keep their beat at any frame rate.
            if (EntityTimerLapse(&fireTimer) < 0 || !shotModel || !trail) return 1;
            // Tested only on a frame that fires, so with a delay of 1000 ms several shots can pass
            // for one sound.
            if (TimerExpired(&soundTimer))
            {
                // The audio space has z negated.
                SysAudioVector at = {position.x, position.y, -position.z};
                SysAudioVector facing = {direction.x, direction.y, -direction.z};
                KivKivSoundPlay(SOUND_TURRET, &at, &facing, nullptr);
            }
            _TurretFire(this);
            return 1;
        // b carries the address of an int for the answer; a zero b is passed over.
        case MSG_SHOTDONE:
            // A shot that hurt a creature answers the hit sound.
            if (a == 1 && b) *reinterpret_cast<int*>(b) = 29;
            return 1;
        default: return 1;
    }
}

void WorldEntityReadTurret(World*, const EntityDef* def, TurretSettings* out)
{
    *out = TurretSettings();
    int active = 1;
    // Only a bActive that reads as 0 makes it inactive; a missing key leaves active at 1.
    out->inactive = EntityKeyInt(def, "bActive", &active) && active == 0;
    EntityKeyPath(def, "ProjModel", &out->shotModel);
    EntityKeyPath(def, "TextureFX", &out->trailTexture);
    EntityKeyColor(def, "clrFX", ',', 3, out->trailColor);
    EntityKeyFloat(def, "spd", &out->shotSpeed);
    EntityKeyDouble(def, "delay", &out->delay);
}

int WorldEntityLoadTurret(World* world, QBSP* level, const EntityDef* def)
{
    TurretSettings settings;
    WorldEntityReadTurret(world, def, &settings);
    Turret* t = new Turret();
    WorldEntityLoadCommon(world, level, def, t);
    if (settings.inactive) t->flags |= EF_INACTIVE;
    // An empty path leaves the model or trail null, and the turret then does not fire.
    if (!settings.shotModel.empty()) t->SetProjModel(ModelLoad(0, settings.shotModel.c_str()));
    if (!settings.trailTexture.empty())
        t->SetFXTexture(TextureCreate(0, settings.trailTexture.c_str(), false, 0));
    t->SetFXColor(settings.trailColor[0], settings.trailColor[1], settings.trailColor[2]);
    t->SetSpeed(settings.shotSpeed);
    t->SetDelay(settings.delay);
    return 1;
}
