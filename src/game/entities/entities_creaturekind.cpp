// What the files of creature kinds share: their [special] keys, their states,
// the current creature, their looping sounds and beams.
#include <cstdio>
#include <string>

#include "game/entities/creaturekind.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/fx/fx.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"
#include "platform/core/paths.h"
#include "sys/audio/sysaudio.h"

// Small readers turn a creature kind's ini keys into states, colours, bounds, gather effects,
// textures and models, and a few helpers report on a running creature or end its sound and beam.
// The colour and texture readers feed the gather reader, and both asset readers get their path
// from _KindPath, so a rejected path yields null. The sound and beam helpers clear the caller's
// handle, so a repeated call does nothing more.
int KindReadState(IniFile* ini, const char* key)
{
    int s = IniGetInt(ini, "special", key);
    // A read of -1 is not passed on as a state: it becomes state 0.
    return s == -1 ? 0 : s;
}

void KindReadColour(IniFile* ini, const char* section, const char* key, uint8_t out[3])
{
    out[0] = out[1] = out[2] = 0;
    std::string text;
    if (!IniGetString(ini, section, key, text)) return;
    // Numbers the text lacks stay 0: "255,128" gives 255, 128, 0.
    int c[3] = {0, 0, 0};
    sscanf(text.c_str(), "%d,%d,%d", &c[0], &c[1], &c[2]);
    for (int i = 0; i < 3; ++i) out[i] = (uint8_t)c[i];
}

void KindReadGather(IniFile* ini, const char* section, FXGatherParams* out)
{
    *out = {};
    out->texture = KindReadTexture(ini, section, "texture");
    // Three bytes are written from r onwards, so the two colour fields after it must stay adjacent
    // and in order.
    KindReadColour(ini, section, "attackClr", &out->r);
    out->size = IniGetFloat(ini, section, "scale");
    out->radius = IniGetFloat(ini, section, "radius");
    int max = IniGetInt(ini, section, "max");
    // Without the test a max of -1 would turn into 4294967295 particles.
    out->maxParticles = max > 0 ? (uint32_t)max : 0;
    out->travelTime = IniGetFloat(ini, section, "delayGather");
    out->fadeTime = IniGetFloat(ini, section, "delayFade");
    out->spawnInterval = IniGetFloat(ini, section, "delaySpawn");
}

vec3 KindReadBound(IniFile* ini, const char* key)
{
    const std::string k = key;
    return {IniGetFloat(ini, "special", (k + "X").c_str()),
            IniGetFloat(ini, "special", (k + "Y").c_str()),
            IniGetFloat(ini, "special", (k + "Z").c_str())};
}

// "Main\" and the key's value; false when the key is missing or names a file outside the data.
static bool _KindPath(IniFile* ini, const char* section, const char* key, std::string& out)
{
    std::string value;
    if (!IniGetString(ini, section, key, value)) return false;
    return WorldDataPath(value.c_str(), out);
}

Texture* KindReadTexture(IniFile* ini, const char* section, const char* key)
{
    std::string file;
    return _KindPath(ini, section, key, file) ? TextureCreate(0, file.c_str(), false, 0) : nullptr;
}

Model* KindReadModel(IniFile* ini, const char* section, const char* key)
{
    std::string file;
    return _KindPath(ini, section, key, file) ? ModelLoad(0, file.c_str()) : nullptr;
}

bool KindStateEnded(const Creature* c)
{
    ModelInstance* inst = c->GetModel();
    return inst && InstanceIsStateEnd(inst);
}

bool KindIsCurrent(const Entity* e)
{
    // Handles are compared, not pointers; with no world, nothing is current.
    return CurrentWorld && ObjectIDEqual(CurrentWorld->GetCurrent(), e->GetHandle());
}

void KindStopSound(uint32_t* channel)
{
    if (*channel) SysAudioChannelStop(*channel);
    *channel = 0;
}

void KindEndBeam(ObjectID* beam, uint32_t* channel)
{
    // The beam is only flagged here; a handle that no longer resolves is skipped.
    if (Entity* e = IDPoolGet<Entity>(*beam)) e->flags |= EF_DEAD;
    *beam = NULL_OBJECTID;
    KindStopSound(channel);
}
