// The World's life: its settings from "game.cfg" as it is made, and what it
// frees as it goes.
#include "game/entity/entity.h"
#include "game/world/world.h"
#include "game/world/world_local.h"
#include "platform/core/config.h"
#include "platform/core/ini.h"
#include "sys/d3dx/d3dxmath.h"

World* CurrentWorld = nullptr;
double HurtInvulDelay = 0;

World::World()
{
    for (ObjectID& id : playList) id = NULL_OBJECTID;
    ClockInit(&levelClock);
    // Nothing is held for a new World, as the change of game state that makes it clears the
    // device.
    _WorldResetInput();
    const char* path = ConfigGetPath();
    IniFile* cfg = path && *path ? IniOpen(path) : nullptr;
    // A file that is missing reads as empty, and its missing keys as -1: a fall speed of -1
    // would lift every entity. Without a [game] section the settings stay at zero.
    if (cfg && IniHasSection(cfg, "game"))
    {
        const float toRadians = 0.017453292f;
        float rx = IniGetFloat(cfg, "game", "viewrotX") * toRadians;
        float ry = IniGetFloat(cfg, "game", "viewrotY") * toRadians;
        float rz = IniGetFloat(cfg, "game", "viewrotZ") * toRadians;
        D9Matrix m;
        D9XMatrixRotationYawPitchRoll(&m, ry, rx, rz);
        const D9Vector3 back = {0, 0, 1};
        D9XVec3TransformNormal(&defaultCameraDir, &back, &m);
        cameraOffset = defaultCameraDir;
        viewDistance = IniGetFloat(cfg, "game", "viewdist");
        viewSpeed = IniGetFloat(cfg, "game", "viewspd");
        EntitySetDownSpeed(IniGetFloat(cfg, "game", "downspd"));
        HurtInvulDelay = IniGetFloat(cfg, "game", "hurtInvulDelay");
    }
    if (cfg) hud.Load(cfg);
    IniClose(&cfg);
    view.SetDelay(500);
}

World::~World()
{
    ClearLevel();
    IniClose(&profile);
    profile = nullptr;
    MusicStop();
    if (CurrentWorld == this) CurrentWorld = nullptr;
}
