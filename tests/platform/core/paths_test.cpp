/*
 * Checks the path helpers as plain string work, without touching the disk. Folders may be split by
 * '\\' or '/', even mixed in one path. The cases cover taking a path apart, joining a relative
 * path to the folder of a base file, and refusing names that could lead out of the data folder.
 */
#include "platform/core/paths.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

TEST(Paths, FileNameAndExtension)
{
    // The extension starts at the last dot of the file name and includes it, so "x.tar.gz" gives
    // ".gz".
    struct
    {
        const char* path;
        const char* name;
        const char* ext;
    } cases[] = {
        {"Maps\\a.b\\level", "level", ""}, // the only dot lies in a folder name
        {"x.tar.gz", "x.tar.gz", ".gz"},
        {"Main/Models\\Misc/select.ms3d", "select.ms3d", ".ms3d"},
        {"Main\\Maps\\", "", ""},
        {"plain", "plain", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(PathGetFileName(c.path), c.name) << c.path;
        EXPECT_STREQ(PathGetExtension(c.path), c.ext) << c.path;
        // A name without an extension gives an empty string and not null, so callers may test its
        // first character.
        EXPECT_EQ(*PathGetExtension(c.path) == 0, strlen(c.ext) == 0);
    }
}

TEST(Paths, BaseNameStopsAtTheFirstDotOrTheCount)
{
    // Unlike the extension, the base name ends at the first dot: "frog.def.ini" gives "frog" and
    // ".hidden" gives nothing. The count leaves out the terminator.
    struct
    {
        const char* path;
        int count;
        const char* base;
    } cases[] = {
        {"Data\\creatures\\frog.def.ini", 254, "frog"},
        {"Data/menus/menu_main.ini", 254, "menu_main"},
        {"Data\\noext", 254, "noext"},
        {"Data\\abcdef.ini", 3, "abc"},
        {"Data\\.hidden", 254, ""},
    };
    for (const auto& c : cases)
    {
        char out[300];
        memset(out, 'x', sizeof out);
        PathGetBaseName(c.path, out, c.count);
        EXPECT_STREQ(out, c.base) << c.path;
    }
}

TEST(Paths, ResolveRelativeAgainstTheBaseFolder)
{
    // Each leading "..\\" takes one folder off the base, and those beyond the top are dropped. A
    // ".." after a folder name is kept as written.
    struct
    {
        const char* base;
        const char* rel;
        const char* out;
    } cases[] = {
        {"Models\\Misc\\select.ms3d", "..\\..\\Textures\\a.tga", "Textures\\a.tga"},
        {"select.ms3d", "a.tga", "a.tga"},
        {"Models\\x.ms3d", ".\\a.tga", "Models\\a.tga"},
        {"Main\\Models\\x.ms3d", "\\a.tga", "Main\\Models\\a.tga"},
        {"Main\\Models\\x.ms3d", "..\\..\\..\\a.tga", "a.tga"},
        {"Main\\Models\\x.ms3d", "sub\\..\\a.tga", "Main\\Models\\sub\\..\\a.tga"},
        {"Main/Models/x.mfx", "../Textures/a.tga",
         "Main\\Textures/a.tga"}, // files written with '/'
    };
    for (const auto& c : cases)
    {
        std::string out = "old";
        PathResolveRelative(c.base, c.rel, out);
        EXPECT_EQ(out, c.out) << c.base << " + " << c.rel;
    }
    std::string out = "untouched";
    // An empty relative path leaves the output as it was.
    PathResolveRelative("Models\\x.ms3d", "", out);
    EXPECT_EQ(out, "untouched");
}

TEST(Paths, FileNamesFromTextStayInTheDataFolder)
{
    // Only a whole ".." between separators is refused, so "a..b" passes. "Maps/../x" is refused
    // even though it would stay inside.
    struct Case
    {
        const char* value;
        bool ok;
    } cases[] = {{"Maps\\sky\\top.tga", true},
                 {"a..b\\c.tga", true},
                 {"..\\x", false},
                 {"Maps\\..\\..\\x", false},
                 {"/etc/passwd", false},
                 {"\\x", false},
                 {"C:\\x", false},
                 {"Maps/../x", false},
                 {"", false}};
    for (const Case& c : cases)
    {
        std::string out;
        EXPECT_EQ(c.ok, WorldDataPath(c.value, out)) << c.value;
        if (c.ok)
        {
            EXPECT_EQ(std::string("Main\\") + c.value, out);
        }
    }
}
