// The map objects' base: the update rule, what touching one does, the clean-up
// of a brush-model object and the scripts that switches and triggers run; and
// the keys every map object's block carries: its name, activity and
// requirements, its place (a brush model's or its origin), its model and its
// facing.
#include <cstdio>
#include <string>

#include "game/entities/mapobjects/mapobject.h"
#include "game/entity/entity.h"
#include "game/world/world.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/errorlog.h"
#include "script/script.h"

MapObject::MapObject(int subtype) : Entity(ENTITY_OBJECT, subtype)
{
    flags |= EF_SHADOW;
}

MapObject::~MapObject()
{
    ClearSwitchScript(true);
    ClearSwitchScript(false);
    if (box.brushModel != -1)
        if (QBSP* level = WorldGetLevel()) QBSPModelShow(level, box.brushModel, false);
}

int MapObject::Update()
{
    if (flags & EF_INACTIVE) return 1;
    return OnMessage(MSG_UPDATE, 0, 0);
}

void MapObject::OnCollide(Entity* other, HitRecord* hit)
{
    OnMessage(MSG_COLLIDE, (intptr_t)other, (intptr_t)hit);
    if (!other) return;
    switch (other->type)
    {
        case ENTITY_PROJECTILE:
            // Every map object absorbs the shots that touch it.
            if (!(other->flags & EF_PASS)) other->flags |= EF_DEAD;
            break;
        case ENTITY_OBJECT:
            if (subtype == MAPOBJECT_BLOCK && other->subtype == MAPOBJECT_PLATFORM)
                other->AddRider(id);
            else if (subtype == MAPOBJECT_PLATFORM && other->subtype == MAPOBJECT_BLOCK)
                AddRider(other->id);
            break;
        case ENTITY_KIVKIV:
        case ENTITY_ENEMY:
            if (subtype == MAPOBJECT_PLATFORM) AddRider(other->id);
            break;
        default: break;
    }
}

Script* MapObject::LoadScript(const char* sceneFile, const char* label)
{
    if (!label || !*label) return nullptr;
    ScriptOwner owner = {SCRIPTOWNER_MAPOBJECT, id};
    const std::string begin = std::string("[") + label + "_begin]";
    const std::string end = std::string("[") + label + "_end]";
    Script* script = ScriptLoad(&owner, sceneFile, begin.c_str(), end.c_str());
    // The object goes on without it; the level's author learns of it here, not at each press.
    if (!script) ErrorLogAdd("Object Script Not Found", label);
    return script;
}

void MapObject::DestroyScript(Script** script)
{
    if (!script || !*script) return;
    ScriptOwner owner = {SCRIPTOWNER_MAPOBJECT, id};
    ScriptDestroy(&owner, script);
    *script = nullptr;
}

int MapObject::RunScript(Script* script, const char* label)
{
    if (!script) return 0;
    ScriptOwner owner = {SCRIPTOWNER_MAPOBJECT, id};
    ScriptReset(script);
    for (int step = 0; step < MAPOBJECT_SCRIPT_STEP_CAP; ++step)
        if (ScriptStep(&owner, script) == SCRIPT_END) return 1;
    ErrorLogAdd("Object Script Step Cap", label ? label : "");
    return 0;
}

int MapObject::SetSwitchScript(bool on, const char* sceneFile, const char* label)
{
    ClearSwitchScript(on);
    (on ? onLabel : offLabel) = label ? label : "";
    (on ? onScript : offScript) = LoadScript(sceneFile, label);
    return 1;
}

void MapObject::ClearSwitchScript(bool on)
{
    DestroyScript(on ? &onScript : &offScript);
    (on ? onLabel : offLabel).clear();
}

bool MapObject::RunSwitchScript(bool on)
{
    Script* script = on ? onScript : offScript;
    if (!script) return false;
    RunScript(script, (on ? onLabel : offLabel).c_str());
    return true;
}

// A model key of the form "*n" places the object by a brush model, and then its origin and
// facing are not read.
static bool _ByBrushModel(const EntityDef* def)
{
    const char* v = EntityKeyGet(def, "model");
    return v && v[0] == '*';
}

void WorldEntityReadPlacement(QBSP* level, const EntityDef* def, MapObjectPlacement* out)
{
    *out = MapObjectPlacement();
    if (_ByBrushModel(def))
    {
        int model;
        if (EntityKeyBrushModel(def, &model) && level && model > 0 && model < QBSPModelCount(level))
        {
            vec3 offset, lo, hi;
            QBSPModelGetOffset(level, model, &offset);
            QBSPModelGetMin(level, model, &lo);
            QBSPModelGetMax(level, model, &hi);
            out->brushModel = model;
            out->position = offset;
            const float lowest[3] = {lo.x - offset.x, lo.y - offset.y, lo.z - offset.z};
            const float highest[3] = {hi.x - offset.x, hi.y - offset.y, hi.z - offset.z};
            for (int i = 0; i < 3; ++i)
            {
                out->boxMin[i] = lowest[i];
                out->boxMax[i] = highest[i];
            }
        }
        return;
    }
    EntityKeyPosition(def, &out->position);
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
    int active = 1;
    if (EntityKeyInt(def, "bActive", &active) && active == 0) entity->flags |= EF_INACTIVE;
    if (const char* v = EntityKeyGet(def, "CollectionReq")) entity->SetCollectionReq(v);
    int stage, lvl;
    if (EntityKeyIntPair(def, "StageReq", &stage, &lvl)) entity->SetStageReq(stage, lvl);
    MapObjectPlacement at;
    WorldEntityReadPlacement(level, def, &at);
    // A model key names the level's brush model "*N"; any other value places the object by its
    // origin instead, said for the level's author.
    if (EntityKeyGet(def, "model") && level && at.brushModel <= 0)
        EntityKeyReport(def, "model", "names no brush model of the level");
    if (_ByBrushModel(def))
    {
        if (at.brushModel > 0)
        {
            entity->box.brushModel = at.brushModel;
            entity->SetPosition(at.position);
            for (int i = 0; i < 3; ++i)
            {
                entity->box.min[i] = at.boxMin[i];
                entity->box.max[i] = at.boxMax[i];
            }
        }
    }
    else
    {
        std::string anim, file;
        const bool hasAnim = EntityKeyPath(def, "modelFileAnim", &anim);
        if (EntityKeyPath(def, "modelFile", &file))
            if (Model* m = ModelLoad(0, file.c_str()))
            {
                ModelInstance* inst = InstanceCreate(0, m, 0, 0, 0, hasAnim ? 1 : 0,
                                                     hasAnim ? anim.c_str() : nullptr);
                // The instance holds the model; this load's own reference goes.
                ModelRelease(&m);
                if (inst) entity->SetModel(inst);
            }
        vec3 p;
        if (EntityKeyPosition(def, &p)) entity->SetPosition(p);
        vec3 facing;
        if (EntityKeyFacing(def, &facing)) entity->SetDirection(facing);
    }
    entity->home = entity->position;
    return 1;
}
