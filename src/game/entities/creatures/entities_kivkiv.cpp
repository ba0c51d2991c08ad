// The Kiv-Kiv base: its states from the physics step, what touching things
// does, carrying a baby and the portrait.
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "platform/core/helpers.h"

// Turns movement results and contacts into animation states, and keeps two owned resources, a
// portrait texture and a cloned model held by handle. The physics result reaches OnMoveState,
// which acts only on the basic movement states or a finished hurt. Contacts go to the kind's own
// message handler before the shared reactions run. Carry fills the handle and the stored home
// point, DetachCarried empties the handle and passes ownership on, and the destructor releases
// whatever is still held.
KivKiv::KivKiv(int kind) : Creature(ENTITY_KIVKIV, kind) {}

KivKiv::~KivKiv()
{
    if (portrait) TextureRelease(&portrait);
    portrait = nullptr;
    if (ModelInstance* copy = InstanceFromHandle(&carried)) InstanceRelease(&copy);
    carried = GFX_NULL_HANDLE;
}

void KivKiv::OnMoveState(int moveState)
{
    ModelInstance* inst = GetModel();
    int s = GetState();
    // States outside this range, such as an ability's or the death, are not interrupted by
    // movement.
    if (s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_AIR)
    {
        if (moveState == MOVESTATE_AIR)
            SetState(CREATURE_STATE_AIR);
        else if (moveState == MOVESTATE_LANDED)
        {
            int r = RandomInt(CREATURE_STATE_IDLE, CREATURE_STATE_IDLE_LAST);
            // Coming from walk, backward or air it goes to the plain idle at once; an idle already
            // playing runs to its end before the random variant r follows.
            if (s >= CREATURE_STATE_WALK)
                SetState(CREATURE_STATE_IDLE);
            else if (inst && InstanceIsStateEnd(inst))
                SetState(r);
        }
        else if (moveState == MOVESTATE_WALKING)
        {
            if (flags & EF_BACKWARD)
            {
                SetState(CREATURE_STATE_BACKWARD);
                // The flag serves one step: unless it is set again, the next walking step plays
                // the forward walk.
                flags &= ~EF_BACKWARD;
            }
            else
                SetState(CREATURE_STATE_WALK);
        }
        return;
    }
    if (s == CREATURE_STATE_HURT && inst && InstanceIsStateEnd(inst)) SetState(CREATURE_STATE_IDLE);
}

void KivKiv::OnCollide(Entity* other, HitRecord* hit)
{
    // Sent before the null check, so a kind's handler must cope with a null other; if it marks
    // other dead, the shared reactions below are skipped.
    OnMessage(MSG_COLLIDE, (intptr_t)other, (intptr_t)hit);
    if (!other || (other->flags & EF_DEAD)) return;
    if (other->type == ENTITY_ITEM)
    {
        // Any creature collects an item, selected or not; once.
        other->OnMessage(MSG_ACTION, 0, 0);
        // Marked after the message, so a second contact stops at the EF_DEAD test above.
        other->flags |= EF_DEAD;
        return;
    }
    if (other->type == ENTITY_OBJECT && other->subtype == MAPOBJECT_PLATFORM)
    {
        other->AddRider(id);
        return;
    }
    // A sign touched by the creature under the player's control shows its picture.
    if (Sign* sign = IDPoolGet<Sign>(other->id))
        if (CurrentWorld && ObjectIDEqual(CurrentWorld->GetCurrent(), id)) sign->Show(true);
}

void KivKiv::OnHitMap(QBSP* level, HitRecord* hit)
{
    OnMessage(MSG_HITMAP, (intptr_t)level, (intptr_t)hit);
}

const char* KivKiv::GetSubTypeName()
{
    const char* name = KivKivTypeName(subtype);
    return name ? name : Entity::GetSubTypeName();
}

int KivKiv::GetDeathAnim()
{
    return CREATURE_STATE_DEATH;
}

int KivKiv::GetHurtAnim()
{
    return CREATURE_STATE_HURT;
}

void KivKiv::LoadMainKeys(IniFile* ini)
{
    if (portrait) TextureRelease(&portrait);
    portrait = LoadPortrait(ini);
}

float KivKiv::Turn(float scale)
{
    // A player creature turns at half speed while it walks.
    const PlayerInput& in = PlayerInputGet();
    // Both keys together still halve only once: a scale of 1 becomes 0.5.
    if (in.IsDown(INPUT_UP) || in.IsDown(INPUT_DOWN)) scale *= 0.5f;
    return Creature::Turn(scale);
}

Texture* KivKiv::GetPortrait() const
{
    return portrait;
}

bool KivKiv::IsCarrying() const
{
    return InstanceFromHandle(&carried) != nullptr;
}

void KivKiv::Carry(Creature* baby, int hugState)
{
    // A baby already taken (by another carrier this frame) is not copied twice.
    if (!baby || baby == this || (baby->flags & EF_DEAD)) return;
    ModelInstance* own = GetModel();
    ModelInstance* src = baby->GetModel();
    if (!src || !own) return;
    ModelInstance* copy = InstanceClone(src, 0, 0, 0, 0);
    if (!copy) return;
    // The old copy goes only once the new one exists, so a failed clone leaves the carried copy
    // and the baby as they were.
    if (ModelInstance* old = InstanceFromHandle(&carried)) InstanceRelease(&old);
    InstanceGetHandle(&carried, copy);
    InstanceAttach(own, copy, InstanceFindJoint(own, "body"), false);
    const float ahead[3] = {0, 0, -1};
    InstanceSetDirection(copy, ahead);
    InstanceSetState(copy, hugState);
    carriedSpawn = baby->home;
    baby->flags |= EF_DEAD;
}

ModelInstance* KivKiv::DetachCarried(vec3* spawnPoint)
{
    ModelInstance* copy = InstanceFromHandle(&carried);
    // Cleared so that the destructor and a later Carry no longer release the copy, which the
    // caller now owns.
    carried = GFX_NULL_HANDLE;
    if (copy && spawnPoint) *spawnPoint = carriedSpawn;
    return copy;
}
