// kk_mapc: compiles a ".map" level into the BSP file the game loads.
#include "mapc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Turns the command line into a MapCompileOptions plus an input and an output path, then leaves
// the work to MapCompileFile. The exit status tells a build script what happened: 2 for a bad
// command line, 1 for a failed compile, 0 for success.
static int _Usage()
{
    fprintf(stderr,
            "usage: kk_mapc [-textures FOLDER] [-block UNITS] [-nolight] [-werror] level.map "
            "[level.bsp]\n"
            "  -textures  folder of the texture images (their sizes set the texture "
            "coordinates)\n"
            "  -block     grid on which the world is cut first (default 1024)\n"
            "  -nolight   every face full bright\n"
            "  -werror    a warning fails the compile (no file is written)\n");
    return 2;
}

int main(int argc, char** argv)
{
    MapCompileOptions options;
    const char* in = nullptr;
    const char* out = nullptr;
    for (int i = 1; i < argc; i++)
    {
        // An option that lacks its value fails this test, falls through to the '-' test below and
        // ends in the usage text.
        if (strcmp(argv[i], "-textures") == 0 && i + 1 < argc)
            options.textureDir = argv[++i];
        else if (strcmp(argv[i], "-block") == 0 && i + 1 < argc)
            options.blockSize = atoi(argv[++i]);
        else if (strcmp(argv[i], "-nolight") == 0)
            options.lighting = false;
        else if (strcmp(argv[i], "-werror") == 0)
            options.warningsFail = true;
        else if (argv[i][0] == '-')
            return _Usage();
        else if (!in)
            in = argv[i];
        else if (!out)
            out = argv[i];
        else
            return _Usage();
    }
    if (!in) return _Usage();
    std::string outPath;
    if (out)
        outPath = out;
    else
    {
        outPath = in;
        size_t dot = outPath.find_last_of('.');
        size_t slash = outPath.find_last_of('/');
        // The dot counts only after the last slash, so a folder's dot is left alone: "maps/a.map"
        // gives "maps/a.bsp", and "v1.2/a" gives "v1.2/a.bsp".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            outPath.resize(dot);
        outPath += ".bsp";
    }
    std::string log;
    int ok = MapCompileFile(in, outPath.c_str(), options, &log);
    // Printed before the result is tested, so warnings show after a successful compile too.
    fputs(log.c_str(), stderr);
    if (!ok) return 1;
    printf("%s -> %s\n", in, outPath.c_str());
    return 0;
}
