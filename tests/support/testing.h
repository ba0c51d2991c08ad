// Shared test helpers: temporary folders, small files and a fixed-step clock.
#pragma once
#include <cstdint>
#include <string>

// A fresh folder under /tmp, removed with everything in it at the end of the test.
// With enter set the test runs inside it (the game's working directory).
class TempDir
{
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& rel) const { return m_path + "/" + rel; }

private:
    std::string m_path;
    std::string m_oldCwd;
};

// Writes text to a file, making the folders on its way. Returns false on failure.
bool WriteFile(const std::string& path, const std::string& text);
// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The demo "Main" as make run assembles it, copied into the folder from the build's one
// assembly (KK_DEMO_RUN); false when there is none or the copy fails.
bool AssembleDemoRun(const std::string& folder);

// Points HOME at a folder (made when missing) for the object's life, with the
// XDG folder settings cleared, so the Documents folder is the test's own.
class FakeHome
{
public:
    explicit FakeHome(const std::string& home);
    ~FakeHome();

private:
    std::string m_saved;
    bool m_had;
};

// Ends the test process after seconds unless the object is gone by then: a test that could
// wait for ever (on a named pipe, say) fails instead of hanging.
class HangGuard
{
public:
    explicit HangGuard(unsigned seconds);
    ~HangGuard();
};

// Replaces the system time source for the life of the object; time stands
// still until advanced.
class FakeClock
{
public:
    explicit FakeClock(uint64_t startMs = 1000000);
    ~FakeClock();
    void AdvanceMs(double ms);
    void SetMs(double ms);
};

// A 16-bit PCM WAV file of a sine wave (every channel alike); false on failure.
bool WriteSineWav(const std::string& path, double seconds, double hz = 440.0, int rate = 22050,
                  int channels = 1, double amplitude = 0.5);
// An uncompressed TGA picture of w x h pixels all of one colour (0xAARRGGBB): 32 bits with an
// 8-bit alpha, or 24 bits without; rows bottom-up unless topDown.
std::string TgaPicture(int w, int h, uint32_t argb, int bits = 32, bool topDown = false);
