#include "platform/core/errorlog.h"

#include "sys/files/files.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

static std::vector<std::pair<std::string, std::string>> s_log;
static unsigned long s_leftOut; // entries past the limit, only counted

// The text as kept: at most ERRORLOG_MAX_TEXT bytes, a longer one cut (never inside a
// UTF-8 character) and marked. Only the bytes kept are read.
static std::string _ErrorLogText(const char* text)
{
    if (!text) return std::string();
    size_t len = strnlen(text, ERRORLOG_MAX_TEXT + 1);
    if (len <= ERRORLOG_MAX_TEXT) return std::string(text, len);
    size_t keep = ERRORLOG_MAX_TEXT - (sizeof ERRORLOG_CUT_MARK - 1);
    while (keep > 0 && ((unsigned char)text[keep] & 0xC0) == 0x80) --keep;
    return std::string(text, keep) + ERRORLOG_CUT_MARK;
}

void ErrorLogAdd(const char* context, const char* message)
{
    // An error repeated every frame must not grow the game for as long as it runs.
    if (s_log.size() >= ERRORLOG_MAX_ENTRIES)
    {
        s_leftOut++;
        return;
    }
    s_log.emplace_back(_ErrorLogText(context), _ErrorLogText(message));
}

void ErrorLogWrite(const char* path)
{
    if (s_log.empty()) return;
    FILE* f = SysFileOpen(path, "w");
    if (!f) return;
    for (const auto& e : s_log) fprintf(f, "<%s>: %s\n", e.first.c_str(), e.second.c_str());
    if (s_leftOut) fprintf(f, "<ErrorLog>: %lu more entries were left out\n", s_leftOut);
    fclose(f);
}

int ErrorLogCount()
{
    return (int)s_log.size();
}

const char* ErrorLogContext(int i)
{
    return i >= 0 && i < (int)s_log.size() ? s_log[i].first.c_str() : nullptr;
}

const char* ErrorLogMessage(int i)
{
    return i >= 0 && i < (int)s_log.size() ? s_log[i].second.c_str() : nullptr;
}

void ErrorLogClear()
{
    s_log.clear();
    s_leftOut = 0;
}
