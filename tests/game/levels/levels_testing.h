// The demo levels as make run assembles them, started through the shell: on
// the recording device for play-throughs, and on GL for the frames a player
// sees (saved as PNG files when KK_FRAME_DIR is set).
#pragma once
#include "../world/world_camera_testing.h"
#include "../world/world_playthrough.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/stage/stage.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/qbsp/qbsp.h"
#include "support/gl_device.h"
#include "support/route.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The demo's own "game.cfg" as a new player has it, in a window and without sound.
inline std::string LevelConfig()
{
    std::string cfg = ConfigDefaultText;
    for (auto [from, to] : {std::pair<const char*, const char*>{"fullscreen=1", "fullscreen=0"},
                            {"enable=1", "enable=0"}})
        cfg.replace(cfg.find(from), strlen(from), to);
    return cfg;
}

// A file of the level tests' data (tests/data/levels).
inline std::string LevelDataPath(const char* name)
{
    const char* data = getenv("KK_TEST_DATA");
    return std::string(data ? data : "") + "/levels/" + name;
}

// A creature's place: map units (z up), the way it faces counter-clockwise from map east.
struct LevelSpot
{
    float x, y, floor, degrees;
};

// The creature put at a spot, a hair over its floor, facing the spot's way, standing still.
inline void LevelPutAt(Creature* c, const LevelSpot& s)
{
    const float a = s.degrees * 0.017453292f;
    c->SetPosition({s.x, s.floor - c->box.min[1] + 1, -s.y});
    c->SetDirection({cosf(a), 0, -sinf(a)});
    c->velocity = {0, 0, 0};
}

// A frame to take: where the creature stands and how many frames it walks on first.
struct LevelShot
{
    const char* frame;
    LevelSpot at;
    int walk;
};

// A route of tests/data/levels (support/route.h): a file that cannot be read, a garbled line
// and a route that ends before the check looked for fail the test.
class LevelRoute : public Route
{
public:
    explicit LevelRoute(const char* name) : Route(ReadFile(LevelDataPath(name)))
    {
        EXPECT_FALSE(Empty()) << "the route " << name;
    }
    bool RunTo(const char* check, const std::function<double(const std::vector<int>&)>& frame,
               const std::function<void(const std::string&, double)>& lineDone = nullptr)
    {
        if (Route::RunTo(check, frame, lineDone)) return true;
        if (!Garbled().empty())
            ADD_FAILURE() << "garbled route line " << Garbled();
        else
            ADD_FAILURE() << "the route ended before check " << check;
        return false;
    }
};

// Holds exactly the given keys for one frame of the shell, of the pace's next length; gives it.
// A frame not looked at (look false) is drawn light on GL.
inline double LevelRouteFrame(TestShell& shell, std::vector<int>& held,
                              const std::vector<int>& keys, FramePace& pace, bool look = true)
{
    for (int k : held)
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) shell.Key(k, false);
    for (int k : keys)
        if (std::find(held.begin(), held.end(), k) == held.end()) shell.Key(k, true);
    held = keys;
    const double ms = pace.Next();
    shell.Frame(ms, look);
    return ms;
}

// The same at the fixed test frame.
inline void LevelRouteFrame(TestShell& shell, std::vector<int>& held, const std::vector<int>& keys)
{
    FramePace fixed{kPace10};
    LevelRouteFrame(shell, held, keys, fixed);
}

// The frame lengths every route is proven at: a 60 Hz machine and a 30 Hz one.
struct RoutePace
{
    const char* name;
    std::vector<double> ms;
};
inline const RoutePace kRoutePaces[] = {{"At60Hz", kPace60}, {"At30Hz", kPace30}};
inline void PrintTo(const RoutePace& pace, std::ostream* os)
{
    *os << pace.name;
}
inline std::string RoutePaceName(const ::testing::TestParamInfo<RoutePace>& info)
{
    return info.param.name;
}

// A level's fixture whose start and route run at the test's pace.
template <class Level>
class LevelAtPace : public Level, public ::testing::WithParamInterface<RoutePace>
{
protected:
    void SetUp() override
    {
        this->pace = FramePace{this->GetParam().ms};
        Level::SetUp();
    }
};

// A walk of the current creature from a spot, forward for some frames, and where it must end:
// the floor under its feet and the area of the map (x, y) it stands in.
struct LevelWalk
{
    const char* name;
    LevelSpot from;
    int frames;
    float floor;
    float minX, minY, maxX, maxY;
};

// Headless: a demo level with its start scene played through.
class LevelPlay : public ShellPlay
{
protected:
    LevelPlay() : ShellPlay(LevelConfig()) {}
    void StartLevel(const char* name)
    {
        ASSERT_TRUE(shell.AssembleDemo());
        const std::string file = std::string(name) + ".bsp";
        ASSERT_TRUE(FileExists(shell.Dir() / ("Main/Maps/" + file)));
        Start(("Main\\Maps\\" + file).c_str());
    }
    // A player's profile of that name in a save folder of the test's own (the real one back in
    // TearDown); with a map, the World also knows which level of the level list it plays, as when
    // the level select enters it.
    void NewPlayer(const char* name, const char* map = nullptr)
    {
        if (!m_newPlayer) m_savedFolder = ProfileFolderPath;
        m_newPlayer = true;
        ProfileFolderPath = shell.Dir() / "Save";
        mkdir(ProfileFolderPath.c_str(), 0755);
        ASSERT_EQ(CurrentWorld->ProfileNew(name), 1);
        if (!map) return;
        bool listed = false;
        for (int s = 0; StageGetLevelCount(s) > 0; ++s)
            for (int l = 0; l < StageGetLevelCount(s); ++l)
                if (!listed && strstr(StageGetLevelMap(s, l), map))
                {
                    CurrentWorld->SetStageLevel(s, l);
                    listed = true;
                }
        ASSERT_TRUE(listed) << map << " in the level list";
    }
    void TearDown() override
    {
        shell.Leave(); // before the save folder goes back
        if (m_newPlayer) ProfileFolderPath = m_savedFolder;
    }
    // The team's first words, which a Trigger a few steps from the start sets off, read at once
    // as a player reads them (a button twice a second) and the Trigger spent: a test that puts
    // the team where it wants meets the level as it is after them.
    void ReadTheTeamsWords()
    {
        Trigger* t = IDPoolGet<Trigger>(EntityFind("team_words"));
        ASSERT_NE(t, nullptr) << "the Trigger of the team's words";
        t->spent = true;
        ASSERT_TRUE(CurrentWorld->ScenePlay("team"));
        ReadScene(false);
        ASSERT_EQ(CurrentWorld->runningScene, nullptr) << "the team's words ended";
        Wait(300);
    }
    // The current creature at a spot, standing still; then it settles.
    void PlaceAt(const LevelSpot& s)
    {
        LevelPutAt(Current(), s);
        Frames(20);
    }
    // The height of the current creature's feet (map z).
    float Height() { return MapPoint(Current()->GetPosition()).z + Current()->box.min[1]; }
    // Each walk from its spot, then `settle` frames standing, then where it ended.
    void WalkEach(std::initializer_list<LevelWalk> walks, int settle)
    {
        for (const LevelWalk& w : walks)
        {
            SCOPED_TRACE(w.name);
            PlaceAt(w.from);
            Hold(TKEY_UP, w.frames);
            Frames(settle);
            vec3 p = MapPoint(Current()->GetPosition());
            EXPECT_NEAR(Height(), w.floor, 0.5);
            EXPECT_GE(p.x, w.minX);
            EXPECT_LE(p.x, w.maxX);
            EXPECT_GE(p.y, w.minY);
            EXPECT_LE(p.y, w.maxY);
        }
    }
    // Plays a route up to its check of that name. Every frame is a camera check (the first
    // wrong frame fails the test, with the line it fell in). With KK_ROUTE_TRACE set, each line
    // played is printed with the game time and where the current creature stands then.
    bool RouteTo(LevelRoute& route, const char* check)
    {
        const bool trace = getenv("KK_ROUTE_TRACE") != nullptr;
        std::string line = "the start";
        return route.RunTo(
            check,
            [&](const std::vector<int>& keys)
            {
                const double ms = LevelRouteFrame(shell, m_held, keys, pace);
                const std::string why = CameraCheckFrame(CurrentWorld, 640, 480);
                if (!why.empty() && m_cameraFaults++ == 0)
                {
                    const vec3 p = Current() ? MapPoint(Current()->GetPosition()) : vec3{};
                    ADD_FAILURE() << "camera, after the line " << line << ": " << why
                                  << ", the creature at " << p.x << " " << p.y << " " << p.z;
                }
                return ms;
            },
            [&](const std::string& done, double at)
            {
                line = done;
                if (!trace) return;
                Creature* c = Current();
                const vec3 p = c ? MapPoint(c->GetPosition()) : vec3{0, 0, 0};
                const vec3 d = c ? c->GetDirection() : vec3{1, 0, 0};
                printf("route %8.0f ms  %-28s %-16s at %7.1f %7.1f %6.1f facing %4.0f\n", at,
                       done.c_str(), c ? c->GetSubTypeName() : "-", p.x, p.y,
                       p.z + (c ? c->box.min[1] : 0), atan2f(-d.z, d.x) * 57.29578f);
            });
    }
    // The keys held for n frames, then let go; the frames whose camera eye stands behind a wall
    // from the point it looks at (a failure names the first), counted into bad.
    void HoldWatchingTheCamera(std::initializer_list<int> keys, int n, int& bad)
    {
        World* w = CurrentWorld;
        for (int k : keys) shell.Key(k, true);
        for (int i = 0; i < n; ++i)
        {
            shell.Frame(kFrame);
            const vec3 mins = {-1, -1, -1}, maxs = {1, 1, 1};
            HitRecord h;
            QBSPTrace(w->level, &mins, &maxs, &w->view.target, &w->view.eye, &h, 1.0f);
            if (h.fraction < 1.0f && QBSPGetTexture(w->level, h.surface) && bad++ == 0)
                ADD_FAILURE() << "frame " << i << ": eye " << w->view.eye.x << " " << w->view.eye.y
                              << " " << w->view.eye.z << " behind a wall";
        }
        for (int k : keys) shell.Key(k, false);
        shell.Frame(kFrame);
    }

private:
    std::vector<int> m_held;
    bool m_newPlayer = false;  // NewPlayer took the save folder
    std::string m_savedFolder; // the save folder before it
    int m_cameraFaults = 0;    // frames of the route the camera check found wrong
};

// On GL with the game's own settings, in a window, without sound.
class LevelGL : public ::testing::Test
{
protected:
    // Distinct colours in a grid of samples of a 640 x 480 frame.
    static int Colours(const std::vector<uint32_t>& px)
    {
        std::set<uint32_t> seen;
        for (int y = 4; y < 480; y += 24)
            for (int x = 4; x < 640; x += 24) seen.insert(px[y * 640 + x] & 0xF0F0F0);
        return (int)seen.size();
    }
    // The level started as with "-map", its start scene played through (a frame of it kept in
    // sceneFrame and saved as <name>_scene).
    void StartLevel(const char* name)
    {
        INPXKeyboardClear();
        ASSERT_TRUE(shell.StartDemo());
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
            if (i == 200) sceneFrame = readback.Read((std::string(name) + "_scene").c_str(), true);
            shell.Key(TKEY_A, i % 50 == 0);
            shell.Frame(10, i == 199);
        }
        shell.Key(TKEY_A, false);
        ASSERT_EQ(CurrentWorld->runningScene, nullptr) << "the start scene ended";
    }
    void TearDown() override { readback.Detach(); }
    void Frames(int n) { shell.Frames(n, 10); }
    Creature* Current() { return IDPoolGet<Creature>(CurrentWorld->GetCurrent()); }
    // The current creature at a spot, a short walk ahead (frames of UP), the camera settled;
    // the frame seen then, saved under its name.
    std::vector<uint32_t> Shot(const char* frame, const LevelSpot& s, int walk)
    {
        LevelPutAt(Current(), s);
        Frames(80);
        shell.Key(TKEY_UP, true);
        Frames(walk);
        shell.Key(TKEY_UP, false);
        Frames(60);
        return readback.Read(frame, true);
    }

    // Plays a route up to its check of that name.
    bool RouteTo(LevelRoute& route, const char* check)
    {
        return route.RunTo(check, [&](const std::vector<int>& keys)
                           { return LevelRouteFrame(shell, m_held, keys, pace, route.Closing()); });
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

    TestShell shell{LevelConfig(), 1, false};
    GLReadback readback;
    std::vector<uint32_t> sceneFrame; // the frame of the start scene that StartLevel saved
    FramePace pace{kPace10};

private:
    std::vector<int> m_held;
};
