// Game commands on map objects, the World's targets, vector3 values and the
// camera, and the scripted camera flight along a waypoint path.
#include <cmath>

#include "frontend/script_commands/gamecmd_local.h"
#include "game/entities/mapobjects/movers.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/entity/entity.h"
#include "game/world/scriptowner.h"
#include "game/world/world.h"

// The path follower of a Platform, null for anything else or a Platform without one.
static WaypointFollower* _GamePlatformFollower(Entity* e)
{
    Platform* p = e ? IDPoolGet<Platform>(e->GetHandle()) : nullptr;
    return p ? p->path.follower : nullptr;
}

void _CmdObjectActivate(void*, ScriptArgs* args)
{
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    if (!e || e->type != ENTITY_OBJECT) return;
    if (_GameArgInt(args, 1))
        e->flags &= ~EF_INACTIVE;
    else
        e->flags |= EF_INACTIVE;
}

void _CmdObjectIsActive(void*, ScriptArgs* args)
{
    Entity* e = _GameFindMain(_GameArgText(args, 0));
    int32_t* out = _GameOutInt(args, 1);
    if (e && e->type == ENTITY_OBJECT && out) *out = (e->flags & EF_INACTIVE) ? 0 : 1;
}

void _CmdPlatformSetWpMode(void*, ScriptArgs* args)
{
    if (WaypointFollower* f = _GamePlatformFollower(_GameFindMain(_GameArgText(args, 0))))
        f->mode = WaypointModeByName(_GameArgText(args, 1));
}

void _CmdPlatformWpBackward(void*, ScriptArgs* args)
{
    // Only exactly 1 turns it backward (entitysetwp takes any non-zero value).
    if (WaypointFollower* f = _GamePlatformFollower(_GameFindMain(_GameArgText(args, 0))))
        f->backward = _GameArgInt(args, 1) == 1;
}

void _CmdPlatformIsWpBackward(void*, ScriptArgs* args)
{
    WaypointFollower* f = _GamePlatformFollower(_GameFindMain(_GameArgText(args, 0)));
    int32_t* out = _GameOutInt(args, 1);
    if (f && out) *out = f->backward ? 1 : 0;
}

void _CmdTriggerGetEntity(void* owner, ScriptArgs* args)
{
    // Only a Trigger running its own script knows who set it off; scenes, the credits and
    // menus get nothing.
    const ScriptOwner* o = ScriptOwnerGet(owner);
    if (!o || o->kind != SCRIPTOWNER_MAPOBJECT) return;
    Trigger* trigger = IDPoolGet<Trigger>(o->object);
    std::string* out = _GameOutText(args, 0);
    if (!trigger || !out) return;
    if (Entity* e = IDPoolGet<Entity>(trigger->GetEntity())) *out = e->name;
}

// ---- Targets and vectors ----

void _CmdTargetGet(void*, ScriptArgs* args)
{
    vec3* out = _GameOutVec(args, 1);
    vec3 at;
    if (CurrentWorld && out && CurrentWorld->GetTarget(_GameArgText(args, 0), &at)) *out = at;
}

void _CmdTargetSet(void*, ScriptArgs* args)
{
    const vec3* v = _GameArgVec(args, 1);
    if (CurrentWorld && v) CurrentWorld->SetTarget(_GameArgText(args, 0), *v);
}

void _CmdTargetAdd(void*, ScriptArgs* args)
{
    const vec3* v = _GameArgVec(args, 1);
    if (CurrentWorld && v) CurrentWorld->AddTarget(_GameArgText(args, 0), *v);
}

static void _GameVecComponent(ScriptArgs* args, int component)
{
    float* out = _GameOutFloat(args, 0);
    const vec3* v = _GameArgVec(args, 1);
    if (out && v) *out = component == 0 ? v->x : component == 1 ? v->y : v->z;
}

void _CmdVector3GetX(void*, ScriptArgs* args)
{
    _GameVecComponent(args, 0);
}

void _CmdVector3GetY(void*, ScriptArgs* args)
{
    _GameVecComponent(args, 1);
}

void _CmdVector3GetZ(void*, ScriptArgs* args)
{
    _GameVecComponent(args, 2);
}

void _CmdVector3Set(void*, ScriptArgs* args)
{
    vec3* out = _GameOutVec(args, 0);
    const vec3* v = _GameArgVec(args, 1);
    if (out && v) *out = *v;
}

// ---- The camera ----

void _CmdViewSetLoc(void*, ScriptArgs* args)
{
    const vec3* v = _GameArgVec(args, 0);
    if (CurrentWorld && v) CurrentWorld->view.SetLoc(*v);
}

void _CmdViewSetTarget(void*, ScriptArgs* args)
{
    const vec3* v = _GameArgVec(args, 0);
    if (CurrentWorld && v) CurrentWorld->view.SetTarget(*v);
}

void _CmdViewSetDelay(void*, ScriptArgs* args)
{
    // A negative glide time is no glide at all.
    float ms = _GameArgFloat(args, 0);
    if (CurrentWorld) CurrentWorld->view.SetDelay(ms > 0 ? ms : 0);
}

void _CmdViewMoveLoc(void*, ScriptArgs* args)
{
    const vec3* v = _GameArgVec(args, 0);
    if (CurrentWorld && v) CurrentWorld->view.MoveLoc(*v);
}

void _CmdViewMoveTarget(void*, ScriptArgs* args)
{
    const vec3* v = _GameArgVec(args, 0);
    if (CurrentWorld && v) CurrentWorld->view.MoveTarget(*v);
}

int _CmdViewFollowWaypoint(void*, ScriptCommandInstance* instance, int op, ScriptArgs* args)
{
    WaypointFollower* f = static_cast<WaypointFollower*>(ScriptCmdGetData(instance));
    if (op == SCRIPT_OP_DESTROY)
    {
        delete f;
        ScriptCmdSetData(instance, nullptr);
        return 1;
    }
    if (op != SCRIPT_OP_RUN || !CurrentWorld) return 1;
    View& view = CurrentWorld->view;
    if (!f)
    {
        // The first run glides to the start of the path; a path not there yet is looked for
        // again at the next run.
        ObjectID path = CurrentWorld->FindWaypointPath(_GameArgText(args, 0));
        if (!IDPoolGetObject(&path)) return 1;
        f = new WaypointFollower(path);
        // A mode outside the three keeps to the path: stop at its end.
        int mode = _GameArgInt(args, 1);
        f->mode =
            mode >= WAYPOINT_STOPATEND && mode <= WAYPOINT_BACKTRACE ? mode : WAYPOINT_STOPATEND;
        float ms = _GameArgFloat(args, 2);
        f->SetMoveTime(ms > 0 ? ms : 0);
        ScriptCmdSetData(instance, f);
        vec3 position = view.eye, look = view.target;
        f->GetLerp(&position, &look);
        view.MoveLoc(position);
        view.MoveTarget(look);
        return 1;
    }
    if (!view.IsDone()) return 1;
    bool end = f->Update();
    if (int32_t* done = _GameOutInt(args, 3)) *done = end ? 1 : 0;
    vec3 position = view.eye, look = view.target;
    f->GetSpline(&position, &look);
    view.SetLoc(position);
    view.SetTarget(look);
    return 1;
}
