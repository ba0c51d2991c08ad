// The shell's own helpers.
#pragma once

void _CmdLineOption(const char* piece, void* user); // one option of the command line
