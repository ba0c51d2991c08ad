// Play-throughs: the whole shell run frame by frame on the fixed clock with
// the player's keys injected, on a level of the data folder.
#pragma once
#include "../entities/entities_testing.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/flow/flow.h"
#include "platform/core/config.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

inline constexpr double kFrame = 10; // ms

// The frame lengths a play runs at, in turn, in milliseconds: the fixed test frame, a 60 Hz
// machine (16 or 17 ms as its clock rounds) and a 30 Hz one.
struct FramePace
{
    std::vector<double> ms;
    size_t at = 0;
    double Next()
    {
        double m = ms[at];
        at = (at + 1) % ms.size();
        return m;
    }
};
inline const std::vector<double> kPace10 = {kFrame}, kPace60 = {17, 17, 16}, kPace30 = {33};

inline const char kPlayConfig[] = "[audio]\nenable=0\n[input]\ntapDelay=250\n"
                                  "[game]\nrunScale=2\ndownspd=300\nhurtInvulDelay=2000\n"
                                  "viewrotX=-20\nviewrotY=0\nviewrotZ=0\nviewdist=120\nviewspd=1\n";

// Map x, y, z of a game position.
inline vec3 MapPoint(const vec3& p)
{
    return {p.x, -p.z, p.y};
}

class ShellPlay : public ::testing::Test
{
protected:
    // The shell on the given "game.cfg" (the play settings unless told).
    explicit ShellPlay(const std::string& config = kPlayConfig) : shell{config, 1, false} {}
    // The game state on the map of the folder's "Main", with control; everyone landed.
    void Start(const char* map)
    {
        INPXKeyboardClear();
        // The game starts as the program does, on the data the fixture put in the folder.
        ASSERT_TRUE(shell.Start());
        shell.Frame(kFrame); // the frame clock starts: the first frame takes 10 ms, not all time
        StartupFlags |= FLAG_MAP;
        MapArgPath = map;
        GameStateSet(GS_GAME);
        ASSERT_NE(CurrentWorld, nullptr);
        ASSERT_NE(CurrentWorld->level, nullptr);
        ASSERT_FALSE(CurrentWorld->flags & WF_NOINPUT);
        Wait(300);
        // The level's start scene, if it has one, is played through as a player reads it.
        ReadScene(true);
        ASSERT_EQ(CurrentWorld->runningScene, nullptr) << "the start scene ended";
        Wait(300);
    }
    // The running scene read as a player reads it, for at most a minute: a button twice a
    // second (and at once, with atOnce), held for a frame.
    void ReadScene(bool atOnce)
    {
        double since = 0, played = 0;
        while (played < 60000 && CurrentWorld->runningScene)
        {
            const bool press = since >= 500 || (atOnce && played == 0);
            if (press) since = 0;
            shell.Key(TKEY_A, press);
            const double ms = pace.Next();
            shell.Frame(ms);
            since += ms;
            played += ms;
        }
        shell.Key(TKEY_A, false);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) shell.Frame(kFrame);
    }
    // Frames at the play's pace for at least ms of game time.
    void Wait(double ms)
    {
        for (double played = 0; played < ms;) played += Tick();
    }
    // One frame at the play's pace; its length.
    double Tick()
    {
        const double ms = pace.Next();
        shell.Frame(ms);
        return ms;
    }
    // A key goes down or up before the next frame, which is run.
    void Press(int key, bool down)
    {
        shell.Key(key, down);
        shell.Frame(kFrame);
    }
    // The key held for n frames, then let go (the release is the frame after).
    void Hold(int key, int frames)
    {
        Press(key, true);
        Frames(frames - 1);
        Press(key, false);
    }
    Creature* Current() { return IDPoolGet<Creature>(CurrentWorld->GetCurrent()); }
    // The current creature placed at a map point (its position's height), facing map +y,
    // standing still; then it settles.
    void Place(float x, float y, float z)
    {
        Creature* c = Current();
        c->SetPosition({x, z, -y});
        c->SetDirection({0, 0, -1});
        c->velocity = {0, 0, 0};
        Frames(20);
    }

    TestShell shell;
    FramePace pace{kPace10}; // the frame lengths of the route and the level's start
};
