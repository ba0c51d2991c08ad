#include "support/openarena.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
extern char** environ;

static const char* kBase = "/usr/share/games/openarena/baseoa/";

// The members matching any of the patterns; an archive that holds none of some pattern's is
// fine as long as some pattern matched (unzip's status 11 with several patterns).
static bool _Unzip(const std::string& archive, const std::vector<std::string>& patterns,
                   const std::string& into)
{
    std::vector<std::string> args = {"unzip", "-q", "-o", archive};
    args.insert(args.end(), patterns.begin(), patterns.end());
    args.insert(args.end(), {"-d", into});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "unzip", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    if (!WIFEXITED(status)) return false;
    return WEXITSTATUS(status) == 0 || (patterns.size() > 1 && WEXITSTATUS(status) == 11);
}

// Unpacks the archives (later ones win) into a cache folder named after them, once:
// the unpacking goes to a private folder that is renamed into place when whole.
static std::string _Unpacked(const char* name, const std::vector<std::string>& archives,
                             const std::vector<std::string>& patterns)
{
    std::string stamp;
    for (const std::string& a : archives)
    {
        struct stat st;
        if (stat((kBase + a).c_str(), &st) != 0) return "";
        // Appended in two steps: "-" + a number trips a false overlap warning in GCC 12.
        stamp += '-';
        stamp += std::to_string((long long)st.st_size);
    }
    std::string dir = "/tmp/kk-openarena-" + std::to_string(getuid()) + "/" + name + stamp;
    if (fs::exists(dir + "/.done")) return dir;
    std::error_code ec;
    fs::create_directories(fs::path(dir).parent_path(), ec);
    std::string tmp = dir + ".part" + std::to_string(getpid());
    fs::remove_all(tmp, ec);
    fs::create_directories(tmp, ec);
    for (const std::string& a : archives)
        if (!_Unzip(kBase + a, patterns, tmp))
        {
            fs::remove_all(tmp, ec);
            return "";
        }
    FILE* f = fopen((tmp + "/.done").c_str(), "w");
    if (f) fclose(f);
    fs::rename(tmp, dir, ec);
    if (ec) fs::remove_all(tmp, ec); // another run got there first
    return fs::exists(dir + "/.done") ? dir : "";
}

std::string OpenArenaMapFolder()
{
    std::string dir = _Unpacked("maps", {"pak1-maps.pk3"}, {"maps/*.bsp"});
    return dir.empty() ? dir : dir + "/maps";
}

std::vector<std::string> OpenArenaMaps()
{
    std::vector<std::string> out;
    std::string dir = OpenArenaMapFolder();
    if (dir.empty()) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".bsp") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string OpenArenaTextureFolder()
{
    return _Unpacked("textures", {"pak0.pk3", "pak4-textures.pk3"}, {"textures/*"});
}

std::string OpenArenaDataFolder()
{
    return _Unpacked("data", {"pak0.pk3", "pak4-textures.pk3"},
                     {"textures/*", "scripts/*", "models/*"});
}

std::vector<CameraPathFrame> ReadCameraPath(const std::string& file)
{
    std::vector<CameraPathFrame> path;
    FILE* f = fopen(file.c_str(), "r");
    if (!f) return path;
    char line[256];
    while (fgets(line, sizeof line, f))
    {
        int frame;
        CameraPathFrame p;
        if (sscanf(line, "%d,%f,%f,%f,%f,%f,%f", &frame, &p.eye[0], &p.eye[1], &p.eye[2],
                   &p.target[0], &p.target[1], &p.target[2]) == 7)
            path.push_back(p);
    }
    fclose(f);
    return path;
}
