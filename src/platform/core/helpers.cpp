#include "platform/core/helpers.h"
#include "sys/files/files.h"

int FileReadAll(const char* path, std::string& out)
{
    FILE* f = SysFileOpen(path, "rb");
    if (!f) return 0;
    out.clear();
    // Read in one go at the size the file has now; anything it grew by since follows.
    long size = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    if (size > 0 && fseek(f, 0, SEEK_SET) == 0)
    {
        out.resize((size_t)size);
        out.resize(fread(out.data(), 1, (size_t)size, f));
    }
    else
        rewind(f);
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok ? 1 : 0;
}

float RandRangeF(float a, float b)
{
    return a + (float)(SysRand() & 0x7FFF) * 3.0518509e-05f * (b - a);
}

int RandomInt(int lo, int hi)
{
    if (hi < lo) return hi; // an empty range would divide by zero
    int64_t span = (int64_t)hi - lo + 1;
    return (int)(hi - SysRand() % span);
}

void FlagsSet(uint32_t* flags, uint32_t mask, bool on)
{
    if (on)
        *flags |= mask;
    else
        *flags &= ~mask;
}
