// The small readers the model files share: formatted text input and a
// bounds-checked little-endian byte reader.
#include "gfx/scene/scene_local.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the model readers expect little-endian");

static bool _IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int _SceneScan(const char** cursor, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const char* s = *cursor;
    int stored = 0;
    for (const char* f = fmt; *f; f++)
    {
        if (_IsSpace(*f))
        {
            while (_IsSpace(*s)) s++;
            continue;
        }
        if (*f != '%')
        {
            if (*s != *f) break;
            s++;
            continue;
        }
        f++;
        if (*f == 'c')
        {
            if (!*s) break;
            *va_arg(ap, char*) = *s++;
            stored++;
            continue;
        }
        while (_IsSpace(*s)) s++;
        if (*f == 'd')
        {
            // strtoll saturates where the runtime's %d would overflow.
            char* end;
            errno = 0;
            long long v = std::strtoll(s, &end, 10);
            if (end == s) break;
            s = end;
            *va_arg(ap, int64_t*) = (int64_t)v;
            stored++;
        }
        else if (*f == 'f')
        {
            // from_chars ignores the locale: the files always use a decimal point.
            const char* p = s;
            if (*p == '+') p++;
            float v = 0.0f;
            auto r = std::from_chars(p, p + std::strlen(p), v);
            if (r.ec == std::errc::invalid_argument || r.ptr == p) break;
            s = r.ptr;
            *va_arg(ap, float*) = v; // out of range: from_chars leaves v as it was
            stored++;
        }
        else
            break;
    }
    va_end(ap);
    *cursor = s;
    return stored;
}

void _ByteReader::Floats(float* out, int n)
{
    Take(out, sizeof(float) * (size_t)n);
}

void _ByteReader::Text(char* out, size_t field)
{
    // Names in the files need not be terminated inside their field.
    Take(out, field);
    out[field] = 0;
}
