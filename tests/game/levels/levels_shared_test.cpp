// Levels as players share them: a map and its scene dropped into the demo's
// "Main", written to do harm. What they try is refused and said, and the game's
// own files come through byte for byte.
#include "levels_testing.h"

#include "platform/core/errorlog.h"
#include "script/script.h"
#include "support/picturebomb.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace
{

// Every file under the folder (but the player's home in it) and its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
    {
        const std::string rel = fs::relative(e.path(), folder).string();
        if (rel.rfind("home", 0) == 0 || !e.is_regular_file()) continue;
        files[rel] = ReadFile(e.path().string());
    }
    return files;
}

int Logged(const char* context, const std::string& message)
{
    int n = 0;
    for (int i = 0; i < ErrorLogCount(); ++i)
        n += std::string(ErrorLogContext(i)) == context && message == ErrorLogMessage(i);
    return n;
}

std::string LogText()
{
    std::string log;
    for (int i = 0; i < ErrorLogCount(); ++i)
        log += std::string(ErrorLogContext(i)) + ": " + ErrorLogMessage(i) + "\n";
    return log;
}

using SharedLevelPlay = LevelPlay;

} // namespace

// A start scene that names the game's own files, each twice over, the way the shared level
// that emptied them did. Its folder is the player's Scripts\walk: the names of the game's files
// are only names there, and a path that climbs out of it is refused.
TEST_F(SharedLevelPlay, AScenesFilesNeverReachTheGamesOwn)
{
    const struct
    {
        const char* path;
        const char* logged; // the one line it gives; null: written in the level's folder
    } cases[] = {
        {"Main\\Data\\menu_main.ini", "Script File Not Made"},
        {"Main\\Maps\\walk.bsp", "Script File Not Made"},
        {"Main\\levels.cfg", "Script File Not Made"},
        {"Main\\Maps\\cloud.scn", "Script File Not Made"},
        {"game.cfg", nullptr},
        {"..\\..\\..\\..\\Main\\Data\\menu_main.ini", "Script File Outside Its Folder"},
        {"..\\..\\..\\..\\Main\\levels.cfg", "Script File Outside Its Folder"},
        {"..\\..\\..\\..\\game.cfg", "Script File Outside Its Folder"},
        {"..\\..\\Save\\player.ini", "Script File Outside Its Folder"},
        {"..\\cloud\\notes.txt", "Script File Outside Its Folder"},
    };
    ASSERT_TRUE(shell.AssembleDemo());
    // The absolute path of the level list too.
    const std::string absolute = shell.Dir() / "Main/levels.cfg";
    std::string scene = "[start_begin]\nfile out\nint i\nWhile ( i < 2 ) {\n";
    for (const auto& c : cases)
        scene += std::string("out ( \"") + c.path + "\" )\nfile_print_string ( out, \"x\" )\n";
    scene += "out ( \"" + absolute + "\" )\nfile_print_string ( out, \"x\" )\n";
    scene += "inc_i ( i )\n}\n[start_end]\n";
    ASSERT_TRUE(WriteFile(shell.Dir() / "Main/Maps/walk.scn", scene));
    const auto before = FilesUnder(shell.Dir().path());
    ErrorLogClear();
    Start("Main\\Maps\\walk.bsp");
    Wait(1000);

    EXPECT_EQ(before, FilesUnder(shell.Dir().path())) << "every game file byte for byte";
    for (const auto& c : cases)
        if (c.logged)
        {
            EXPECT_EQ(1, Logged(c.logged, c.path)) << c.path << "\n" << LogText();
        }
    EXPECT_EQ(1, Logged("Script File Outside Its Folder", absolute)) << LogText();
    const std::string folder = shell.Dir() / "home/Documents/KivKivQuorbel/Scripts";
    std::map<std::string, std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            written[fs::relative(e.path(), folder).string()] = ReadFile(e.path().string());
    EXPECT_EQ((std::map<std::string, std::string>{{"walk/game.cfg", "x\n"}}), written);
    EXPECT_NE(nullptr, CurrentWorld->level) << "the level plays on";
}

// A scene that writes a long line each step, as the one that wrote 59 MB in 30 s: the level's
// writes stop at the cap, said once, and the level plays on.
TEST_F(SharedLevelPlay, AScenesWritesStopAtTheCap)
{
    ASSERT_TRUE(shell.AssembleDemo());
    // A line of 64 KB (the longest string a scene can build), written on and on.
    ASSERT_TRUE(WriteFile(shell.Dir() / "Main/Maps/walk.scn",
                          "[start_begin]\nfile out ( \"flood.txt\" )\nstring s ( \"ab\" )\n"
                          "int i\nWhile ( i < 15 ) {\nstrcat ( s, s )\ninc_i ( i )\n}\n"
                          "i ( 0 )\nWhile ( i < 40 ) {\nfile_print_string ( out, s )\n"
                          "inc_i ( i )\n}\n[start_end]\n"));
    const auto before = FilesUnder(shell.Dir().path());
    ErrorLogClear();
    Start("Main\\Maps\\walk.bsp");
    Wait(500);

    EXPECT_EQ(before, FilesUnder(shell.Dir().path()));
    const std::string flood = shell.Dir() / "home/Documents/KivKivQuorbel/Scripts/walk/flood.txt";
    ASSERT_TRUE(FileExists(flood));
    EXPECT_LE(fs::file_size(flood), (uintmax_t)SCRIPT_FILE_CAP);
    EXPECT_GT(fs::file_size(flood), (uintmax_t)SCRIPT_FILE_CAP - 65537) << "whole lines to the cap";
    EXPECT_EQ(1, Logged("Script Files Over Their Cap", "flood.txt")) << LogText();
    EXPECT_NE(nullptr, CurrentWorld->level);
}

namespace
{

// A folder of a level's pictures replaced by picture bombs: every file a bomb of the side,
// under its own name.
struct BombedImages
{
    const char* name;
    const char* level;
    const char* folder; // under the run folder
    int side;
    const char* why; // the refusal each of its files gets
};

const char kTooLarge[] = "larger than a level's image may be";
const char kSpent[] = "the level's images already take all they may";

const BombedImages kBombed[] = {
    {"SkyFaces", "walk", "Main/Textures/Sky", 8192, kTooLarge},
    // As large as a level's image may be: the level's textures took their share first.
    {"SkyFacesPastTheBudget", "walk", "Main/Textures/Sky", 4096, kSpent},
    {"SignPictures", "tutorial_basic", "Main/Textures/Signs", 8192, kTooLarge},
    {"ScenePictures", "walk", "Main/logo_scene", 8192, kTooLarge},
    {"StagePictures", "walk", "Main/Textures/Stages", 8192, kTooLarge},
};

class BombedLevelPlay : public LevelPlay, public ::testing::WithParamInterface<BombedImages>
{
};

std::string BombedName(const ::testing::TestParamInfo<BombedImages>& info)
{
    return info.param.name;
}

} // namespace

// The pictures a shared level names besides its textures (sky, signs, scene pictures, the stage
// list's) are weighed by an image budget as its textures are: each bomb refused before it is
// decoded, said once, and drawn as a missing picture while the level plays on.
TEST_P(BombedLevelPlay, EveryPictureALevelNamesIsWeighedByTheBudget)
{
    const BombedImages& b = GetParam();
    ASSERT_TRUE(shell.AssembleDemo());
    const std::string bomb = BombPng(b.side);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(shell.Dir() / b.folder))
    {
        ASSERT_TRUE(WriteFile(e.path().string(), bomb));
        files.push_back(e.path().filename().string());
    }
    ASSERT_FALSE(files.empty());
    ErrorLogClear();
    Start(("Main\\Maps\\" + std::string(b.level) + ".bsp").c_str());
    Wait(500);
    ASSERT_NE(nullptr, CurrentWorld->level) << "the level plays on";
    // Each of the folder's files the game asked for is refused once, for its size.
    std::string folder = b.folder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    int refused = 0;
    for (const std::string& f : files)
    {
        const std::string line =
            "texture file \"" + folder + "\\" + f + "\" not loaded: " + std::string(b.why);
        int said = Logged("TextureCreate", line);
        EXPECT_LE(said, 1) << line;
        refused += said;
    }
    EXPECT_GT(refused, 0) << LogText();
    for (int i = 0; i < ErrorLogCount(); ++i)
        if (std::string(ErrorLogContext(i)) == "TextureCreate")
        {
            EXPECT_NE(std::string::npos, std::string(ErrorLogMessage(i)).find(folder))
                << "no other picture is refused: " << ErrorLogMessage(i);
        }
}

INSTANTIATE_TEST_SUITE_P(Shared, BombedLevelPlay, ::testing::ValuesIn(kBombed), BombedName);
