/*
 * Thin file, random number and bit flag helpers over the system layer.
 */
#include "platform/core/helpers.h"
#include "sys/files/files.h"

int FileReadAll(const char* path, std::string& out)
{
    return SysFileReadAll(path, out);
}

float RandRangeF(float a, float b)
{
    return a + (float)(SysRand() & 0x7FFF) * 3.0518509e-05f * (b - a);
}

int RandomInt(int lo, int hi)
{
    if (hi < lo) return hi; // an empty range would divide by zero
    // Widened first, since the full int range overflows 32 bits. For 2..5, remainders 0..3 give
    // 5..2.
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
