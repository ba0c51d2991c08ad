// What the fungus kinds share: the cloud of smell some of them carry and the
// turning of their facings.
#include <cmath>

#include "game/entities/enemies/enemy.h"
#include "game/entities/enemies/entities_fungus_local.h"
#include "game/entity/creaturedef.h"
#include "gfx/2d/texture.h"
#include "platform/core/ini.h"

FXHandle _FungusSmell(Entity* e, IniFile* ini, const char* section, float topScale)
{
    ModelInstance* inst = e->GetModel();
    if (!inst) return FX_NOHANDLE;
    FXCloudParams p = {};
    p.texture = CreatureDefTexture(ini, section, "txt");
    CreatureDefColour(ini, section, "clr", &p.r);
    CreatureDefVector(ini, section, "dir", p.driftDir);
    p.driftSpeed = IniGetFloat(ini, section, "spd");
    p.spawnInterval = IniGetFloat(ini, section, "spawnDelay");
    for (int i = 0; i < 3; ++i) p.boxMin[i] = e->box.min[i], p.boxMax[i] = e->box.max[i];
    p.boxMax[1] *= topScale;
    // A missing count reads -1; as a count that is none rather than every particle there is.
    int max = IniGetInt(ini, section, "max");
    p.maxParticles = max > 0 ? (uint32_t)max : 0;
    p.fullSize = IniGetFloat(ini, section, "scale");
    p.growMin = IniGetFloat(ini, section, "scaleDelayMin");
    p.growMax = IniGetFloat(ini, section, "scaleDelayMax");
    p.fadeMin = IniGetFloat(ini, section, "alphaDelayMin");
    p.fadeMax = IniGetFloat(ini, section, "alphaDelayMax");
    p.spawning = 1;
    FXHandle fx = FXCreate(FX_CLOUD, &p, -1, inst, -1, nullptr);
    // The effect holds its own reference.
    if (p.texture) TextureRelease(&p.texture);
    return fx;
}

vec3 _FungusRotateY(const vec3& d, float a)
{
    float c = cosf(a), s = sinf(a);
    return {d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
}
