/*
 * Splits text into pieces at delimiter characters, for a string behind a caller's cursor and for
 * an open FILE read a character at a time. The functions that take a cursor walk a local copy and
 * store it back when they stop, so the next call continues from there. The int results tell what
 * ended a scan, while the word readers return the ending character itself, or 0. The file readers
 * that take a start character share one skipping helper.
 */
#include "platform/core/parse.h"

#include <cstring>

// With c zero nothing is consumed and the result is 1. The character that ends a blanksOnly scan
// is consumed too.
int ParseSkipTo(const char** cursor, char c, int blanksOnly)
{
    if (c == 0) return 1;
    const char* p = *cursor;
    int result = 0;
    while (*p)
    {
        char ch = *p++;
        if (ch == c)
        {
            result = 1;
            break;
        }
        if (blanksOnly && !ParseIsBlank(ch)) break;
    }
    *cursor = p;
    return result;
}

int ParseReadUntil(const char** cursor, char* out, int len, char start, char delim)
{
    if (len > 0) memset(out, 0, (size_t)len);
    const char* p = *cursor;
    if (start != 0)
    {
        for (;;)
        {
            if (!*p)
            {
                *cursor = p;
                return 0;
            }
            char ch = *p++;
            // start is tested before delim, so one quote character can serve as both: say "hi"
            // then reads as hi with result 2.
            if (ch == start) break;
            if (ch == delim)
            {
                *cursor = p;
                return 2;
            }
        }
    }
    int count = 0;
    for (;;)
    {
        if (!*p)
        {
            *cursor = p;
            return 0;
        }
        char ch = *p++;
        if (ch == delim)
        {
            *cursor = p;
            return 2;
        }
        // The last byte stays zero from the memset as the terminator. With len 4 and the text
        // abcdef, a, b and c are stored, d is consumed without being stored, and the result is 3.
        if (count < len - 1) out[count] = ch;
        if (++count >= len)
        {
            *cursor = p;
            return 3;
        }
    }
}

int ParseCountUntil(const char* text, int* count, char start, char delim)
{
    const char* p = text;
    *count = 0;
    if (start != 0)
    {
        for (;;)
        {
            if (!*p) return 0;
            char ch = *p++;
            if (ch == start) break;
            if (ch == delim) return 2;
        }
    }
    for (;; ++*count)
    {
        if (!*p) return 0;
        if (*p++ == delim) return 2;
    }
}

char ParseReadWord(const char** cursor, char* out, int len, char delim)
{
    if (len < 0) len = 0;
    memset(out, 0, (size_t)len + 1);
    const char* p = *cursor;
    if (!*p) return 0;
    while (*p && ParseIsBlank(*p)) ++p;
    if (!*p || len == 0)
    {
        *cursor = p;
        return 0;
    }
    int count = 0;
    out[count++] = *p++; // the first character is kept even when it is delim
    char result = 0;
    while (count < len)
    {
        if (!*p) break;
        char ch = *p++;
        if (ch == delim)
        {
            result = delim;
            break;
        }
        if (ParseIsBlank(ch))
        {
            if (delim == 0)
            {
                result = ch;
                break;
            }
            while (*p && ParseIsBlank(*p)) ++p;
            // With a delimiter set, blanks after the word are skipped and the next character is
            // consumed and returned, whatever it is. For '=', "name = x" returns '=' and leaves "
            // x", while "name x" returns 'x', which tells the caller that no delimiter followed.
            if (*p) result = *p++;
            break;
        }
        out[count++] = ch;
    }
    *cursor = p;
    return result;
}

int ParseForEachToken(const char* text, char sep, void (*callback)(const char* piece, void* user),
                      void* user)
{
    const char* cursor = text;
    if (!ParseSkipTo(&cursor, sep, 1)) return 1;
    char piece[256];
    // For '/', the text "/a//b" gives a, an empty piece and b; a separator at the very end adds no
    // piece. The buffer is reused, so a callback must copy what it keeps.
    while (*cursor)
    {
        ParseReadUntil(&cursor, piece, 255, 0, sep);
        if (callback) callback(piece, user);
    }
    return 1;
}

// The file versions see the end of the file before each read, so nothing of it
// is ever stored: a word cut by the end keeps only its own characters.

int ParseFileSkipTo(FILE* file, char c, int blanksOnly)
{
    if (c == 0) return 1;
    for (;;)
    {
        int ch = getc(file);
        if (ch == EOF) return 0;
        // getc returns bytes as 0 to 255, so c is cast to match; a negative char would otherwise
        // never compare equal.
        if (ch == (unsigned char)c) return 1;
        if (blanksOnly && !ParseIsBlank(ch)) return 0;
    }
}

// Consumes up to and including start; 1 found, 2 delim came first, 0 the end.
static int _ParseFileSkipStart(FILE* file, char start, char delim)
{
    for (;;)
    {
        int ch = getc(file);
        if (ch == EOF) return 0;
        if (ch == (unsigned char)start) return 1;
        if (ch == (unsigned char)delim) return 2;
    }
}

int ParseFileReadUntil(FILE* file, char* out, int len, char start, char delim)
{
    if (len < 0) len = 0;
    memset(out, 0, (size_t)len + 1);
    if (start != 0)
    {
        int r = _ParseFileSkipStart(file, start, delim);
        if (r != 1) return r;
    }
    int count = 0;
    for (;;)
    {
        int ch = getc(file);
        if (ch == EOF) return 0;
        if (ch == (unsigned char)delim) return 2;
        // Tested after delim, so a field of exactly len characters that delim follows still gives
        // 2. With len 3, "abc," gives 2 and "abcd" gives 3.
        if (count == len)
        {
            ungetc(ch, file); // the rest stays for the next read
            return 3;
        }
        out[count++] = (char)ch;
    }
}

int ParseFileCountUntil(FILE* file, int* count, char start, char delim)
{
    *count = 0;
    fpos_t mark;
    if (fgetpos(file, &mark) != 0) return 0;
    // 1 means that counting may begin, either because start was found or because none was asked
    // for.
    int result = 1;
    if (start != 0) result = _ParseFileSkipStart(file, start, delim);
    if (result == 1)
    {
        for (;;)
        {
            int ch = getc(file);
            if (ch == EOF)
            {
                result = 0;
                break;
            }
            if (ch == (unsigned char)delim)
            {
                result = 2;
                break;
            }
            ++*count;
        }
    }
    fsetpos(file, &mark); // also clears the end-of-file mark
    return result;
}

char ParseFileReadWord(FILE* file, char* out, int len, char stop)
{
    if (len < 0) len = 0;
    memset(out, 0, (size_t)len + 1);
    int ch;
    do ch = getc(file);
    while (ch != EOF && ParseIsBlank(ch));
    if (ch == EOF || len == 0) return 0;
    int count = 0;
    out[count++] = (char)ch; // the first character is kept even when it is stop
    while (count < len)
    {
        ch = getc(file);
        if (ch == EOF) return 0;
        if (ch == (unsigned char)stop) return stop;
        if (ParseIsBlank(ch))
        {
            if (stop == 0) return (char)ch;
            do ch = getc(file);
            while (ch != EOF && ParseIsBlank(ch));
            // The character after the blanks is consumed even when it is not stop, so the caller
            // has to use the returned value.
            return ch == EOF ? 0 : (char)ch;
        }
        out[count++] = (char)ch;
    }
    return 0;
}
