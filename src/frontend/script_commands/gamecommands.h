// The game's script types and commands: the four types vector3, entityid, image
// and dialog and the 54 commands through which scene and level scripts move the
// camera, steer entities, creatures, map objects and the team, show pictures and
// dialogs, wait, load maps and open menus. Registered once at start-up, after
// the interpreter and its core library.
#pragma once

// What the game registers: a name with its argument spec (a type's assignment spec).
struct GameScriptEntry
{
    const char* name;
    const char* spec;
};

#define GAMESCRIPT_TYPE_COUNT 4
#define GAMESCRIPT_COMMAND_COUNT 54

// Registers the four types, then the 54 commands, in the order of their tables; 1. A
// registration the interpreter refuses is left out.
int GameScriptFunctionsInit();
const GameScriptEntry* GameScriptTypes();    // GAMESCRIPT_TYPE_COUNT entries, in order
const GameScriptEntry* GameScriptCommands(); // GAMESCRIPT_COMMAND_COUNT entries, in order
