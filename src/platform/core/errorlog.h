// The error log: (context, message) pairs gathered while the game runs and
// written to "error.txt" at exit, one "<context>: message" line each. Past
// ERRORLOG_MAX_ENTRIES entries are only counted, and one last line tells how many.
// A text longer than ERRORLOG_MAX_TEXT bytes (a path a scene made up, say) is cut
// there and ends in ERRORLOG_CUT_MARK, so the whole log stays within a known size.
#pragma once

#define ERRORLOG_MAX_ENTRIES 10000
#define ERRORLOG_MAX_TEXT 512
#define ERRORLOG_CUT_MARK "..."

void ErrorLogAdd(const char* context, const char* message); // appends copies of both texts
void ErrorLogWrite(const char* path); // writes every entry; nothing when empty
int ErrorLogCount();                  // entries kept so far
const char* ErrorLogContext(int i);   // entry i's context, or null
const char* ErrorLogMessage(int i);   // entry i's message, or null
void ErrorLogClear();                 // drops every entry (tests)
