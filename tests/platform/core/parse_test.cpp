/*
 * Checks the small text scanners in two forms, one moving a char pointer and one reading a FILE
 * stream. Each case compares the stored text, the result code and what is left to read, since
 * callers chain these calls on one cursor. The two forms differ in how they count the buffer and
 * in what happens to the character that does not fit. The ParseFile fixture owns the temporary
 * file and the open stream.
 */
#include "platform/core/parse.h"
#include "support/testing.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The result is the character that ended the word, or 0 when the text ended or the buffer was
// full.
struct ReadWordCase
{
    const char* text;
    char delim;
    const char* word;
    char result;
    const char* rest; // where the cursor stands afterwards
};

TEST(ParseReadWord, StoppingRules)
{
    // Leading blanks are skipped. After the word, blanks are skipped up to the delimiter, which is
    // consumed and returned. If another word comes first, its first letter is consumed and
    // returned instead: "my key=v" gives 'k' and leaves "ey=v". With delimiter 0 the blank itself
    // is returned. A delimiter at the very start belongs to the word, so "=5" is read whole.
    const ReadWordCase cases[] = {
        {"  key = value", '=', "key", '=', " value"},
        {"my key=v", '=', "my", 'k', "ey=v"},
        {"=5", '=', "=5", 0, ""},
        {"key=value", '=', "key", '=', "value"},
        {"word next", 0, "word", ' ', "next"},
        {"   ", '=', "", 0, ""},
        {"", '=', "", 0, ""},
        {"a\tb", ' ', "a", 'b', ""},
    };
    for (const auto& c : cases)
    {
        const char* cursor = c.text;
        char word[64];
        char r = ParseReadWord(&cursor, word, 63, c.delim);
        EXPECT_STREQ(word, c.word) << c.text;
        EXPECT_EQ(r, c.result) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
}

TEST(ParseReadWord, StopsAtTheBufferLength)
{
    const char* cursor = "abcdefgh";
    char word[5];
    // The length leaves out the terminator, so 4 needs five bytes. A full buffer returns 0 just as
    // the end of the text does; only the cursor tells them apart.
    EXPECT_EQ(ParseReadWord(&cursor, word, 4, ' '), 0);
    EXPECT_EQ(std::string(word, 4), "abcd");
    EXPECT_STREQ(cursor, "efgh");
}

// The user pointer is the vector of the test. push_back copies the piece, so it need not outlive
// the callback.
static void Collect(const char* piece, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(piece);
}

TEST(ParseForEachToken, SplitsAtEverySeparatorAfterLeadingBlanks)
{
    std::vector<std::string> pieces;
    // The first character after the blanks must be the separator, or no piece is reported at all,
    // as with "x -a". Blanks after a piece stay in it, hence "a ".
    ParseForEachToken("  -a -b", '-', Collect, &pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a ", "b"}));
    pieces.clear();
    ParseForEachToken("x -a", '-', Collect, &pieces);
    EXPECT_TRUE(pieces.empty());
    ParseForEachToken("", '-', Collect, &pieces);
    EXPECT_TRUE(pieces.empty());
}

TEST(ParseReadUntil, ResultsAtDelimiterEndAndOverflow)
{
    // The codes are 2 at the delimiter, 0 at the end of the text and 3 when the buffer is full.
    // Here the size includes the terminator: 4 stores "abc", and the 'd' that did not fit is
    // consumed, so the cursor stands at "efghij;".
    char out[16];
    const char* cursor = "[graphics]\nx";
    EXPECT_EQ(ParseReadUntil(&cursor, out, 16, '[', ']'), 2);
    EXPECT_STREQ(out, "graphics");
    cursor = "abc";
    EXPECT_EQ(ParseReadUntil(&cursor, out, 16, 0, ';'), 0);
    EXPECT_STREQ(out, "abc");
    cursor = "abcdefghij;";
    EXPECT_EQ(ParseReadUntil(&cursor, out, 4, 0, ';'), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_STREQ(cursor, "efghij;");
}

TEST(ParseReadWord, AlwaysTerminatesAFullWord)
{
    const char* cursor = "abcdefgh";
    char word[5];
    memset(word, 'x', sizeof word);
    ParseReadWord(&cursor, word, 4, ' ');
    EXPECT_STREQ(word, "abcd");
}

TEST(ParseCountUntil, CountsWithoutMoving)
{
    // With a start character, counting begins after it; with 0 it begins at once. A delimiter met
    // before the start character ends the search with result 2 and count 0, as in "x}{ab}".
    struct Case
    {
        const char* text;
        char start, delim;
        int result, count;
    } cases[] = {
        {"abc\ndef", 0, '\n', 2, 3}, {"\nx", 0, '\n', 2, 0},     {"abc", 0, '\n', 0, 3},
        {"x{ab}", '{', '}', 2, 2},   {"x}{ab}", '{', '}', 2, 0}, {"x{ab", '{', '}', 0, 2},
        {"", 0, ';', 0, 0},
    };
    for (const auto& c : cases)
    {
        int count = -1;
        EXPECT_EQ(ParseCountUntil(c.text, &count, c.start, c.delim), c.result) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

// The file versions read from a real file, as the loaders do.
class ParseFile : public ::testing::Test
{
protected:
    // Open does not close the stream before it, so a test must call fclose first when it opens a
    // second text.
    FILE* Open(const std::string& text)
    {
        std::string path = dir / "f.txt";
        WriteFile(path, text);
        f = fopen(path.c_str(), "rb");
        return f;
    }
    // Reads through the same stream and so uses up the rest of the file. The int holds EOF apart
    // from every byte value.
    std::string Rest()
    {
        std::string s;
        for (int c; (c = getc(f)) != EOF;) s += (char)c;
        return s;
    }
    void TearDown() override
    {
        // The pointer must be null or still open here; a test that closes its last stream has to
        // clear f, or it would be closed twice.
        if (f) fclose(f);
    }
    TempDir dir;
    FILE* f = nullptr;
};

TEST_F(ParseFile, ReadWordStopsLikeTheTextVersion)
{
    struct Case
    {
        const char* text;
        char stop;
        int len;
        const char* word;
        char result;
        const char* rest;
    } cases[] = {
        {"  key = value", '=', 60, "key", '=', " value"},
        {"my key=v", '=', 60, "my", 'k', "ey=v"},
        {"token next", 0, 60, "token", ' ', "next"},
        {"\t\nend", 0, 60, "end", 0, ""}, // cut by the end of the file: no stray end mark stored
        {"   ", 0, 60, "", 0, ""},
        {"abcdefgh ", 0, 4, "abcd", 0, "efgh "},
    };
    for (const auto& c : cases)
    {
        Open(c.text);
        char word[61];
        memset(word, 'x', sizeof word);
        EXPECT_EQ(ParseFileReadWord(f, word, c.len, c.stop), c.result) << c.text;
        EXPECT_STREQ(word, c.word) << c.text;
        EXPECT_EQ(Rest(), c.rest) << c.text;
        fclose(f);
        f = nullptr;
    }
}

TEST_F(ParseFile, ReadUntilStoresUpToLenAndTerminates)
{
    Open("{ab}rest");
    char out[8];
    memset(out, 'x', sizeof out);
    // Unlike the text version, the length leaves out the terminator. Two characters fill it, and
    // the '}' right behind them is still consumed and reported as 2.
    EXPECT_EQ(ParseFileReadUntil(f, out, 2, '{', '}'), 2);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(Rest(), "rest");
    fclose(f);

    Open("abcdef;");
    memset(out, 'x', sizeof out);
    EXPECT_EQ(ParseFileReadUntil(f, out, 3, 0, ';'), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(Rest(), "def;"); // nothing is lost: the rest waits for the next read
    fclose(f);

    Open("abc");
    EXPECT_EQ(ParseFileReadUntil(f, out, 7, 0, ';'), 0);
    EXPECT_STREQ(out, "abc");
    fclose(f);

    Open("x}ab");
    EXPECT_EQ(ParseFileReadUntil(f, out, 7, '{', '}'), 2);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Rest(), "ab");
}

TEST_F(ParseFile, CountUntilRestoresThePositionEvenAtTheEnd)
{
    Open("line one\nlast");
    int count;
    // The count can be passed straight on as the length of the next read, since neither includes
    // the terminator. The second count runs into the end of the file and must still put the
    // position back, so that "last" can be read.
    EXPECT_EQ(ParseFileCountUntil(f, &count, 0, '\n'), 2);
    EXPECT_EQ(count, 8);
    char line[16];
    EXPECT_EQ(ParseFileReadUntil(f, line, count, 0, '\n'), 2);
    EXPECT_STREQ(line, "line one");
    EXPECT_EQ(ParseFileCountUntil(f, &count, 0, '\n'), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Rest(), "last");
}

TEST_F(ParseFile, SkipTo)
{
    Open("  \n;x");
    // With the last argument 1 only blanks, line feeds among them, may come before the target. Any
    // other character stops the skip with 0 and is consumed: "  a;x" leaves ";x".
    EXPECT_EQ(ParseFileSkipTo(f, ';', 1), 1);
    EXPECT_EQ(Rest(), "x");
    fclose(f);
    Open("  a;x");
    EXPECT_EQ(ParseFileSkipTo(f, ';', 1), 0);
    EXPECT_EQ(Rest(), ";x");
    fclose(f);
    Open("abc");
    EXPECT_EQ(ParseFileSkipTo(f, ';', 0), 0);
    // The stream is already at its end here, and with target 0 reaching the end counts as success.
    EXPECT_EQ(ParseFileSkipTo(f, 0, 0), 1);
}
