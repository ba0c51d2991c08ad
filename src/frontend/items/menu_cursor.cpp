// The menu cursors and their glide.
#include "frontend/items/items_local.h"
#include "frontend/items/menucursor.h"
#include "frontend/items/menufile.h"
#include "frontend/items/menuitem.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"

// Glides a menu's cursor to a destination and shows it there as a model or a picture. Both kinds
// share the base's place, destination and clock: choosing an item sets the destination and
// restarts the clock, and each update advances the place before the model kind passes it on to its
// instance. The picture kind reads the place directly when it draws.
MenuCursor::MenuCursor(double glideMs)
{
    TimerInit(&glide, glideMs);
}

void MenuCursor::SetPosition(const vec3& p)
{
    // The destination is set too, or the next step would pull the cursor away towards its old one.
    current = destination = p;
}

// The factor applies to the distance still left, not to the whole way, so the path depends on how
// often this runs. With a 500 ms glide and 100 units to go, a step at 100 ms covers 20, and one at
// 200 ms covers 40% of the remaining 80, reaching 52.
void MenuCursor::_Step()
{
    // The factor grows with the time since the move: the cursor closes in faster and faster.
    double f = glide.period > 0 ? TimerElapsed(&glide) / glide.period : 1.0;
    // Written as a negated test so that a NaN also counts as arrived.
    if (!(f <= 1.0))
    {
        f = 1.0;
        // With the cursor on its destination later steps have no distance to cover, so restarting
        // the clock moves nothing.
        TimerReset(&glide);
    }
    if (f < 0) f = 0;
    float k = (float)f;
    current = {current.x + k * (destination.x - current.x),
               current.y + k * (destination.y - current.y),
               current.z + k * (destination.z - current.z)};
}

void MenuCursor::MoveToItem(MenuItem* item)
{
    if (!item) return;
    // The old glide is brought up to the present first; after the restart the time since the last
    // update would be lost to it.
    _Step();
    TimerReset(&glide);
    // The buttons answer with their end place, so the cursor can set off for an item that is still
    // flying in.
    item->GetCursorPos(destination);
}

void MenuCursor::Update()
{
    _Step();
    UpdateVisual();
}

MenuCursor3D::MenuCursor3D(double glideMs, const IniFile* ini) : MenuCursor(glideMs)
{
    std::string file, anim;
    if (MenuFileGetPath(ini, "cursor3D", "cursorMDL", file))
    {
        if (Model* model = ModelLoad(0, file.c_str()))
        {
            bool hasAnim = MenuFileGetPath(ini, "cursor3D", "cursorAnim", anim);
            instance = InstanceCreate(0, model, 0, 0, 0, 0, hasAnim ? anim.c_str() : nullptr);
            ModelRelease(&model); // the instance holds its own reference
            // The cursor draws its instance itself.
            if (instance) InstanceShow(instance, false);
        }
    }
    MenuFileGetFloats(ini, "cursor3D", "cursorBoundMin", box.min, 3);
    MenuFileGetFloats(ini, "cursor3D", "cursorBoundMax", box.max, 3);
}

MenuCursor3D::~MenuCursor3D()
{
    if (instance) InstanceRelease(&instance);
    box.FreePlanes();
}

void MenuCursor3D::Draw()
{
    if (instance) InstanceRender(instance, false);
}

void MenuCursor3D::UpdateVisual()
{
    if (!instance) return;
    const float p[3] = {current.x, current.y, current.z};
    InstanceSetPosition(instance, p, false);
    InstanceAnimate(instance);
}

MenuCursor2D::MenuCursor2D(double glideMs, const IniFile* ini) : MenuCursor(glideMs)
{
    std::string file;
    if (MenuFileGetPath(ini, "cursor2D", "img", file))
        texture = TextureCreate(0, file.c_str(), false, 0);
    GFXSize screen = GFXGetScreenSize();
    float v[2];
    if (MenuFileGetFloats(ini, "cursor2D", "size", v, 2))
    {
        // The file gives fractions of the screen: 0.05 on a screen 800 wide is 40 pixels.
        width = v[0] * (float)screen.width;
        height = v[1] * (float)screen.height;
    }
    int c[4];
    if (MenuFileGetInts(ini, "cursor2D", "color", c, 4))
    {
        auto byte = [](int x) { return (uint32_t)_ItemClamp((float)x, 0, 255); };
        // The file lists red, green, blue, alpha, while the macro takes alpha first. With fewer
        // than four good numbers the colour stays opaque white.
        color = D9COLOR_ARGB(byte(c[3]), byte(c[0]), byte(c[1]), byte(c[2]));
    }
}

MenuCursor2D::~MenuCursor2D()
{
    if (texture) TextureRelease(&texture);
}

void MenuCursor2D::Draw()
{
    if (!texture) return;
    GFXBeginSprite();
    TextureBltStretch(texture, current.x, current.y, width, height, nullptr, &color, 0);
    GFXEndSprite();
}
