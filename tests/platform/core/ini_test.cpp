/*
 * Drives the ini reader and writer through real files. A test writes text into its own TempDir,
 * opens it with IniOpen, and checks lookups or, after IniSave, the exact bytes on disk. IniSet
 * calls change the open IniFile; the tests look at the file once IniSave has written it. IniClose
 * takes the address of the handle, so the same variable can then hold the next file. The link and
 * permission tests rely on POSIX calls.
 */
#include "platform/core/ini.h"
#include "support/testing.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// One expected answer. A null value asks for three things at once: IniGetString returns false,
// IniHasKey returns false, and the output string keeps its old text.
struct Lookup
{
    const char* section;
    const char* key;
    const char* value; // null: the key must be missing
};

struct ReadCase
{
    const char* name;
    std::string text;
    std::vector<Lookup> lookups;
};

IniFile* OpenText(const TempDir& dir, const std::string& text)
{
    // The same file name is written over for each text, so one TempDir serves a whole table and a
    // test can read t.ini back after saving.
    WriteFile(dir / "t.ini", text);
    return IniOpen((dir / "t.ini").c_str());
}
} // namespace

TEST(IniFile, ReadingRules)
{
    // The two lengths stand on either side of the limit: 254 characters are found, 255 define
    // nothing. The strings must outlive the table, because Lookup keeps only the pointers from
    // c_str().
    const std::string longKey(255, 'k'), fitKey(254, 'k');
    const ReadCase cases[] = {
        {"sections and keys compare with case",
         "[graphics]\nwidth=800\n",
         {{"graphics", "width", "800"},
          {"Graphics", "width", nullptr},
          {"graphics", "Width", nullptr}}},
        {"an empty line ends the reading",
         "[a]\nx=1\n\ny=2\n",
         {{"a", "x", "1"}, {"a", "y", nullptr}}},
        {"a last line without a line feed is not read",
         "[a]\nx=1\nz=3",
         {{"a", "x", "1"}, {"a", "z", nullptr}}},
        {"blanks before '=' end the key; the value keeps its leading blank",
         "[a]\nx = 5\n\tt\t=v\n",
         {{"a", "x", " 5"}, {"a", "t", "v"}}},
        {"the first of duplicated sections wins, later ones are searched",
         "[a]\nx=1\n[a]\nx=2\ny=3\n",
         {{"a", "x", "1"}, {"a", "y", "3"}}},
        {"duplicate keys: the first wins", "[a]\nx=1\nx=2\n", {{"a", "x", "1"}}},
        {"a key of two words, a line without '=' and '=' first define nothing",
         "[a]\nmy key=v\nnoequals\n=5\n   \nk=after\n",
         {{"a", "my", nullptr}, {"a", "key", nullptr}, {"a", "", nullptr}, {"a", "k", "after"}}},
        {"key lines before the first section are ignored",
         "x=1\n[a]\ny=2\n",
         {{"a", "x", nullptr}, {"a", "y", "2"}, {"", "x", nullptr}}},
        {"section names are taken as they are",
         "[]\nx=1\n[ b ]\ny=2\n[c\nz=3\n",
         {{"", "x", "1"}, {" b ", "y", "2"}, {"b", "y", nullptr}, {" b ", "z", "3"}}},
        {"the value is the rest of the line",
         "[a]\nurl=a=b c\nempty=\n",
         {{"a", "url", "a=b c"}, {"a", "empty", ""}}},
        {"a key of 255 characters defines nothing",
         "[a]\n" + longKey + "=1\n" + fitKey + "=2\n",
         {{"a", longKey.c_str(), nullptr}, {"a", fitKey.c_str(), "2"}}},
        {"a Windows-written file reads as on Windows",
         "[graphics]\r\nwidth=800\r\nfntType=Comic Sans\r\n\r\nheight=600\r\n",
         {{"graphics", "width", "800"},
          {"graphics", "fntType", "Comic Sans"},
          {"graphics", "height", nullptr}}},
    };
    TempDir dir;
    for (const ReadCase& c : cases)
    {
        IniFile* ini = OpenText(dir, c.text);
        ASSERT_NE(ini, nullptr);
        for (const Lookup& l : c.lookups)
        {
            // The preset text tells a missing key from an empty value: "empty=" must turn it into
            // an empty string, while a failed lookup must leave "untouched" in place.
            std::string v = "untouched";
            bool found = IniGetString(ini, l.section, l.key, v);
            EXPECT_EQ(found, l.value != nullptr) << c.name << ": " << l.section << "/" << l.key;
            EXPECT_EQ(IniHasKey(ini, l.section, l.key), l.value != nullptr) << c.name;
            EXPECT_EQ(v, l.value ? l.value : "untouched") << c.name << ": " << l.key;
        }
        IniClose(&ini);
    }
}

TEST(IniFile, MissingFileReadsEmpty)
{
    TempDir dir;
    IniFile* ini = IniOpen((dir / "none.cfg").c_str());
    // A file that is not there still gives a usable handle with no sections, so callers can read
    // defaults or set values without a special case.
    ASSERT_NE(ini, nullptr);
    EXPECT_FALSE(IniHasSection(ini, "graphics"));
    // Both number readers answer -1 for a missing key, which a caller cannot tell from a stored
    // -1.
    EXPECT_EQ(IniGetInt(ini, "graphics", "width"), -1);
    EXPECT_EQ(IniGetFloat(ini, "game", "runScale"), -1.0f);
    IniClose(&ini);
}

TEST(IniFile, NumbersAreScannedLikeFormattedReading)
{
    TempDir dir;
    // Scanning stops at the first character that does not fit. "12abc" gives 12, and "1e2" gives 1
    // as an int but 100 as a float. "abc" gives 0 and not -1, because the key exists. The int for
    // 99999999999 stays at the largest 32-bit value, 2147483647.
    IniFile* ini =
        OpenText(dir, "[n]\na=800\nb= 5\nc=-20\nd=12abc\ne=+7\nf=0.028125\ng=1e2\nh=abc\n"
                      "i=99999999999\n");
    struct
    {
        const char* key;
        int i;
        float f;
    } cases[] = {{"a", 800, 800.0f},     {"b", 5, 5.0f},
                 {"c", -20, -20.0f},     {"d", 12, 12.0f},
                 {"e", 7, 7.0f},         {"f", 0, 0.028125f},
                 {"g", 1, 100.0f},       {"h", 0, 0.0f},
                 {"missing", -1, -1.0f}, {"i", 2147483647, 99999999999.0f}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(IniGetInt(ini, "n", c.key), c.i) << c.key;
        EXPECT_FLOAT_EQ(IniGetFloat(ini, "n", c.key), c.f) << c.key;
    }
    IniClose(&ini);
}

TEST(IniFile, GetStringIntoABufferCutsToFit)
{
    TempDir dir;
    IniFile* ini = OpenText(dir, "[a]\nx=abcdef\n");
    // The size passed includes the terminator, so four bytes hold "abc" of "abcdef". Filling with
    // 'q' first shows that the terminator comes from the call.
    char buf[4] = {'q', 'q', 'q', 'q'};
    EXPECT_TRUE(IniGetString(ini, "a", "x", buf, sizeof buf));
    EXPECT_STREQ(buf, "abc");
    // A missing key must not touch the buffer: it still holds the text of the call before.
    EXPECT_FALSE(IniGetString(ini, "a", "y", buf, sizeof buf));
    EXPECT_STREQ(buf, "abc");
    IniClose(&ini);
}

TEST(IniFile, SetGoesToTheFirstSectionOfTheName)
{
    TempDir dir;
    // Reading y finds 3 in the second [a], but setting it adds y=4 to the first [a] and leaves the
    // second alone. Later reads meet the first section first and return 4. A section that does not
    // exist yet goes to the end of the file.
    IniFile* ini = OpenText(dir, "[a]\nx=1\n[a]\nx=2\ny=3\n[b]\nz=0\n");
    EXPECT_EQ(IniSetString(ini, "a", "y", "4"), 1);
    EXPECT_EQ(IniGetInt(ini, "a", "y"), 4);
    IniSetInt(ini, "a", "x", -9);
    IniSetString(ini, "new", "k", "v");
    ASSERT_TRUE(IniSave(ini));
    EXPECT_EQ(ReadFile(dir / "t.ini"), "[a]\nx=-9\ny=4\n[a]\nx=2\ny=3\n[b]\nz=0\n[new]\nk=v\n");
    IniClose(&ini);
}

TEST(IniFile, SaveAndReloadKeepsOrderAndUnknownSections)
{
    TempDir dir;
    // The text holds what a rewrite could easily lose: a value with a leading blank, a section
    // with an empty name and an empty value. Width must change in its place, and height must join
    // the end of its own section, before [custom].
    IniFile* ini = OpenText(dir, "[graphics]\nfullscreen=1\nwidth=640\n[custom]\nkeep= as is\n"
                                 "[]\nx=\n[audio]\nenable=1\n");
    IniSetInt(ini, "graphics", "width", 800);
    IniSetInt(ini, "graphics", "height", 600);
    ASSERT_TRUE(IniSave(ini));
    IniClose(&ini);
    const std::string saved = "[graphics]\nfullscreen=1\nwidth=800\nheight=600\n[custom]\n"
                              "keep= as is\n[]\nx=\n[audio]\nenable=1\n";
    EXPECT_EQ(ReadFile(dir / "t.ini"), saved);
    EXPECT_FALSE(FileExists(dir / "t.ini.tmp"));
    // What was saved reads back the same and saves to the same bytes.
    ini = IniOpen((dir / "t.ini").c_str());
    std::string v;
    EXPECT_TRUE(IniGetString(ini, "custom", "keep", v));
    EXPECT_EQ(v, " as is");
    ASSERT_TRUE(IniSave(ini));
    EXPECT_EQ(ReadFile(dir / "t.ini"), saved);
    IniClose(&ini);
}

TEST(IniFile, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    TempDir dir;
    WriteFile(dir / "game.cfg", "[graphics]\nwidth=640\n");
    IniFile* ini = IniOpen((dir / "game.cfg").c_str());
    IniSetInt(ini, "graphics", "width", 1024);
    // This path makes game.cfg.tmp a folder with a file in it, so it can be neither opened for
    // writing nor simply removed.
    WriteFile(dir / "game.cfg.tmp/blocker", ""); // the temporary file cannot be made
    EXPECT_FALSE(IniSave(ini));
    EXPECT_EQ(ReadFile(dir / "game.cfg"), "[graphics]\nwidth=640\n");
    IniClose(&ini);

    // Opening under a missing folder still works like any missing file; only the save can report
    // the trouble.
    ini = IniOpen((dir / "no such folder/game.cfg").c_str());
    EXPECT_FALSE(IniSave(ini));
    IniClose(&ini);
}

// A saved file stays the file the player made: its permissions, and when it is a
// link, the link, with the text in the file it names.
TEST(IniFile, SavingKeepsPermissionsAndLinks)
{
    // With the common umask of 022 a new file gets 0644, which differs from both modes, so neither
    // case passes by chance.
    for (mode_t mode : {0600, 0664})
    {
        TempDir dir;
        WriteFile(dir / "game.cfg", "[graphics]\nwidth=640\n");
        ASSERT_EQ(chmod((dir / "game.cfg").c_str(), mode), 0);
        IniFile* ini = IniOpen((dir / "game.cfg").c_str());
        IniSetInt(ini, "graphics", "width", 800);
        ASSERT_TRUE(IniSave(ini));
        IniClose(&ini);
        struct stat st;
        ASSERT_EQ(stat((dir / "game.cfg").c_str(), &st), 0);
        // The mask keeps the permission, set-id and sticky bits and drops the file type that
        // st_mode also carries.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(ReadFile(dir / "game.cfg"), "[graphics]\nwidth=800\n");
    }

    TempDir dir;
    WriteFile(dir / "shared/game.cfg", "[graphics]\nwidth=640\n");
    // The link's target is relative, so it counts from the folder of the link and not from the
    // working directory.
    ASSERT_EQ(symlink("shared/game.cfg", (dir / "game.cfg").c_str()), 0);
    IniFile* ini = IniOpen((dir / "game.cfg").c_str());
    IniSetInt(ini, "graphics", "width", 1024);
    ASSERT_TRUE(IniSave(ini));
    IniClose(&ini);
    struct stat st;
    // lstat describes the link itself; stat would follow it and hide that a save had replaced it
    // with a plain file.
    ASSERT_EQ(lstat((dir / "game.cfg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(ReadFile(dir / "shared/game.cfg"), "[graphics]\nwidth=1024\n");
    EXPECT_FALSE(FileExists(dir / "game.cfg.tmp"));
    EXPECT_FALSE(FileExists(dir / "shared/game.cfg.tmp"));
}

// The temporary file beside the one saved is made new: a link of its name (left by someone
// else in a shared folder) is replaced, and the file it names is never written.
TEST(IniFile, ALinkAsTheTemporaryFileIsNotWrittenThrough)
{
    TempDir dir;
    WriteFile(dir / "game.cfg", "[graphics]\nwidth=640\n");
    WriteFile(dir / "elsewhere.txt", "keep me\n");
    ASSERT_EQ(symlink((dir / "elsewhere.txt").c_str(), (dir / "game.cfg.tmp").c_str()), 0);
    IniFile* ini = IniOpen((dir / "game.cfg").c_str());
    IniSetInt(ini, "graphics", "width", 800);
    ASSERT_TRUE(IniSave(ini));
    IniClose(&ini);
    EXPECT_EQ(ReadFile(dir / "elsewhere.txt"), "keep me\n");
    EXPECT_EQ(ReadFile(dir / "game.cfg"), "[graphics]\nwidth=800\n");
    struct stat st;
    // lstat would also succeed on a link whose target is gone, so a failure here means nothing of
    // that name is left.
    EXPECT_NE(lstat((dir / "game.cfg.tmp").c_str(), &st), 0);
}

TEST(IniFile, AValueCannotPlantLines)
{
    TempDir dir;
    IniFile* ini = IniOpen((dir / "p.ini").c_str());
    // The value is cut at its first line feed. Written whole, it would read back as a section
    // [level_1] with a status key.
    IniSetString(ini, "input", "joystick", "Pad\n[level_1]\nstatus=2");
    ASSERT_TRUE(IniSave(ini));
    IniClose(&ini);
    EXPECT_EQ(ReadFile(dir / "p.ini"), "[input]\njoystick=Pad\n");
}
