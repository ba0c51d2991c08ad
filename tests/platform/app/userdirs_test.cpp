/*
 * Checks where the configuration file and the save folder go: under Documents, under the folder
 * the user-dirs file names, or under Main when no home is known.
 */
#include "platform/app/app.h"
#include "support/testing.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Points the Documents folder at a temporary home for the test's life.
class UserDirsTest : public ::testing::Test
{
protected:
    TempDir home;
    FakeHome fake{home.path()};
};

TEST_F(UserDirsTest, CreatesTheGameFolderAndSaveInDocuments)
{
    UserFolderCreate();
    EXPECT_TRUE(FileExists(home / "Documents/KivKivQuorbel/Save"));
    std::string cfg, save;
    UserConfigPath(cfg);
    UserSavePath(save);
    // The part after the home's Documents folder is joined with backslashes, though the check on
    // disk above uses slashes.
    EXPECT_EQ(cfg, home.path() + "/Documents\\KivKivQuorbel\\game.cfg");
    EXPECT_EQ(save, home.path() + "/Documents\\KivKivQuorbel\\Save");
}

TEST_F(UserDirsTest, FollowsTheUserDirsFile)
{
    WriteFile(home / ".config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    UserFolderCreate();
    EXPECT_TRUE(FileExists(home / "Docs/KivKivQuorbel/Save"));
}

TEST_F(UserDirsTest, FallsBackToMainWithoutADocumentsFolder)
{
    // Removed after the fixture set it, so the paths must come out relative.
    unsetenv("HOME");
    UserFolderCreate(); // nothing happens
    std::string cfg, save;
    UserConfigPath(cfg);
    UserSavePath(save);
    EXPECT_EQ(cfg, "Main\\game.cfg");
    EXPECT_EQ(save, "Main\\Save");
}
