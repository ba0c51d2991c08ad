// The items: the pickups that spin and bob in place, their definition files,
// what taking one does, and the Item blocks of a level, which make them.
#include <cmath>
#include <cstring>
#include <new>

#include "game/entities/items/item.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/fx/fx.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"

Item::Item(int kind) : Entity(ENTITY_ITEM, kind)
{
    flags |= EF_NOMAPCOLLIDE | EF_NONSOLID | EF_PULLABLE;
}

Item::~Item()
{
    if (burst) TextureRelease(&burst);
}

int Item::Load(const char* dataName)
{
    name = dataName ? dataName : "";
    const char* file = dataName ? DataFileFind(dataName) : nullptr;
    IniFile* ini = file ? IniOpen(file) : nullptr;
    if (!ini)
    {
        ErrorLogAdd("Creature::Load", "Data File Not Found");
        return 0;
    }
    // The item's box is its model's: an item without one could neither be touched nor seen.
    std::string path;
    Model* m = nullptr;
    if (IniGetString(ini, "main", "model", path) && WorldDataPath(path.c_str(), path))
        m = ModelLoad(0, path.c_str());
    ModelInstance* inst = m ? InstanceCreate(0, m, 0, 0, 0, 0, nullptr) : nullptr;
    if (m) ModelRelease(&m); // the instance holds its own reference
    if (!inst)
    {
        ErrorLogAdd("Creature::LoadModel", "Unable to load model");
        IniClose(&ini);
        return 0;
    }
    SetModel(inst);
    ModelBounds bounds;
    if (InstanceGetBoxes(inst, &bounds, 1, true) > 0)
    {
        for (int i = 0; i < 3; ++i)
        {
            box.min[i] = bounds.min[i];
            box.max[i] = bounds.max[i];
        }
        box.radius = bounds.radius;
    }
    box.BuildPlanes();
    SetDirection(direction);
    SetPosition(position);
    // A missing key reads -1, which would set every bit.
    if (IniHasKey(ini, "main", "flag"))
    {
        int bits = IniGetInt(ini, "main", "flag");
        if (bits > 0) flags |= (uint32_t)bits;
    }
    OnMessage(MSG_LOADDATA, (intptr_t)ini, 0);
    IniClose(&ini);
    return 1;
}

void Item::SetBobRange()
{
    bobLow = position.y - 4;
    bobHigh = position.y + 4;
}

int Item::Update()
{
    // The spin turns the way a creature turns to the left.
    const float a = (float)ScaleByFrameTime(spinSpeed);
    const float c = cosf(a), s = sinf(a);
    const vec3 f = direction;
    SetDirection({f.x * c + f.z * s, f.y, -f.x * s + f.z * c});
    // A bound overshot in a long frame turns the item back on the next one.
    if (position.y < bobLow)
        bobDirection = 1;
    else if (position.y > bobHigh)
        bobDirection = -1;
    velocity = {0, (float)ScaleByFrameTime(bobSpeed * bobDirection), 0};
    return 1;
}

void Item::Burst()
{
    if (!burst) return;
    FXBurstParams p = {};
    p.texture = burst;
    p.r = p.g = p.b = 255;
    p.size = box.radius * 0.5f;
    p.centre[0] = position.x;
    p.centre[1] = position.y;
    p.centre[2] = position.z;
    p.radius = box.radius * 4;
    p.count = 25;
    p.duration = 1000.0;
    FXCreate(FX_BURST, &p, -1, nullptr, -1, nullptr);
}

void Item::LoadBurst(IniFile* ini)
{
    if (burst) TextureRelease(&burst);
    burst = nullptr;
    std::string value, path;
    if (IniGetString(ini, "special", "particleImg", value) && WorldDataPath(value.c_str(), path))
        burst = TextureCreate(0, path.c_str(), false, 0);
}

ResourceItem::ResourceItem() : Item(ITEM_RESOURCE) {}

// An amount of [special]; a missing key counts nothing (its -1 would take one away through the
// 16-bit counter).
static uint16_t _ItemAmount(IniFile* ini, const char* key)
{
    if (!IniHasKey(ini, "special", key)) return 0;
    return (uint16_t)IniGetInt(ini, "special", key);
}

int ResourceItem::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_GRAVITY: return 0;
        case MSG_LOADDATA:
        {
            IniFile* ini = (IniFile*)a;
            love = _ItemAmount(ini, "love");
            care = _ItemAmount(ini, "care");
            LoadBurst(ini);
            return 1;
        }
        case MSG_ACTION:
            if (CurrentWorld)
            {
                CurrentWorld->AddResource(0, love);
                CurrentWorld->AddResource(1, care);
            }
            Burst();
            return 1;
        default: return 1;
    }
}

CollectionItem::CollectionItem() : Item(ITEM_COLLECTION) {}

int CollectionItem::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_GRAVITY: return 0;
        case MSG_LOADDATA: LoadBurst((IniFile*)a); return 1;
        case MSG_ACTION:
            if (CurrentWorld && CurrentWorld->GetProfile())
            {
                IniSetInt(CurrentWorld->GetProfile(), "collection", name.c_str(), 1);
                CurrentWorld->collectionsFound++;
            }
            Burst();
            return 1;
        default: return 1;
    }
}

bool ItemCollectionNameIsValid(const char* name)
{
    if (!name || !*name) return false;
    // The profile's key lines hold one word of at most 255 characters before the '='.
    size_t len = 0;
    for (const char* c = name; *c; ++c, ++len)
        if ((unsigned char)*c <= ' ' || *c == 0x7F || strchr("[]=/\\", *c)) return false;
    return len <= 255;
}

void WorldEntityReadItem(World* world, const EntityDef* def, ItemSettings* out)
{
    *out = ItemSettings();
    const char* id = EntityKeyGet(def, "ID");
    if (id) out->kind = ItemTypeByName(id);
    EntityKeyText(def, "type", &out->file);
    EntityKeyPosition(def, &out->position);
    if (out->kind == ITEM_COLLECTION && !out->file.empty() && world && world->profile)
        out->collected = IniGetInt(world->profile, "collection", out->file.c_str()) == 1;
}

int WorldEntityLoadItem(World* world, QBSP*, const EntityDef* def)
{
    ItemSettings settings;
    WorldEntityReadItem(world, def, &settings);
    // An item without a definition file would be neither named nor placed: none is made, and
    // a collection item of none is not counted.
    if (settings.file.empty()) return 1;
    const bool collection = settings.kind == ITEM_COLLECTION;
    if (collection && !ItemCollectionNameIsValid(settings.file.c_str()))
    {
        // Its name would write a line into the profile that reads back as something else.
        ErrorLogAdd("WorldEntityLoadItem",
                    ("Refused collection name: \"" + settings.file + "\"").c_str());
        return 1;
    }
    if (collection && world)
    {
        world->collectionsInLevel++;
        if (settings.collected)
        {
            world->collectionsFound++;
            return 1;
        }
    }
    Item* item = nullptr;
    if (collection)
        item = new (std::nothrow) CollectionItem();
    else if (settings.kind == ITEM_RESOURCE)
        item = new (std::nothrow) ResourceItem();
    if (!item) return 1; // an egg, or no kind
    if (!item->Load(settings.file.c_str()))
    {
        delete item;
        return 1;
    }
    item->SetPosition(settings.position);
    item->SetBobRange();
    return 1;
}
