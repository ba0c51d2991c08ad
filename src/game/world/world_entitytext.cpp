// A level's entity text: blocks parsed into pairs while the BSP loads, kept in
// class order, then loaded in that order; and the keys every map object reads.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/entity/entity.h"
#include "game/slots/renderslots.h"
#include "game/world/mapentity.h"
#include "game/world/mapobjectdef.h"
#include "game/world/world.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/errorlog.h"
#include "platform/core/parse.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"

const char* const EntityClassNames[ENTITY_CLASS_COUNT] = {
    nullptr,  "Info_Null", "Waypoint",  "Light",  "AmbientSound", "KivKiv",
    "Enemy",  "Item",      "Block",     "Lever",  "Button",       "Platform",
    "Turret", "Geyser",    "Teleport",  "Steak",  "Sign",         "Trigger",
    "Goal",   "OuchField", "Lightning", "Doodad", "Start",        "worldspawn"};

std::vector<EntityDef> ParsedEntities;

typedef int (*EntityLoader)(World* world, QBSP* level, const EntityDef* def);

// The loaders by class index; a class without one is skipped like worldspawn.
static const EntityLoader s_loaders[ENTITY_CLASS_COUNT] = {nullptr,
                                                           WorldEntityLoadInfoNull,
                                                           WorldEntityLoadWaypoint,
                                                           WorldEntityLoadLight,
                                                           WorldEntityLoadAmbientSound,
                                                           WorldEntityLoadKivKiv,
                                                           WorldEntityLoadEnemy,
                                                           WorldEntityLoadItem,
                                                           WorldEntityLoadBlock,
                                                           WorldEntityLoadLever,
                                                           WorldEntityLoadButton,
                                                           WorldEntityLoadPlatform,
                                                           WorldEntityLoadTurret,
                                                           WorldEntityLoadGeyser,
                                                           WorldEntityLoadTeleport,
                                                           WorldEntityLoadSteak,
                                                           WorldEntityLoadSign,
                                                           WorldEntityLoadTrigger,
                                                           WorldEntityLoadGoal,
                                                           WorldEntityLoadOuchField,
                                                           WorldEntityLoadLightning,
                                                           WorldEntityLoadDoodad,
                                                           WorldEntityLoadStart,
                                                           nullptr};

int EntityClassIndex(const char* classname)
{
    if (!classname) return 0;
    for (int i = 1; i < ENTITY_CLASS_COUNT; ++i)
        if (strcasecmp(classname, EntityClassNames[i]) == 0) return i;
    return 0;
}

const char* EntityKeyGet(const EntityDef* def, const char* key)
{
    if (!def || !key) return nullptr;
    for (const EntityKeyValue& kv : def->pairs)
        if (strcasecmp(kv.key.c_str(), key) == 0) return kv.value.c_str();
    return nullptr;
}

void EntityKeyAdd(EntityDef* def, const char* key, const char* value)
{
    if (!def || !key || EntityKeyGet(def, key)) return;
    def->pairs.push_back({key, value ? value : ""});
}

void EntityKeyParse(EntityDef* def, const char* text)
{
    if (!def || !text) return;
    const char* cursor = text;
    // 254 characters kept of each token; the reader stops after 255 without a closing quote.
    char key[256], value[256];
    while (*cursor)
    {
        key[0] = value[0] = 0;
        ParseReadUntil(&cursor, key, 255, '"', '"');
        ParseReadUntil(&cursor, value, 255, '"', '"');
        while (*cursor && *cursor != '\n') ++cursor;
        if (*cursor) ++cursor;
        EntityKeyAdd(def, key, value);
    }
}

int WorldEntityParse(const char* block, QBSP*, void*)
{
    EntityDef def;
    EntityKeyParse(&def, block);
    def.classIndex = EntityClassIndex(EntityKeyGet(&def, "classname"));
    // One stable insertion: after every block of a class not above this one's, which keeps
    // text order within a class and class order across the list.
    auto at = ParsedEntities.end();
    while (at != ParsedEntities.begin() && (at - 1)->classIndex > def.classIndex) --at;
    ParsedEntities.insert(at, std::move(def));
    return 1;
}

void WorldEntityLoadAll(World* world)
{
    // A status line costs a present; lines closer together than a frame of the screen are
    // not shown, so that a map of many blocks does not wait on the display.
    Timer shown;
    TimerInit(&shown, 16);
    bool first = true;
    for (const EntityDef& def : ParsedEntities)
    {
        const char* classname = EntityKeyGet(&def, "classname");
        if (first || TimerElapsed(&shown) >= 16)
        {
            LoadingScreenText("Loading Object: %s", classname ? classname : "");
            TimerReset(&shown);
            first = false;
        }
        int index = EntityClassIndex(classname);
        if (index == 0)
        {
            ErrorLogAdd("WorldEntityLoadAll Unknown Entity", classname ? classname : "");
            continue;
        }
        EntityLoader loader = s_loaders[index];
        if (!loader) continue;
        if (loader(world, world ? world->level : nullptr, &def) != 1)
            ErrorLogAdd("WorldEntityLoadAll Error Loading", classname);
    }
}

int WorldEntityLoadCommon(World*, QBSP* level, const EntityDef* def, Entity* entity)
{
    if (!entity) return 1;
    const char* id = EntityKeyGet(def, "ID");
    if (id && *id)
        entity->name = id;
    else
    {
        ObjectID h = entity->GetHandle();
        char name[64];
        snprintf(name, sizeof name, "obj_%u_%u", h.index, (unsigned)(h.serial & 0xFFFFFFFFu));
        entity->name = name;
    }
    int n = 0;
    const char* v = EntityKeyGet(def, "bActive");
    if (v && sscanf(v, "%d", &n) == 1 && n == 0) entity->flags |= EF_INACTIVE;
    if ((v = EntityKeyGet(def, "CollectionReq"))) entity->SetCollectionReq(v);
    int stage = 0, lvl = 0;
    if ((v = EntityKeyGet(def, "StageReq")) && sscanf(v, "%d,%d", &stage, &lvl) == 2)
        entity->SetStageReq(stage, lvl);
    v = EntityKeyGet(def, "model");
    if (v && v[0] == '*')
    {
        // A number beyond the level's brush models names none: the object keeps its empty box.
        if (sscanf(v + 1, "%d", &n) == 1 && level && n > 0 && n < QBSPModelCount(level))
        {
            vec3 offset, lo, hi;
            QBSPModelGetOffset(level, n, &offset);
            QBSPModelGetMin(level, n, &lo);
            QBSPModelGetMax(level, n, &hi);
            entity->box.brushModel = n;
            entity->SetPosition(offset);
            const float lowest[3] = {lo.x - offset.x, lo.y - offset.y, lo.z - offset.z};
            const float highest[3] = {hi.x - offset.x, hi.y - offset.y, hi.z - offset.z};
            for (int i = 0; i < 3; ++i)
            {
                entity->box.min[i] = lowest[i];
                entity->box.max[i] = highest[i];
            }
        }
    }
    else
    {
        std::string anim, file;
        const char* animKey = EntityKeyGet(def, "modelFileAnim");
        bool hasAnim = animKey && WorldDataPath(animKey, anim);
        if ((v = EntityKeyGet(def, "modelFile")) && WorldDataPath(v, file))
            if (Model* model = ModelLoad(0, file.c_str()))
            {
                ModelInstance* inst = InstanceCreate(0, model, 0, 0, 0, hasAnim ? 1 : 0,
                                                     hasAnim ? anim.c_str() : nullptr);
                // The instance holds the model; this load's own reference goes.
                ModelRelease(&model);
                if (inst) entity->SetModel(inst);
            }
        float x, y, z;
        if ((v = EntityKeyGet(def, "origin")) && sscanf(v, "%f %f %f", &x, &y, &z) == 3)
            entity->SetPosition({x, z, -y});
        float angle;
        if ((v = EntityKeyGet(def, "angle")) && sscanf(v, "%f", &angle) == 1)
        {
            float a = angle * 0.017453292f;
            entity->SetDirection({cosf(a), 0, -sinf(a)});
        }
    }
    entity->home = entity->position;
    return 1;
}
