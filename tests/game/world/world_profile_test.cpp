// Player profiles: a new one on disk after the next map load, one profile
// replacing another unsaved, names that could leave the save folder or break
// the file refused, damaged files read with defaults and kept beside
// themselves, and saves that leave the old or the new file whole, even when
// the game is killed midway.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "game/stage/stage.h"
#include "platform/core/config.h"
#include "platform/core/ini.h"
#include "sys/files/files.h"
#include "world_testing.h"

namespace
{

class WorldProfileTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        savedFolder = ProfileFolderPath;
        savedList = LevelListPath;
        ProfileFolderPath = dir / "Save";
        ASSERT_EQ(mkdir(ProfileFolderPath.c_str(), 0755), 0);
        LevelListPath = "Main\\levels.cfg";
        ASSERT_TRUE(WriteFile(dir / "Main/levels.cfg",
                              "[stage_0]\nlevel_0=\"a\",\"A\",0,0\nlevel_1=\"b\",\"B\",0,0\n"
                              "[stage_1]\nlevel_0=\"c\",\"C\",0,0\n[stage_2]\n"
                              "level_0=\"d\",\"D\",0,0\n"));
        room = Map("room.bsp", MapFixtureRoom());
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        StageListFree();
        ProfileFolderPath = savedFolder;
        LevelListPath = savedList;
    }
    std::string File(const std::string& name) const { return dir / ("Save/" + name); }
    std::string Bytes(const std::string& name) const { return ReadFile(File(name)); }
    bool MapLoad() { return world->MapLoad(room.c_str()); }
    bool Logged(const char* text) const
    {
        for (const std::string& line : Log())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::string savedFolder, savedList, room;
};

TEST_F(WorldProfileTest, ANewProfileIsWrittenAtTheNextMapLoadWithItsFirstLevelOpen)
{
    EXPECT_EQ(world->GetProfile(), nullptr);
    ASSERT_EQ(world->ProfileNew("ANNA"), 1);
    ASSERT_NE(world->GetProfile(), nullptr);
    EXPECT_FALSE(FileExists(File("ANNA.ini")));
    EXPECT_EQ(StageList[0].status, STAGE_OPEN);
    EXPECT_EQ(StageGetLevelStatus(0, 0), STAGE_OPEN);
    EXPECT_EQ(StageGetLevelStatus(0, 1), STAGE_LOCKED);
    EXPECT_EQ(StageList[1].status, STAGE_LOCKED);
    EXPECT_EQ(StageGetLevelStatus(1, 0), STAGE_LOCKED);
    ASSERT_TRUE(MapLoad());
    EXPECT_EQ(Bytes("ANNA.ini"), "[stage_0]\nlevel_0=0\n");
    EXPECT_FALSE(FileExists(File("ANNA.ini.tmp")));
    EXPECT_TRUE(Log().empty()) << Log()[0];
}

TEST_F(WorldProfileTest, LoadingAnotherProfileLeavesTheFirstAsItWasOnDisk)
{
    ASSERT_EQ(world->ProfileNew("A"), 1);
    ASSERT_TRUE(MapLoad());
    const std::string before = Bytes("A.ini");
    StageCompleteLevel(world->GetProfile(), 0, 0);
    ASSERT_TRUE(WriteFile(File("B.ini"), "[stage_0]\nlevel_0=1\nlevel_1=1\n[stage_1]\n"
                                         "level_0=0\n[Resource]\nlove=10\ncare=5\n"));
    ASSERT_EQ(world->ProfileLoad("B"), 1);
    EXPECT_EQ(Bytes("A.ini"), before);
    EXPECT_EQ(world->love, 10);
    EXPECT_EQ(world->care, 5);
    EXPECT_EQ(StageGetLevelStatus(0, 1), STAGE_DONE);
    EXPECT_EQ(StageGetLevelStatus(1, 0), STAGE_OPEN);
    // No [stage_2]: the stage and its level are locked.
    EXPECT_EQ(StageList[2].status, STAGE_LOCKED);
    EXPECT_EQ(StageGetLevelStatus(2, 0), STAGE_LOCKED);
    ASSERT_EQ(world->ProfileLoad("A"), 1);
    // Without [Resource] both counters read -1.
    EXPECT_EQ(world->love, 0xFFFF);
    EXPECT_EQ(world->care, 0xFFFF);
    EXPECT_EQ(StageGetLevelStatus(0, 0), STAGE_OPEN);
}

TEST_F(WorldProfileTest, NamesThatCouldLeaveTheFolderOrBreakTheFileAreRefused)
{
    ASSERT_EQ(world->ProfileNew("KEEP"), 1);
    IniFile* held = world->GetProfile();
    const char* refused[] = {"",      "[stage_0]", "a]",    "a[",  "a=b",  "a\nb", "a\r",
                             "../x",  "a/b",       "a\\..", "..",  "x..y", "a\tb", "a\x01b",
                             "a\x1f", "a\x7f",     "C:",    "a:b", ".",    "...."};
    for (const char* name : refused)
    {
        SCOPED_TRACE(testing::Message() << "name \"" << name << "\"");
        ErrorLogClear();
        EXPECT_FALSE(WorldProfileNameIsValid(name));
        EXPECT_EQ(world->ProfileLoad(name), 0);
        EXPECT_EQ(world->ProfileNew(name), 0);
        EXPECT_EQ(world->GetProfile(), held);
        EXPECT_TRUE(Logged("Refused profile name"));
    }
    EXPECT_EQ(world->ProfileLoad(nullptr), 0);
    for (const char* name : {"ANNA", "bob.old", "a b", "Z9_"})
        EXPECT_TRUE(WorldProfileNameIsValid(name)) << name;
    ASSERT_TRUE(MapLoad());
    // Only the one profile came into being; nothing was written anywhere else.
    std::vector<SysDirEntry> files;
    SysDirList(ProfileFolderPath.c_str(), "*", files);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "KEEP.ini");
    EXPECT_FALSE(FileExists(dir / "x.ini"));
}

TEST_F(WorldProfileTest, ADamagedProfileReadsWithDefaultsAndIsKeptBesideItselfOnce)
{
    struct Case
    {
        const char* what;
        std::string text;
        int level0;         // stage 0 level 0's status
        bool record;        // stage 0 level 0's record reads
        const char* mended; // what the first save writes
    } cases[] = {
        {"noise", std::string("\x01\x7f garbage \xff\n=\n[[\n", 16), STAGE_OPEN, false,
         "[stage_0]\nlevel_0=0\n"},
        {"a status out of range", "[stage_0]\nlevel_0=7\n", STAGE_OPEN, false,
         "[stage_0]\nlevel_0=0\n"},
        {"a record of four numbers", "[stage_0]\nlevel_0=1\nlevel_0_dat=0,4,59,2\n", STAGE_DONE,
         false, "[stage_0]\nlevel_0=1\n"},
        {"a record out of range", "[stage_0]\nlevel_0=1\nlevel_0_dat=0,4,60,2,3\n", STAGE_DONE,
         false, "[stage_0]\nlevel_0=1\n"},
        {"a line that is neither section nor key",
         "[stage_0]\nlevel_0=1\nlevel_0_dat=0,1,2,0,0\n"
         "just words\n",
         STAGE_DONE, true, "[stage_0]\nlevel_0=1\nlevel_0_dat=0,1,2,0,0\n"},
        {"lines after an empty line", "[stage_0]\nlevel_0=1\n\n[stage_1]\nlevel_0=0\n", STAGE_DONE,
         false, "[stage_0]\nlevel_0=1\n"},
        {"a last line without its line feed", "[stage_0]\nlevel_0=1\nlevel_1=0", STAGE_DONE, false,
         "[stage_0]\nlevel_0=1\n"},
        {"a counter that is no number", "[stage_0]\nlevel_0=1\n[Resource]\nlove=lots\n", STAGE_DONE,
         false, "[stage_0]\nlevel_0=1\n[Resource]\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ErrorLogClear();
        ASSERT_TRUE(WriteFile(File("D.ini"), c.text));
        unlink(File("D.ini.bak").c_str());
        ASSERT_EQ(world->ProfileLoad("D"), 1);
        EXPECT_TRUE(Logged("Damaged profile")) << c.text;
        EXPECT_EQ(StageGetLevelStatus(0, 0), c.level0);
        LevelRecord r;
        EXPECT_EQ(StageLoadRecord(world->GetProfile(), 0, 0, &r), c.record);
        ASSERT_TRUE(MapLoad());
        EXPECT_EQ(Bytes("D.ini.bak"), c.text);
        EXPECT_EQ(Bytes("D.ini"), c.mended);
        // Copied once: the next save leaves the copy alone.
        ASSERT_TRUE(WriteFile(File("D.ini.bak"), "moved on"));
        ASSERT_TRUE(MapLoad());
        EXPECT_EQ(Bytes("D.ini.bak"), "moved on");
        // What was written reads back cleanly.
        ErrorLogClear();
        ASSERT_EQ(world->ProfileLoad("D"), 1);
        EXPECT_FALSE(Logged("Damaged profile")) << Bytes("D.ini");
    }
}

TEST_F(WorldProfileTest, ACleanProfileIsNotCopied)
{
    const std::string text = "[stage_0]\nlevel_0=1\nlevel_0_dat=0,4,59,2,3\nlevel_1=-1\n"
                             "[collection]\ngem=1\n[Resource]\nlove=10\ncare=-1\n[KivKiv]\n"
                             "CaptainKivKiv=1\n";
    ASSERT_TRUE(WriteFile(File("C.ini"), text));
    ASSERT_EQ(world->ProfileLoad("C"), 1);
    ASSERT_TRUE(MapLoad());
    EXPECT_EQ(Bytes("C.ini"), text);
    EXPECT_FALSE(FileExists(File("C.ini.bak")));
    EXPECT_TRUE(Log().empty()) << Log()[0];
}

TEST_F(WorldProfileTest, AProfileWithoutAnyStageOpensTheFirstLevel)
{
    ASSERT_TRUE(WriteFile(File("E.ini"), "[collection]\ngem=1\n"));
    ASSERT_EQ(world->ProfileLoad("E"), 1);
    EXPECT_EQ(StageList[0].status, STAGE_OPEN);
    EXPECT_EQ(StageGetLevelStatus(0, 0), STAGE_OPEN);
    ASSERT_TRUE(MapLoad());
    EXPECT_EQ(Bytes("E.ini"), "[collection]\ngem=1\n[stage_0]\nlevel_0=0\n");
}

TEST_F(WorldProfileTest, ASaveFolderRemovedSinceIsMadeAgain)
{
    ASSERT_EQ(world->ProfileNew("G"), 1);
    ASSERT_EQ(rmdir(ProfileFolderPath.c_str()), 0);
    ASSERT_TRUE(MapLoad());
    EXPECT_EQ(Bytes("G.ini"), "[stage_0]\nlevel_0=0\n");
}

TEST_F(WorldProfileTest, AFailedSaveIsLoggedAndTheOldFileStays)
{
    ASSERT_TRUE(WriteFile(File("F.ini"), "[stage_0]\nlevel_0=0\n"));
    ASSERT_EQ(world->ProfileLoad("F"), 1);
    StageCompleteLevel(world->GetProfile(), 0, 0);
    // The new text cannot be put beside the old one.
    ASSERT_EQ(mkdir(File("F.ini.tmp").c_str(), 0755), 0);
    ASSERT_TRUE(MapLoad());
    EXPECT_TRUE(Logged("Unable to save profile"));
    EXPECT_EQ(Bytes("F.ini"), "[stage_0]\nlevel_0=0\n");
    // Every later level fails the same way: it was said once.
    ASSERT_TRUE(MapLoad());
    ASSERT_TRUE(MapLoad());
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_EQ(Bytes("F.ini"), "[stage_0]\nlevel_0=0\n");
    rmdir(File("F.ini.tmp").c_str());
    ErrorLogClear();
    ASSERT_TRUE(MapLoad());
    EXPECT_EQ(Bytes("F.ini"), "[stage_0]\nlevel_0=1\nlevel_1=0\n");
    EXPECT_TRUE(Log().empty());
}

// What a crowded save folder can hold where a profile's files go: links to files outside it
// (as the temporary files or as the profile itself), pipes, folders and names at and past the
// longest the folder can save. Nothing outside the folder is written, nothing waits, and the
// game goes on with the profile it holds or the new one.
TEST_F(WorldProfileTest, TricksInTheSaveFolderNeitherWriteOutsideItNorHoldTheGameUp)
{
    const int longest = WorldProfileNameMax();
    // The folder holds names of 255 bytes; the longest profile file of a name adds 12.
    EXPECT_EQ(longest, 243);
    const std::string atLimit(longest, 'L'), pastLimit(longest + 1, 'L');
    const std::string played = "[stage_0]\nlevel_0=1\nlevel_1=0\n";
    const std::string outside = dir / "outside";
    struct Trick
    {
        const char* what;
        std::string name;
        std::function<void(const std::string& profile)> plant; // given the profile's path
        bool loads;
        std::string saved;  // the profile's file after level 0 is won and the next map loads
        std::string backup; // the damaged file's copy, when one is made
        const char* logged; // a line the load logs, or null for none
    } tricks[] = {
        {"a link as the temporary file", "T",
         [&](const std::string& p)
         {
             WriteFile(p, "[stage_0]\nlevel_0=0\n");
             symlink((outside + "/victim").c_str(), (p + ".tmp").c_str());
         },
         true, played, "", nullptr},
        {"a link as the damaged copy's temporary file", "T",
         [&](const std::string& p)
         {
             WriteFile(p, "[stage_0]\nlevel_0=7\n");
             symlink((outside + "/victim").c_str(), (p + ".bak.tmp").c_str());
         },
         true, played, "[stage_0]\nlevel_0=7\n", "Damaged profile"},
        {"a link as the profile", "T",
         [&](const std::string& p) { symlink((outside + "/shared.ini").c_str(), p.c_str()); }, true,
         "[stage_0]\nlevel_0=1\nlevel_1=0\n[Resource]\nlove=7\n", "", nullptr},
        {"a named pipe as the profile", "T", [&](const std::string& p) { mkfifo(p.c_str(), 0644); },
         false, "", "", "Not a plain file"},
        {"a link to a named pipe as the profile", "T",
         [&](const std::string& p) { symlink((outside + "/pipe").c_str(), p.c_str()); }, false, "",
         "", "Not a plain file"},
        {"a folder as the profile", "T", [&](const std::string& p) { mkdir(p.c_str(), 0755); },
         false, "", "", "Not a plain file"},
        {"a new name of the longest length", atLimit, [](const std::string&) {}, true, played, "",
         nullptr},
        {"a damaged profile of the longest name", atLimit,
         [](const std::string& p) { WriteFile(p, "[stage_0]\nlevel_0=9\n"); }, true, played,
         "[stage_0]\nlevel_0=9\n", "Damaged profile"},
        {"a name one longer", pastLimit, [](const std::string&) {}, false, "", "",
         "Refused profile name"},
        {"a name with a control character", "A\tB", [](const std::string&) {}, false, "", "",
         "Refused profile name"},
    };
    HangGuard guard(60); // a load that waited on the pipe ends the test instead of hanging it
    for (const Trick& t : tricks)
    {
        SCOPED_TRACE(t.what);
        std::filesystem::remove_all(ProfileFolderPath);
        std::filesystem::remove_all(outside);
        ASSERT_EQ(mkdir(ProfileFolderPath.c_str(), 0755), 0);
        ASSERT_TRUE(WriteFile(outside + "/victim", "keep me\n"));
        ASSERT_TRUE(
            WriteFile(outside + "/shared.ini", "[stage_0]\nlevel_0=0\n[Resource]\nlove=7\n"));
        ASSERT_EQ(mkfifo((outside + "/pipe").c_str(), 0644), 0);
        ASSERT_EQ(world->ProfileNew("HELD"), 1);
        IniFile* held = world->GetProfile();
        const std::string path = File(t.name + ".ini");
        t.plant(path);
        ErrorLogClear();
        EXPECT_EQ(world->ProfileLoad(t.name.c_str()), t.loads ? 1 : 0);
        if (t.logged)
        {
            EXPECT_TRUE(Logged(t.logged));
        }
        else
        {
            EXPECT_TRUE(Log().empty()) << Log()[0];
        }
        if (t.loads)
        {
            EXPECT_NE(world->GetProfile(), held);
            StageCompleteLevel(world->GetProfile(), 0, 0);
        }
        else
        {
            EXPECT_EQ(world->GetProfile(), held);
        }
        // The game goes on: the next map loads and saves the profile held.
        ErrorLogClear();
        ASSERT_TRUE(MapLoad());
        EXPECT_FALSE(Logged("Unable"));
        EXPECT_EQ(ReadFile(outside + "/victim"), "keep me\n");
        EXPECT_EQ(ReadFile(outside + "/shared.ini"), "[stage_0]\nlevel_0=0\n[Resource]\nlove=7\n");
        if (t.loads)
        {
            struct stat st;
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "a plain file of the save folder";
            EXPECT_EQ(ReadFile(path), t.saved);
            EXPECT_FALSE(FileExists(path + ".tmp"));
            EXPECT_FALSE(FileExists(path + ".bak.tmp"));
            if (!t.backup.empty())
            {
                EXPECT_EQ(ReadFile(path + ".bak"), t.backup);
            }
        }
        else
        {
            EXPECT_EQ(Bytes("HELD.ini"), "[stage_0]\nlevel_0=0\n");
        }
    }
}

// A profile of many keys, so that a save takes long enough to be cut off midway.
std::string BigProfile(char mark)
{
    std::string text = "[stage_0]\n";
    for (int i = 0; i < 400; ++i)
        text += "level_" + std::to_string(i) + "_dat=0," + std::string(1, mark) + ",1,2,3\n";
    return text;
}

TEST_F(WorldProfileTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
    const std::string a = BigProfile('1'), b = BigProfile('2');
    ASSERT_TRUE(WriteFile(File("K.ini"), a));
    ASSERT_EQ(world->ProfileLoad("K"), 1);
    IniFile* pa = IniOpen(File("K.ini").c_str());
    ASSERT_TRUE(WriteFile(File("K.ini"), b));
    IniFile* pb = IniOpen(File("K.ini").c_str());
    // The kill falls anywhere within some twenty saves' time, whatever a synced save costs here.
    const auto begun = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) world->ProfileSave();
    const long long save = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - begun)
                               .count() /
                           4;
    ASSERT_TRUE(WriteFile(File("K.ini"), a));
    std::mt19937 rng(23);
    // A window in which no save finished doubles for the next round (a loaded machine).
    long long window = std::max(4000LL, 20 * save);
    int cut = 0;
    for (int round = 0; round < 200; ++round)
    {
        // The moment of the kill counts from when the child starts saving, not from the fork.
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(started[0]);
            // One save of the text already there first: the child's first touches of the
            // parent's memory cost more than the window, and the file stays as it was.
            world->GetProfile()->sections = pa->sections;
            world->ProfileSave();
            if (write(started[1], "s", 1) != 1) _exit(1);
            // Saves the two texts in turn until it is killed, telling each finished save.
            for (int i = 0;; ++i)
            {
                world->GetProfile()->sections = (i & 1 ? pa : pb)->sections;
                world->ProfileSave();
                if (write(started[1], "d", 1) != 1) _exit(1);
            }
        }
        close(started[1]);
        char mark = 0;
        ASSERT_EQ(read(started[0], &mark, 1), 1);
        usleep((useconds_t)std::uniform_int_distribution<long long>(0, window)(rng));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        char done[64];
        if (read(started[0], done, sizeof done) <= 0) window = std::min(window * 2, 1000000LL);
        close(started[0]);
        std::string now = Bytes("K.ini");
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        cut += now == b;
    }
    EXPECT_GT(cut, 0); // the child did save
    IniClose(&pa);
    IniClose(&pb);
}

} // namespace
