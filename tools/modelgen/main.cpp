// kk_modelgen <Main folder>: writes the game's models and their ".anm" files.
#include "modelgen.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: kk_modelgen <Main folder>\n");
        return 2;
    }
    return MgWriteAll(argv[1]) ? 0 : 1;
}
