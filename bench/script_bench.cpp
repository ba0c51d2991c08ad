// The script interpreter: statements stepped per second on a script that
// mixes arithmetic, conditions and loops, and the parse time of a large scene
// file (one section found among many, and a long whole-file script).
#include "script/script.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>

// Returns the path of the new file, which the caller must unlink, or an empty string when no file
// could be created.
static std::string _WriteTemp(const std::string& text)
{
    // Must be a writable array, not a pointer to a literal: mkstemp replaces the six X's in place,
    // and the result is the path returned below.
    char path[] = "/tmp/kk_script_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return std::string();
    // The stream takes over fd, so the fclose below closes both and flushes the text before a
    // script is loaded from it.
    FILE* f = fdopen(fd, "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

// One section of a scene: variables, a loop, conditions and arithmetic.
static std::string _Section(int n)
{
    std::string k = std::to_string(n);
    // The number goes into the markers, the counter's name and acc's start value: for n = 3 the
    // section runs from [scene3_begin] to [scene3_end], counts with i3 and starts acc at 3.
    // BM_ScriptParseSection builds the same markers, so the two must change together.
    return "[scene" + k +
           "_begin]\n"
           "// camera pass " +
           k +
           "\n"
           "int i" +
           k + "\nint acc ( " + k + " )\nfloat f ( 1.5 )\nstring name ( \"scene " + k +
           "\" )\nvector v ( 1.0, 2.0 )\n"
           "While ( i" +
           k +
           " < 40 ) {\n"
           "  add_i ( acc, acc, i" +
           k +
           " )\n"
           "  mod_i ( acc, acc, 97 )\n"
           "  If ( acc > 50 && i" +
           k +
           " != 3 ) {\n"
           "    mult_f ( f, f, 0.5 )\n"
           "  }\n"
           "  ElseIF ( acc == 7 || name == \"x\" ) {\n"
           "    strcat ( name, \"!\" )\n"
           "  }\n"
           "  Else {\n"
           "    add_f ( f, f, 1.0 )\n"
           "    degtorad ( f, f )\n"
           "  }\n"
           "  inc_i ( i" +
           k +
           " )\n"
           "}\n"
           "v ( 2.0, 3.0 )\n"
           "[scene" +
           k + "_end]\n\n";
}

// One iteration is one ScriptStep call, not one run of the script, so items per second are steps
// per second.
static void BM_ScriptStep(benchmark::State& state)
{
    ScriptInit();
    // Both branches get work: with i and acc starting at 0, acc is 496 after i = 31 and 528 after
    // i = 32, where the If is first taken. The closing i ( 0 ) puts the counter back, so that a
    // rerun enters the While again.
    std::string path = _WriteTemp("int i\nint acc\nfloat f ( 1.0 )\n"
                                  "While ( i < 1000 ) {\n"
                                  "  add_i ( acc, acc, i )\n"
                                  "  mod_i ( acc, acc, 1000 )\n"
                                  "  If ( acc > 500 && i != 3 ) {\n"
                                  "    mult_f ( f, f, 0.5 )\n"
                                  "  }\n"
                                  "  Else {\n"
                                  "    add_f ( f, f, 1.0 )\n"
                                  "  }\n"
                                  "  inc_i ( i )\n"
                                  "}\n"
                                  "i ( 0 )\n");
    Script* s = ScriptLoad(nullptr, path.c_str(), nullptr, nullptr);
    if (!s) state.SkipWithError("script did not load");
    // The step that reports the end also pays for the reset, so the script can run for as many
    // iterations as the library asks.
    for (auto _ : state)
        if (ScriptStep(nullptr, s) == SCRIPT_END) ScriptReset(s);
    state.SetItemsProcessed(state.iterations());
    ScriptDestroy(nullptr, &s);
    ScriptShutdown();
    unlink(path.c_str());
}
BENCHMARK(BM_ScriptStep);

// Loads and destroys the script at path once per iteration.
static void _ParseLoop(benchmark::State& state, const std::string& path, const char* begin,
                       const char* end, size_t bytes)
{
    for (auto _ : state)
    {
        Script* s = ScriptLoad(nullptr, path.c_str(), begin, end);
        if (!s)
        {
            // SkipWithError does not leave the loop by itself; without the break a null script
            // would go on to ScriptDestroy.
            state.SkipWithError("script did not load");
            break;
        }
        ScriptDestroy(nullptr, &s);
    }
    // The size is the whole file's, even when only one section is loaded, so the rate includes the
    // text skipped.
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
    // Ends what the caller began: each caller runs ScriptInit and writes the file, and must use
    // neither afterwards.
    ScriptShutdown();
    unlink(path.c_str());
}

// The last of many sections of one scene file: everything before it is skipped token by token.
static void BM_ScriptParseSection(benchmark::State& state)
{
    ScriptInit();
    const int sections = (int)state.range(0);
    std::string text;
    for (int n = 0; n < sections; ++n) text += _Section(n);
    std::string path = _WriteTemp(text);
    // Sections count from 0, so with 10 of them the target is [scene9_begin].
    std::string begin = "[scene" + std::to_string(sections - 1) + "_begin]";
    std::string end = "[scene" + std::to_string(sections - 1) + "_end]";
    _ParseLoop(state, path, begin.c_str(), end.c_str(), text.size());
}
BENCHMARK(BM_ScriptParseSection)->Arg(10)->Arg(200);

// A long whole-file script (a credits script of many statements).
static void BM_ScriptParseWholeFile(benchmark::State& state)
{
    ScriptInit();
    std::string text = "int line\nfloat y ( 0.0 )\nstring credit\n";
    // Each pass adds six lines, so the argument 2000 gives 12000 after the three declarations.
    // They are only parsed, never stepped.
    for (int n = 0; n < (int)state.range(0); ++n)
    {
        std::string k = std::to_string(n);
        text += "credit ( \"Credit line " + k +
                "\" )\nadd_f ( y, y, 0.25 )\ninc_i ( line )\n"
                "If ( line > 10 && y >= 2.5 ) {\n  sub_f ( y, y, 2.5 )\n}\n";
    }
    std::string path = _WriteTemp(text);
    _ParseLoop(state, path, nullptr, nullptr, text.size());
}
BENCHMARK(BM_ScriptParseWholeFile)->Arg(2000);
