/*
 * Gives tests real files, a real environment and a clock they can step by hand. The classes here
 * change something that belongs to the whole process (working directory, HOME, time source, alarm)
 * in the constructor and put it back in the destructor, so their lifetimes should nest. Fake time
 * sits in one static value shared by all FakeClock objects. The sound and picture makers build
 * their bytes in memory; the sound goes to disk through WriteFile, while the picture is returned
 * to the caller.
 */
#include "support/testing.h"

#include "sys/clock/clock.h"

#include <cmath>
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
    // When mkdtemp fails the path is /tmp itself, which is why the destructor compares with it
    // before deleting.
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
    // Step out first, so that the process is not left standing in a removed folder.
    if (!m_oldCwd.empty() && chdir(m_oldCwd.c_str()) != 0) perror("chdir");
    std::error_code ec;
    if (m_path != "/tmp") fs::remove_all(m_path, ec);
}

bool WriteFile(const std::string& path, const std::string& text)
{
    // Collects a folder error without throwing; the failed open below then reports it.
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

bool FileExists(const std::string& path)
{
    return fs::exists(path);
}

FakeHome::FakeHome(const std::string& home)
{
    const char* h = getenv("HOME");
    // Kept apart from the value, so an unset HOME is unset again and not left empty.
    m_had = h != nullptr;
    m_saved = h ? h : "";
    std::error_code ec;
    fs::create_directories(home, ec);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
}

FakeHome::~FakeHome()
{
    if (m_had)
        setenv("HOME", m_saved.c_str(), 1);
    else
        unsetenv("HOME");
}

static uint64_t s_fakeNs;
static uint64_t _FakeNow()
{
    return s_fakeNs;
}

FakeClock::FakeClock(uint64_t startMs)
{
    // Set before the source goes in, so the first reading is already startMs: 1000000 ms is 10^12
    // ns.
    s_fakeNs = startMs * 1000000ull;
    SysClockSetSource(_FakeNow);
}

FakeClock::~FakeClock()
{
    SysClockSetSource(nullptr);
}

HangGuard::HangGuard(unsigned seconds)
{
    alarm(seconds);
}

HangGuard::~HangGuard()
{
    alarm(0);
}

void FakeClock::AdvanceMs(double ms)
{
    s_fakeNs += (uint64_t)(ms * 1000000.0);
}

void FakeClock::SetMs(double ms)
{
    s_fakeNs = (uint64_t)(ms * 1000000.0);
}

static void _PutLE(std::string& out, uint32_t v, int bytes)
{
    // Lowest byte first: 0x0102 in two bytes gives 02 01.
    for (int i = 0; i < bytes; ++i) out += (char)((v >> (8 * i)) & 0xFF);
}

bool WriteSineWav(const std::string& path, double seconds, double hz, int rate, int channels,
                  double amplitude)
{
    uint32_t frames = (uint32_t)(seconds * rate);
    uint32_t dataBytes = frames * (uint32_t)channels * 2;
    std::string wav = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header counts as 36.
    _PutLE(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    _PutLE(wav, 16, 4);
    _PutLE(wav, 1, 2); // PCM
    _PutLE(wav, (uint32_t)channels, 2);
    _PutLE(wav, (uint32_t)rate, 4);
    _PutLE(wav, (uint32_t)(rate * channels * 2), 4);
    _PutLE(wav, (uint32_t)(channels * 2), 2);
    _PutLE(wav, 16, 2);
    wav += "data";
    _PutLE(wav, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i)
    {
        double v = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
        int16_t s = (int16_t)std::lround(v * 32767.0);
        for (int c = 0; c < channels; ++c) _PutLE(wav, (uint16_t)s, 2);
    }
    return WriteFile(path, wav);
}

bool AssembleDemoRun(const std::string& folder)
{
    // The build assembles the demo's "Main" once; each test takes a copy of its own, which it
    // may change as it likes.
    const char* shared = getenv("KK_DEMO_RUN");
    if (!shared || !FileExists(std::string(shared) + "/made")) return false;
    std::error_code ec;
    // The copy has no overwrite option, so a file left from before would make it fail.
    fs::remove_all(fs::path(folder) / "Main", ec);
    fs::copy(fs::path(shared) / "Main", fs::path(folder) / "Main", fs::copy_options::recursive, ec);
    return !ec;
}

std::string TgaPicture(int w, int h, uint32_t argb, int bits, bool topDown)
{
    std::string t(18, '\0');
    t[2] = 2; // uncompressed true colour
    t[12] = (char)(w & 0xFF);
    t[13] = (char)(w >> 8);
    t[14] = (char)(h & 0xFF);
    t[15] = (char)(h >> 8);
    t[16] = (char)bits;
    t[17] = (char)((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0));
    // TGA order is blue, green, red, alpha: 0xFF102030 becomes 30 20 10 FF.
    std::string pixel = {(char)(argb & 0xFF), (char)((argb >> 8) & 0xFF),
                         (char)((argb >> 16) & 0xFF)};
    if (bits == 32) pixel += (char)(argb >> 24);
    t.reserve(t.size() + pixel.size() * (size_t)w * (size_t)h);
    for (int i = 0; i < w * h; ++i) t += pixel;
    return t;
}
