// What a shared level's oversized pictures cost: the demo's walk and machines levels loaded
// (World::MapLoad on GL at 640 x 480, run it under a display: tools/with-display.sh) from the
// run folder that tools/assemble-run.sh lays out, then every scene picture of the demo shown as
// a scene shows it and the stage list read as the game reads it; with the real pictures, and
// with one kind of picture at a time replaced by picture bombs (support/picturebomb.h): valid
// grey PNGs of side x side, black throughout, in about a thousandth of their pixels' bytes
// (65 KB for 8192 x 8192), under the real files' names. Each load runs in a process of its own;
// its peak memory (VmHWM, the whole process, as the game would hold it) and the wall time of the
// load and the pictures are the median of a few runs, printed beside the real pictures' and the
// goal: at most twice their memory and time.
// - textures8192, textures4096: the level's textures (Textures\Demo); 8192 x 8192 is larger
//   than a level's image may be, 4096 x 4096 as large: the level's budget of pixels takes the
//   first and refuses the rest;
// - sky8192, sky4096: the sky faces (Textures\Sky);
// - signs8192: the signs' pictures (Textures\Signs), which the scenes show too;
// - scene8192: the scene pictures (logo_scene);
// - stages8192: the stage list's pictures (Textures\Stages).
// Options: --runs N (3), --levels walk,machines. The child mode (--child <folder> <map>) is
// this program loading one level once; with KK_FRAME_DIR set it then draws a second of the
// level and saves its last frame there.
#include "bench_frame.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/stage/stage.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/datafiles.h"
#include "platform/core/timer.h"
#include "script/script.h"
#include "support/picturebomb.h"
#include "sys/window/syswindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// ---- One load in a process of its own ----

long HighWaterKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return atol(line.c_str() + 6);
    return -1;
}

int Child(const char* folder, const char* map)
{
    fs::current_path(folder);
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    SysWindow* window = SysWindowCreate("levelimages", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    if (!window || GFXInit(window, nullptr) != 1) return 2;
    ScriptInit();
    GameScriptFunctionsInit();
    // A scene that shows every scene picture of the demo, as a level's scene does.
    std::string scene = "[pictures_begin]\n";
    int n = 0;
    for (const auto& e : fs::directory_iterator("Main/logo_scene"))
        if (e.path().extension() != ".spr")
            scene += "image p" + std::to_string(n++) + " ( \"logo_scene\\" +
                     e.path().filename().string() +
                     "\", 0.1, 0.1, 0.9, 0.9, 255, 255, 255, 255 )\n";
    scene += "[pictures_end]\n";
    std::ofstream("Main/Maps/pictures.scn") << scene;
    auto t0 = std::chrono::steady_clock::now();
    World* world = new World();
    CurrentWorld = world;
    bool ok = world->MapLoad((std::string("Main\\Maps\\") + map + ".bsp").c_str());
    if (!ok) return 3;
    // In place of the level's own start scene, which waits for the player.
    world->SceneStopAll();
    world->SceneLoad("Main\\Maps\\pictures.scn", "pictures");
    FrameDelta = 16;
    for (int f = 0; f < 2 * n + 4 && world->runningScene; f++) world->Update();
    StageListLoad("Main\\levels.cfg", nullptr);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    printf("%ld %.1f\n", HighWaterKb(), ms);
    fflush(stdout);
    // With KK_FRAME_DIR set, a second of the level as the game draws it, then its last frame.
    if (getenv("KK_FRAME_DIR"))
    {
        FrameDelta = 16;
        for (int f = 0; f < 60; f++)
        {
            world->Update();
            GFXClearDepth();
            GFXBeginScene();
            world->Display();
            GFXEndScene();
            GFXUpdate(nullptr, nullptr, nullptr);
        }
        BenchSaveFrame(std::string("levelimages_") + map + "_" +
                       fs::path(folder).filename().string());
    }
    _exit(0); // the figures are out; nothing to tidy
}

struct Figures
{
    double peakMb = -1, loadMs = -1;
};

Figures RunChild(const std::string& folder, const std::string& map)
{
    int fds[2];
    Figures f;
    if (pipe(fds) != 0) return f;
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl("/proc/self/exe", "levelimages", "--child", folder.c_str(), map.c_str(),
              (char*)nullptr);
        _exit(4);
    }
    close(fds[1]);
    char buf[128] = {};
    ssize_t got = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    long kb = 0;
    double ms = 0;
    if (got > 0 && sscanf(buf, "%ld %lf", &kb, &ms) == 2) f = {kb / 1024.0, ms};
    return f;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The run folder with every picture of one of its folders replaced by the bomb of the side.
bool Bombed(const std::string& real, const std::string& folder, const char* pictures, int side)
{
    fs::remove_all(folder);
    fs::copy(real, folder, fs::copy_options::recursive);
    std::string bomb = BombPng(side);
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder + "/" + pictures))
    {
        if (e.path().extension() == ".spr") continue; // a sprite sheet's text, no picture
        std::ofstream(e.path(), std::ios::binary) << bomb;
        n++;
    }
    return n > 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3]);
    int runs = 3;
    std::vector<std::string> levels = {"walk", "machines"};
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (strcmp(argv[i], "--runs") == 0) runs = std::max(1, atoi(argv[i + 1]));
        if (strcmp(argv[i], "--levels") == 0)
        {
            levels.clear();
            std::string list = argv[i + 1];
            for (size_t at = 0; at <= list.size();)
            {
                size_t end = std::min(list.find(',', at), list.size());
                levels.push_back(list.substr(at, end - at));
                at = end + 1;
            }
        }
    }
    fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::string top = (fs::temp_directory_path() / "kk_levelimages_bench").string();
    std::string real = top + "/real";
    fs::remove_all(top);
    std::string cmd = std::string("bash ") + KK_SOURCE_DIR + "/tools/assemble-run.sh " +
                      build.string() + " " + real + " data >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0 || !fs::exists(real + "/Main/Textures/Demo"))
    {
        printf("levelimages: the demo data could not be assembled\n");
        return 0;
    }
    struct Variant
    {
        const char* name;
        const char* pictures; // the folder bombed
        int side;             // 0: the real pictures
    } variants[] = {
        {"real", "", 0},
        {"textures8192", "Main/Textures/Demo", 8192},
        {"textures4096", "Main/Textures/Demo", 4096},
        {"sky8192", "Main/Textures/Sky", 8192},
        {"sky4096", "Main/Textures/Sky", 4096},
        {"signs8192", "Main/Textures/Signs", 8192},
        {"scene8192", "Main/logo_scene", 8192},
        {"stages8192", "Main/Textures/Stages", 8192},
    };
    for (const Variant& v : variants)
        if (v.side && !Bombed(real, top + "/" + v.name, v.pictures, v.side))
        {
            printf("levelimages: no pictures to replace in %s\n", v.pictures);
            return 0;
        }
    printf("bomb files: %zu bytes for 8192 x 8192, %zu bytes for 4096 x 4096\n",
           BombPng(8192).size(), BombPng(4096).size());
    printf("%-10s %-12s %10s %10s %11s %11s  %s\n", "level", "pictures", "peak_MB", "load_ms",
           "peak_ratio", "load_ratio", "goal: at most 2x the real pictures' memory and time");
    for (const std::string& level : levels)
    {
        Figures base;
        for (const Variant& v : variants)
        {
            std::vector<double> peaks, loads;
            std::string folder = v.side ? top + "/" + v.name : real;
            for (int r = 0; r < runs; r++)
            {
                Figures f = RunChild(folder, level);
                if (f.peakMb < 0) continue;
                peaks.push_back(f.peakMb);
                loads.push_back(f.loadMs);
            }
            Figures m = {Median(peaks), Median(loads)};
            if (!v.side) base = m;
            if (m.peakMb < 0 || base.peakMb <= 0)
            {
                printf("%-10s %-12s no figure (no display, or the level did not load)\n",
                       level.c_str(), v.name);
                continue;
            }
            double pr = m.peakMb / base.peakMb, lr = m.loadMs / base.loadMs;
            printf("%-10s %-12s %10.1f %10.1f %11.2f %11.2f  %s\n", level.c_str(), v.name, m.peakMb,
                   m.loadMs, pr, lr,
                   !v.side                  ? "(the real pictures)"
                   : pr <= 2.0 && lr <= 2.0 ? "met"
                                            : "NOT MET");
        }
    }
    fs::remove_all(top);
    return 0;
}
