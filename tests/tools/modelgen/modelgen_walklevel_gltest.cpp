// The walking level in the game on its demo data, on GL: it loads from the assembled run
// folder, lit, under the sky, and is drawn. With KK_FRAME_DIR set the frames are saved there
// as PNG files.
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/input/input.h"
#include "script/script.h"
#include "support/engine.h"
#include "support/gl_device.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{
const char kConfig[] = "[graphics]\nfullscreen=0\nwidth=640\nheight=480\nlightmap=1\n"
                       "[audio]\nenable=0\n[game]\ncloudLevel=Maps\\walk.bsp\n"
                       "viewrotX=-20\nviewrotY=0\nviewrotZ=0\nviewdist=160\n"
                       "loadImg=Textures\\Misc\\loading.tga\n";

int Colours(const std::vector<uint32_t>& px, int w, int h)
{
    std::set<uint32_t> seen;
    for (int y = 4; y < h; y += 24)
        for (int x = 4; x < w; x += 24) seen.insert(px[y * w + x] & 0xF0F0F0);
    return (int)seen.size();
}

class WalkLevelShown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.Ready());
        INPXKeyboardClear();
        const char* kivkiv = getenv("KK_KIVKIV");
        const char* source = getenv("KK_SOURCE_DIR");
        ASSERT_TRUE(kivkiv && source);
        std::string build = std::filesystem::path(kivkiv).parent_path().string();
        std::string cmd = std::string("bash ") + source + "/tools/assemble-run.sh " + build + " " +
                          shell.Dir().path() + " >/dev/null 2>&1";
        ASSERT_EQ(0, system(cmd.c_str()));
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Maps/walk.bsp"));
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Models/KivKiv/CaptainKivKiv.ms3d"));
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Textures/Portraits/CaptainKivKiv.tga"));
        ASSERT_EQ(1, ScriptInit());
        readback.Attach(GFXDevice(), 640, 480);
    }
    void TearDown() override
    {
        readback.Detach();
        GameStateLeave();
        CurrentGameState = GS_NONE;
        TransitionSet(nullptr);
        ScriptShutdown();
    }

    TestShell shell{kConfig};
    GLReadback readback;
};
} // namespace

TEST_F(WalkLevelShown, TheLevelLoadsAndIsDrawn)
{
    GameStateSet(GS_INTRO);
    shell.Frames(30);
    shell.Key(57, true); // Space skips the intro
    shell.Frame();
    shell.Key(57, false);
    ASSERT_EQ(GS_GAME, CurrentGameState);
    ASSERT_NE(nullptr, CurrentWorld);
    EXPECT_NE(nullptr, CurrentWorld->level);
    EXPECT_STREQ("Two rooms, a corridor, stairs, a ramp and a ledge: where every KivKiv learns "
                 "to walk.\n",
                 CurrentWorld->GetDescription());
    shell.Frames(60 * 3);
    std::vector<uint32_t> frame = readback.Read("walk_level", true);
    EXPECT_GT(Colours(frame, 640, 480), 8) << "walls, floors and light";
}

TEST_F(WalkLevelShown, EveryFileTheDefinitionFilesNameIsInTheRunFolder)
{
    // Written as the game reads them: "Main\" + the value, the case as it stands.
    int files = 0, named = 0;
    for (const auto& e : std::filesystem::directory_iterator(shell.Dir() / "Main/Data"))
    {
        if (e.path().extension() != ".ini") continue;
        // The menus' files are checked too; the count is of the creatures' definitions.
        if (e.path().filename().string().rfind("menu_", 0) != 0) files++;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line))
        {
            size_t eq = line.find('=');
            if (eq == std::string::npos || line.find('\\') == std::string::npos) continue;
            std::string value = line.substr(eq + 1);
            for (char& c : value)
                if (c == '\\') c = '/';
            named++;
            EXPECT_TRUE(FileExists(shell.Dir() / ("Main/" + value))) << e.path() << ": " << line;
        }
    }
    EXPECT_EQ(files, 21);
    EXPECT_GT(named, 21 * 2);
}
