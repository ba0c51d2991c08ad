// The game commands' shared helpers: arguments read by kind, outputs written
// only into variables, entities found by name, and the command bodies of each
// family for the one registration table.
#pragma once
#include <cstdint>
#include <string>

#include "game/entity/waypoint.h"
#include "platform/core/idpool.h"
#include "script/script.h"

class Entity;
class ScreenImage;
class ScreenDialog;

// The body of a command without per-statement state: it runs on op 1 only.
typedef void (*GameCmdRun)(void* owner, ScriptArgs* args);
template <GameCmdRun run>
int _GameCmd(void* owner, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    if (op == SCRIPT_OP_RUN) run(owner, args);
    return 1;
}

// Inputs: an int or float literal or variable, a string literal or variable, a vector3
// variable (null when it is none).
int32_t _GameArgInt(ScriptArgs* args, int i);
float _GameArgFloat(ScriptArgs* args, int i);
const char* _GameArgText(ScriptArgs* args, int i); // never null
const vec3* _GameArgVec(ScriptArgs* args, int i);
// Outputs: the storage of the variable argument i names; null for a literal, so that a
// command given a literal where it writes leaves it alone.
int32_t* _GameOutInt(ScriptArgs* args, int i);
float* _GameOutFloat(ScriptArgs* args, int i);
std::string* _GameOutText(ScriptArgs* args, int i);
vec3* _GameOutVec(ScriptArgs* args, int i);
// The overlay an image or dialog variable holds, null when it holds none or it is gone.
ScreenImage* _GameArgImage(ScriptArgs* args, int i);
ScreenDialog* _GameArgDialog(ScriptArgs* args, int i);

// Entities by name, without regard to case: the entity list, or it and then the movers.
Entity* _GameFindMain(const char* name);
Entity* _GameFindBoth(const char* name);
// True for a script run by a map object (a button, lever or trigger), which runs its script
// to the end within one frame: nothing there may wait.
bool _GameOwnerIsMapObject(void* owner);

// Type handlers.
int _GameTypeVector3(void* owner, ScriptVariable* variable, int op, void* p);
int _GameTypeEntityID(void* owner, ScriptVariable* variable, int op, void* p);
int _GameTypeImage(void* owner, ScriptVariable* variable, int op, void* p);
int _GameTypeDialog(void* owner, ScriptVariable* variable, int op, void* p);

// Entities, creatures and the team.
void _CmdEntityAvailable(void* owner, ScriptArgs* args);
void _CmdEntityGetTypeName(void* owner, ScriptArgs* args);
void _CmdEntityGetSubTypeName(void* owner, ScriptArgs* args);
void _CmdEntityPollDeath(void* owner, ScriptArgs* args);
void _CmdEntitySetWp(void* owner, ScriptArgs* args);
void _CmdEntityIsWpDone(void* owner, ScriptArgs* args);
void _CmdEntitySetObjState(void* owner, ScriptArgs* args);
void _CmdEntityIsObjStateEnd(void* owner, ScriptArgs* args);
void _CmdEntitySetDir(void* owner, ScriptArgs* args);
void _CmdEntitySetBehavior(void* owner, ScriptArgs* args);
void _CmdCreatureHit(void* owner, ScriptArgs* args);
void _CmdCreatureSetHitPoint(void* owner, ScriptArgs* args);
void _CmdCreatureTeleport(void* owner, ScriptArgs* args);
void _CmdKivKivOnPlayList(void* owner, ScriptArgs* args);
void _CmdKivKivCurrentTeleport(void* owner, ScriptArgs* args);
void _CmdKivKivCurrentSet(void* owner, ScriptArgs* args);
void _CmdKivKivCurrentGetTypeName(void* owner, ScriptArgs* args);
void _CmdKivKivAddToPlayList(void* owner, ScriptArgs* args);
void _CmdKivKivDetachAndSpawnBaby(void* owner, ScriptArgs* args);

// Map objects, targets, vectors and the camera.
void _CmdVector3GetX(void* owner, ScriptArgs* args);
void _CmdVector3GetY(void* owner, ScriptArgs* args);
void _CmdVector3GetZ(void* owner, ScriptArgs* args);
void _CmdVector3Set(void* owner, ScriptArgs* args);
void _CmdTargetGet(void* owner, ScriptArgs* args);
void _CmdTargetSet(void* owner, ScriptArgs* args);
void _CmdTargetAdd(void* owner, ScriptArgs* args);
void _CmdViewSetLoc(void* owner, ScriptArgs* args);
void _CmdViewSetTarget(void* owner, ScriptArgs* args);
void _CmdViewSetDelay(void* owner, ScriptArgs* args);
void _CmdViewMoveLoc(void* owner, ScriptArgs* args);
void _CmdViewMoveTarget(void* owner, ScriptArgs* args);
int _CmdViewFollowWaypoint(void* owner, ScriptCommandInstance* instance, int op, ScriptArgs* args);
void _CmdObjectActivate(void* owner, ScriptArgs* args);
void _CmdObjectIsActive(void* owner, ScriptArgs* args);
void _CmdPlatformSetWpMode(void* owner, ScriptArgs* args);
void _CmdPlatformWpBackward(void* owner, ScriptArgs* args);
void _CmdPlatformIsWpBackward(void* owner, ScriptArgs* args);
void _CmdTriggerGetEntity(void* owner, ScriptArgs* args);

// Waiting, menus, maps, music, scenes, goals and overlays.
void _CmdMenuActivate(void* owner, ScriptArgs* args);
void _CmdMenuIsAvailable(void* owner, ScriptArgs* args);
void _CmdMapLoadCloud(void* owner, ScriptArgs* args);
void _CmdMapLoad(void* owner, ScriptArgs* args);
void _CmdSetStageLevel(void* owner, ScriptArgs* args);
void _CmdSetWorldScene(void* owner, ScriptArgs* args);
int _CmdWait(void* owner, ScriptCommandInstance* instance, int op, ScriptArgs* args);
int _CmdWaitBtn(void* owner, ScriptCommandInstance* instance, int op, ScriptArgs* args);
void _CmdGoalAdd(void* owner, ScriptArgs* args);
void _CmdLoadCreditsScene(void* owner, ScriptArgs* args);
void _CmdWorldSetMusic(void* owner, ScriptArgs* args);
int _CmdImageSetStatus(void* owner, ScriptCommandInstance* instance, int op, ScriptArgs* args);
void _CmdDialogSetFont(void* owner, ScriptArgs* args);
void _CmdDialogOpen(void* owner, ScriptArgs* args);
int _CmdDialogSetText(void* owner, ScriptCommandInstance* instance, int op, ScriptArgs* args);
void _CmdDialogSetTextClr(void* owner, ScriptArgs* args);
