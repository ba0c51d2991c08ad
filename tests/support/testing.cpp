#include "support/testing.h"

#include "sys/clock/clock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir(bool enter)
{
    char tmpl[] = "/tmp/kktest.XXXXXX";
    const char* p = mkdtemp(tmpl);
    m_path = p ? p : "/tmp";
    if (enter)
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) m_oldCwd = cwd;
        if (chdir(m_path.c_str()) != 0) perror("chdir");
    }
}

TempDir::~TempDir()
{
    if (!m_oldCwd.empty() && chdir(m_oldCwd.c_str()) != 0) perror("chdir");
    std::error_code ec;
    if (m_path != "/tmp") fs::remove_all(m_path, ec);
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    f << text;
    return (bool)f;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool FileExists(const std::string& path) { return fs::exists(path); }

static uint64_t s_fakeNs;
static uint64_t _FakeNow() { return s_fakeNs; }

FakeClock::FakeClock(uint64_t startMs)
{
    s_fakeNs = startMs * 1000000ull;
    SysClockSetSource(_FakeNow);
}

FakeClock::~FakeClock() { SysClockSetSource(nullptr); }

void FakeClock::AdvanceMs(double ms) { s_fakeNs += (uint64_t)(ms * 1000000.0); }

void FakeClock::SetMs(double ms) { s_fakeNs = (uint64_t)(ms * 1000000.0); }
