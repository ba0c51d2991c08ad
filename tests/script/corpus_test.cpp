// Every file under tests/data/script (the fuzzer's seeds and the inputs it
// found that once crashed) is loaded as the fuzz target loads it: its first
// byte picks a whole file or a marked section, the rest is the script. Each
// must load or be refused, step, reset and be destroyed without a fault.
#include "script_testing.h"
#include "sys/files/files.h"

#include <cstdlib>

using ScriptCorpusTest = ScriptTest;

TEST_F(ScriptCorpusTest, EveryKeptInputLoadsOrIsRefusedWithoutAFault)
{
    const char* data = getenv("KK_TEST_DATA");
    ASSERT_TRUE(data) << "KK_TEST_DATA is not set";
    std::string folder = std::string(data) + "/script";
    std::vector<SysDirEntry> files;
    ASSERT_TRUE(SysDirList(folder.c_str(), "*", files));
    ASSERT_FALSE(files.empty());
    TempDir work(true); // "file" variables of the inputs write here
    for (const SysDirEntry& e : files)
    {
        if (e.isDir) continue;
        SCOPED_TRACE(e.name);
        std::string bytes = ReadFile(folder + "/" + e.name);
        if (bytes.empty()) continue;
        bool section = bytes[0] & 1;
        Script* s =
            Load(bytes.substr(1), section ? "[a_begin]" : nullptr, section ? "[a_end]" : nullptr);
        if (e.name.rfind("seed-", 0) == 0)
        {
            EXPECT_TRUE(s); // the seeds are good scripts
        }
        if (!s) continue;
        Run(s, 2000);
        ScriptReset(s);
        Run(s, 200);
        Destroy(s);
    }
}
