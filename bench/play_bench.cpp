// The demo game played as a player plays it: the whole program's frame (the
// menus, the world, the head-up display, the draw and the present) on GL at
// 640 x 480 with pacing off, under a display (tools/with-display.sh), on the
// demo's own "game.cfg" without sound, its clock stepped 17, 17, 16 ms a frame:
// - start/title: from the start-up (AppStart with -skipintro, the first in the program) to the
//   first frame of the title over the hub drawn (goal: 0.5 s); appstart_ms is the start-up's own
//   share. What comes before the program's main (its loading, the GL driver's) is not counted;
// - title/hub: twenty seconds of the title's flight over the hub;
// - play/<level>: the level started as with "-map", its start scene read as a player reads it (a
//   button twice a second), then its route of tests/data/levels played key by key to its end or
//   the level's end (a boss's arena: its whole fight). goal is 1 when the goal counter filled.
// Each row reports the game thread's own processor time a frame (cpu_ms; goal: under 2 ms),
// its 99th percentile (cpu_p99_ms), the busiest second's mean (busiest_cpu_ms: the most
// crowded moment, a boss's fight at its height), the frames' 99th percentile on the wall clock
// (p99_ms; goal: under 16.7 ms) and the machine's load average (load1) beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "game/flow/flow.h"
#include "game/slots/renderslots.h"
#include "game/stage/stage.h"
#include "game/world/world.h"
#include "platform/app/app.h"
#include "platform/core/config.h"
#include "platform/input/input.h"
#include "support/route.h"
#include "support/shell_stop.h"
#include "sys/clock/clock.h"
#include "sys/d3d/d3d.h"
#include "sys/input/sysinput.h"

namespace
{

namespace fs = std::filesystem;

std::string s_runDir; // this run's folder; empty until it is made

// With KK_FRAME_DIR set, every 240th frame of a row is saved there as <row>_<frame>.png, to
// set the frames of two builds side by side.
std::string s_row;
unsigned s_rowFrames = 0;
void _RowStart(const std::string& row)
{
    s_row = row;
    s_rowFrames = 0;
}

// The program's clock, stepped by the bench.
uint64_t s_nowNs = 1000000000ull;
uint64_t _Now()
{
    return s_nowNs;
}

// The run folder assembled from this build's data, with a home and a "game.cfg" of its own.
bool _Folder()
{
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    ready = 0;
    std::string pattern = (fs::temp_directory_path() / "kk_play_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    s_runDir = pattern;
    fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::string cmd = std::string("bash ") + KK_SOURCE_DIR + "/tools/assemble-run.sh " +
                      build.string() + " " + s_runDir + " >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0) return false;
    fs::create_directories(s_runDir + "/home");
    fs::create_directories(s_runDir + "/Save");
    setenv("HOME", (s_runDir + "/home").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::string cfg = ConfigDefaultText;
    for (auto [from, to] : {std::pair<const char*, const char*>{"fullscreen=1", "fullscreen=0"},
                            {"enable=1", "enable=0"}})
        if (size_t at = cfg.find(from); at != std::string::npos)
            cfg.replace(at, std::string(from).size(), to);
    std::ofstream(s_runDir + "/game.cfg", std::ios::binary) << cfg;
    fs::current_path(s_runDir);
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    SysClockSetSource(_Now);
    ready = 1;
    return true;
}

// The frames' lengths and the game thread's time of each.
struct Frames
{
    std::vector<double> ms, cpu;

    void Report(benchmark::State& state) const
    {
        std::vector<double> m = ms, c = cpu;
        std::sort(m.begin(), m.end());
        std::sort(c.begin(), c.end());
        auto at = [](const std::vector<double>& v, double p)
        { return v.empty() ? 0 : v[(size_t)(p * (v.size() - 1))]; };
        double sum = 0, busiest = 0, window = 0;
        for (size_t i = 0; i < cpu.size(); ++i)
        {
            sum += cpu[i];
            window += cpu[i];
            if (i >= 60) window -= cpu[i - 60];
            if (i >= 59) busiest = std::max(busiest, window / 60);
        }
        state.counters["frames"] = (double)cpu.size();
        state.counters["cpu_ms"] = cpu.empty() ? 0 : sum / cpu.size();
        state.counters["cpu_p99_ms"] = at(c, 0.99);
        state.counters["busiest_cpu_ms"] = busiest;
        state.counters["p99_ms"] = at(m, 0.99);
        state.counters["load1"] = BenchLoad1();
    }
};

// The program started on the run folder (flags as the command line sets them), the game state
// entered; false when it did not start.
class Program
{
public:
    Program(uint32_t flags, const std::string& map)
    {
        INPXKeyboardClear();
        StartupFlags = flags;
        MapArgPath = map;
        m_started = AppStart((s_runDir + "/game.cfg").c_str(), nullptr) == 1;
        if (!m_started) return;
        SysInputInjectFocus(MainWindow, 1);
        GameStateSet(GS_GAME);
    }
    ~Program()
    {
        for (int k : m_held) SysInputInjectKey(k, 0);
        GameStateLeave();
        CurrentGameState = GS_NONE;
        TransitionSet(nullptr);
        if (m_started) ShellStop();
        StartupFlags = 0;
    }
    bool Started() const { return m_started && CurrentWorld; }

    // One frame with exactly these keys held; its length in ms of game time.
    double Frame(const std::vector<int>& keys, Frames* into = nullptr)
    {
        for (int k : m_held)
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) SysInputInjectKey(k, 0);
        for (int k : keys)
            if (std::find(m_held.begin(), m_held.end(), k) == m_held.end()) SysInputInjectKey(k, 1);
        m_held = keys;
        const double ms = kPace[m_pace++ % 3];
        s_nowNs += (uint64_t)(ms * 1e6);
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = BenchThreadMs();
        int exitCode = 0;
        AppRunFrame(&exitCode);
        if (into)
        {
            into->cpu.push_back(BenchThreadMs() - c0);
            into->ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            // Saved after the frame's times are taken.
            if (getenv("KK_FRAME_DIR") && ++s_rowFrames % 240 == 0)
            {
                char name[160];
                snprintf(name, sizeof name, "%s_%05u", s_row.c_str(), s_rowFrames);
                BenchSaveFrame(name);
            }
        }
        return ms;
    }
    void Wait(double ms, Frames* into = nullptr)
    {
        for (double played = 0; played < ms;) played += Frame({}, into);
    }

private:
    static constexpr double kPace[3] = {17, 17, 16};
    bool m_started = false;
    std::vector<int> m_held;
    unsigned m_pace = 0;
};

void BM_StartTitle(benchmark::State& state)
{
    if (!_Folder()) return state.SkipWithError("the demo data could not be assembled");
    double startup = 0, title = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        Program program(FLAG_SKIPINTRO, "");
        const double started =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (!program.Started()) return state.SkipWithError("the program did not start");
        program.Frame({});
        title = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        startup = started;
    }
    state.counters["first_title_ms"] = title;
    state.counters["appstart_ms"] = startup;
    state.counters["load1"] = BenchLoad1();
}

void BM_TitleHub(benchmark::State& state)
{
    if (!_Folder()) return state.SkipWithError("the demo data could not be assembled");
    Frames frames;
    for (auto _ : state)
    {
        Program program(FLAG_SKIPINTRO, "");
        if (!program.Started()) return state.SkipWithError("the program did not start");
        program.Wait(1000);
        _RowStart("title_hub");
        frames = Frames();
        program.Wait(20000, &frames);
    }
    frames.Report(state);
}

void BM_Play(benchmark::State& state, std::string map, std::string routeFile)
{
    if (!_Folder()) return state.SkipWithError("the demo data could not be assembled");
    std::ifstream in(std::string(KK_SOURCE_DIR) + "/tests/data/levels/" + routeFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Frames frames;
    bool goal = false;
    for (auto _ : state)
    {
        Program program(FLAG_MAP | FLAG_SKIPINTRO, "Main\\Maps\\" + map);
        World* world = CurrentWorld;
        if (!program.Started() || !world->level)
            return state.SkipWithError(("the level did not load: " + map).c_str());
        const std::string level = world->mapPath;
        _RowStart(map.substr(0, map.find('.')));
        frames = Frames();
        program.Wait(300, &frames);
        // The start scene read: a button twice a second, held for a frame.
        for (double since = 500, played = 0; played < 60000 && world->runningScene;)
        {
            const bool press = since >= 500;
            if (press) since = 0;
            const double ms =
                program.Frame(press ? std::vector<int>{TKEY_A} : std::vector<int>{}, &frames);
            since += ms;
            played += ms;
        }
        program.Wait(300, &frames);
        // A player's profile, the level known as the level select's.
        ProfileFolderPath = s_runDir + "/Save";
        world->ProfileNew("BENCH");
        for (int s = 0; StageGetLevelCount(s) > 0; ++s)
            for (int l = 0; l < StageGetLevelCount(s); ++l)
            {
                const char* listed = StageGetLevelMap(s, l); // null: an entry that did not read
                if (listed && strstr(listed, map.c_str())) world->SetStageLevel(s, l);
            }
        // The route to its end; once the level is left (the victory's way back), nothing more.
        Route route(text);
        route.RunTo(nullptr,
                    [&](const std::vector<int>& keys)
                    {
                        if (CurrentWorld != world || world->mapPath != level) return 16.0;
                        goal = goal || world->hud.IsGoalReached();
                        return program.Frame(keys, &frames);
                    });
        if (!route.Garbled().empty())
            return state.SkipWithError(("garbled: " + route.Garbled()).c_str());
    }
    frames.Report(state);
    state.counters["goal"] = goal ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The start-up first: the first in the program, as a player's start meets it.
    benchmark::RegisterBenchmark("start/title", BM_StartTitle)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("title/hub", BM_TitleHub)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    // Each level with a route of its own; the hub's is the walk to its last portal.
    const std::pair<const char*, const char*> levels[] = {
        {"cloud.bsp", "hub_5.route"},       {"tutorial_basic.bsp", "tutorial.route"},
        {"workshop.bsp", "workshop.route"}, {"garden.bsp", "garden.route"},
        {"machines.bsp", "machines.route"}, {"fungus.bsp", "fungus.route"},
        {"catter.bsp", "catter.route"},     {"corrupt.bsp", "corrupt.route"}};
    for (const auto& [map, route] : levels)
    {
        std::string name = map;
        benchmark::RegisterBenchmark(("play/" + name.substr(0, name.find('.'))).c_str(), BM_Play,
                                     std::string(map), std::string(route))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SysClockSetSource(nullptr);
    if (!s_runDir.empty())
    {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(s_runDir, ec);
    }
    return 0;
}
