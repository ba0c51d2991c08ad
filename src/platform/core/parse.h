// Tokenisers over a text in memory and over an open file. The file formats of
// the game (INI files, scripts, material files, map entities, the stage list)
// are defined by their exact stopping rules. Blank means space, tab or line
// feed (not CR). The cursor versions advance the caller's character pointer
// past what they consume; the file versions consume from the file.
// Word and file readers take len as the most characters stored: their buffer
// holds len + 1, is cleared first and always ends with a NUL.
#pragma once
#include <cstdio>

// Consumes up to and including c; with blanksOnly any other non-blank ends it with 0.
int ParseSkipTo(const char** cursor, char c, int blanksOnly);
// Reads up to delim into out (at most len - 1 characters): 2 at delim, 0 at the end, 3 when more
// follows.
int ParseReadUntil(const char** cursor, char* out, int len, char start, char delim);
// Counts what ParseReadUntil would read (no limit, nothing moved): 2 at delim, 0 at the end.
int ParseCountUntil(const char* text, int* count, char start, char delim);
// Reads one word (at most len characters); returns what ended it (see the INI and command-line
// readers).
char ParseReadWord(const char** cursor, char* out, int len, char delim);
// Calls back with every piece between separators; nothing unless only blanks precede the first.
int ParseForEachToken(const char* text, char sep, void (*callback)(const char* piece, void* user),
                      void* user);

// ParseSkipTo reading from a file; the end of the file gives 0.
int ParseFileSkipTo(FILE* file, char c, int blanksOnly);
// ParseReadUntil reading from a file, storing up to len characters: 2 at delim, 0 at the end, 3
// when more follows.
int ParseFileReadUntil(FILE* file, char* out, int len, char start, char delim);
// ParseCountUntil over the rest of a file; the file position is restored in every case.
int ParseFileCountUntil(FILE* file, int* count, char start, char delim);
// ParseReadWord reading from a file with stop as the delimiter; the end of the file gives 0.
char ParseFileReadWord(FILE* file, char* out, int len, char stop);

inline bool ParseIsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n';
}
