// A World for the game's tests: graphics on the recording device, the test
// inside a fresh folder that holds "Main", compiled fixture maps written into
// "Main\Maps" and the World made current for the test's life.
#pragma once
#include "../game_levels.h"
#include "game/entity/entity.h"
#include "game/flow/flow.h"
#include "game/world/mapentity.h"
#include "game/world/world.h"
#include "platform/core/errorlog.h"
#include "script/script.h"

#include <string>
#include <vector>

class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ErrorLogClear();
        ASSERT_EQ(1, ScriptInit());
        FrameDelta = 10;
        world = new World();
        CurrentWorld = world;
    }
    void TearDown() override
    {
        delete world;
        EXPECT_EQ(nullptr, CurrentWorld);
        TransitionSet(nullptr);
        ScriptShutdown();
        ErrorLogClear();
    }
    // Writes the compiled map as "Main/Maps/<name>"; the path the game loads it by.
    std::string Map(const char* name, const std::string& text)
    {
        const std::vector<uint8_t>& bytes = CompiledMap(text);
        WriteFile(dir / (std::string("Main/Maps/") + name),
                  std::string(bytes.begin(), bytes.end()));
        return std::string("Main\\Maps\\") + name;
    }
    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < ErrorLogCount(); ++i)
            lines.push_back(std::string(ErrorLogContext(i)) + ": " + ErrorLogMessage(i));
        return lines;
    }

    FakeClock clock;
    TestGraphics graphics;
    TempDir dir{true};
    World* world = nullptr;
};

// An Info_Null block at map position (x, y, z).
inline std::string TargetBlock(const char* name, const char* origin)
{
    return MapEntityText(MapKey("classname", "Info_Null") + MapKey("targetname", name) +
                         MapKey("origin", origin));
}
