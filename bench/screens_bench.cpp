// The level select's frame: a stage picture with twenty level dots and the three cursor
// layers, two of them turned, drawn in one 2D batch (CPU time of the draw on GL, or on the
// recording device with KK_BENCH_RECORD=1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "game/stage/stage.h"
#include "gfx/core/gfx_device.h"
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

// An uncompressed 32-bit TGA of size x size.
std::string _Tga(int size)
{
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = (char)(size & 0xFF);
    t[13] = (char)(size >> 8);
    t[14] = (char)(size & 0xFF);
    t[15] = (char)(size >> 8);
    t[16] = 32;
    t[17] = 0x28;
    return t + std::string((size_t)size * size * 4, '\x80');
}

bool _Setup()
{
    if (GFXDevice()) return true;
    // KK_BENCH_RECORD=1: on the recording device, so that the frame shows the game's own time
    // without the GL driver's.
    const char* record = getenv("KK_BENCH_RECORD");
    D9SetBackend(record && *record == '1' ? D9BACKEND_RECORD : D9BACKEND_GL);
    D9SetPresentPacing(0);
    s_window = SysWindowCreate("screens", SYSWS_POPUP, 0, 0, 800, 600, nullptr);
    if (!s_window || !GFXInit(s_window, nullptr)) return false;
    s_dir = std::filesystem::temp_directory_path() / "kk_screens_bench";
    std::filesystem::remove_all(s_dir);
    std::filesystem::create_directories(s_dir);
    std::filesystem::current_path(s_dir);
    _Write(s_dir + "/Main/stage.tga", _Tga(512));
    for (const char* i : {"c1", "c2", "c3", "d0", "d1", "d2"})
        _Write(s_dir + "/Main/" + i + ".tga", _Tga(64));
    std::string levels = "[stage_0]\nmapImage=stage.tga\n", profile = "[stage_0]\n";
    char line[128];
    for (int l = 0; l < 20; ++l)
    {
        snprintf(line, sizeof line, "level_%d=\"Maps\\l%02d.bsp\",\"Level %d\",%.3f,%.3f\n", l, l,
                 l + 1, 0.15 + l * 0.035, 0.3 + (l % 4) * 0.12);
        levels += line;
        snprintf(line, sizeof line, "level_%d=%d\n", l, l % 3 == 2 ? -1 : l % 2);
        profile += line;
    }
    _Write(s_dir + "/Main/levels.cfg", levels);
    _Write(s_dir + "/profile.ini", profile);
    return true;
}

void BM_LevelSelectDraw(benchmark::State& state)
{
    if (!_Setup()) return state.SkipWithError("no GL device");
    IniFile* profile = IniOpen((s_dir + "/profile.ini").c_str());
    StageListLoad("Main\\levels.cfg", profile);
    CurrentStage = 0;
    CurrentLevel = 4;
    IniFile* menu = IniOpen("");
    const char* keys[][2] = {
        {"cursor_1_img", "c1.tga"},     {"cursor_2_img", "c2.tga"},   {"cursor_3_img", "c3.tga"},
        {"cursor_rot_spd_1", "1.5"},    {"cursor_rot_spd_2", "-2.5"}, {"cursor_move_delay", "400"},
        {"cursor_size", "0.1,0.13"},    {"stage_sLoc", "0.1,0.15"},   {"stage_eLoc", "0.9,0.85"},
        {"dot_0_img", "d0.tga"},        {"dot_1_img", "d1.tga"},      {"dot_2_img", "d2.tga"},
        {"level_dot_size", "0.04,0.04"}};
    for (auto& k : keys) IniSetString(menu, "level_select", k[0], k[1]);
    MenuLevelSelectProc(nullptr, MENUMSG_LOAD, (intptr_t)menu, 0);
    const char* record = getenv("KK_BENCH_RECORD");
    bool recording = record && *record == '1';
    for (auto _ : state)
    {
        // The records of one frame only: kept ones would grow without end.
        if (recording) D9RecordClear(GFXDevice());
        MenuLevelSelectProc(nullptr, MENUMSG_DRAW, 0, 0);
    }
    if (recording) state.counters["draws"] = (double)D9RecordDraws(GFXDevice()).size();
    MenuLevelSelectProc(nullptr, MENUMSG_UNLOAD, 0, 0);
    IniClose(&menu);
    IniClose(&profile);
    StageListFree();
}

} // namespace

BENCHMARK(BM_LevelSelectDraw)->Unit(benchmark::kMicrosecond);
