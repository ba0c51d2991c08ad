// The player's creatures: the twelve kinds of Kiv-Kiv share one numbering of
// animation states, pick walk, idle and air states from the physics step,
// collect items and ride platforms they touch, carry a baby, and show a
// portrait on the head-up display. The World steers the selected one.
#pragma once
#include "game/entities/creatures/creature.h"

// KivKivType: the rows of the Kiv-Kivs' kind table, in its order (entities_kivkiv_kinds.cpp).
enum KivKivType
{
    KIVKIV_CAPTAIN = 0,
    KIVKIV_TUG = 1,
    KIVKIV_TINKER = 2,
    KIVKIV_TRAMPLE = 3,
    KIVKIV_HOP = 4,
    KIVKIV_FROST = 5,
    KIVKIV_PARA = 6,
    KIVKIV_LOOP = 7,
    KIVKIV_KEYKEY = 8,
    KIVKIV_CHI = 9,
    KIVKIV_VATAR = 10,
    KIVKIV_BABY = 11,
    KIVKIV_TYPE_COUNT // the kinds; the table has a row for each
};

class KivKiv;

const char* KivKivTypeName(int kind); // "CaptainKivKiv" ... "BabyKivKiv"; null outside
KivKiv* KivKivTypeMake(int kind);     // the kind's class, not loaded; null outside

class KivKiv : public Creature
{
public:
    explicit KivKiv(int kind);
    ~KivKiv() override; // the portrait and the carried baby go with it
    static bool IsKind(const Entity* e) { return e->type == ENTITY_KIVKIV; }

    void OnMoveState(int state) override; // walk, backward, air or an idle variant
    // Items are collected, platforms carry it; its own handler hears MSG_COLLIDE first.
    void OnCollide(Entity* other, HitRecord* hit) override;
    void OnHitMap(QBSP* level, HitRecord* hit) override; // MSG_HITMAP to its handler
    const char* GetSubTypeName() override;               // the kind's name
    int GetDeathAnim() override;                         // 7
    int GetHurtAnim() override;                          // 6
    float Turn(float scale) override;                    // at half speed while UP or DOWN is held

    Texture* GetPortrait() const;
    bool IsCarrying() const;
    // Hugs a copy of the baby's model at the joint "body"; the baby itself is gone.
    void Carry(Creature* baby, int hugState);
    // Hands the carried copy over, and the baby's home when asked; null when none is carried.
    ModelInstance* DetachCarried(vec3* spawnPoint);

    Texture* portrait = nullptr;         // [main] portrait, for the head-up display
    GFXHandle carried = GFX_NULL_HANDLE; // the hugged copy, owned
    vec3 carriedSpawn = {0, 0, 0};

protected:
    void LoadMainKeys(IniFile* ini) override; // the portrait, replacing one held before
};
