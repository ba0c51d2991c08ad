// Who runs a script: the record the game hands the interpreter as a script's
// owner, so that game commands read what they act on instead of guessing.
#pragma once
#include "platform/core/idpool.h"

#define SCRIPTOWNER_SCENE 1     // a scene of the World
#define SCRIPTOWNER_CREDITS 2   // the credits script
#define SCRIPTOWNER_MAPOBJECT 3 // a button, lever or trigger: object is its handle
#define SCRIPTOWNER_MENU 4      // a menu's script

struct ScriptOwner
{
    int kind;
    ObjectID object; // the map object that runs it; the null handle for the others
};

// A script call's owner pointer as the record it is: every script the game runs is handed a
// ScriptOwner (or null), so nothing is checked here; null stays null.
inline const ScriptOwner* ScriptOwnerGet(void* owner)
{
    return (const ScriptOwner*)owner;
}
