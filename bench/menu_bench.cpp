// A frame of the menus (update and draw) on the recording graphics device:
// the demo title (five model buttons, five labels, the model cursor) and a
// menu of 30 items, ten of each type, with a picture cursor. The CPU time of
// a frame is the measure; its target is under 0.25 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/menus/menu.h"
#include "frontend/screens/screens.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/model_fixtures.h"
#include "platform/core/datafiles.h"
#include "sys/clock/clock.h"
#include "sys/d3d/d3d.h"
#include "sys/window/syswindow.h"

namespace
{

std::string s_dir;
// The menus' clock: a 60 Hz frame each iteration, so that the flies and the glide run as in
// the game whatever the speed of the loop.
uint64_t s_nowNs = 1000000000ull;

uint64_t _Now()
{
    return s_nowNs;
}

void _Write(const std::string& rel, const std::string& bytes)
{
    std::filesystem::path p = std::filesystem::path(s_dir) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
}

bool _Setup()
{
    if (GFXDevice()) return true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    D9SetBackend(D9BACKEND_RECORD);
    SysWindow* window = SysWindowCreate("menus", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    if (!window || !GFXInit(window, nullptr)) return false;
    GFXSetLighting(true);
    s_dir = (std::filesystem::temp_directory_path() / "kk_menu_bench").string();
    std::filesystem::remove_all(s_dir);
    std::filesystem::create_directories(s_dir + "/Main/Data");
    std::filesystem::copy_file(std::string(KK_SOURCE_DIR) + "/data/Main/Data/menu_main.ini",
                               s_dir + "/Main/Data/menu_main.ini");
    // The title's models as the model generator would give them: small stand-ins.
    Ms3dFixture tri = Ms3dFixture::Triangle1();
    for (const char* name : {"button", "cursor"})
    {
        _Write(std::string("Main/Models/Menu/") + name + ".ms3d", tri.Bytes());
        _Write(std::string("Main/Models/Menu/") + name + ".anm",
               "numStates=2\ns=0 e=0 d=0\ns=0 e=0 d=0\n");
    }
    std::string big = "[main]\ncursorType=1\nstartItmInd=0\ncameraLoc=0,0,0\n"
                      "cameraTarget=0,0,1\nlightDiffuse=1,1,1,1\nlightDir=0,0,1\n"
                      "[fonts]\nfont_0=\"DejaVu Sans\",0.03\n";
    for (int i = 0; i < 30; ++i)
    {
        std::string n = std::to_string(i), y = std::to_string(0.03 * (i % 10) + 0.1);
        std::string x = std::to_string(0.3 * (i / 10) + 0.1);
        const char* type = i < 10 ? "ButtonText" : i < 20 ? "Button2D" : "Button3D";
        big += "[itm_" + n + "]\ntype=" + type + "\nID=" + std::to_string(i + 1) +
               "\nfontInd=0\ntext=Item " + n + "\nimage=Textures\\Menu\\button.tga\n" +
               "btnMDL=Models\\Menu\\button.ms3d\nbtnAnim=Models\\Menu\\button.anm\n" +
               "size=0.2,0.03\nsLoc=" + x + "," + y + (i >= 20 ? ",20" : "") + "\neLoc=" + x + "," +
               y + (i >= 20 ? ",20" : "") + "\nsAlpha=0\neAlpha=" + (i >= 20 ? "1" : "255") +
               "\ndelay=0\nlinks=" + std::to_string(i ? i : 30) + "," +
               std::to_string(i + 2 <= 30 ? i + 2 : 1) + ",-1,-1\ncursorOfs=-0.05,0,0\n";
    }
    big += "[cursor2D]\nimg=Textures\\Menu\\cursor.tga\nsize=0.03,0.04\ncolor=255,255,255,255\n";
    _Write("Main/Data/menu_options.ini", big);
    std::filesystem::current_path(s_dir);
    DataFileRegisterAll("Main\\Data", "*.ini");
    MenuInit();
    return true;
}

void _Frames(benchmark::State& state, int index)
{
    if (!_Setup())
    {
        state.SkipWithError("no graphics");
        return;
    }
    SysClockSetSource(_Now);
    MenuDestroyAll();
    MenuActivate(index);
    MenuShowTop(true);
    D9Device* dev = GFXDevice();
    // Flown in first: the measure is the idle frame a player sees most.
    for (int i = 0; i < 120; ++i)
    {
        s_nowNs += 16666667;
        MenuUpdateAll();
    }
    int frames = 0;
    for (auto _ : state)
    {
        s_nowNs += 16666667;
        MenuUpdateAll();
        GFXBeginScene();
        MenuDrawAll();
        GFXEndScene();
        if (++frames % 256 == 0)
        {
            state.PauseTiming();
            D9RecordClear(dev); // the recording device keeps every draw
            state.ResumeTiming();
        }
    }
    Menu* m = MenuStackGet(0);
    state.counters["items"] = m ? (double)m->items.size() : 0;
    state.counters["idle"] = m && m->state == MENU_IDLE;
    MenuDestroyAll();
    D9RecordClear(dev);
    SysClockSetSource(nullptr);
}

void BM_MenuFrameTitle(benchmark::State& state)
{
    _Frames(state, MENU_MAIN);
}

void BM_MenuFrame30Items(benchmark::State& state)
{
    _Frames(state, MENU_OPTIONS);
}

} // namespace

BENCHMARK(BM_MenuFrameTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrame30Items)->Unit(benchmark::kMicrosecond);
