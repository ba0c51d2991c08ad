// The FungaSmug: its gassing while a creature is within reach, and its smell.
#include "game/entities/enemies/entities_fungus_local.h"
#include "game/entities/enemies/fungasmug.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "game/entity/sounds.h"
#include "gfx/2d/texture.h"
#include "platform/core/ini.h"

FungaSmug::FungaSmug() : Enemy(ENEMY_FUNGASMUG) {}

FungaSmug::~FungaSmug()
{
    delete IDPoolGet<Entity>(gasCloud);
    gasCloud = NULL_OBJECTID;
    if (gasTexture) TextureRelease(&gasTexture);
    gasTexture = nullptr;
}

void FungaSmug::OnMoveState(int state)
{
    WalkerOnMoveState(state);
}

int FungaSmug::OnMessage(int msg, intptr_t a, intptr_t)
{
    if (msg == MSG_LOADDATA)
        LoadData((IniFile*)a);
    else if (msg == MSG_UPDATE && GetModel())
        Gas();
    return 1;
}

void FungaSmug::LoadData(IniFile* ini)
{
    attackRange2 = CreatureDefRange(ini, "special", "attackRange");
    attackBounds[0] = IniGetFloat(ini, "special", "attackBoundX");
    attackBounds[1] = IniGetFloat(ini, "special", "attackBoundY");
    attackBounds[2] = IniGetFloat(ini, "special", "attackBoundZ");
    gasSize = IniGetFloat(ini, "special", "gasFXSize");
    if (gasTexture) TextureRelease(&gasTexture);
    gasTexture = CreatureDefTexture(ini, "special", "gasFXTxt");
    CreatureDefColour(ini, "special", "gasFXClr", gasColour);
    // The smell is not kept: it ends with the model.
    _FungusSmell(this, ini, "FX", 1.0f);
}

void FungaSmug::Gas()
{
    // A hiding creature is smelt all the same.
    Creature* target = ScanPlayList(ENEMY_SCAN_NEAREST, attackRange2, false);
    int s = GetState();
    if (s == FUNGASMUG_STATE_GASSING || s == WALKER_STATE_HURT)
    {
        Stop();
        if (target) return;
        SetState(WALKER_STATE_WALK);
        // At once rather than at the next update, so that the gas hurts nobody any more.
        delete IDPoolGet<Entity>(gasCloud);
        gasCloud = NULL_OBJECTID;
        return;
    }
    if (!target) return;
    SetState(FUNGASMUG_STATE_GASSING);
    const vec3 half = {attackBounds[0], attackBounds[1], attackBounds[2]};
    GasCloud* cloud = new GasCloud(GetHandle(), position, half, {0, 1, 0}, gasTexture, gasSize,
                                   gasColour[0], gasColour[1], gasColour[2], -1.0);
    PlaySound(SOUND_GAS);
    // An earlier cloud whose handle goes here stays on and follows the FungaSmug until it dies.
    if (cloud) gasCloud = cloud->GetHandle();
}
