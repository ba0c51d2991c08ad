// libFuzzer target for the script parser and interpreter: each input is a
// script file (its first byte picks a whole-file load or a marked section),
// loaded, stepped for a while, reset, stepped again and destroyed.
// Run it from a scratch folder: "file" variables write there.
#include "script/script.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

static std::string s_path;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_path = "/tmp/kk_script_fuzz_" + std::to_string(getpid()) + ".scn";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    FILE* f = fopen(s_path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    if (ScriptInit() != 1) return 0;
    bool section = data[0] & 1;
    Script* s = ScriptLoad(nullptr, s_path.c_str(), section ? "[a_begin]" : nullptr,
                           section ? "[a_end]" : nullptr);
    if (s)
    {
        for (int i = 0; i < 2000 && ScriptStep(nullptr, s) != SCRIPT_END; ++i)
        {
        }
        ScriptReset(s);
        for (int i = 0; i < 200 && ScriptStep(nullptr, s) != SCRIPT_END; ++i)
        {
        }
        ScriptDestroy(nullptr, &s);
    }
    ScriptShutdown();
    return 0;
}
