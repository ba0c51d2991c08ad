/*
 * Checks file access that accepts Windows-style paths on a case-sensitive file system. Names with
 * backslashes or the wrong case are resolved component by component to what is on disk, and
 * opening, reading, listing and creating files build on that. Most tests write a small tree into a
 * temporary directory and then reach it through differently spelled names. The random sequence and
 * the case-blind compares are tested without files.
 */
#include "support/testing.h"
#include "sys/files/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

// Takes over the stream and closes it, so callers must not use f afterwards. The stream must be
// open.
static std::string ReadAllFrom(FILE* f)
{
    std::string s;
    // An int, so that a byte of 0xFF stays distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF) s += (char)c;
    fclose(f);
    return s;
}

TEST(Files, BackslashesAndCaseBlindComponents)
{
    TempDir dir(true);
    WriteFile("Main/Textures/Misc/Loading.TGA", "img");
    for (const char* path : {"Main\\Textures\\Misc\\Loading.TGA",
                             "main\\textures\\misc\\loading.tga", "MAIN/TEXTURES/misc/LOADING.tga"})
    {
        FILE* f = SysFileOpen(path, "rb");
        ASSERT_NE(f, nullptr) << path;
        EXPECT_EQ(ReadAllFrom(f), "img");
    }
    // The result takes its case from the disk and not from the caller, and uses forward slashes.
    EXPECT_EQ(SysPathNative("main\\textures\\misc\\loading.tga"), "Main/Textures/Misc/Loading.TGA");
    EXPECT_EQ(SysFileOpen("Main\\Textures\\nope.tga", "rb"), nullptr);
    EXPECT_EQ(SysFileExists("main\\TEXTURES"), 1);
    EXPECT_EQ(SysIsDirectory("main\\TEXTURES"), 1);
}

TEST(Files, NativePathsWhereOnlySomeComponentsDifferInCase)
{
    TempDir dir(true);
    WriteFile("Main/Models/Frog.ms3d", "m");
    struct Case
    {
        const char* path;
        const char* native;
    };
    const Case cases[] = {
        {"Main\\Models\\Frog.ms3d", "Main/Models/Frog.ms3d"},    // as on disk
        {"Main/Models/FROG.MS3D", "Main/Models/Frog.ms3d"},      // only the file name
        {"MAIN/models/Frog.ms3d", "Main/Models/Frog.ms3d"},      // only the folders
        {"main//models/./frog.ms3d", "Main/Models/./Frog.ms3d"}, // empty and dot parts
        {"Main/Models/Frog.mfx", "Main/Models/Frog.mfx"},        // missing: kept as written
        {"MAIN/MODELS/Toad.MFX", "Main/Models/Toad.MFX"},        // missing in a case-blind folder
        {"Main/Nope/Frog.ms3d", "Main/Nope/Frog.ms3d"},          // missing folder
        {"main/models/", "Main/Models/"},                        // a folder with its slash
    };
    for (const Case& c : cases) EXPECT_EQ(SysPathNative(c.path), c.native) << c.path;
}

TEST(Files, ReadAllGivesEveryByteOfFilesOfAnySize)
{
    TempDir dir(true);
    std::string big(200000, 'x');
    // Since 7 is odd, the low byte runs through all 256 values before repeating, zero, CR and LF
    // included; i = 37 gives 259, stored as 3. A dropped or translated byte would therefore show
    // up in the comparison.
    for (size_t i = 0; i < big.size(); i++) big[i] = (char)(i * 7);
    WriteFile("Data/Big.bin", big);
    WriteFile("Data/empty.bin", "");
    std::string out = "old";
    for (const char* path : {"Data/Big.bin", "Data/BIG.BIN", "data\\big.BIN"})
    {
        ASSERT_EQ(SysFileReadAll(path, out), 1) << path;
        EXPECT_EQ(out, big) << path;
    }
    // out still holds the 200000 bytes of the last read, so this also proves that an empty file
    // replaces old content.
    ASSERT_EQ(SysFileReadAll("Data/empty.bin", out), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(SysFileReadAll("Data/none.bin", out), 0);
    // Cleared first, so that ENOENT can only come from the call below.
    errno = 0;
    EXPECT_EQ(SysFileOpen("DATA/None.bin", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(SysFileReadAll("Data", out), 0); // a folder is not a file
    // Files that report no size are read to their end.
    ASSERT_EQ(SysFileReadAll("/proc/self/status", out), 1);
    EXPECT_NE(out.find("VmRSS"), std::string::npos);
    // A closing newline shows that the read did not stop in the middle of a line.
    EXPECT_EQ(out.back(), '\n');
}

TEST(Files, ANewFileIsFoundAfterTheFolderWasScanned)
{
    TempDir dir(true);
    WriteFile("Data/a.ini", "a");
    EXPECT_EQ(SysFileExists("data\\A.INI"), 1); // fills the folder cache
    WriteFile("Data/B.ini", "b");
    // The case differs from the disk, so the exact name cannot match and the lookup must notice
    // that the cached folder listing is out of date.
    EXPECT_EQ(SysFileExists("data\\b.ini"), 1);
}

TEST(Files, TextModeDropsTheCrOfEachCrlfOnlyWhenReadingText)
{
    TempDir dir(true);
    // Holds three CRLF pairs and one CR on its own; the lone CR must survive text mode.
    WriteFile("a.cfg", "[graphics]\r\nwidth=640\r\nlone\rcr\r\n");
    EXPECT_EQ(ReadAllFrom(SysFileOpen("a.cfg", "r")), "[graphics]\nwidth=640\nlone\rcr\n");
    EXPECT_EQ(ReadAllFrom(SysFileOpen("a.cfg", "rt")), "[graphics]\nwidth=640\nlone\rcr\n");
    EXPECT_EQ(ReadAllFrom(SysFileOpen("a.cfg", "rb")), "[graphics]\r\nwidth=640\r\nlone\rcr\r\n");
}

TEST(Files, TextStreamsSeekAndTell)
{
    TempDir dir(true);
    WriteFile("a.txt", "ab\r\ncd");
    FILE* f = SysFileOpen("a.txt", "r");
    ASSERT_NE(f, nullptr);
    fseek(f, 0, SEEK_END);
    // The file has 6 bytes, but offsets count the text after the CR is dropped: a, b, newline, c,
    // d make 5, and offset 3 is c.
    EXPECT_EQ(ftell(f), 5);
    fseek(f, 3, SEEK_SET);
    EXPECT_EQ(fgetc(f), 'c');
    fclose(f);
}

TEST(Files, WritingCreatesTheNameAsGivenInsideExistingCaseBlindFolders)
{
    TempDir dir(true);
    SysMakeDir("Save");
    // The folder is matched to the existing Save, while the new file keeps the capital P it was
    // given.
    FILE* f = SysFileOpen("SAVE\\Player.ini", "w");
    ASSERT_NE(f, nullptr);
    fputs("x\n", f);
    fclose(f);
    EXPECT_TRUE(FileExists("Save/Player.ini"));
}

TEST(Files, ListingsAreSortedCaseFoldedAndPatternsIgnoreCase)
{
    TempDir dir(true);
    // Created out of order, so a sorted result cannot be the order of creation.
    for (const char* n : {"b.ini", "A.INI", "c.txt", "a2.ini"})
        WriteFile(std::string("d/") + n, "");
    SysMakeDir("d\\Sub.ini");
    std::vector<SysDirEntry> list;
    ASSERT_EQ(SysDirList("D", "*.ini", list), 1);
    std::vector<std::string> names;
    for (auto& e : list) names.push_back(e.name + (e.isDir ? "/" : ""));
    // A.INI precedes a2.ini because '.' sorts before '2'. Folders match the pattern too and are
    // sorted among the files; the added slash marks them.
    EXPECT_EQ(names, (std::vector<std::string>{"A.INI", "a2.ini", "b.ini", "Sub.ini/"}));
    EXPECT_EQ(SysDirList("missing", "*", list), 0);
}

TEST(Files, RandFollowsTheWindowsSequence)
{
    SysSrand(1);
    // The Windows generator multiplies the seed by 214013, adds 2531011 and returns bits 16 to 30:
    // seed 1 gives 2745024, and shifted right by 16 that is 41.
    EXPECT_EQ(SysRand(), 41);
    EXPECT_EQ(SysRand(), 18467);
    EXPECT_EQ(SysRand(), 6334);
    SysSrand(1);
    EXPECT_EQ(SysRand(), 41);
    for (int i = 0; i < 1000; ++i)
    {
        int r = SysRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, SYS_RAND_MAX);
    }
}

TEST(Files, CaseBlindCompare)
{
    EXPECT_EQ(SysStrICmp("KivKiv", "kivkiv"), 0);
    // By raw bytes 'a' (97) would come after 'B' (66); only folding the case puts it first.
    EXPECT_LT(SysStrICmp("a", "B"), 0);
    // Only the first four characters count, so the different extensions do not matter.
    EXPECT_EQ(SysStrNICmp("frog.ini", "FROG.txt", 4), 0);
}

// A folder counts as inside only when it is the root or lies below it: a
// neighbour whose name starts with the root's is outside.
TEST(Files, CreateInsideJudgesTheResolvedFolder)
{
    TempDir dir;
    WriteFile(dir / "game/Main/keep", "");
    WriteFile(dir / "gamex/keep", "");
    const std::string root = dir / "game";
    struct Case
    {
        std::string path;
        int refused; // -1: written
    } cases[] = {
        {dir / "game/a.txt", -1},
        {dir / "game/MAIN/b.txt", -1},
        {dir / "gamex/c.txt", SYSFILE_REFUSED_OUTSIDE},
        {dir / "d.txt", SYSFILE_REFUSED_OUTSIDE},
        {dir / "game/none/e.txt", 0}, // a missing folder is a plain failure
    };
    for (const Case& c : cases)
    {
        // A value the function is never expected to store, so the checks below prove that it was
        // written on success as well as on failure.
        int refused = 99;
        FILE* f = SysFileCreateInside(root.c_str(), c.path.c_str(), &refused);
        if (c.refused < 0)
        {
            ASSERT_NE(f, nullptr) << c.path;
            EXPECT_EQ(refused, 0);
            fputs("x\n", f);
            fclose(f);
            // The file asked for under MAIN really lies in Main, so the path is resolved before
            // reading it back.
            EXPECT_EQ(ReadFile(SysPathNative(c.path.c_str())), "x\n");
        }
        else
        {
            EXPECT_EQ(f, nullptr) << c.path;
            EXPECT_EQ(refused, c.refused) << c.path;
            // A refusal must come before anything is created, not after.
            EXPECT_FALSE(FileExists(c.path)) << c.path;
        }
    }
    int refused = 99;
    EXPECT_EQ(SysFileCreateInside(root.c_str(), (dir / "game/Main/").c_str(), &refused), nullptr);
    EXPECT_EQ(refused, 0) << "a folder is no file, but nothing to refuse";
}
