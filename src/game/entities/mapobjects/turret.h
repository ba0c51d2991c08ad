// The Turret: fires model shots along its facing at a fixed period.
#pragma once
#include <cstdint>
#include <string>

#include "game/entities/mapobjects/mapobject.h"
#include "game/entity/entitydef.h"
#include "platform/core/timer.h"

class World;
struct Model;
struct Texture;

class Turret : public MapObject
{
public:
    Turret();
    ~Turret() override; // the shot model and the trail go with it
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_TURRET;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "turret"

    void SetProjModel(Model* model);     // takes the caller's reference
    void SetFXTexture(Texture* texture); // takes the caller's reference
    void SetFXColor(uint8_t red, uint8_t green, uint8_t blue);
    void SetSpeed(float speed);
    void SetDelay(double ms); // the firing period, starting now

    Model* shotModel = nullptr;
    Texture* trail = nullptr;
    uint8_t trailColor[3] = {255, 255, 255};
    float shotSpeed = 0;
    Timer fireTimer;  // a period the map does not give is 0 ms: it fires every update
    Timer soundTimer; // 5000 ms: the firing sound at most once in that time
};

// A turret's block: common keys, then bActive, ProjModel, TextureFX, clrFX, spd, delay.
struct TurretSettings
{
    bool inactive = false;    // bActive 0 sets EF_INACTIVE, as the common keys do
    std::string shotModel;    // ProjModel; empty: it never fires
    std::string trailTexture; // TextureFX; empty: it never fires
    uint8_t trailColor[3] = {255, 255, 255};
    float shotSpeed = 0;
    double delay = 0; // the firing period, ms
};

void WorldEntityReadTurret(World* world, const EntityDef* def, TurretSettings* out);
int WorldEntityLoadTurret(World* world, QBSP* level, const EntityDef* def);
