// The keys every map object's block carries: its name, activity and
// requirements, its place (a brush model's or its origin), its model and its
// facing.
#include <cstdio>
#include <string>

#include "game/entities/mapobject.h"
#include "game/entity/entity.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"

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
        // Model 0 is refused along with numbers past the end: in a level of 5 models, 1 to 4 pass.
        // Otherwise the placement keeps its defaults.
        if (EntityKeyBrushModel(def, &model) && level && model > 0 && model < QBSPModelCount(level))
        {
            vec3 offset, lo, hi;
            QBSPModelGetOffset(level, model, &offset);
            QBSPModelGetMin(level, model, &lo);
            QBSPModelGetMax(level, model, &hi);
            out->brushModel = model;
            out->position = offset;
            // The bounds become relative to the offset, which is the object's position: a low x of
            // 100 with an offset of 96 is stored as 4.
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
        // A block without an ID, or with an empty one, is named from its handle: index 7 and
        // serial 3 give "obj_7_3".
        snprintf(name, sizeof name, "obj_%u_%u", h.index, (unsigned)(h.serial & 0xFFFFFFFFu));
        entity->name = name;
    }
    int active = 1;
    // Only a key that reads as 0 makes it inactive; a missing one leaves the flag alone.
    if (EntityKeyInt(def, "bActive", &active) && active == 0) entity->flags |= EF_INACTIVE;
    if (const char* v = EntityKeyGet(def, "CollectionReq")) entity->SetCollectionReq(v);
    int stage, lvl;
    if (EntityKeyIntPair(def, "StageReq", &stage, &lvl)) entity->SetStageReq(stage, lvl);
    MapObjectPlacement at;
    WorldEntityReadPlacement(level, def, &at);
    // The key is tested again, not just the result: a "*n" that failed to resolve must not fall
    // through to the model file and origin keys, so that entity stays where it was.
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
        // The animation path matters only when the model itself loads.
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
        // The origin is read again because the placement does not tell a missing key from a
        // position; without one the entity keeps the place it had.
        if (EntityKeyPosition(def, &p)) entity->SetPosition(p);
        vec3 facing;
        if (EntityKeyFacing(def, &facing)) entity->SetDirection(facing);
    }
    // Home is taken last, once either branch has set the position; taken earlier, it would hold
    // the place before loading.
    entity->home = entity->position;
    return 1;
}
