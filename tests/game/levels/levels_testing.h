// The demo levels as make run assembles them, started through the shell: on
// the recording device for play-throughs, and on GL for the frames a player
// sees (saved as PNG files when KK_FRAME_DIR is set).
#pragma once
#include "../world/world_playthrough.h"
#include "gfx/core/gfx_device.h"
#include "support/gl_device.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// A creature's place: map units (z up), the way it faces counter-clockwise from map east.
struct LevelSpot
{
    float x, y, floor, degrees;
};

// A game position standing `stand` over the spot's floor, and the spot's facing.
inline vec3 LevelSpotPosition(const LevelSpot& s, float stand)
{
    return {s.x, s.floor + stand, -s.y};
}
inline vec3 LevelSpotFacing(const LevelSpot& s)
{
    const float a = s.degrees * 0.017453292f;
    return {cosf(a), 0, -sinf(a)};
}

// A frame to take: where the creature stands and how many frames it walks on first.
struct LevelShot
{
    const char* frame;
    LevelSpot at;
    int walk;
};

// Headless: a demo level with its start scene played through.
class LevelPlay : public ShellPlay
{
protected:
    void StartLevel(const char* name)
    {
        ASSERT_TRUE(AssembleDemoRun(shell.Dir().path()));
        const std::string file = std::string(name) + ".bsp";
        ASSERT_TRUE(FileExists(shell.Dir() / ("Main/Maps/" + file)));
        Start(("Main\\Maps\\" + file).c_str());
    }
    // The current creature at a spot, standing still; then it settles.
    void PlaceAt(const LevelSpot& s)
    {
        Creature* c = Current();
        c->SetPosition(LevelSpotPosition(s, -c->box.min[1] + 1));
        c->SetDirection(LevelSpotFacing(s));
        c->velocity = {0, 0, 0};
        Frames(20);
    }
    // Makes the team member of that kind the current creature.
    Creature* Choose(const char* kind)
    {
        ObjectID id = EntityFind(kind);
        if (!CurrentWorld->SetCurrent(id)) return nullptr;
        Frames(2);
        return Current();
    }
};

// On GL with the game's own settings, in a window, without sound.
class LevelGL : public ::testing::Test
{
protected:
    static std::string Config()
    {
        std::string cfg = ConfigDefaultText;
        for (auto [from, to] : {std::pair<const char*, const char*>{"fullscreen=1", "fullscreen=0"},
                                {"enable=1", "enable=0"}})
            cfg.replace(cfg.find(from), strlen(from), to);
        return cfg;
    }
    // Distinct colours in a grid of samples of a 640 x 480 frame.
    static int Colours(const std::vector<uint32_t>& px)
    {
        std::set<uint32_t> seen;
        for (int y = 4; y < 480; y += 24)
            for (int x = 4; x < 640; x += 24) seen.insert(px[y * 640 + x] & 0xF0F0F0);
        return (int)seen.size();
    }
    // The level started as with "-map", its start scene played through (a frame of it saved
    // as <name>_scene).
    void StartLevel(const char* name)
    {
        INPXKeyboardClear();
        ASSERT_TRUE(AssembleDemoRun(shell.Dir().path()));
        ASSERT_TRUE(shell.Start());
        const std::string file = std::string(name) + ".bsp";
        ASSERT_TRUE(FileExists(shell.Dir() / ("Main/Maps/" + file)));
        readback.Attach(GFXDevice(), 640, 480);
        shell.Frame(10);
        StartupFlags |= FLAG_MAP;
        MapArgPath = "Main\\Maps\\" + file;
        GameStateSet(GS_GAME);
        ASSERT_NE(CurrentWorld, nullptr);
        Frames(30);
        for (int i = 0; i < 4000 && CurrentWorld->runningScene; ++i)
        {
            if (i == 200) readback.Read((std::string(name) + "_scene").c_str(), true);
            shell.Key(TKEY_A, i % 50 == 0);
            shell.Frame(10);
        }
        shell.Key(TKEY_A, false);
        ASSERT_EQ(CurrentWorld->runningScene, nullptr) << "the start scene ended";
    }
    void TearDown() override
    {
        readback.Detach();
        GameStateLeave();
        CurrentGameState = GS_NONE;
        TransitionSet(nullptr);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) shell.Frame(10);
    }
    Creature* Current() { return IDPoolGet<Creature>(CurrentWorld->GetCurrent()); }
    // The current creature at a spot, a short walk ahead (frames of UP), the camera settled;
    // the frame seen then, saved under its name.
    std::vector<uint32_t> Shot(const char* frame, const LevelSpot& s, int walk)
    {
        Creature* c = Current();
        c->SetPosition(LevelSpotPosition(s, -c->box.min[1] + 1));
        c->SetDirection(LevelSpotFacing(s));
        c->velocity = {0, 0, 0};
        Frames(80);
        shell.Key(TKEY_UP, true);
        Frames(walk);
        shell.Key(TKEY_UP, false);
        Frames(60);
        return readback.Read(frame, true);
    }

    // Every shot of the table, each showing the level (many colours), not one colour.
    void ShotsShowTheLevel(std::initializer_list<LevelShot> shots)
    {
        for (const LevelShot& s : shots)
        {
            SCOPED_TRACE(s.frame);
            EXPECT_GT(Colours(Shot(s.frame, s.at, s.walk)), 8) << "the level, not one colour";
        }
    }

    TestShell shell{Config(), 1, false};
    GLReadback readback;
};
