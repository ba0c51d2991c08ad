/*
 * Checks the folder scan and the name lookup filled from it, on small trees made on disk. DirScan
 * hands each path to Collect, which appends it to the vector passed as the user pointer, so both
 * the paths and their order can be compared. The trees use relative paths, so each test creates
 * its TempDir before any file. The name table and the error log are shared state, cleared before
 * and after use.
 */
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "support/testing.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

static void Collect(const char* path, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(path);
}

TEST(DirScan, FilesOfAFolderComeBeforeItsSubfoldersInSortedOrder)
{
    TempDir dir(true);
    for (const char* f : {"Data/b.ini", "Data/A.INI", "Data/notes.txt", "Data/z/deep/c.ini",
                          "Data/Menus/m.ini", "Data/dir.ini/inside.ini"})
        WriteFile(f, "x");
    std::vector<std::string> found;
    DirScan("Data", "*.ini", 1, Collect, &found);
    // Sorting ignores case: by byte value Menus would come before dir.ini. The folder dir.ini
    // matches the pattern but is entered, not reported as a file.
    EXPECT_EQ(found,
              (std::vector<std::string>{"Data\\A.INI", "Data\\b.ini", "Data\\dir.ini\\inside.ini",
                                        "Data\\Menus\\m.ini", "Data\\z\\deep\\c.ini"}));
    found.clear();
    DirScan("data", "*.ini", 0, Collect, &found); // the folder name itself is found without case
    // The reported paths keep the caller's spelling of the folder, "data".
    EXPECT_EQ(found, (std::vector<std::string>{"data\\A.INI", "data\\b.ini"}));
}

TEST(DirScan, SkipsAndLogsWhatItCannotScanInsteadOfEndingTheGame)
{
    TempDir dir(true);
    ErrorLogClear();
    WriteFile("Data/a.ini", "x");
    std::vector<std::string> found;
    DirScan(std::string(1100, 'd').c_str(), "*.ini", 1, Collect, &found);
    DirScan("Missing", "*.ini", 1, Collect, &found);
    EXPECT_TRUE(found.empty());
    ASSERT_EQ(ErrorLogCount(), 2);
    EXPECT_STREQ(ErrorLogContext(0), "DirScan Path Too Long");
    EXPECT_STREQ(ErrorLogContext(1), "DirScan Can't Read");
    EXPECT_STREQ(ErrorLogMessage(1), "Missing");
    ErrorLogClear();
}

TEST(DirScan, AFolderLinkedBackIntoItselfIsScannedOnce)
{
    TempDir dir(true);
    WriteFile("Data/sub/a.ini", "x");
    // The target is relative to Data/sub, so loop leads back to Data, and following it would
    // report a.ini again under a longer path.
    ASSERT_EQ(symlink("..", "Data/sub/loop"), 0);
    std::vector<std::string> found;
    DirScan("Data", "*.ini", 1, Collect, &found);
    EXPECT_EQ(found, (std::vector<std::string>{"Data\\sub\\a.ini"}));
}

TEST(DataFiles, TheFirstFileOfANameWinsAndLookupIgnoresCase)
{
    TempDir dir(true);
    DataFileClear();
    WriteFile("Main/Data/creatures/frog.ini", "first");
    WriteFile("Main/Data/enemies/Frog.ini", "second");
    WriteFile("Main/Data/frog.txt", "not ini");
    WriteFile("Main/Data/menus/menu_main.def.INI", "menu");
    DataFileRegisterAll("Main\\Data", "*.ini");
    // Four files give two names: Frog.ini repeats frog, and frog.txt does not match the pattern.
    EXPECT_EQ(DataFileCount(), 2);
    ASSERT_NE(DataFileFind("FROG"), nullptr);
    EXPECT_STREQ(DataFileFind("FROG"), "Main\\Data\\creatures\\frog.ini");
    // The name ends at the first dot, so both .def and .INI are dropped.
    EXPECT_STREQ(DataFileFind("Menu_Main"), "Main\\Data\\menus\\menu_main.def.INI");
    EXPECT_EQ(DataFileFind("frog.ini"), nullptr);
    EXPECT_EQ(DataFileFind("toad"), nullptr);
    DataFileClear();
}
