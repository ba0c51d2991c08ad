// The way through the game: a "levels.cfg" of 20 stages of 20 levels read with
// a profile that has played them all, the profile loaded (with that list) and
// saved as every map load saves it (changed since the last save, which writes
// and syncs the file to the disk, or not, which writes nothing), and one frame of the head-up
// display with four creatures, the goal box and its counter (CPU time, inside its 2D batch).
// Lists of 1,000 and 32,000 stages show that reading one grows with its length, not faster.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/entities/creatures/kivkiv.h"
#include "game/entity/entity.h"
#include "game/stage/stage.h"
#include "game/world/hud.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "platform/core/ini.h"
#include "sys/window/syswindow.h"

namespace
{

SysWindow* s_window = nullptr;
std::string s_dir;

void _Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A 16 x 16 uncompressed 32-bit TGA.
std::string _Tga()
{
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = 16;
    t[14] = 16;
    t[16] = 32;
    t[17] = 0x28;
    return t + std::string(16 * 16 * 4, '\x80');
}

bool _Setup()
{
    if (GFXDevice()) return true;
    // KK_BENCH_RECORD=1: on the recording device, so that the 2D draws show the game's own
    // time without the GL driver's.
    const char* record = getenv("KK_BENCH_RECORD");
    D9SetBackend(record && *record == '1' ? D9BACKEND_RECORD : D9BACKEND_GL);
    D9SetPresentPacing(0);
    s_window = SysWindowCreate("progress", SYSWS_POPUP, 0, 0, 800, 600, nullptr);
    if (!s_window || !GFXInit(s_window, nullptr)) return false;
    s_dir = std::filesystem::temp_directory_path() / "kk_progress_bench";
    std::filesystem::remove_all(s_dir);
    std::filesystem::create_directories(s_dir + "/Save");
    std::filesystem::current_path(s_dir);
    std::string levels, profile;
    char line[160];
    for (int s = 0; s < 20; ++s)
    {
        levels += "[stage_" + std::to_string(s) + "]\n";
        profile += "[stage_" + std::to_string(s) + "]\n";
        for (int l = 0; l < 20; ++l)
        {
            snprintf(line, sizeof line,
                     "level_%d=\"Maps\\s%02d_l%02d.bsp\",\"Level %d of %d\",%.3f,%.3f\n", l, s, l,
                     l + 1, s + 1, 0.1 + l * 0.04, 0.2 + (l % 5) * 0.15);
            levels += line;
            snprintf(line, sizeof line, "level_%d=1\nlevel_%d_dat=0,%d,%d,%d,10\n", l, l, l, s,
                     l % 10);
            profile += line;
        }
    }
    profile += "[collection]\nartifact1=1\n[Resource]\nlove=10\ncare=5\n";
    _Write(s_dir + "/Main/levels.cfg", levels);
    _Write(s_dir + "/Save/BENCH.ini", profile);
    for (const char* i : {"blank", "select", "ouch", "health", "goal"})
        _Write(s_dir + "/Main/hud/" + i + ".tga", _Tga());
    ProfileFolderPath = s_dir + "/Save";
    LevelListPath = "Main\\levels.cfg";
    return true;
}

void BM_LevelListLoad(benchmark::State& state)
{
    if (!_Setup()) return state.SkipWithError("no GL device");
    IniFile* profile = IniOpen((s_dir + "/Save/BENCH.ini").c_str());
    for (auto _ : state) StageListLoad(LevelListPath.c_str(), profile);
    if (StageGetLevelCount(19) != 20) state.SkipWithError("the list did not read");
    StageListFree();
    IniClose(&profile);
}

// A list of many stages of one level each, with a profile that has played every other one:
// the look-ups of stages, their keys and their progress stay linear in the list's length.
void BM_LevelListLoadLong(benchmark::State& state)
{
    if (!_Setup()) return state.SkipWithError("no GL device");
    const int stages = (int)state.range(0);
    std::string levels, played;
    for (int s = 0; s < stages; ++s)
    {
        std::string section = "[stage_" + std::to_string(s) + "]\n";
        levels += section + "level_0=\"Maps\\s" + std::to_string(s) + ".bsp\",\"S\",0.5,0.5\n";
        if (s % 2 == 0) played += section + "level_0=1\n";
    }
    std::string list = s_dir + "/Main/long_" + std::to_string(stages) + ".cfg";
    _Write(list, levels);
    _Write(s_dir + "/long.ini", played);
    IniFile* profile = IniOpen((s_dir + "/long.ini").c_str());
    for (auto _ : state) StageListLoad(list.c_str(), profile);
    if (StageGetLevelStatus(stages - 2, 0) != STAGE_DONE)
        state.SkipWithError("the list did not read");
    state.SetItemsProcessed(state.iterations() * stages);
    StageListFree();
    IniClose(&profile);
}

void BM_ProfileLoad(benchmark::State& state)
{
    if (!_Setup()) return state.SkipWithError("no GL device");
    World world;
    CurrentWorld = &world;
    for (auto _ : state)
        if (!world.ProfileLoad("BENCH")) return state.SkipWithError("the profile did not load");
    CurrentWorld = nullptr;
    StageListFree();
}

void BM_ProfileSave(benchmark::State& state, bool changed)
{
    if (!_Setup()) return state.SkipWithError("no GL device");
    World world;
    CurrentWorld = &world;
    world.ProfileLoad("BENCH");
    // A record changes between saves, as after a won level; else the file holds it already.
    int i = 0;
    for (auto _ : state)
    {
        if (changed)
            IniSetString(world.GetProfile(), "stage_0", "level_0_dat",
                         ++i & 1 ? "0,1,2,3,4" : "0,1,2,3,5");
        world.ProfileSave();
    }
    CurrentWorld = nullptr;
    StageListFree();
}

void BM_HUDDisplay(benchmark::State& state)
{
    if (!_Setup()) return state.SkipWithError("no GL device");
    // The default layout and font, with pictures of the benchmark's own.
    std::string path = s_dir + "/game.cfg";
    _Write(path, ConfigDefaultText);
    IniFile* cfg = IniOpen(path.c_str());
    for (const char* i : {"blank", "select", "ouch", "health"})
        IniSetString(cfg, "HUD", i, (std::string("hud\\") + i + ".tga").c_str());
    HUD hud;
    hud.Load(cfg);
    IniClose(&cfg);
    hud.alpha = 255;
    hud.SetGoalImage(TextureCreate(0, "Main\\hud\\goal.tga", false, 0));
    hud.SetGoalMax(3);
    hud.SetGoalCount(1);
    KivKiv a(KIVKIV_CAPTAIN), b(KIVKIV_TUG), c(KIVKIV_TINKER), d(KIVKIV_TRAMPLE);
    for (KivKiv* k : {&a, &b, &c, &d})
    {
        k->portrait = TextureCreate(0, "Main\\hud\\blank.tga", false, 0);
        k->hp = 3;
    }
    b.flags |= EF_GOAL;
    const ObjectID slots[4] = {a.GetHandle(), b.GetHandle(), c.GetHandle(), d.GetHandle()};
    for (auto _ : state)
    {
        GFXBeginSprite();
        hud.Display(slots, 4, 1);
        GFXEndSprite();
    }
}

// A stage of 20 levels with its picture and dots, as the level select draws it each frame.
void BM_StageDraw(benchmark::State& state)
{
    if (!_Setup()) return state.SkipWithError("no GL device");
    IniFile* profile = IniOpen((s_dir + "/Save/BENCH.ini").c_str());
    StageListLoad(LevelListPath.c_str(), profile);
    StageList[0].mapImage = TextureCreate(0, "Main\\hud\\goal.tga", false, 0);
    Texture* dot = TextureCreate(0, "Main\\hud\\health.tga", false, 0);
    Texture* const icons[3] = {dot, dot, dot};
    for (auto _ : state)
    {
        GFXBeginSprite();
        StageDraw(0, 80, 90, 640, 420, icons, 24, 0xFFFFFFFF);
        GFXEndSprite();
    }
    TextureRelease(&dot);
    StageListFree();
    IniClose(&profile);
}

} // namespace

BENCHMARK(BM_StageDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelListLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelListLoadLong)->Arg(1000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProfileSave, changed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProfileSave, unchanged, false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HUDDisplay)->Unit(benchmark::kMicrosecond);
