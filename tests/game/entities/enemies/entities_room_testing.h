// A compiled room for looking at enemies on GL in the running game: grass in
// rock walls under a rock ceiling, one light above the middle and a KivKivTug,
// with the demo's data, started as a level of the shell ("-map"). A test adds
// its own entities to the room's text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../game_levels.h"
#include "../entities_testing.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/mapfixtures.h"

// The room, x 0..768, y 0..512, 256 high, with the Tug at `tug` and the test's entities.
inline std::string RockRoom(const char* tug, const std::string& entities)
{
    const char* rock = "Textures/Demo/rock";
    std::string world = MapBrushBox(-16, -16, -16, 784, 528, 0, "Textures/Demo/grass") +
                        MapBrushBox(-16, -16, 256, 784, 528, 272, rock) +
                        MapBrushBox(-16, -16, 0, 0, 528, 256, rock) +
                        MapBrushBox(768, -16, 0, 784, 528, 256, rock) +
                        MapBrushBox(0, -16, 0, 768, 0, 256, rock) +
                        MapBrushBox(0, 512, 0, 768, 528, 256, rock);
    return MapEntityText(MapKey("classname", "worldspawn") + MapKey("_ambient", "60"), world) +
           MapEntityText(MapKey("classname", "Light") + MapKey("origin", "384 256 220") +
                         MapKey("light", "900") + MapKey("_color", "1 1 1")) +
           MapEntityText(MapKey("classname", "KivKiv") + MapKey("ID", "KivKivTug") +
                         MapKey("origin", tug)) +
           entities;
}

inline std::string RoomEnemy(const char* type, const char* id, const char* origin,
                             const char* angle)
{
    return MapEntityText(MapKey("classname", "Enemy") + MapKey("Type", type) + MapKey("ID", id) +
                         MapKey("origin", origin) + MapKey("angle", angle));
}

class RoomShown : public ::testing::Test
{
protected:
    // Call from the test's SetUp (ASSERT_NO_FATAL_FAILURE): the room compiled into the demo's
    // run folder and played as the shell's level.
    void Enter(const std::string& room)
    {
        INPXKeyboardClear();
        ASSERT_TRUE(shell.AssembleDemo());
        const std::vector<uint8_t>& bytes = CompiledMap(room);
        ASSERT_TRUE(
            WriteFile(shell.Dir() / "Main/Maps/room.bsp", std::string(bytes.begin(), bytes.end())));
        ASSERT_TRUE(shell.Start());
        readback.Attach(GFXDevice(), 640, 480);
        shell.Frame(10);
        StartupFlags |= FLAG_MAP;
        MapArgPath = "Main\\Maps\\room.bsp";
        GameStateSet(GS_GAME);
        ASSERT_NE(CurrentWorld, nullptr);
    }
    void TearDown() override { readback.Detach(); }
    void Frames(int n) { shell.Frames(n, 10); }
    // Frames (drawn light on GL: a frame to look at follows) until done, at most limit.
    template <class F> int FramesUntil(F done, int limit)
    {
        for (int i = 1; i <= limit; ++i)
        {
            shell.FrameUnseen(10);
            if (done()) return i;
        }
        return -1;
    }

    TestShell shell{WindowedSilentConfig(), 1, false};
    GLReadback readback;
};
