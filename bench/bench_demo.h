// The demo's "Main" for a benchmark on the recording graphics device: its
// definition files from the sources, its models and compiled levels from the
// build this program belongs to, copied into a folder of the benchmark's own
// under the temporary directory, which becomes the working folder. Nothing is
// drawn; the device only records. Once per program: later calls return at once.
#pragma once

#include <filesystem>
#include <string>

#include "gfx/core/gfx_device.h"
#include "platform/core/datafiles.h"
#include "sys/window/syswindow.h"

// False when there is no device or the build has not made the demo's data (the
// folder under data/Main that `needs` names, and the walking level).
inline bool BenchDemoStart(const char* name, const char* needs)
{
    if (GFXDevice()) return true;
    D9SetBackend(D9BACKEND_RECORD);
    D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
    D9DebugSetDesktopMode(&desk);
    SysWindow* window = SysWindowCreate(name, SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    if (!window || GFXInit(window, nullptr) != 1) return false;
    namespace fs = std::filesystem;
    fs::path built = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "data/Main";
    if (!fs::exists(built / needs) || !fs::exists(built / "Maps/walk.bsp")) return false;
    std::string dir = (fs::temp_directory_path() / ("kk_" + std::string(name) + "_bench")).string();
    fs::remove_all(dir);
    fs::create_directories(dir + "/Main");
    fs::copy(fs::path(KK_SOURCE_DIR) / "data/Main/Data", dir + "/Main/Data",
             fs::copy_options::recursive);
    fs::copy(built, dir + "/Main", fs::copy_options::recursive);
    fs::current_path(dir);
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    return true;
}
