// Model loads set beside two other engines' loaders, the same files in turns in one process:
// MilkShape 3D files against assimp without post-processing, Quake II files against
// Irrlicht's loader (which, like ours, builds every frame). Both sides read the file
// from disk at every load; the game's side keeps its textures in the texture cache, as
// a level does for models it has already loaded. Prints the machine's load, every
// side's time per load and the ratios with their targets.
//   kk_peer_model [rounds]
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/model.h"
#include "sys/d3d/d3d.h"
#include "sys/window/syswindow.h"

#include "model_peer_irrlicht.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace
{
const char* kModels = "/usr/share/assimp/models/";

double Now(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

long Faults()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

std::string LoadAverage()
{
    char buf[128] = "?";
    if (FILE* f = std::fopen("/proc/loadavg", "r"))
    {
        if (!std::fgets(buf, sizeof buf, f)) buf[0] = 0;
        std::fclose(f);
    }
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// One side of a comparison: a load that frees what it built, true when it loaded.
using LoadFn = std::function<bool()>;

// Per-load figures of one batch of loads.
struct Batch
{
    double cpu, wall, faults;
};

Batch Run(const LoadFn& load, int n, bool* ok)
{
    long f0 = Faults();
    double c0 = Now(CLOCK_PROCESS_CPUTIME_ID), w0 = Now(CLOCK_MONOTONIC);
    for (int i = 0; i < n; i++) *ok = load() && *ok;
    double c1 = Now(CLOCK_PROCESS_CPUTIME_ID), w1 = Now(CLOCK_MONOTONIC);
    return {(c1 - c0) / n, (w1 - w0) / n, (double)(Faults() - f0) / n};
}

struct Range
{
    double lo, mid, hi;
};

Range Spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Below 0: shown for comparison only.
std::string Verdict(double target, double ratio)
{
    if (target < 0) return "(no target)";
    char buf[48];
    std::snprintf(buf, sizeof buf, "target %.2f: %s", target, ratio <= target ? "met" : "NOT MET");
    return buf;
}

void Compare(const char* name, const char* peerName, const LoadFn& ours, const LoadFn& peer,
             double target, int rounds)
{
    bool ok = true;
    // Batches of about 20 ms, so that a batch is long against the clock and short against
    // the changes in the machine's load.
    ours();
    peer();
    double once = std::max(Run(ours, 3, &ok).wall, Run(peer, 3, &ok).wall);
    int n = std::clamp((int)(20.0 / std::max(once, 1e-3)), 1, 2000);
    std::vector<double> oc, pc, ow, pw, rc, rw, of, pf;
    for (int r = 0; r < rounds && ok; r++)
    {
        // The sides take turns at going first.
        Batch a, b;
        if (r % 2 == 0)
            a = Run(ours, n, &ok), b = Run(peer, n, &ok);
        else
            b = Run(peer, n, &ok), a = Run(ours, n, &ok);
        oc.push_back(a.cpu), pc.push_back(b.cpu), ow.push_back(a.wall), pw.push_back(b.wall);
        rc.push_back(a.cpu / b.cpu), rw.push_back(a.wall / b.wall);
        of.push_back(a.faults), pf.push_back(b.faults);
    }
    if (!ok)
    {
        std::printf("%-26s a side failed to load it (install assimp-testmodels)\n", name);
        return;
    }
    Range o = Spread(oc), p = Spread(pc), r = Spread(rc), w = Spread(rw);
    std::printf("%-26s ours %.3f (%.3f-%.3f) ms  %-8s %.3f (%.3f-%.3f) ms  "
                "cpu ratio %.2f (%.2f-%.2f)  wall ratio %.2f (%.2f-%.2f)  "
                "faults %.0f / %.0f  %s\n",
                name, o.mid, o.lo, o.hi, peerName, p.mid, p.lo, p.hi, r.mid, r.lo, r.hi, w.mid,
                w.lo, w.hi, Spread(of).mid, Spread(pf).mid, Verdict(target, r.mid).c_str());
    std::fflush(stdout);
}

// The game's side: the graphics engine on the recording device, as the model benchmark runs it.
struct Game
{
    std::vector<Texture*> held;

    bool Start()
    {
        D9SetBackend(D9BACKEND_RECORD);
        D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
        D9DebugSetDesktopMode(&desk);
        SysWindow* w = SysWindowCreate("peer", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
        return w && GFXInit(w, nullptr);
    }
    LoadFn Loader(const std::string& path)
    {
        // The textures stay cached: the load reads the model file only.
        if (Model* m = ModelLoad(0, path.c_str()))
        {
            for (uint32_t i = 0; i < m->materialCount; i++)
                if (m->textures[i]) held.push_back(TextureAddRef(m->textures[i]));
            ModelRelease(&m);
        }
        return [path]
        {
            Model* m = ModelLoad(0, path.c_str());
            bool ok = m != nullptr;
            ModelRelease(&m);
            return ok;
        };
    }
};
} // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    Game game;
    if (!game.Start())
    {
        std::printf("no graphics device\n");
        return 1;
    }
    Assimp::Importer importer;
    if (!IrrlichtStart())
    {
        std::printf("no Irrlicht device\n");
        return 1;
    }

    auto assimp = [&importer](const std::string& path) -> LoadFn
    {
        return [&importer, path]
        {
            bool ok = importer.ReadFile(path, 0) != nullptr;
            importer.FreeScene();
            return ok;
        };
    };
    auto irrlicht = [](const std::string& path) -> LoadFn
    { return [path] { return IrrlichtLoadMD2(path.c_str()); }; };

    std::printf("model loads, time per load: median (range) over %d rounds of turns; "
                "ratio = ours / peer\n",
                rounds);
    std::printf("load average before: %s\n", LoadAverage().c_str());
    const char* ms3d[] = {"Wuson", "jeep1", "twospheres", "twospheres_withmats"};
    for (const char* n : ms3d)
    {
        std::string path = std::string(kModels) + "MS3D/" + n + ".ms3d";
        Compare((std::string(n) + ".ms3d").c_str(), "assimp", game.Loader(path), assimp(path), 0.5,
                rounds);
    }
    for (const char* n : {"sydney", "faerie"})
    {
        std::string path = std::string(kModels) + "MD2/" + n + ".md2";
        Compare((std::string(n) + ".md2").c_str(), "irrlicht", game.Loader(path), irrlicht(path),
                n[0] == 's' ? 0.5 : -1.0, rounds);
    }
    std::printf("load average after: %s\n", LoadAverage().c_str());
    for (Texture* t : game.held) TextureRelease(&t);
    IrrlichtStop();
    GFXShutdown();
    return 0;
}
