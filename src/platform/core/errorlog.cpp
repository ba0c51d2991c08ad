#include "platform/core/errorlog.h"

#include "sys/files/files.h"

#include <string>
#include <utility>
#include <vector>

static std::vector<std::pair<std::string, std::string>> s_log;
static unsigned long s_leftOut; // entries past the limit, only counted

void ErrorLogAdd(const char* context, const char* message)
{
    // An error repeated every frame must not grow the game for as long as it runs.
    if (s_log.size() >= ERRORLOG_MAX_ENTRIES)
    {
        s_leftOut++;
        return;
    }
    s_log.emplace_back(context ? context : "", message ? message : "");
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
