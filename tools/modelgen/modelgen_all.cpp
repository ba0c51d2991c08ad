// Every model of the game, written into a "Main" folder.
#include "modelgen.h"

#include <cstdio>
#include <filesystem>

// Joins the ten builders' lists into one, KivKivs first. Each later list is a temporary that lives
// until its loop ends, so its models can be moved out instead of copied.
std::vector<MgModel> MgBuildAll()
{
    std::vector<MgModel> all = MgBuildKivKivs();
    for (MgModel& m : MgBuildEnemies()) all.push_back(std::move(m));
    for (MgModel& m : MgBuildProps()) all.push_back(std::move(m));
    for (MgModel& m : MgBuildLevelProps()) all.push_back(std::move(m));
    for (MgModel& m : MgBuildEnemyShots()) all.push_back(std::move(m));
    for (MgModel& m : MgBuildFungusShots()) all.push_back(std::move(m));
    for (MgModel& m : MgBuildShots()) all.push_back(std::move(m));
    for (MgModel& m : MgBuildItems()) all.push_back(std::move(m));
    for (MgModel& m : MgBuildBosses()) all.push_back(std::move(m));
    for (MgModel& m : MgBuildCorrupKiv()) all.push_back(std::move(m));
    return all;
}

// Stops at the first model that fails: files already written stay, and the result 0 becomes exit
// code 1 in main.
int MgWriteAll(const std::string& main)
{
    for (const MgModel& m : MgBuildAll())
    {
        std::filesystem::path base = std::filesystem::path(main) / m.path;
        std::error_code ec;
        // An error goes into ec instead of being thrown; a missing folder then shows as a failed
        // write below.
        std::filesystem::create_directories(base.parent_path(), ec);
        std::string ms3d = base.string() + ".ms3d", anm = base.string() + ".anm";
        if (!MgWriteMs3d(ms3d, m) || !MgWriteAnm(anm, m))
        {
            fprintf(stderr, "kk_modelgen: cannot write %s\n", ms3d.c_str());
            return 0;
        }
    }
    return 1;
}
