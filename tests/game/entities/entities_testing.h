// Creature test helpers: a World with a small creature model in "Main\Models"
// (a joint "body", ten two-frame states of 100 ms frames), definition files
// written into "Main\Data" and registered, and the player's keys pressed
// through the input stand-in's event queue.
#pragma once
#include "../../gfx/scene/model_fixtures.h"
#include "../world/world_testing.h"
#include "game/entities/creatures/kivkiv.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/app/app.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"
#include "platform/input/input.h"
#include "support/engine.h"
#include "support/route.h" // the keys of the default settings
#include "sys/input/sysinput.h"

#include <cmath>
#include <string>
#include <vector>

// A creature model: one triangle on the joint "body"; twenty frames.
inline Ms3dFixture CreatureModelFixture()
{
    Ms3dFixture f = Ms3dFixture::Triangle1();
    for (auto& v : f.vertices) v.bone = 0;
    Ms3dFixture::Joint j;
    j.name = "body";
    j.position[1] = 8;
    j.transKeys = {{0, {0, 0, 0}}, {19.0f / 24, {0, 2, 0}}};
    f.joints = {j};
    f.totalFrames = 20;
    f.materials = {Ms3dFixture::Material{}};
    f.groups[0].material = 0;
    return f;
}

// "[main]" with the test model and its states, then the given lines; a box 16 wide, 32 high.
inline std::string CreatureDefinition(const std::string& mainExtra = "",
                                      const std::string& rest = "")
{
    return "[main]\nmaxhp=3\nmodel=Models\\kiv.ms3d\nanifile=Models\\kiv.anm\nmovespd=100\n"
           "rotspd=2\n" +
           mainExtra + "[bound]\nminx=-8\nminy=-16\nminz=-8\nmaxx=8\nmaxy=16\nmaxz=8\nradius=8\n" +
           rest;
}

class CreatureTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        HurtInvulDelay = 2000;
        RunScale = 2;
        WriteFile(dir / "Main/Models/kiv.ms3d", CreatureModelFixture().Bytes());
        std::string anm = "numStates=10\n";
        for (int s = 0; s < 10; ++s)
            anm += "s=" + std::to_string(2 * s) + " e=" + std::to_string(2 * s + 1) + " d=200\n";
        WriteFile(dir / "Main/Models/kiv.anm", anm);
        for (int k = 0; k < KIVKIV_TYPE_COUNT; ++k)
            Definition(KivKivTypeName(k), CreatureDefinition());
    }
    void TearDown() override
    {
        if (inputUp)
        {
            InputClear();
            INPXShutdown();
        }
        WorldTest::TearDown();
        DataFileClear();
        ModelDestroyAll();
    }
    // "Main\Data\<name>.ini", registered afresh.
    void Definition(const std::string& name, const std::string& text)
    {
        WriteFile(dir / ("Main/Data/" + name + ".ini"), text);
        DataFileClear();
        DataFileRegisterAll("Main\\Data", "*.ini");
    }
    KivKiv* Spawn(const char* kind, vec3 at = {0, 0, 0})
    {
        return static_cast<KivKiv*>(world->SpawnKivKiv(kind, at, nullptr));
    }

    // The keyboard, read through the window's event queue like the shell's.
    void InputStart()
    {
        ASSERT_NE(graphics.Window(), nullptr);
        ASSERT_EQ(
            INPXInit(graphics.Window(), nullptr, SYSIN_COOP_EXCLUSIVE | SYSIN_COOP_FOREGROUND), 1);
        ASSERT_EQ(INPXKeyboardInit(graphics.Window()), 1);
        SysInputInjectFocus(graphics.Window(), 1);
        WindowPumpMessages();
        INPXKeyboardUpdate();
        INPXKeyboardClear();
        InputBindingsReset();
        IniFile config;
        IniSetString(&config, "input", "tapDelay", "250");
        InputInit(&config);
        inputUp = true;
    }
    // The frame's key changes, then the keyboard and the actions read, and the World's record of
    // them that the creatures act on, as its update reads it first thing.
    void Keys(std::initializer_list<std::pair<int, bool>> events)
    {
        for (const auto& [code, pressed] : events) SysInputInjectKey(code, pressed);
        WindowPumpMessages();
        INPXKeyboardUpdate();
        InputUpdate();
        WorldReadInput();
    }
    // One frame of the World after ms.
    void Frame(double ms = 10)
    {
        clock.AdvanceMs(ms);
        FrameDelta = ms;
        world->Update();
    }

    // The keys of a frame, then the frame.
    void Step(std::initializer_list<std::pair<int, bool>> events = {}, double ms = 10)
    {
        Keys(events);
        Frame(ms);
    }

    bool inputUp = false;
};

inline float Length(const vec3& v)
{
    return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
}
