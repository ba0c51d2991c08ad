// The cursor of a menu: a 3D model or a picture that glides to the selected
// item, faster and faster, and stands on it at the latest one glide time after
// the move.
#pragma once
#include "game/entity/collisionbox.h"
#include "gfx/level/view.h"
#include "platform/core/timer.h"
#include "sys/d3d/d3d.h"

struct IniFile;
struct ModelInstance;
struct Texture;
class MenuItem;

#define MENUCURSOR_GLIDE_MS 500 // every menu's glide time

class MenuCursor
{
public:
    explicit MenuCursor(double glideMs);
    virtual ~MenuCursor() = default;
    virtual void Draw() {}
    virtual void UpdateVisual() {}

    void SetPosition(const vec3& p); // stands there at once
    void MoveToItem(MenuItem* item); // glides to the item's cursor place; nothing for null
    void Update();                   // one step of the glide

    vec3 current = {0, 0, 0};
    vec3 destination = {0, 0, 0};
    Timer glide; // its period is the glide time

private:
    void _Step();
};

class MenuCursor3D : public MenuCursor
{
public:
    MenuCursor3D(double glideMs, const IniFile* ini); // [cursor3D]
    ~MenuCursor3D() override;
    void Draw() override;
    void UpdateVisual() override;

    ModelInstance* instance = nullptr; // owned, hidden from the level's own drawing
    CollisionBox box;                  // its corners are read from the file
};

class MenuCursor2D : public MenuCursor
{
public:
    MenuCursor2D(double glideMs, const IniFile* ini); // [cursor2D]
    ~MenuCursor2D() override;
    void Draw() override;

    Texture* texture = nullptr;
    float width = 0, height = 0; // pixels
    D9Color color = 0xFFFFFFFF;
};
