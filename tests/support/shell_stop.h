// The shell stopped so that it can start again in the same program (a test's
// shell, a benchmark's run of the program): the shutdown order of the program's
// end, less the error log's file and the game state's leave, which the callers
// see to themselves.
#pragma once
#include "frontend/menus/menu.h"
#include "platform/app/app.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "script/script.h"

inline void ShellStop()
{
    AppFreeScreens();
    MenuShutdown();
    AppShutdown();
    ScriptShutdown();
    DataFileClear();
    ConfigSetPath("");
    ConfigSetSources(nullptr);
}
