// Compiled fixture levels for the game's tests: ".map" text compiled by the
// level compiler, saved into a fresh folder and loaded on the recording
// device (or on GL for the gl tests).
#pragma once
#include "gfx/level/qbsp/qbsp.h"
#include "mapc.h"
#include "support/engine.h"
#include "support/mapfixtures.h"
#include "support/testing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The compiled bytes of a map, compiled once per test program.
inline const std::vector<uint8_t>& CompiledMap(const std::string& map)
{
    static std::map<std::string, std::vector<uint8_t>> s_cache;
    auto it = s_cache.find(map);
    if (it != s_cache.end()) return it->second;
    std::vector<uint8_t> bytes;
    std::string log;
    MapCompileOptions o;
    o.lighting = false;
    EXPECT_EQ(1, MapCompile(map, o, &bytes, &log)) << log;
    return s_cache[map] = bytes;
}

// A level loaded for the life of the object, with graphics up around it. Images for its
// textures go into Dir() / "Main" before Load when a test wants them.
class CompiledLevel
{
public:
    explicit CompiledLevel(const TestGraphicsOptions& options = TestGraphicsOptions())
        : m_graphics(options)
    {
    }
    CompiledLevel(const std::string& map) : CompiledLevel() { Load(map); }
    ~CompiledLevel() { QBSPDestroy(&level); }
    CompiledLevel(const CompiledLevel&) = delete;
    CompiledLevel& operator=(const CompiledLevel&) = delete;

    QBSP* Load(const std::string& map, bool withTextures = false)
    {
        QBSPDestroy(&level);
        level = nullptr;
        const std::vector<uint8_t>& bytes = CompiledMap(map);
        std::string path = m_dir / "level.bsp";
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
        std::string folder = m_dir / "Main";
        level = QBSPLoad(path.c_str(), withTextures ? folder.c_str() : nullptr, nullptr, nullptr);
        EXPECT_NE(level, nullptr);
        return level;
    }
    const TempDir& Dir() const { return m_dir; }

    QBSP* level = nullptr;

private:
    TestGraphics m_graphics;
    TempDir m_dir;
};
