// The volumes' keys and loaders: Trigger, Goal, Sign, OuchField, Teleport,
// Geyser and Lightning. Until the classes are there a block is read into its
// settings and reported as not loaded.
#include <strings.h>

#include <cfloat>
#include <cmath>

#include "game/entities/mapobject.h"
#include "game/entities/volumes.h"
#include "game/entity/entitydef.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"

void WorldEntityReadTrigger(World* world, const EntityDef* def, TriggerSettings* out)
{
    *out = TriggerSettings();
    out->once = EntityKeyFlag(def, "bOnce");
    int multiple = 0;
    out->allowMultiple = EntityKeyInt(def, "bAllowMultiple", &multiple) && multiple == 1;
    out->sceneFile = WorldMapSceneFile(world);
    EntityKeyText(def, "script", &out->script);
}

void WorldEntityReadGoal(World*, const EntityDef* def, GoalSettings* out)
{
    *out = GoalSettings();
    static const char* const types[] = {"kivkivhome", "rescue", "gather", "destroy"};
    const char* type = EntityKeyGet(def, "type");
    for (int i = 0; type && i < 4; ++i)
        if (strcasecmp(type, types[i]) == 0) out->type = i;
    if (EntityKeyText(def, "ID", &out->target)) out->name = "goal_" + out->target;
}

void SignPlacement(int w, int h, SignSettings* out)
{
    out->left = (320 - w / 2) / 640.0f;
    out->top = (240 - h / 2) / 480.0f;
    out->right = (320 - w / 2 + w) / 640.0f;
    out->bottom = (240 - h / 2 + h) / 480.0f;
}

void WorldEntityReadSign(World*, const EntityDef* def, SignSettings* out)
{
    *out = SignSettings();
    if (EntityKeyPath(def, "image", &out->image))
        if (Texture* picture = TextureCreate(0, out->image.c_str(), false, 0))
        {
            out->hasImage = true;
            SignPlacement((int)TextureGetWidth(picture), (int)TextureGetHeight(picture), out);
            TextureRelease(&picture);
        }
    EntityKeyColor(def, "color", ' ', 4, out->color);
}

void WorldEntityReadOuchField(World*, const EntityDef* def, OuchFieldSettings* out)
{
    *out = OuchFieldSettings();
    EntityKeyInt(def, "hitamt", &out->hitAmount);
    int gas = 0;
    EntityKeyInt(def, "bGas", &gas);
    out->gas = gas != 0;
    // Only a field of bGas exactly 1 shows its gas; any other non-zero value hurts as gas unseen.
    if (gas != 1) return;
    EntityKeyPath(def, "TextureFX", &out->texture);
    EntityKeyColor(def, "clrFX", ',', 3, out->color);
}

void WorldEntityReadTeleport(World* world, const EntityDef* def, TeleportSettings* out)
{
    *out = TeleportSettings();
    // Without the key it sends to the origin; a name of no target point sends nowhere.
    if (EntityKeyGet(def, "target"))
        out->teleports = EntityKeyTarget(world, def, "target", &out->destination);
    EntityKeyPath(def, "TextureFX", &out->texture);
    EntityKeyColor(def, "clrFX", ',', 3, out->color);
}

void WorldEntityReadGeyser(World*, const EntityDef* def, GeyserSettings* out)
{
    *out = GeyserSettings();
    EntityKeyDouble(def, "onDelay", &out->onDelay);
    EntityKeyDouble(def, "offDelay", &out->offDelay);
    double up;
    // Read as a double, kept as a float: a speed beyond a float's range is none.
    if (EntityKeyDouble(def, "upSpd", &up) && fabs(up) <= FLT_MAX) out->upSpeed = (float)up;
    EntityKeyPath(def, "TextureFX", &out->texture);
    EntityKeyColor(def, "clrFX", ',', 3, out->color);
}

void WorldEntityReadLightning(World*, const EntityDef* def, const MapObjectPlacement& at,
                              LightningSettings* out)
{
    *out = LightningSettings();
    EntityKeyDouble(def, "deactivateDelay", &out->deactivateDelay);
    EntityKeyPath(def, "FXTexture", &out->texture);
    EntityKeyColor(def, "FXColor", ',', 3, out->color);
    EntityKeyFloat(def, "FXScale", &out->size);
    EntityKeyInt(def, "FXMaxParticle", &out->particleCount);
    int points;
    if (EntityKeyInt(def, "FXMaxPoint", &points) && points > 0) out->pointCount = points;
    EntityKeyDouble(def, "FXDelayON", &out->fadeTime);
    EntityKeyDouble(def, "FXDelayMove", &out->moveTime);
    const float position[3] = {at.position.x, at.position.y, at.position.z};
    for (int i = 0; i < 3; ++i)
    {
        out->boxMin[i] = position[i] + at.boxMin[i];
        out->boxMax[i] = position[i] + at.boxMax[i];
    }
}

// Each class, when it comes, is constructed here, takes the common keys (WorldEntityLoadCommon)
// and then its settings, and its loader returns 1.

int WorldEntityLoadTrigger(World* world, QBSP*, const EntityDef* def)
{
    TriggerSettings settings;
    WorldEntityReadTrigger(world, def, &settings);
    return 0;
}

int WorldEntityLoadGoal(World* world, QBSP*, const EntityDef* def)
{
    GoalSettings settings;
    WorldEntityReadGoal(world, def, &settings);
    return 0;
}

int WorldEntityLoadSign(World* world, QBSP*, const EntityDef* def)
{
    // The Sign's screen image (World::AddImage at these fractions, in these colours) is made
    // with the Sign.
    SignSettings settings;
    WorldEntityReadSign(world, def, &settings);
    return 0;
}

int WorldEntityLoadOuchField(World* world, QBSP*, const EntityDef* def)
{
    OuchFieldSettings settings;
    WorldEntityReadOuchField(world, def, &settings);
    return 0;
}

int WorldEntityLoadTeleport(World* world, QBSP*, const EntityDef* def)
{
    TeleportSettings settings;
    WorldEntityReadTeleport(world, def, &settings);
    return 0;
}

int WorldEntityLoadGeyser(World* world, QBSP*, const EntityDef* def)
{
    GeyserSettings settings;
    WorldEntityReadGeyser(world, def, &settings);
    return 0;
}

int WorldEntityLoadLightning(World* world, QBSP* level, const EntityDef* def)
{
    MapObjectPlacement at;
    WorldEntityReadPlacement(level, def, &at);
    LightningSettings settings;
    WorldEntityReadLightning(world, def, at, &settings);
    return 0;
}
