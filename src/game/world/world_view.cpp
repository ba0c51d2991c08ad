// The world's eye kept out of what is solid: the level and its brush models, and the map
// objects and creatures that stand in the way, handed to the view as boxes.
#include "game/entity/entity.h"
#include "game/world/world.h"

static ViewBox _Box(const Entity* e)
{
    ViewBox b = {e->GetPosition(), {}, {}};
    for (int i = 0; i < 3; ++i)
    {
        b.min[i] = e->box.min[i];
        b.max[i] = e->box.max[i];
    }
    return b;
}

// The solid entities without a brush model of their own (those are the level's to trace), but
// the creature followed, which the camera looks at.
static std::vector<ViewBox> _Solids(const Entity* followed)
{
    std::vector<ViewBox> solids;
    for (const ObjectID& id : EntityListHandles())
    {
        const Entity* e = IDPoolGet<Entity>(id);
        if (!e || e == followed || e->type < ENTITY_OBJECT || e->box.brushModel > 0 ||
            (e->flags & (EF_NONSOLID | EF_DEAD)))
            continue;
        solids.push_back(_Box(e));
    }
    return solids;
}

void WorldViewClip(View& view, QBSP* level)
{
    if (!level) return;
    view.ClipToMap(level, _Solids(nullptr));
}

void WorldViewFollow(View& view, QBSP* level, const Entity* followed, const vec3& facing,
                     const vec3& way, float distance, double ms, bool cut, bool glide)
{
    const ViewFollow f = {_Box(followed), facing, way, distance, ms, cut, glide};
    view.Follow(level, _Solids(followed), f);
}
