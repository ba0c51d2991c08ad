// A World for the front end's tests, with the game's script types and commands
// registered, the keyboard and the actions read frame by frame from injected
// keys, and scripts loaded from text as the World's scenes run them.
#pragma once
#include "frontend/screens/screens.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/world/world_testing.h"
#include "platform/app/app.h"
#include "platform/input/input.h"
#include "sys/input/sysinput.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#define TEST_KEY_A 0x2C // the A action's default key (Z)
#define TEST_KEY_E 0x2E // the E action's default key (C)
#define TEST_KEY_ENTER 28
#define TEST_KEY_ESC 1

// What "probe_i ( x )", "probe_f ( x )" and "probe_s ( x )" saw, in order, as text.
inline std::vector<std::string> Probes;

inline int TestProbe(void*, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    if (op != SCRIPT_OP_RUN) return 1;
    const char* text = ScriptArgGetText(args, 0);
    Probes.push_back(text ? text : "?");
    return 1;
}

template <int kind> int TestProbeNumber(void*, ScriptCommandInstance*, int op, ScriptArgs* args)
{
    if (op != SCRIPT_OP_RUN) return 1;
    const void* data = ScriptArgGetData(args, 0);
    char text[64] = "?";
    if (data && kind == SVK_INT) snprintf(text, sizeof text, "%d", *(const int32_t*)data);
    if (data && kind == SVK_FLOAT) snprintf(text, sizeof text, "%.7g", *(const float*)data);
    Probes.push_back(text);
    return 1;
}

class FrontendTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        SysWindow* window = graphics.Window();
        ASSERT_EQ(INPXInit(window, nullptr, SYSIN_COOP_EXCLUSIVE | SYSIN_COOP_FOREGROUND), 1);
        ASSERT_EQ(INPXKeyboardInit(window), 1);
        SysInputInjectFocus(window, 1);
        WindowPumpMessages();
        INPXKeyboardUpdate();
        INPXKeyboardClear();
        InputBindingsReset();
        ASSERT_EQ(GameScriptFunctionsInit(), 1);
        ScreensInstall(); // the menus open by the screens' names
        ScriptRegisterCommand("probe_i", "int", TestProbeNumber<SVK_INT>);
        ScriptRegisterCommand("probe_f", "float", TestProbeNumber<SVK_FLOAT>);
        ScriptRegisterCommand("probe_s", "string", TestProbe);
        Probes.clear();
    }
    void TearDown() override
    {
        for (Script* s : scripts) ScriptDestroy(&world->sceneOwner, &s);
        scripts.clear();
        INPXShutdown();
        MenuSetScreens(nullptr, 0);
        WorldTest::TearDown();
    }
    // One frame's input: the keys pressed or released, then the keyboard and actions read.
    void Input(std::initializer_list<std::pair<int, bool>> events = {})
    {
        for (const auto& [code, pressed] : events) SysInputInjectKey(code, pressed);
        WindowPumpMessages();
        INPXKeyboardUpdate();
        InputUpdate();
    }
    // A key pressed in one frame and released in the next (the release frame is read last).
    void Tap(int code)
    {
        Input({{code, true}});
        Input({{code, false}});
    }
    // The script of this text, run with the given owner (the scenes' by default).
    Script* Load(const std::string& text, void* owner = nullptr)
    {
        std::string path = dir / ("script" + std::to_string(files++) + ".scn");
        EXPECT_TRUE(WriteFile(path, text));
        Script* s = ScriptLoad(owner ? owner : &world->sceneOwner, path.c_str(), nullptr, nullptr);
        if (s) scripts.push_back(s);
        return s;
    }
    void Destroy(Script* s)
    {
        std::erase(scripts, s);
        ScriptDestroy(&world->sceneOwner, &s);
    }
    // Steps until the end; the steps that ran a statement.
    int Run(Script* s, void* owner = nullptr, int limit = 10000)
    {
        int steps = 0;
        while (steps < limit && ScriptStep(owner ? owner : &world->sceneOwner, s) != SCRIPT_END)
            ++steps;
        return steps;
    }

    std::vector<Script*> scripts;
    int files = 0;
};
