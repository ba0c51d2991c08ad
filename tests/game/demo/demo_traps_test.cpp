// The demo data against the INI reader's traps: the reader stops at an empty
// line, drops a last line without a line feed, keeps the blanks around '=' in
// keys and values, and compares section names with their case; the menu engine
// finds a menu only under its exact lower-case name; a creature that sets
// EF_TOUCHNONSOLID (0x10) would stop triggers, goals and items from noticing
// it. Each trap is planted once to show that the check catches it, then the
// whole of data/Main is checked.
#include "frontend/menus/menu.h"
#include "frontend/screens/screens.h"
#include "platform/core/ini.h"
#include "support/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

// The sections a file of that name may hold; "_N" stands for a number.
std::vector<std::string> DemoSectionsOf(const std::string& file)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so "levels.cfg" stays
    // whole while "Data/a.ini" becomes "a.ini".
    std::string base = file.substr(file.find_last_of('/') + 1);
    for (char& c : base) c = (char)tolower((unsigned char)c);
    if (base == "levels.cfg") return {"stage_N"};
    if (base == "sounds.cfg") return {"sound_N"};
    // rfind with position 0 looks only at the start, so this is a prefix test: "menu_new.ini"
    // takes the menu list, and a [spit] in it would be reported as read by nothing.
    if (base.rfind("menu_", 0) == 0)
        return {"main",     "fonts",   "sound",        "itm_N",      "cursor2D",
                "cursor3D", "special", "level_select", "level_start"};
    // Definition files of creatures, enemies and items.
    return {"main",       "bound",    "special",    "spit",   "mucus",    "spike",
            "forcefield", "gas",      "pattern_N",  "FX",     "behavior", "charge",
            "chargeFX",   "fireball", "suckerball", "meteor", "teleport", "kivkivquorbel"};
}

// Compares letter by letter, with or without case, so that DemoIniTraps can ask twice and tell a
// wrong case from an unknown name. A pattern ending in "_N" wants one or more digits there; for
// the rest the lengths must agree.
bool DemoSectionMatches(const std::string& pattern, const std::string& name, bool anyCase)
{
    auto same = [&](char a, char b)
    { return anyCase ? tolower((unsigned char)a) == tolower((unsigned char)b) : a == b; };
    size_t n = pattern.size();
    if (pattern.size() > 2 && pattern.compare(n - 2, 2, "_N") == 0)
    {
        // n - 1 is the length of the pattern up to and with its underscore. For "stage_N" that is
        // 6, so "stage_" is refused for want of a digit and "stage_0" goes on to the loops.
        if (name.size() <= n - 1) return false;
        for (size_t i = 0; i < n - 1; ++i)
            if (!same(pattern[i], name[i])) return false;
        for (size_t i = n - 1; i < name.size(); ++i)
            if (!isdigit((unsigned char)name[i])) return false;
        return true;
    }
    // The lengths are compared first, as std::equal walks the whole name and would run past a
    // shorter pattern.
    return name.size() == n && std::equal(name.begin(), name.end(), pattern.begin(), same);
}

// Every trap of one file's text, a line each ("<file>:<line>: what").
std::vector<std::string> DemoIniTraps(const std::string& file, const std::string& text)
{
    std::vector<std::string> found;
    // Lines count from 1; a 0 marks a trap that belongs to the file as a whole.
    auto at = [&](size_t line, const std::string& what)
    { found.push_back(file + ":" + std::to_string(line) + ": " + what); };
    // text.back() below must not be called on an empty string, hence the early return.
    if (text.empty())
    {
        at(0, "empty file");
        return found;
    }
    // The scan goes on after this, and the unfinished last line is still checked like the others.
    if (text.back() != '\n') at(0, "no line feed after the last line: the reader drops it");
    const std::vector<std::string> allowed = DemoSectionsOf(file);
    std::set<std::string> sections;
    std::string section;
    std::set<std::string> keys;
    // [bound] and the flag may come in either order, so the loop only gathers them and they are
    // judged together after the last line.
    bool creature = false;
    long flag = 0;
    size_t line = 0;
    // A text that ends in a line feed leaves "from" equal to its size, so no empty line is made up
    // at the end and reported as blank.
    for (size_t from = 0; from < text.size();)
    {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(from, end - from);
        from = end + 1;
        ++line;
        // With CR LF line ends the CR would otherwise hide the closing ']' and count as part of
        // the value.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        // Past this test the line holds at least one character, which l[0] and l.back() rely on.
        // The reader would stop here, but the check goes on so that one run lists the later traps
        // too.
        if (l.find_first_not_of(" \t") == std::string::npos)
        {
            at(line, "blank line: the reader stops here");
            continue;
        }
        if (l[0] == '[')
        {
            // A lone "[" fails here as well, so the substr below has two brackets to take off.
            // After the continue the section before stays current, and the keys that follow are
            // counted to it.
            if (l.back() != ']')
            {
                at(line, "section line without its ']'");
                continue;
            }
            section = l.substr(1, l.size() - 2);
            // The same key may stand in two sections; it is a repeat only within one.
            keys.clear();
            if (!sections.insert(section).second) at(line, "section [" + section + "] again");
            bool exact = false, anyCase = false;
            for (const std::string& p : allowed)
            {
                // Two answers are kept over the whole list: "Main" matches only without case and
                // is reported as the wrong case, "specail" matches neither way and is read by
                // nothing.
                exact = exact || DemoSectionMatches(p, section, false);
                anyCase = anyCase || DemoSectionMatches(p, section, true);
            }
            if (!exact)
                at(line, anyCase ? "section [" + section + "] in the wrong case"
                                 : "section [" + section + "] is read by nothing");
            if (section == "bound") creature = true;
            continue;
        }
        // The first '=' splits the line, so a value may hold more of them. An '=' in front would
        // mean an empty key and is refused, which lets key.back() and key[0] be read below.
        size_t eq = l.find('=');
        if (eq == std::string::npos || eq == 0)
        {
            at(line, "neither a section nor key=value");
            continue;
        }
        const std::string key = l.substr(0, eq), value = l.substr(eq + 1);
        if (section.empty()) at(line, "key before any section");
        if (isblank((unsigned char)key.back()) || isblank((unsigned char)key[0]) ||
            key.find(' ') != std::string::npos)
            at(line, "blank in the key \"" + key + "\"");
        // A value of blanks only is a text left blank on purpose (a row the screen fills).
        const bool blank = value.find_first_not_of(" \t") == std::string::npos;
        // An empty value counts as blank too, so value[0] and value.back() are read only when
        // there is a character.
        if (!blank && isblank((unsigned char)value[0]))
            at(line, "blank after '=': the value keeps it");
        if (!blank && isblank((unsigned char)value.back()))
            at(line, "blank at the end of the value");
        if (!keys.insert(key).second) at(line, "key " + key + " again: the first one counts");
        // Base 0 lets strtol take the number as written: "0x50" gives 80, which is 64 + 16 and so
        // has the 0x10 bit, and "16" gives that bit alone. A leading 0 would mean octal.
        if (section == "main" && key == "flag") flag = strtol(value.c_str(), nullptr, 0);
    }
    if (creature && (flag & 0x10))
        at(0, "a creature with EF_TOUCHNONSOLID (0x10): triggers, goals and items miss it");
    return found;
}

// An empty list gives "", so comparing with "" passes when there is no trap and prints every trap
// when it fails.
std::string DemoJoin(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST(DemoDataTraps, EachTrapIsFound)
{
    // This text has a [bound] and so counts as a creature, but its flag 64 is 0x40 and leaves the
    // 0x10 bit clear.
    const std::string good = "[main]\nmaxhp=2\nflag=64\n[bound]\nradius=8\n";
    struct Planted
    {
        const char* what;
        std::string file, text;
        const char* says;
    } planted[] = {
        {"blank line", "Data/a.ini", "[main]\nmaxhp=2\n\n[bound]\nradius=8\n", "blank line"},
        {"blank line of spaces", "Data/a.ini", "[main]\n  \n[bound]\n", "blank line"},
        {"no last line feed", "Data/a.ini", "[main]\nmaxhp=2", "no line feed"},
        {"blank before =", "Data/a.ini", "[main]\nmaxhp =2\n", "blank in the key"},
        {"blank after =", "Data/a.ini", "[main]\nmodel= Models\\a.ms3d\n", "blank after"},
        {"section case", "Data/a.ini", "[Main]\nmaxhp=2\n", "wrong case"},
        {"numbered section case", "Data/menu_new.ini", "[ITM_0]\ntype=ButtonText\n", "wrong case"},
        {"cursor section case", "Data/menu_new.ini", "[cursor2d]\nimg=a.tga\n", "wrong case"},
        {"unknown section", "Data/a.ini", "[specail]\nhugState=9\n", "read by nothing"},
        {"no key", "levels.cfg", "[stage_0]\nmapImage\n", "neither"},
        {"section twice", "Data/a.ini", "[main]\nmaxhp=1\n[main]\nmaxhp=2\n", "again"},
        {"key twice", "sounds.cfg", "[sound_0]\nfile=a.wav\nfile=b.wav\n", "again"},
        {"touch-nonsolid creature", "Data/a.ini", "[main]\nflag=0x50\n[bound]\nradius=8\n",
         "EF_TOUCHNONSOLID"},
        {"touch-nonsolid decimal", "Data/a.ini", "[main]\nflag=16\n[bound]\nradius=8\n",
         "EF_TOUCHNONSOLID"},
    };
    // The good text comes first: a check that reported everything would pass all the planted cases
    // below.
    EXPECT_EQ(DemoJoin(DemoIniTraps("Data/a.ini", good)), "");
    for (const Planted& p : planted)
    {
        SCOPED_TRACE(p.what);
        std::string found = DemoJoin(DemoIniTraps(p.file, p.text));
        // Only a piece of the message is looked for, so the wording around it and the line number
        // may change.
        EXPECT_NE(found.find(p.says), std::string::npos) << found;
    }
}

// Without KK_SOURCE_DIR the tests must be run from the folder that holds data/Main.
std::string DemoDataFolder()
{
    const char* source = getenv("KK_SOURCE_DIR");
    return std::string(source ? source : ".") + "/data/Main";
}

TEST(DemoDataTraps, NoIniOrCfgFileOfTheDemoDataFallsIntoATrap)
{
    namespace fs = std::filesystem;
    const std::string root = DemoDataFolder();
    // An ASSERT, since the directory iterator below throws when the folder is not there.
    ASSERT_TRUE(fs::is_directory(root)) << root;
    std::vector<std::string> found;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root))
    {
        std::string ext = e.path().extension().string();
        // In lower case, so that a file ending in ".INI" is not passed over.
        for (char& c : ext) c = (char)tolower((unsigned char)c);
        if (!e.is_regular_file() || (ext != ".ini" && ext != ".cfg")) continue;
        ++files;
        std::string rel = fs::relative(e.path(), root).string();
        for (const std::string& f : DemoIniTraps(rel, ReadFile(e.path().string())))
            found.push_back(f);
    }
    // With no files found the list of traps would be empty and the test would pass for nothing, so
    // a least number is asked for.
    EXPECT_GT(files, 30) << "the definition files, the menus, levels.cfg and sounds.cfg";
    EXPECT_EQ(DemoJoin(found), "");
}

TEST(DemoDataTraps, EveryMenuFileIsNamedExactlyAsTheScreenTableNamesIt)
{
    namespace fs = std::filesystem;
    // Names from the screen table are kept as written; the two sets are compared both ways, file
    // to screen in the loop and screen to file after it.
    std::set<std::string> names;
    for (int i = 0; i < MENU_COUNT; ++i) names.insert(ScreenTable[i].name);
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(DemoDataFolder()))
    {
        std::string stem = e.path().stem().string(), lower = stem;
        for (char& c : lower) c = (char)tolower((unsigned char)c);
        // The prefix is tested in lower case so that "Menu_new.ini" is not skipped but reaches the
        // exact test of its stem and fails there.
        if (!e.is_regular_file() || lower.rfind("menu", 0) != 0) continue;
        EXPECT_EQ(e.path().extension().string(), ".ini") << e.path();
        EXPECT_TRUE(names.count(stem)) << e.path() << ": no screen of exactly that name";
        // The set holds lower-case names, so two files that differ only in case, which some file
        // systems allow, are caught as one menu twice.
        EXPECT_TRUE(files.insert(lower).second) << e.path() << ": a second file of that menu";
    }
    for (const std::string& n : names) EXPECT_TRUE(files.count(n)) << n << ": no file";
}

// The menus' one look: the game's one face (the HUD's and the dialogs' too) at the same two
// heights, text in one palette, the same pointer and sounds, panels and buttons from the
// menus' own art, and every item resting on the screen after a fly that takes time. The title
// alone has model buttons, and their dark labels.
TEST(DemoMenuLook, EveryMenuFollowsTheSameRules)
{
    namespace fs = std::filesystem;
    // Colours are compared as text, so "255, 240, 200" with blanks would fail though its numbers
    // are the same.
    const std::set<std::string> palette = {"255,255,255", "255,240,200", "255,230,120",
                                           "200,200,220"};
    int menus = 0;
    for (const auto& e : fs::directory_iterator(DemoDataFolder() + "/Data"))
    {
        const std::string name = e.path().stem().string();
        if (name.rfind("menu_", 0) != 0) continue;
        ++menus;
        SCOPED_TRACE(name);
        IniFile* ini = IniOpenBytes(name.c_str(), ReadFile(e.path().string()));
        ASSERT_NE(ini, nullptr);
        const bool title = name == "menu_main";
        std::string v;
        char key[32];
        // The comma operator writes the key first and then lets the lookup decide. The loop ends
        // at the first missing number, so fonts after a gap are not looked at.
        for (int i = 0; snprintf(key, sizeof key, "font_%d", i), IniGetString(ini, "fonts", key, v);
             ++i)
        {
            EXPECT_EQ(v.substr(0, v.find(',')), "\"Comic Sans\"") << key;
            if (!title && i < 2)
            {
                // Font 0 is the larger at 0.045 and font 1 the smaller at 0.032; fonts from 2 on
                // may have any height.
                EXPECT_EQ(v.substr(v.find(',') + 1), i ? "0.032" : "0.045") << key;
            }
        }
        for (const char* k : {"titleFnt", "descFnt"})
            if (IniGetString(ini, "level_start", k, v))
            {
                // Here the name stands bare, while the [fonts] entries above carry it in quotes.
                EXPECT_EQ(v, "Comic Sans") << k;
            }
        if (IniGetString(ini, "cursor2D", "img", v))
        {
            EXPECT_EQ(v, "Textures\\Menu\\pointer.tga");
            // The size is asked for only where the menu names a pointer image, but then it must be
            // there.
            EXPECT_TRUE(IniGetString(ini, "cursor2D", "size", v) && v == "0.035,0.045") << v;
        }
        if (IniHasSection(ini, "sound"))
        {
            EXPECT_TRUE(IniGetString(ini, "sound", "action", v) && v == "Sounds\\Menu\\ok.wav");
            EXPECT_TRUE(IniGetString(ini, "sound", "move", v) && v == "Sounds\\Menu\\move.wav");
        }
        // Items run from itm_0 without a gap, as the loop ends at the first missing section.
        for (int i = 0; snprintf(key, sizeof key, "itm_%d", i), IniHasSection(ini, key); ++i)
        {
            SCOPED_TRACE(key);
            std::string type;
            IniGetString(ini, key, "type", type);
            if (type == "ButtonText" && IniGetString(ini, key, "color", v))
            {
                // "24,34,84" is the dark label colour and passes only in menu_main.
                EXPECT_TRUE(palette.count(v) || (title && v == "24,34,84")) << "colour " << v;
            }
            if (type == "Button2D" && IniGetString(ini, key, "image", v))
            {
                EXPECT_EQ(v.rfind("Textures\\Menu\\", 0), 0u) << v;
            }
            if (type == "Button3D")
            {
                EXPECT_TRUE(title) << "model buttons are the title's";
                EXPECT_TRUE(IniGetString(ini, key, "btnMDL", v) &&
                            v == "Models\\Menu\\button.ms3d");
            }
            EXPECT_GE(IniGetFloat(ini, key, "delay"), 1.0f) << "a fly that takes time";
            if (type != "Button3D" && IniGetString(ini, key, "eLoc", v))
            {
                // Starting at -1 makes the range test fail too when a number cannot be read,
                // instead of passing on a 0.
                float x = -1, y = -1;
                EXPECT_EQ(sscanf(v.c_str(), "%f,%f", &x, &y), 2) << v;
                EXPECT_TRUE(x >= 0 && x <= 1 && y >= 0 && y <= 1) << "on the screen: " << v;
            }
            if (type == "Button2D" && IniGetString(ini, key, "eLoc", v))
            {
                float x = 0, y = 0, w = 0, h = 0;
                std::string size;
                IniGetString(ini, key, "size", size);
                sscanf(v.c_str(), "%f,%f", &x, &y);
                EXPECT_EQ(sscanf(size.c_str(), "%f,%f", &w, &h), 2) << size;
                // The item's own width and height are added to its resting place: x 0.7 with width
                // 0.4 reaches 1.1 and fails. The 0.001 allows for rounding in the float sum.
                EXPECT_TRUE(x + w <= 1.001f && y + h <= 1.001f) << "wholly on the screen";
            }
        }
        IniClose(&ini);
    }
    // Ties the files seen to the screen table, so a folder without menus cannot pass.
    EXPECT_EQ(menus, MENU_COUNT);
}

} // namespace
