#include "platform/core/parse.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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
    EXPECT_EQ(ParseReadWord(&cursor, word, 4, ' '), 0);
    EXPECT_EQ(std::string(word, 4), "abcd");
    EXPECT_STREQ(cursor, "efgh");
}

static void Collect(const char* piece, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(piece);
}

TEST(ParseForEachToken, SplitsAtEverySeparatorAfterLeadingBlanks)
{
    std::vector<std::string> pieces;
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
