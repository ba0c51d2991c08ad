/*
 * Runs small scripts and checks what the core commands leave behind: integer and float results,
 * random bounds, string growth and printed files. A test builds script text, loads it, runs it,
 * then reads variables by name, the values gathered in Marks, the error log or the files on disk.
 * The file tests call ScriptFileSetFolder before the script runs, since script paths are resolved
 * against that folder, and most destroy the script before reading its output, because that closes
 * the file. Marks and the error log outlive a single script, so loops that check them clear them
 * first.
 */
#include "script_testing.h"
#include "sys/files/files.h"

#include <cmath>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using ScriptCoreTest = ScriptTest;

TEST_F(ScriptCoreTest, IntegerCommands)
{
    // The operands are kept as text because they are pasted into the declarations of a and b; this
    // also puts the limits of the 32-bit range through the script's own number parsing.
    const struct
    {
        const char* command;
        const char* a1;
        const char* a2;
        int32_t result;
    } cases[] = {
        {"add_i", "2", "3", 5},
        {"add_i", "2147483647", "1", INT32_MIN}, // wraps at 32 bits
        {"sub_i", "2", "3", -1},
        {"sub_i", "-2147483648", "1", INT32_MAX},
        {"mult_i", "-4", "3", -12},
        {"mult_i", "65536", "65536", 0},
        {"div_i", "7", "2", 3},
        {"div_i", "-7", "2", -3}, // toward zero
        {"div_i", "7", "-2", -3},
        {"div_i", "7", "0", 0},                    // by zero: 0
        {"div_i", "-2147483648", "-1", INT32_MIN}, // wraps instead of trapping
        {"mod_i", "7", "3", 1},
        {"mod_i", "-7", "3", -1}, // the sign of the dividend
        {"mod_i", "7", "-3", 1},
        {"mod_i", "7", "0", 7}, // by zero: the dividend, so a = (a / b) x b + a % b
        {"mod_i", "-2147483648", "-1", 0},
        {"random_i", "3", "3", 3},
        {"random_i", "-2147483648", "-2147483648", INT32_MIN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + " " + c.a1 + " " + c.a2);
        // x starts at 99, which no case expects, so a command that never writes its destination
        // fails the check instead of passing on a leftover 0.
        Script* s = Load(std::string("int x ( 99 )\nint a ( ") + c.a1 + " )\nint b ( " + c.a2 +
                         " )\n" + c.command + " ( x, a, b )\n");
        ASSERT_TRUE(s);
        Run(s);
        EXPECT_EQ(Int(s, "x"), c.result);
    }
}

TEST_F(ScriptCoreTest, IncrementAndDecrement)
{
    // mod_i has x as both destination and operand, so it must read 7 before it writes: 7 % 3 = 1.
    // The integer steps wrap at the ends of the 32-bit range, and g, declared without a value,
    // counts down from 0 to -1.
    Script* s = Load("int x ( 7 )\nmod_i ( x, x, 3 )\nint y ( 2147483647 )\ninc_i ( y )\n"
                     "int z ( -2147483648 )\ndec_i ( z )\nfloat f ( 1.5 )\ninc_f ( f )\n"
                     "float g\ndec_f ( g )\n");
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_EQ(Int(s, "x"), 1);
    EXPECT_EQ(Int(s, "y"), INT32_MIN);
    EXPECT_EQ(Int(s, "z"), INT32_MAX);
    EXPECT_EQ(Float(s, "f"), 2.5f);
    EXPECT_EQ(Float(s, "g"), -1.0f);
}

TEST_F(ScriptCoreTest, RandomIntsStayWithinTheirBoundsEitherWayRound)
{
    // A fixed seed makes the draws the same on each run, so the check below cannot fail by chance
    // now and then.
    SysSrand(1234);
    for (const char* args : {"1, 6", "6, 1"})
    {
        SCOPED_TRACE(args);
        Script* s = Load(std::string("int x\nint i\nWhile ( i < 300 ) {\nrandom_i ( x, ") + args +
                         " )\nmark ( x )\ninc_i ( i )\n}\n");
        ASSERT_TRUE(s);
        Marks.clear();
        Run(s);
        // Comparing whole sets checks two things at once: no draw falls outside 1 to 6, and both
        // ends are included. With 300 draws, a fair generator practically never misses one of the
        // six values.
        std::set<int> seen(Marks.begin(), Marks.end());
        EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6}));
    }
    // The span from the lowest to the highest int holds 2^32 values, a count that does not fit in
    // 32 bits. Any result is in range, so the test only asks that the command gets through it.
    Script* s = Load("int x\nrandom_i ( x, -2147483648, 2147483647 )\n");
    ASSERT_TRUE(s);
    Run(s);
}

TEST_F(ScriptCoreTest, FloatCommands)
{
    // Results are compared exactly, not within a tolerance, so the expected values are computed in
    // double and then cut to float where they have no short exact form. Some operands are written
    // as whole numbers, so the float commands must accept those too.
    const struct
    {
        const char* statement;
        float result;
    } cases[] = {
        {"add_f ( r, 1.5, 2.25 )", 3.75f},
        {"sub_f ( r, 1.5, 2.25 )", -0.75f},
        {"mult_f ( r, 1.5, -2 )", -3.0f},
        {"div_f ( r, 1, 4 )", 0.25f},
        {"div_f ( r, 1, 0 )", INFINITY},
        {"sin ( r, 0 )", 0.0f},
        {"cos ( r, 0 )", 1.0f},
        {"tan ( r, 0.5 )", (float)tan(0.5)},
        {"asin ( r, 1 )", (float)(M_PI / 2)},
        {"acos ( r, 1 )", 0.0f},
        {"atan ( r, 1 )", (float)(M_PI / 4)},
        {"sqrt ( r, 2 )", (float)sqrt(2.0)},
        {"degtorad ( r, 180 )", 3.1415927f}, // the float nearest 3.141592654
        {"radtodeg ( r, 3.141592654 )", 180.0f},
        {"degtorad ( r, 90 )", (float)(90 * 0.017453292522222223)},
        {"random_f ( r, 2.5, 2.5 )", 2.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.statement);
        Script* s = Load(std::string("float r ( 99 )\n") + c.statement + "\n");
        ASSERT_TRUE(s);
        Run(s);
        EXPECT_EQ(Float(s, "r"), c.result);
    }
    // The square root of a negative number has its own check because NaN is not equal to itself,
    // so EXPECT_EQ in the table could never pass.
    Script* s = Load("float r\nsqrt ( r, -1 )\n");
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_TRUE(std::isnan(Float(s, "r")));
}

TEST_F(ScriptCoreTest, RandomFloatsStayWithinTheirBounds)
{
    SysSrand(99);
    // The script does the checking itself: it marks a draw outside 2 to 4 and counts draws in the
    // lowest and highest 0.1. Each of those strips is a twentieth of the range, so about 100 of
    // the 2000 draws should land in each.
    Script* s = Load("float f\nint i\nfloat lo ( 2 )\nfloat hi ( 4 )\nfloat below ( 2.1 )\n"
                     "float above ( 3.9 )\nint low\nint high\n"
                     "While ( i < 2000 ) {\nrandom_f ( f, lo, hi )\n"
                     "If ( f < lo || f > hi ) {\nmark ( 1 )\n}\n"
                     "If ( f < below ) {\ninc_i ( low )\n}\nIf ( f > above ) {\ninc_i ( high )\n}\n"
                     "inc_i ( i )\n}\n");
    ASSERT_TRUE(s);
    Run(s, 1000000);
    EXPECT_TRUE(Marks.empty());
    EXPECT_GT(Int(s, "low"), 0); // both ends are reached
    EXPECT_GT(Int(s, "high"), 0);
}

TEST_F(ScriptCoreTest, StringsAssignAndAppend)
{
    // strcat ( t, t ) reads the string it is changing and must append the old text once: "abcd"
    // becomes "abcdabcd". A literal as the destination has no variable to hold the result, yet the
    // script must carry on past it and leave s as it was. The empty e is false, so only the first
    // mark is made.
    Script* s = Load("string s ( \"ab\" )\nstrcat ( s, \"cd\" )\nstring t ( s )\nstrcat ( t, t )\n"
                     "strcat ( \"lit\", s )\nstring e\nstrcat ( e, \"\" )\n"
                     "If ( s ) {\nmark ( 1 )\n}\nIf ( e ) {\nmark ( 2 )\n}\n");
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_EQ(Str(s, "s"), "abcd");
    EXPECT_EQ(Str(s, "t"), "abcdabcd");
    EXPECT_EQ(Str(s, "e"), "");
    EXPECT_EQ(Marks, std::vector<int>{1});
}

TEST_F(ScriptCoreTest, VectorsAreTrueWhenBothPartsAreNotZero)
{
    // One part that is zero makes the whole vector false, even though the other is 2.0. The second
    // half assigns v anew by using its name as a command.
    Script* s = Load("vector v ( 0.0, 2.0 )\nIf ( v ) {\nmark ( 1 )\n}\n"
                     "v ( 1.0, 2.0 )\nIf ( v ) {\nmark ( 2 )\n}\n");
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_EQ(Marks, std::vector<int>{2});
}

TEST_F(ScriptCoreTest, FilesGetOneLinePerPrint)
{
    TempDir work(true);
    ScriptFileSetFolder(work.path().c_str());
    // A variable is printed with its type and name, as in "int n=5", while a literal is printed as
    // the bare value; floats get six decimals. The file named closed is never given a path, so
    // printing to it must add nothing and do no harm.
    Script* s = Load("file out\nout ( \"out.txt\" )\nint n ( 5 )\nfloat f ( 1.5 )\n"
                     "string w ( \"hi there\" )\n"
                     "file_print_int ( out, n )\nfile_print_int ( out, 5 )\n"
                     "file_print_float ( out, f )\nfile_print_float ( out, 0.25 )\n"
                     "file_print_string ( out, w )\nfile_print_string ( out, \"x\" )\n"
                     "file closed\nfile_print_int ( closed, n )\n");
    ASSERT_TRUE(s);
    Run(s);
    Destroy(s); // closes the file
    EXPECT_EQ(ReadFile(work / "out.txt"), "int n=5\n5\nfloat f=1.500000\n0.250000\n"
                                          "string w=hi there\nx\n");
}

TEST_F(ScriptCoreTest, AssigningAFileAgainClosesTheFirstAndStartsAnew)
{
    TempDir work(true);
    ScriptFileSetFolder(work.path().c_str());
    Script* s = Load("file out ( \"a.txt\" )\nfile_print_int ( out, 1 )\nout ( \"b.txt\" )\n"
                     "file_print_int ( out, 2 )\nout ( \"b.txt\" )\nfile_print_int ( out, 3 )\n");
    ASSERT_TRUE(s);
    Run(s);
    // a.txt is read while the script still exists, so its line must have reached the disk when out
    // was given its second path.
    EXPECT_EQ(ReadFile(work / "a.txt"), "1\n");
    Destroy(s);
    EXPECT_EQ(ReadFile(work / "b.txt"), "3\n"); // truncated by the second assignment
}

TEST_F(ScriptCoreTest, FilesAreWrittenOnlyInsideTheLevelsFolder)
{
    TempDir outside;
    TempDir work(true);
    ScriptFileSetFolder(work.path().c_str());
    // These paths leave the folder in different ways: an absolute path, a climb with either kind
    // of slash, a climb that first goes down into Main, a drive letter and a leading backslash.
    const std::string escapes[] = {
        outside / "abs.txt",     "..\\esc.txt", "../esc.txt",
        "Main\\..\\..\\esc.txt", "C:\\esc.txt", "\\esc.txt",
    };
    for (const std::string& path : escapes)
    {
        SCOPED_TRACE(path);
        ErrorLogClear();
        Script* s = Load("file out ( \"" + path + "\" )\nfile_print_int ( out, 1 )\n");
        ASSERT_TRUE(s);
        Run(s);
        // The count is exactly one: the refused assignment is logged, and the print to the
        // unopened file after it adds no entry.
        ASSERT_EQ(ErrorLogCount(), 1);
        EXPECT_STREQ(ErrorLogContext(0), "Script File Outside Its Folder");
        EXPECT_EQ(ErrorLogMessage(0), path);
    }
    EXPECT_FALSE(FileExists(outside / "abs.txt"));
    EXPECT_FALSE(FileExists(outside / "esc.txt"));
    EXPECT_FALSE(FileExists(work / "../esc.txt"));

    ErrorLogClear();
    // The file is written only so that the folder Main exists before the script opens a path in
    // it.
    WriteFile(work / "Main/keep", "");
    // Dots are allowed as long as the path stays inside: this one goes into Main, back to the
    // folder, into Main again and ends as Main/in.txt.
    Script* s = Load("file out ( \"Main\\..\\Main\\.\\in.txt\" )\nfile_print_int ( out, 4 )\n");
    ASSERT_TRUE(s);
    Run(s);
    Destroy(s);
    EXPECT_EQ(ErrorLogCount(), 0);
    EXPECT_EQ(ReadFile(work / "Main/in.txt"), "4\n");
}

// Links and special files in the game folder: a path that reads as inside may still
// lead out, or hold the game up.
TEST_F(ScriptCoreTest, FilesAreNotWrittenThroughLinksOrIntoSpecialFiles)
{
    TempDir outside;
    TempDir work(true);
    ScriptFileSetFolder(work.path().c_str());
    WriteFile(outside / "secret.txt", "keep\n");
    WriteFile(work / "Main/keep", "");
    ASSERT_EQ(symlink(outside.path().c_str(), (work / "away").c_str()), 0);
    ASSERT_EQ(symlink("..", (work / "Main/up").c_str()), 0);
    // A hard link is the same file under a second name, so opening it with truncation would empty
    // secret.txt. Making one fails across file systems, so both temporary folders must be on the
    // same one.
    ASSERT_EQ(link((outside / "secret.txt").c_str(), (work / "other.txt").c_str()), 0);
    // The target does not exist yet, so opening this link to create a file would make target.txt
    // outside.
    ASSERT_EQ(symlink((outside / "target.txt").c_str(), (work / "last.txt").c_str()), 0);
    // Opening a pipe for writing normally waits until someone reads it, so without a refusal the
    // test could hang here.
    ASSERT_EQ(mkfifo((work / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((work / "readpipe").c_str(), 0600), 0);
    // Non-blocking mode lets this open return although nobody writes to the pipe yet. The reader
    // must stay open until the loop is done: with it there, opening the pipe for writing would
    // succeed, so the refusal has to come from the kind of file.
    int reader = open((work / "readpipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const struct
    {
        const char* path;
        const char* context;
    } cases[] = {
        {"away\\esc.txt", "Script File Outside Its Folder"},         // a link to a folder outside
        {"Main\\up\\..\\esc.txt", "Script File Outside Its Folder"}, // ".." after a link inside
        {"other.txt", "Script File Not A Plain File"}, // another name of a file outside
        {"last.txt", "Script File Not A Plain File"},  // a link as the last name
        {"pipe", "Script File Not A Plain File"},      // a pipe no one reads
        {"readpipe", "Script File Not A Plain File"},  // a pipe someone reads
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        ErrorLogClear();
        Script* s =
            Load(std::string("file out ( \"") + c.path + "\" )\nfile_print_int ( out, 1 )\n");
        ASSERT_TRUE(s);
        Run(s);
        Destroy(s);
        ASSERT_EQ(ErrorLogCount(), 1);
        EXPECT_STREQ(ErrorLogContext(0), c.context);
        EXPECT_STREQ(ErrorLogMessage(0), c.path);
    }
    close(reader);
    EXPECT_EQ(ReadFile(outside / "secret.txt"), "keep\n") << "not even truncated";
    EXPECT_FALSE(FileExists(outside / "esc.txt"));
    EXPECT_FALSE(FileExists(outside / "target.txt"));
    EXPECT_FALSE(FileExists(work / "../esc.txt"));
    ErrorLogClear();
}

// What worked before still does: a link inside that stays inside, names in any case,
// and a file written a second time.
TEST_F(ScriptCoreTest, FilesThroughFoldersThatStayInsideAreWritten)
{
    TempDir work(true);
    ScriptFileSetFolder(work.path().c_str());
    WriteFile(work / "Main/Logs/old.txt", "old\n");
    // The target is relative to the folder that holds the link, so logs leads to Main/Logs inside
    // the work folder.
    ASSERT_EQ(symlink("Main/Logs", (work / "logs").c_str()), 0);
    ErrorLogClear();
    // The second path differs from the file on disk only in case, so it must find and overwrite
    // old.txt instead of making a new file beside it. The third steps back from Logs and ends in
    // Main.
    Script* s = Load("file a ( \"logs\\a.txt\" )\nfile_print_int ( a, 1 )\n"
                     "file b ( \"MAIN\\logs\\OLD.TXT\" )\nfile_print_int ( b, 2 )\n"
                     "file c ( \"Main\\Logs\\..\\c.txt\" )\nfile_print_int ( c, 3 )\n");
    ASSERT_TRUE(s);
    Run(s);
    Destroy(s);
    EXPECT_EQ(ErrorLogCount(), 0);
    EXPECT_EQ(ReadFile(work / "Main/Logs/a.txt"), "1\n");
    EXPECT_EQ(ReadFile(work / "Main/Logs/old.txt"), "2\n");
    EXPECT_EQ(ReadFile(work / "Main/c.txt"), "3\n");
}

TEST_F(ScriptCoreTest, AStringThatKeepsDoublingStopsGrowing)
{
    // Each pass doubles s, so its length would be 2, 4, 8 and so on, up to 2^41 bytes after 40
    // passes without a limit. t begins as a copy of the full s, so appending "more" must leave it
    // unchanged and log a second error under its own name.
    Script* s = Load("string s ( \"ab\" )\nint i\nWhile ( i < 40 ) {\nstrcat ( s, s )\n"
                     "inc_i ( i )\n}\nstring t ( s )\nstrcat ( t, \"more\" )\n");
    ASSERT_TRUE(s);
    Run(s);
    EXPECT_EQ(Str(s, "s").size(), (size_t)SCRIPT_STRING_MAX);
    EXPECT_EQ(Str(s, "s").substr(0, 6), "ababab");
    EXPECT_EQ(Str(s, "t"), Str(s, "s"));
    ASSERT_EQ(ErrorLogCount(), 2); // once for each statement, not once per run
    EXPECT_STREQ(ErrorLogContext(0), "Script String Too Long");
    EXPECT_STREQ(ErrorLogMessage(0), "s");
    EXPECT_STREQ(ErrorLogMessage(1), "t");
}

// What a shared level's scene may do with its files: write only in its own folder, each
// refusal logged once however often the scene asks, and no more than the cap.
TEST_F(ScriptCoreTest, AScenesFilesStayInTheLevelsFolderWithinTheCap)
{
    TempDir work(true);
    // Nothing here creates this folder, yet notes.txt must end up in it. From it, ..\.. is home,
    // so ..\..\Save\player.ini names the profile written below, which must survive.
    const std::string folder = work / "home/Scripts/shared";
    WriteFile(work / "Main/Data/menu_main.ini", "[main]\nkeep=1\n");
    WriteFile(work / "home/Save/player.ini", "[walk]\nstatus=2\n");
    const struct
    {
        const char* path;
        const char* context; // what is logged, once; null: the file is written
        const char* written; // null: nothing at that path inside the folder
    } cases[] = {
        {"notes.txt", nullptr, "notes.txt"},
        {"Main\\Data\\menu_main.ini", "Script File Not Made", nullptr}, // no such folder inside
        {"..\\..\\Main\\Data\\menu_main.ini", "Script File Outside Its Folder", nullptr},
        {"..\\..\\Save\\player.ini", "Script File Outside Its Folder", nullptr}, // the profiles
        {"..\\other\\walk.scn", "Script File Outside Its Folder", nullptr},      // another level's
        {"game.cfg", nullptr, "game.cfg"}, // a name of the game's is only a name here
        {"C:\\game.cfg", "Script File Outside Its Folder", nullptr},
        {"\\game.cfg", "Script File Outside Its Folder", nullptr},
        {"", "Script File Not Made", nullptr}, // no name
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        ErrorLogClear();
        // The folder is set again for each case, so that each one starts as a fresh load of the
        // level would.
        ScriptFileSetFolder(folder.c_str());
        // Asked three times over, as a scene that loops would.
        std::string text = "file out\nint i\nWhile ( i < 3 ) {\nout ( \"" + std::string(c.path) +
                           "\" )\nfile_print_int ( out, 7 )\ninc_i ( i )\n}\n";
        Script* s = Load(text);
        ASSERT_TRUE(s);
        Run(s);
        Destroy(s);
        if (c.context)
        {
            ASSERT_EQ(ErrorLogCount(), 1);
            EXPECT_STREQ(ErrorLogContext(0), c.context);
            EXPECT_STREQ(ErrorLogMessage(0), c.path);
        }
        else
            EXPECT_EQ(ErrorLogCount(), 0);
        if (c.written)
        {
            // The file is assigned on each of the three passes and starts empty each time, so one
            // line is left, not three.
            EXPECT_EQ(ReadFile(folder + "/" + c.written), "7\n");
        }
    }
    EXPECT_EQ(ReadFile(work / "Main/Data/menu_main.ini"), "[main]\nkeep=1\n");
    EXPECT_EQ(ReadFile(work / "home/Save/player.ini"), "[walk]\nstatus=2\n");
    EXPECT_FALSE(FileExists(work / "game.cfg"));
    EXPECT_FALSE(FileExists(work / "home/Scripts/other"));

    // Without a folder (no player's folder) nothing is written anywhere.
    ErrorLogClear();
    // With no folder set there is nothing to resolve a path against, so even a plain name must be
    // refused and must not land in the work folder.
    ScriptFileSetFolder(nullptr);
    Script* s = Load("file out ( \"stray.txt\" )\nfile_print_int ( out, 1 )\n");
    ASSERT_TRUE(s);
    Run(s);
    Destroy(s);
    ASSERT_EQ(ErrorLogCount(), 1);
    EXPECT_STREQ(ErrorLogContext(0), "Script File Has No Folder");
    EXPECT_FALSE(FileExists(work / "stray.txt"));
}

TEST_F(ScriptCoreTest, AScenesWritesStopAtTheCap)
{
    TempDir work(true);
    const std::string folder = work / "Scripts/loud";
    ScriptFileSetFolder(folder.c_str());
    // A line of about 1,000 bytes written 2,000 times: about twice the cap.
    Script* s = Load("file out ( \"log.txt\" )\nstring line ( \"" + std::string(999, 'x') +
                     "\" )\nint i\nWhile ( i < 2000 ) {\nfile_print_string ( out, line )\n"
                     "inc_i ( i )\n}\n");
    ASSERT_TRUE(s);
    Run(s, 1000000);
    Destroy(s);
    const size_t line = 1012; // "string line=", the text and its line feed
    // The division drops the remainder: a line that would pass the cap is left out whole, not cut.
    // The script prints 2000 x 1012 = 2,024,000 bytes, so the cap must stay below that for this
    // test to reach it.
    const size_t lines = SCRIPT_FILE_CAP / line;
    EXPECT_EQ(ReadFile(folder + "/log.txt").size(), lines * line) << "whole lines up to the cap";
    EXPECT_EQ(ScriptFileWritten(), lines * line);
    // Hundreds of prints are refused after the cap is reached, but they make one entry between
    // them, under the name of the file.
    ASSERT_EQ(ErrorLogCount(), 1);
    EXPECT_STREQ(ErrorLogContext(0), "Script Files Over Their Cap");
    EXPECT_STREQ(ErrorLogMessage(0), "log.txt");

    // More files than the folder may hold: the ones past it are not made. Files already there
    // may be written again.
    ErrorLogClear();
    // Setting the folder again starts a new byte count, otherwise the writes below would still be
    // over the cap. The files already in the folder still count towards the number it may hold.
    ScriptFileSetFolder(folder.c_str());
    std::string many = "file out\n";
    for (int i = 0; i < SCRIPT_FILE_MAX_FILES + 3; i++)
        many += "out ( \"f" + std::to_string(i) + ".txt\" )\nfile_print_int ( out, 1 )\n";
    // This comes after the folder is full, and must still work because log.txt is already there
    // and adds no new file.
    many += "out ( \"log.txt\" )\nfile_print_int ( out, 2 )\n";
    s = Load(many);
    ASSERT_TRUE(s);
    Run(s);
    Destroy(s);
    int made = 0;
    for (int i = 0; i < SCRIPT_FILE_MAX_FILES + 3; i++)
        made += FileExists(folder + "/f" + std::to_string(i) + ".txt");
    // log.txt takes one place, so of the SCRIPT_FILE_MAX_FILES + 3 new names all but the last four
    // are made. Those four are the four errors counted below.
    EXPECT_EQ(made, SCRIPT_FILE_MAX_FILES - 1) << "log.txt is one of them";
    EXPECT_EQ(ReadFile(folder + "/log.txt"), "2\n");
    EXPECT_EQ(ErrorLogCount(), 4); // each refused name once
    EXPECT_STREQ(ErrorLogContext(0), "Script Files Over Their Cap");

    // The next load of the level may write again.
    ErrorLogClear();
    ScriptFileSetFolder(folder.c_str());
    s = Load("file out ( \"log.txt\" )\nfile_print_int ( out, 3 )\n");
    ASSERT_TRUE(s);
    Run(s);
    Destroy(s);
    EXPECT_EQ(ReadFile(folder + "/log.txt"), "3\n");
    EXPECT_EQ(ErrorLogCount(), 0);
}
