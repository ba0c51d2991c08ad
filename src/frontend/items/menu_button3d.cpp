// The model button: an instance of a model flying through the menu's own
// space, lit by the menu's light, its animation switched by the selection.
// The button draws its instance itself, so the instance stays out of the
// level's drawing and animation.
#include "frontend/items/items_local.h"
#include "frontend/items/menufile.h"
#include "frontend/items/menuitem.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"

// Moves a model instance in a straight line between two places and blends its alpha along the way.
// The constructor loads the model and starts the clock, updates place and animate the instance,
// and draws render it. Without a usable model the instance stays null, yet the fly still runs and
// reports its end.
Button3D::Button3D(const ObjectID& owner_, const IniFile* ini, const char* section)
    : MenuItem(owner_, MENUITEM_BUTTON3D, ini, section)
{
    float v[3];
    // These stay in the menu's own units; nothing is multiplied by the screen size as it is for
    // the 2D buttons. A bad triple leaves the place at (0, 0, 0).
    if (MenuFileGetFloats(ini, section, "sLoc", v, 3)) start = {v[0], v[1], v[2]};
    if (MenuFileGetFloats(ini, section, "eLoc", v, 3)) end = {v[0], v[1], v[2]};
    startAlpha = MenuFileGetFloat(ini, section, "sAlpha");
    endAlpha = MenuFileGetFloat(ini, section, "eAlpha");
    delay = MenuFileGetFloat(ini, section, "delay");
    std::string file, anim;
    if (MenuFileGetPath(ini, section, "btnMDL", file))
    {
        if (Model* model = ModelLoad(0, file.c_str()))
        {
            bool hasAnim = MenuFileGetPath(ini, section, "btnAnim", anim);
            instance = InstanceCreate(0, model, start.x, start.y, start.z, 0,
                                      hasAnim ? anim.c_str() : nullptr);
            ModelRelease(&model); // the instance holds its own reference
            if (instance) InstanceShow(instance, false);
        }
    }
    TimerInit(&fly, delay);
}

Button3D::~Button3D()
{
    if (instance) InstanceRelease(&instance);
}

void Button3D::GetCursorPos(vec3& out)
{
    out = {end.x + cursorOfs.x, end.y + cursorOfs.y, end.z + cursorOfs.z};
}

intptr_t Button3D::OnMessage(int message, intptr_t a, intptr_t)
{
    switch (message)
    {
        case ITEMMSG_UPDATE:
        {
            int result = 1;
            if (a == 1 || a == 2)
            {
                bool complete;
                float t = MenuItemFlyFraction(&fly, delay, &complete);
                // Flying out swaps the two ends instead of running the fraction backwards, so t
                // grows from 0 to 1 both ways. With a delay of 500, 125 ms after the restart t is
                // 0.25, a quarter of the way from whichever end the fly began at.
                const vec3& from = a == 1 ? start : end;
                const vec3& to = a == 1 ? end : start;
                float fromAlpha = a == 1 ? startAlpha : endAlpha;
                float toAlpha = a == 1 ? endAlpha : startAlpha;
                if (instance)
                {
                    const float place[3] = {from.x + t * (to.x - from.x),
                                            from.y + t * (to.y - from.y),
                                            from.z + t * (to.z - from.z)};
                    InstanceSetPosition(instance, place, false);
                    // Alpha is a 0-1 value here, not a byte. The clamp also turns the -1 of a
                    // missing alpha key into 0.
                    InstanceSetAlpha(instance,
                                     _ItemClamp(fromAlpha + t * (toAlpha - fromAlpha), 0.0f, 1.0f));
                }
                result = complete ? -1 : 1;
            }
            // This stands outside the fly branch so that the model keeps animating while the
            // button is idle.
            if (instance) InstanceAnimate(instance);
            return result;
        }
        case ITEMMSG_DRAW:
            if (instance) InstanceRender(instance, false);
            return 1;
        case ITEMMSG_RESTART: TimerReset(&fly); return 1;
        case ITEMMSG_SELECT:
            if (instance) InstanceSetState(instance, a ? 1 : 0);
            return 1;
        default: return 1;
    }
}
