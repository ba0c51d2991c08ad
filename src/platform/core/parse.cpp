#include "platform/core/parse.h"

#include <cstring>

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
        if (count < len - 1) out[count] = ch;
        if (++count >= len)
        {
            *cursor = p;
            return 3;
        }
    }
}

char ParseReadWord(const char** cursor, char* out, int len, char delim)
{
    if (len > 0) memset(out, 0, (size_t)len);
    const char* p = *cursor;
    if (!*p) return 0;
    while (*p && ParseIsBlank(*p))
        ++p;
    if (!*p || len <= 0)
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
            while (*p && ParseIsBlank(*p))
                ++p;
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
    while (*cursor)
    {
        ParseReadUntil(&cursor, piece, 255, 0, sep);
        if (callback) callback(piece, user);
    }
    return 1;
}
