// Tokenisers over a text in memory. The file formats of the game (INI files,
// scripts, material files, map entities, the stage list) are defined by
// their exact stopping rules. Blank means space, tab or line feed (not CR).
// The cursor versions advance the caller's character pointer past what they consume.
#pragma once

// Consumes up to and including c; with blanksOnly any other non-blank ends it with 0.
int ParseSkipTo(const char** cursor, char c, int blanksOnly);
// Reads up to delim into out (at most len - 1 characters): 2 at delim, 0 at the end, 3 when more follows.
int ParseReadUntil(const char** cursor, char* out, int len, char start, char delim);
// Reads one word; returns what ended it (see the INI and command-line readers).
char ParseReadWord(const char** cursor, char* out, int len, char delim);
// Calls back with every piece between separators; nothing unless only blanks precede the first.
int ParseForEachToken(const char* text, char sep, void (*callback)(const char* piece, void* user),
                      void* user);
inline bool ParseIsBlank(int c) { return c == ' ' || c == '\t' || c == '\n'; }
