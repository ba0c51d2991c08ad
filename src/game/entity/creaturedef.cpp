// Creature definitions: the values of a creature's definition file, read by the
// one rule of creaturedef.h.
#include "game/entity/creaturedef.h"

#include "game/entity/entity_local.h"
#include "gfx/2d/texture.h"
#include "gfx/fx/fx.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"

// Every key that names a file passes through here, so WorldDataPath has accepted the path before
// ModelLoad or TextureCreate sees it. Use out only when this returns true.
bool CreatureDefPath(const IniFile* ini, const char* section, const char* key, std::string* out)
{
    std::string value;
    if (!IniGetString(ini, section, key, value)) return false;
    return WorldDataPath(value.c_str(), *out);
}

Model* CreatureDefModel(const IniFile* ini, const char* section, const char* key)
{
    std::string file;
    return CreatureDefPath(ini, section, key, &file) ? ModelLoad(0, file.c_str()) : nullptr;
}

Texture* CreatureDefTexture(const IniFile* ini, const char* section, const char* key)
{
    std::string file;
    return CreatureDefPath(ini, section, key, &file) ? TextureCreate(0, file.c_str(), false, 0)
                                                     : nullptr;
}

bool CreatureDefColour(const IniFile* ini, const char* section, const char* key, uint8_t out[3])
{
    std::string value;
    if (!IniGetString(ini, section, key, value)) return false;
    // Wide integers keep a value such as 300 intact until _EntityColourByte clamps it to 255;
    // reading straight into bytes would wrap it first.
    long long c[3];
    if (_EntityReadList(value.c_str(), ',', 3, c) != 3) return false;
    for (int i = 0; i < 3; ++i) out[i] = _EntityColourByte(c[i]);
    return true;
}

bool CreatureDefVector(const IniFile* ini, const char* section, const char* key, float out[3])
{
    std::string value;
    if (!IniGetString(ini, section, key, value)) return false;
    const char* s = value.c_str();
    // The numbers gather here first, so a bad third one cannot leave out half written.
    float v[3];
    for (int i = 0; i < 3; ++i)
    {
        // The comma must follow the number directly. For "1,2" the third pass meets the
        // terminating zero and returns at once, so s is never read beyond the end.
        if (i > 0 && *s++ != ',') return false;
        if (!_EntityReadFloat(&s, &v[i])) return false;
    }
    for (int i = 0; i < 3; ++i) out[i] = v[i];
    return true;
}

float CreatureDefRange(const IniFile* ini, const char* section, const char* key)
{
    float r = IniGetFloat(ini, section, key);
    // Squaring drops the sign: -5 reads as 25.
    return r * r;
}

float CreatureDefAngle(const IniFile* ini, const char* section, const char* key)
{
    // The factor is pi / 180, so 90 becomes about 1.5708 and a missing key about -0.01745.
    return IniGetFloat(ini, section, key) * 0.017453292f;
}

void CreatureDefTimer(const IniFile* ini, const char* section, const char* key, Timer* t)
{
    TimerInit(t, IniGetFloat(ini, section, key));
}

int CreatureDefState(const IniFile* ini, const char* section, const char* key)
{
    int s = IniGetInt(ini, section, key);
    // Other negative numbers pass through unchanged; a -1 written in the file counts as missing.
    return s == -1 ? 0 : s;
}

vec3 CreatureDefBound(const IniFile* ini, const char* section, const char* key)
{
    const std::string k = key;
    return {IniGetFloat(ini, section, (k + "X").c_str()),
            IniGetFloat(ini, section, (k + "Y").c_str()),
            IniGetFloat(ini, section, (k + "Z").c_str())};
}

void CreatureDefGather(const IniFile* ini, const char* section, FXGatherParams* out)
{
    *out = {};
    out->texture = CreatureDefTexture(ini, section, "texture");
    // Writes three bytes from r onward, so r, g and b must stay adjacent and in that order in
    // FXGatherParams.
    CreatureDefColour(ini, section, "attackClr", &out->r);
    out->size = IniGetFloat(ini, section, "scale");
    out->radius = IniGetFloat(ini, section, "radius");
    int max = IniGetInt(ini, section, "max");
    // A missing key reads -1, which the cast alone would turn into 4294967295 particles.
    out->maxParticles = max > 0 ? (uint32_t)max : 0;
    out->travelTime = IniGetFloat(ini, section, "delayGather");
    out->fadeTime = IniGetFloat(ini, section, "delayFade");
    out->spawnInterval = IniGetFloat(ini, section, "delaySpawn");
}
