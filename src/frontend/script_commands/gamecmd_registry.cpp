// The registration of the game's script types and commands from one table, and
// the helpers every command reads its arguments through.
#include "frontend/screens/screendialog.h"
#include "frontend/screens/screenimage.h"
#include "frontend/script_commands/gamecmd_local.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/entity/entity.h"
#include "game/slots/imagecalls.h"
#include "game/world/scriptowner.h"
#include "game/world/world.h"

namespace
{

// One script type. The entry is the part GameScriptTypes hands out; the size and handler are used
// only at registration.
struct _GameTypeRow
{
    GameScriptEntry entry;
    // Bytes of storage for one variable of the type. It has to match the C++ type the argument
    // helpers cast that storage to: vec3 for vector3, ObjectID for image and dialog.
    int size;
    ScriptTypeHandler handler;
};

// One script command. A body without state is wrapped in _GameCmd, which drops the create and
// destroy ops; a command that keeps a record per statement is listed bare, because it needs those
// ops to make and free the record.
struct _GameCommandRow
{
    GameScriptEntry entry;
    ScriptCommandHandler handler;
};

// Types first: the command specs name them.
const _GameTypeRow kTypes[GAMESCRIPT_TYPE_COUNT] = {
    {{"vector3", "float, float, float"}, (int)sizeof(vec3), _GameTypeVector3},
    {{"entityid", "string"}, (int)sizeof(ObjectID), _GameTypeEntityID},
    {{"image", "string, float, float, float, float, int, int, int, int"},
     (int)sizeof(ObjectID),
     _GameTypeImage},
    {{"dialog", "string, float, float, float, float"}, (int)sizeof(ObjectID), _GameTypeDialog},
};

// The place of a type in a spec is the index its body reads: "string, string, string, int" of
// entitysetwp is read as arguments 0 to 3, so a changed spec needs the same change in the body.
// The array bound is part of the contract too: a row too many does not compile, while a row too
// few leaves an empty one that the loops below would still register and list.
const _GameCommandRow kCommands[GAMESCRIPT_COMMAND_COUNT] = {
    {{"vector3getx", "float, vector3"}, _GameCmd<_CmdVector3GetX>},
    {{"vector3gety", "float, vector3"}, _GameCmd<_CmdVector3GetY>},
    {{"vector3getz", "float, vector3"}, _GameCmd<_CmdVector3GetZ>},
    {{"vector3set", "vector3, vector3"}, _GameCmd<_CmdVector3Set>},
    {{"targetget", "string, vector3"}, _GameCmd<_CmdTargetGet>},
    {{"targetset", "string, vector3"}, _GameCmd<_CmdTargetSet>},
    {{"targetadd", "string, vector3"}, _GameCmd<_CmdTargetAdd>},
    {{"viewsetloc", "vector3"}, _GameCmd<_CmdViewSetLoc>},
    {{"viewsettarget", "vector3"}, _GameCmd<_CmdViewSetTarget>},
    {{"viewsetdelay", "float"}, _GameCmd<_CmdViewSetDelay>},
    {{"viewmoveloc", "vector3"}, _GameCmd<_CmdViewMoveLoc>},
    {{"viewmovetarget", "vector3"}, _GameCmd<_CmdViewMoveTarget>},
    {{"viewfollowwaypoint", "string, int, float, int"}, _CmdViewFollowWaypoint},
    {{"entityavailable", "string, int"}, _GameCmd<_CmdEntityAvailable>},
    {{"entitygettypename", "string, string"}, _GameCmd<_CmdEntityGetTypeName>},
    {{"entitygetsubtypename", "string, string"}, _GameCmd<_CmdEntityGetSubTypeName>},
    {{"entitypolldeath", "string"}, _GameCmd<_CmdEntityPollDeath>},
    {{"entitysetwp", "string, string, string, int"}, _GameCmd<_CmdEntitySetWp>},
    {{"entityiswpdone", "string, int"}, _GameCmd<_CmdEntityIsWpDone>},
    {{"entitysetobjstate", "string, int"}, _GameCmd<_CmdEntitySetObjState>},
    {{"entityisobjstateend", "string, int"}, _GameCmd<_CmdEntityIsObjStateEnd>},
    {{"entitysetdir", "string, string"}, _GameCmd<_CmdEntitySetDir>},
    {{"entitysetbehavior", "string, int"}, _GameCmd<_CmdEntitySetBehavior>},
    {{"creaturehit", "string, int"}, _GameCmd<_CmdCreatureHit>},
    {{"creaturesethitpoint", "string, int"}, _GameCmd<_CmdCreatureSetHitPoint>},
    {{"creatureteleport", "string, string"}, _GameCmd<_CmdCreatureTeleport>},
    {{"kivkivonplaylist", "string, int"}, _GameCmd<_CmdKivKivOnPlayList>},
    {{"kivkivcurrentteleport", "string"}, _GameCmd<_CmdKivKivCurrentTeleport>},
    {{"kivkivcurrentset", "string"}, _GameCmd<_CmdKivKivCurrentSet>},
    {{"kivkivcurrentgettypename", "string"}, _GameCmd<_CmdKivKivCurrentGetTypeName>},
    {{"kivkivaddtoplaylist", "string"}, _GameCmd<_CmdKivKivAddToPlayList>},
    {{"kivkivdetachandspawnbaby", "string"}, _GameCmd<_CmdKivKivDetachAndSpawnBaby>},
    {{"objectactivate", "string, int"}, _GameCmd<_CmdObjectActivate>},
    {{"objectisactive", "string, int"}, _GameCmd<_CmdObjectIsActive>},
    {{"platformsetwpmode", "string, string"}, _GameCmd<_CmdPlatformSetWpMode>},
    {{"platformwpbackward", "string, int"}, _GameCmd<_CmdPlatformWpBackward>},
    {{"platformiswpbackward", "string, int"}, _GameCmd<_CmdPlatformIsWpBackward>},
    {{"triggergetentity", "string"}, _GameCmd<_CmdTriggerGetEntity>},
    {{"menuactivate", "string"}, _GameCmd<_CmdMenuActivate>},
    {{"menuisavailable", "string, int"}, _GameCmd<_CmdMenuIsAvailable>},
    {{"maploadcloud", "string, float, int"}, _GameCmd<_CmdMapLoadCloud>},
    {{"mapload", "string, string, float, int"}, _GameCmd<_CmdMapLoad>},
    {{"setstagelevel", "int, int"}, _GameCmd<_CmdSetStageLevel>},
    {{"setworldscene", "string"}, _GameCmd<_CmdSetWorldScene>},
    {{"wait", "float"}, _CmdWait},
    {{"waitbtn", "float"}, _CmdWaitBtn},
    {{"goaladd", "int"}, _GameCmd<_CmdGoalAdd>},
    {{"loadcreditsscene", "int"}, _GameCmd<_CmdLoadCreditsScene>},
    {{"worldsetmusic", "string"}, _GameCmd<_CmdWorldSetMusic>},
    {{"imagesetstatus", "image, int"}, _CmdImageSetStatus},
    {{"dialogsetfont", "dialog, string, float, int"}, _GameCmd<_CmdDialogSetFont>},
    {{"dialogopen", "dialog, int"}, _GameCmd<_CmdDialogOpen>},
    {{"dialogsettext", "dialog, string"}, _CmdDialogSetText},
    {{"dialogsettextclr", "dialog, int, int, int"}, _GameCmd<_CmdDialogSetTextClr>},
};

// Copies of the entries alone, packed without sizes and handlers, so that callers can walk them as
// plain arrays.
GameScriptEntry g_types[GAMESCRIPT_TYPE_COUNT];
GameScriptEntry g_commands[GAMESCRIPT_COMMAND_COUNT];

// The signs' pictures: screen images the World keeps, hidden until a creature touches the sign.
ObjectID _SignImageCreate(Texture* picture, float left, float top, float right, float bottom,
                          const uint8_t rgba[4])
{
    // Without a World there is nothing to keep the image, so none is made.
    if (!CurrentWorld) return NULL_OBJECTID;
    ScreenImage* image =
        new ScreenImage(picture, left, top, right, bottom, rgba[0], rgba[1], rgba[2], rgba[3]);
    CurrentWorld->AddImage(image);
    // The caller gets the handle and not the pointer, so a later use goes through a lookup that
    // can find the image gone.
    return image->id;
}

// Passed on by address, so it has to live as long as the program does.
const ImageCalls kImageCalls = {_SignImageCreate, ScreenImage::ShowByHandle};

} // namespace

// The result is 1 in every case.
int GameScriptFunctionsInit()
{
    for (const _GameTypeRow& t : kTypes)
        ScriptRegisterType(t.entry.name, t.size, t.entry.spec, t.handler);
    for (const _GameCommandRow& c : kCommands)
        ScriptRegisterCommand(c.entry.name, c.entry.spec, c.handler);
    ImageCallsSet(&kImageCalls);
    return 1;
}

// Refills the shared array and returns it: the caller does not own it, and its length is
// GAMESCRIPT_TYPE_COUNT. It reads only the constant table, so it does not depend on
// GameScriptFunctionsInit having run.
const GameScriptEntry* GameScriptTypes()
{
    for (int i = 0; i < GAMESCRIPT_TYPE_COUNT; ++i) g_types[i] = kTypes[i].entry;
    return g_types;
}

// Works as GameScriptTypes does, with GAMESCRIPT_COMMAND_COUNT entries.
const GameScriptEntry* GameScriptCommands()
{
    for (int i = 0; i < GAMESCRIPT_COMMAND_COUNT; ++i) g_commands[i] = kCommands[i].entry;
    return g_commands;
}

// ---- Arguments ----

int32_t _GameArgInt(ScriptArgs* args, int i)
{
    // The storage is read as it is, with no conversion here: the bits of a float 1.0 would come
    // out as 1065353216, so the spec must say int at this index.
    const int32_t* v = static_cast<const int32_t*>(ScriptArgGetData(args, i));
    // An argument without data counts as 0, which the commands taking a flag read as off.
    return v ? *v : 0;
}

float _GameArgFloat(ScriptArgs* args, int i)
{
    const float* v = static_cast<const float*>(ScriptArgGetData(args, i));
    return v ? *v : 0.0f;
}

// Callers rely on the empty string: the map load commands look at the first character without a
// null check.
const char* _GameArgText(ScriptArgs* args, int i)
{
    const char* text = ScriptArgGetText(args, i);
    return text ? text : "";
}

const vec3* _GameArgVec(ScriptArgs* args, int i)
{
    // The kind is tested before the cast, since only a variable's storage can hold a vec3.
    if (ScriptArgGetKind(args, i) != SVK_VARIABLE) return nullptr;
    return static_cast<const vec3*>(ScriptArgGetData(args, i));
}

// Tells a variable from a literal but not one variable type from another: the typed wrapper a body
// picks must agree with the command's spec.
static void* _GameOut(ScriptArgs* args, int i)
{
    if (ScriptArgGetKind(args, i) != SVK_VARIABLE) return nullptr;
    return ScriptArgGetData(args, i);
}

int32_t* _GameOutInt(ScriptArgs* args, int i)
{
    return static_cast<int32_t*>(_GameOut(args, i));
}

float* _GameOutFloat(ScriptArgs* args, int i)
{
    return static_cast<float*>(_GameOut(args, i));
}

// A text variable is a std::string, so a command assigns to it and the length takes care of
// itself. Reading goes through _GameArgText instead, which takes literals as well.
std::string* _GameOutText(ScriptArgs* args, int i)
{
    return static_cast<std::string*>(_GameOut(args, i));
}

vec3* _GameOutVec(ScriptArgs* args, int i)
{
    return static_cast<vec3*>(_GameOut(args, i));
}

// The object of the handle variable i, when it is a T.
template <class T> static T* _GameArgObject(ScriptArgs* args, int i)
{
    // _GameOut is used for reading here, because a handle can only come from a variable.
    const ObjectID* id = static_cast<const ObjectID*>(_GameOut(args, i));
    // Image and dialog variables both store a plain ObjectID, so the lookup by T is what tells
    // them apart.
    return id ? IDPoolGet<T>(*id) : nullptr;
}

ScreenImage* _GameArgImage(ScriptArgs* args, int i)
{
    return _GameArgObject<ScreenImage>(args, i);
}

ScreenDialog* _GameArgDialog(ScriptArgs* args, int i)
{
    return _GameArgObject<ScreenDialog>(args, i);
}

// ---- Entities and owners ----

Entity* _GameFindMain(const char* name)
{
    // Any kind of entity passes here; a command that needs a certain kind checks the type or looks
    // the handle up again as that class.
    return IDPoolGet<Entity>(EntityFind(name));
}

// When both lists hold the name, the entity list wins and the mover is not reached.
Entity* _GameFindBoth(const char* name)
{
    if (Entity* e = _GameFindMain(name)) return e;
    return IDPoolGet<Entity>(EntityFindMover(name));
}

bool _GameOwnerIsMapObject(void* owner)
{
    const ScriptOwner* o = ScriptOwnerGet(owner);
    // An owner without a record counts as no map object, so a waiting command does wait there.
    return o && o->kind == SCRIPTOWNER_MAPOBJECT;
}
