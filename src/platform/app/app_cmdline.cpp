/*
 * Cuts the command line at each '-' and turns the pieces into start-up flags and a map path,
 * passing over words it does not know.
 */
#include "platform/app/app.h"
#include "platform/app/app_local.h"
#include "platform/core/parse.h"
#include "sys/files/files.h"

void _CmdLineOption(const char* piece, void*)
{
    char word[256], arg[256];
    const char* cursor = piece;
    ParseReadWord(&cursor, word, 255, ' ');
    ParseReadWord(&cursor, arg, 255, ' ');
    // The last byte is kept for the terminator.
    word[255] = arg[255] = 0;
    if (SysStrICmp(word, "setup") == 0)
        StartupFlags |= FLAG_SETUP;
    else if (SysStrICmp(word, "map") == 0)
    {
        // "-map a.b" gives "Main\Maps\a.b" and also skips the intro.
        MapArgPath = std::string("Main\\Maps\\") + arg;
        StartupFlags |= FLAG_MAP | FLAG_SKIPINTRO;
    }
    else if (SysStrICmp(word, "skipintro") == 0)
        StartupFlags |= FLAG_SKIPINTRO;
}

void CmdLineParse(const char* cmdLine)
{
    // Every '-' starts an option, also one inside a file name; there is no quoting.
    ParseForEachToken(cmdLine ? cmdLine : "", '-', _CmdLineOption, nullptr);
}
