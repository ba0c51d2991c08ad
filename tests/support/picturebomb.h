// A picture bomb: a valid grey PNG of side x side, black throughout, in about a thousandth of
// its pixels' bytes (65 KB for 8192 x 8192), as the shared levels that took the game's memory
// carried. Its comment makes it as long as a file needs to be for the header check to believe
// it. For the tests and the level-images benchmark.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

namespace picturebomb
{

struct Bits
{
    std::string out;
    uint32_t acc = 0;
    int count = 0;
    void Put(uint32_t value, int bits) // least significant bit first, as deflate packs fields
    {
        for (int i = 0; i < bits; i++)
        {
            acc |= ((value >> i) & 1u) << count;
            if (++count == 8) out += (char)acc, acc = 0, count = 0;
        }
    }
    void Code(uint32_t code, int bits) // a Huffman code, its first bit the most significant
    {
        for (int i = bits - 1; i >= 0; i--) Put((code >> i) & 1u, 1);
    }
    void Flush()
    {
        if (count) out += (char)acc, acc = 0, count = 0;
    }
};

inline uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes)
    {
        crc ^= c;
        for (int k = 0; k < 8; k++) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

inline std::string Be32(uint32_t v)
{
    return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

inline std::string Chunk(const char* type, const std::string& data)
{
    std::string body = type + data;
    return Be32((uint32_t)data.size()) + body + Be32(Crc32(body));
}

// A zlib stream of n zero bytes in one dynamic block whose codes know three symbols: a zero
// byte (2 bits), the end (2 bits) and a copy of 258 bytes from 1 back (1 bit, and 1 bit of
// distance): 2 bits for every 258 bytes, the best deflate does.
inline std::string ZerosZlib(uint64_t n)
{
    Bits b;
    b.Put(1, 1);  // the last block
    b.Put(2, 2);  // dynamic codes
    b.Put(29, 5); // 286 literal and length codes
    b.Put(1, 5);  // 2 distance codes
    b.Put(14, 4); // 18 code length codes, in their fixed order
    static const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (int sym : order) b.Put(sym == 18 ? 1 : sym == 1 || sym == 2 ? 2 : 0, 3);
    // Code lengths' codes: 18 "0", 1 "10", 2 "11".
    auto length = [&](int len) { len == 1 ? b.Code(2, 2) : b.Code(3, 2); };
    auto zeros = [&](int count)
    {
        for (; count > 0; count -= std::min(count, 138))
        {
            b.Code(0, 1);
            b.Put((uint32_t)std::min(count, 138) - 11, 7);
        }
    };
    length(2); // the zero byte
    zeros(255);
    length(2); // the end
    zeros(28);
    length(1); // the copy of 258
    length(1); // distances 1 and 2
    length(1);
    // Literal and length codes: 285 "0", the zero byte "10", the end "11"; distance 1 "0".
    b.Code(2, 2);
    uint64_t left = n - 1;
    for (; left >= 258; left -= 258) b.Code(0, 1), b.Code(0, 1);
    for (; left > 0; left--) b.Code(2, 2);
    b.Code(3, 2);
    b.Flush();
    uint32_t adler = (uint32_t)(n % 65521) << 16 | 1u;
    return std::string("\x78\x01", 2) + b.out + Be32(adler);
}

// A grey PNG of side x side, every pixel black, with a comment that makes it as long as a
// file needs to be for the header check to believe it (a little under 1024 pixels a byte), as
// the 65,596-byte file of 8192 x 8192 that the shared levels carried was.
inline std::string BombPng(int side)
{
    std::string ihdr = Be32((uint32_t)side) + Be32((uint32_t)side) + std::string("\x08\0\0\0\0", 5);
    std::string zlib = ZerosZlib((uint64_t)side * (side + 1)); // a filter byte a row
    std::string head = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr);
    std::string tail = Chunk("IDAT", zlib) + Chunk("IEND", "");
    size_t want = (size_t)((uint64_t)side * side / 1023 + 1), text = 12 + 8;
    std::string comment = "Comment";
    comment += '\0';
    if (head.size() + tail.size() + text < want)
        comment.append(want - head.size() - tail.size() - text, ' ');
    return head + Chunk("tEXt", comment) + tail;
}

} // namespace picturebomb

using picturebomb::BombPng;
