// The process entry: the command line as one text, as the shell reads it.
#include "platform/app/app.h"

#include <string>

int main(int argc, char** argv)
{
    std::string cmdLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1) cmdLine += ' ';
        cmdLine += argv[i];
    }
    return WinMain(nullptr, nullptr, cmdLine.c_str(), 1);
}
