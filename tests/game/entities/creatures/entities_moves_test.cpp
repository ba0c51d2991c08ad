// Every move of the Kiv-Kivs comes out the same at any frame length: walked, run, turned,
// strafed, jumped and landed, glided, fallen, pushed, pulled, climbed, whipped, swung, stomped
// and thrown, by keys alone, on a small level of lanes with the demo's own creatures, at
// 144 Hz to 22 Hz frames and at uneven ones; each outcome within 3% of what it is at 60 Hz,
// or 2 units, whichever is more.
#include "entities_kinds_testing.h"
#include "game/entities/creatures/kinds_leap.h"
#include "game/entities/mapobjects/block.h"
#include "game/entities/mapobjects/steak.h"
#include "game/entities/projectiles/beams.h"
#include "game/entity/projectile.h"
#include "support/mapfixtures.h"

#include <filesystem>
#include <map>
#include <random>

namespace
{

// The lanes run along map +y, side by side; each move has its own.
constexpr double kLaneWidth = 170;
constexpr int kLanes = 15;
inline double LaneX(int lane)
{
    return 100 + kLaneWidth * lane;
}
// Where a lane's creature starts (map y), and the lanes that have a ledge or a wall.
constexpr double kStartY = 100;
constexpr int kGlideLane = 6, kFallLane = 7, kClimbLane = 10;
constexpr double kLedgeTop = 64, kLedgeEnd = 130;

std::string LanesMap()
{
    std::string brushes;
    for (int lane : {kGlideLane, kFallLane})
        brushes += MapBrushBox(LaneX(lane) - 60, 0, 0, LaneX(lane) + 60, kLedgeEnd, kLedgeTop);
    brushes += MapBrushBox(LaneX(kClimbLane) - 60, 130, 0, LaneX(kClimbLane) + 60, 160, 400);
    return MapEntityText(MapKey("classname", "worldspawn"),
                         MapRoomBrushes(0, 0, 0, LaneX(kLanes), 1200, 512) + brushes);
}

enum Outcome
{
    DISTANCE, // how far the creature went, across the floor
    TURNED,   // degrees it turned, all told
    PEAK,     // how high it rose over its start
    AIRTIME,  // ms it was in the air (falling or gliding)
    MOVED,    // how far the lane's other thing went
    REACH,    // the whip's longest reach
    BROKEN,   // 1 when the lane's block was broken
    THROWN,   // how far the creature's shot flew from it
};

struct Move
{
    const char* name;
    const char* kind;
    int lane;
    const char* keys; // a route's lines, as a player plays them
    Outcome outcome;
};

// One row a move: the keys are held long enough that a frame's worth of key is within the 3%.
const Move kMoves[] = {
    {"walk", "KivKivTug", 0, "2500 UP", DISTANCE},
    {"run", "KivKivTug", 1, "40 UP\n2500 UP", DISTANCE},
    {"turn", "KivKivTug", 2, "2500 LEFT", TURNED},
    {"strafe", "KivKivTug", 3, "2500 E RIGHT", DISTANCE},
    {"jump: its rise", "HopKivHop", 4, "40 A\n1500 -", PEAK},
    {"jump: its landing, steered", "HopKivHop", 5, "40 A\n2500 UP", DISTANCE},
    {"glide off a ledge", "ParaKivKiv", kGlideLane, "5000 UP A", AIRTIME},
    {"fall off a ledge", "KivKivTug", kFallLane, "2500 UP", DISTANCE},
    {"push a block", "KivKivTug", 8, "40 A\n2500 -", MOVED},
    {"pull a team mate", "ChiKiv", 9, "1500 A\n500 -", MOVED},
    {"climb a wall", "KeyKeyKiv", kClimbLane, "2500 UP A", PEAK},
    {"whip", "LoopKivLoop", 11, "40 A\n1500 -", REACH},
    {"grapple to a post", "LoopKivLoop", 12, "40 A\n2500 -", DISTANCE},
    {"stomp a block", "KivKivTrample", 13, "40 A\n2000 -", BROKEN},
    {"fireball", "KivVatar", 14, "40 A\n9000 -", THROWN},
};

struct MovePace
{
    const char* name;
    std::vector<double> ms;
};

// The frame lengths of a pace, in turn.
struct PaceFrames
{
    const std::vector<double>& ms;
    size_t at = 0;
    double Next()
    {
        const double m = ms[at];
        at = (at + 1) % ms.size();
        return m;
    }
};

// Uneven frames from 10 to 45 ms, the same for a seed on every run.
std::vector<double> Uneven(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<double> ms;
    for (int i = 0; i < 4096; ++i) ms.push_back(10 + (double)(random() % 36));
    return ms;
}

const MovePace kAt60Hz = {"At60Hz", {1000.0 / 60}};
const MovePace kMovePaces[] = {
    {"At144Hz", {7}}, {"At100Hz", {10}}, {"At60Hz", {1000.0 / 60}}, {"At40Hz", {25}},
    {"At30Hz", {33}}, {"At22Hz", {45}},  {"Uneven1", Uneven(1)},    {"Uneven2", Uneven(2)},
};

void PrintTo(const MovePace& pace, std::ostream* os)
{
    *os << pace.name;
}

class MovesTest : public KindsTest, public ::testing::WithParamInterface<MovePace>
{
protected:
    void SetUp() override
    {
        KindsTest::SetUp();
        // The demo's own creatures: their definitions, models and animations.
        const char* demo = getenv("KK_DEMO_RUN");
        ASSERT_NE(demo, nullptr);
        namespace fs = std::filesystem;
        for (const char* sub : {"Data", "Models/KivKiv", "Models/Misc"})
        {
            std::error_code ec;
            fs::create_directories(dir / (std::string("Main/") + sub), ec);
            fs::copy(fs::path(demo) / "Main" / sub, dir / (std::string("Main/") + sub),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            ASSERT_FALSE(ec) << sub << ": " << ec.message();
        }
        DataFileClear();
        DataFileRegisterAll("Main\\Data", "*.ini");
        // The demo's settings: its fall speed and its run.
        EntitySetDownSpeed(300);
        RunScale = 2;
        InputStart();
        WriteFile(dir / "Main/test/wall.tga", TgaPicture(4, 4, 0xFF808080)); // a wall to climb
        ASSERT_TRUE(world->MapLoad(Map("lanes.bsp", LanesMap()).c_str()));
    }

    // Each move played at the pace; its outcomes in the table's order.
    std::vector<double> Play(const MovePace& pace)
    {
        std::vector<double> outcomes;
        for (const Move& m : kMoves) outcomes.push_back(Play(m, pace));
        return outcomes;
    }

    double Play(const Move& m, const MovePace& pace)
    {
        SCOPED_TRACE(m.name);
        const double x = LaneX(m.lane);
        const bool onLedge = m.lane == kGlideLane || m.lane == kFallLane;
        const double floor = onLedge ? kLedgeTop : 0;
        // Game space: map x, height, -map y.
        const vec3 start = {(float)x, (float)floor + 13, (float)-kStartY};
        Creature* c = world->SpawnKivKiv(m.kind, start, nullptr);
        EXPECT_NE(c, nullptr);
        if (!c) return -1;
        if (world->IsPlayListEmpty())
            world->AddToPlayList(c->GetHandle());
        else
            world->SetCurrent(c->GetHandle());
        world->SetCurrent(c->GetHandle());
        // The lane's other thing.
        ObjectID other = NULL_OBJECTID;
        if (m.outcome == MOVED && m.lane == 8)
            other = PlaceBlock({(float)x, 16, (float)-(kStartY + 45)}, true);
        else if (m.outcome == BROKEN)
            other = PlaceBlock({(float)x, 16, (float)-(kStartY + 35)}, false);
        else if (m.outcome == MOVED)
            other = world->SpawnKivKiv("KivKivTug", {(float)x, 13, (float)-(kStartY + 50)}, nullptr)
                        ->GetHandle();
        else if (m.lane == 12)
        {
            Steak* post = new Steak();
            for (int k = 0; k < 3; ++k) post->box.min[k] = -8, post->box.max[k] = 8;
            post->box.min[1] = -40, post->box.max[1] = 40;
            post->box.BuildPlanes();
            post->SetPosition({(float)x, 13, (float)-(kStartY + 50)});
            other = post->GetHandle();
        }
        Settle(5);
        const vec3 from = c->GetPosition();
        const Entity* o = IDPoolGet<Entity>(other);
        const vec3 otherFrom = o ? o->GetPosition() : vec3{};
        vec3 facing = c->direction;
        double turned = 0, peak = 0, air = 0, reach = 0, thrown = 0;
        PaceFrames frames{pace.ms};
        std::vector<int> held;
        Route route(m.keys);
        auto frame = [&](const std::vector<int>& keys)
        {
            std::vector<std::pair<int, bool>> events;
            for (int k : held)
                if (std::find(keys.begin(), keys.end(), k) == keys.end()) events.push_back({k, 0});
            for (int k : keys)
                if (std::find(held.begin(), held.end(), k) == held.end()) events.push_back({k, 1});
            held = keys;
            for (const auto& [code, pressed] : events) SysInputInjectKey(code, pressed);
            Keys({});
            const double ms = frames.Next();
            Frame(ms);
            // What the one who plays it sees of the move, frame by frame.
            const vec3 f = c->direction;
            turned += atan2(facing.x * f.z - facing.z * f.x, facing.x * f.x + facing.z * f.z);
            facing = f;
            peak = std::max(peak, (double)(c->GetPosition().y - from.y));
            const int s = c->GetState();
            if (s == CREATURE_STATE_AIR || (ParaKivKiv::IsKind(c) && s == 9)) air += ms;
            if (const LoopKivLoop* loop = IDPoolGet<LoopKivLoop>(c->GetHandle()))
                if (const Whip* w = IDPoolGet<Whip>(loop->whip))
                    reach = std::max(reach, (double)w->extension);
            for (const ObjectID& id : EntityListHandles())
                if (const Projectile* p = IDPoolGet<Projectile>(id);
                    p && ObjectIDEqual(p->GetOwner(), c->GetHandle()))
                    thrown = std::max(thrown, (double)Flat(p->GetPosition(), from));
            return ms;
        };
        EXPECT_TRUE(route.RunTo(nullptr, frame)) << route.Garbled();
        Settle(50);
        double outcome = 0;
        switch (m.outcome)
        {
            case DISTANCE: outcome = Flat(c->GetPosition(), from); break;
            case TURNED: outcome = fabs(turned) * 57.29578; break;
            case PEAK: outcome = peak; break;
            case AIRTIME: outcome = air; break;
            case MOVED:
                o = IDPoolGet<Entity>(other);
                outcome = o ? Flat(o->GetPosition(), otherFrom) : -1;
                break;
            case REACH: outcome = reach; break;
            case BROKEN: outcome = IDPoolGet<Entity>(other) ? 0 : 1; break;
            case THROWN: outcome = thrown; break;
        }
        c->flags |= EF_DEAD;
        if (Entity* e = IDPoolGet<Entity>(other)) e->flags |= EF_DEAD;
        Settle(2);
        return outcome;
    }

    ObjectID PlaceBlock(const vec3& at, bool pushable)
    {
        ::Block* b = new ::Block();
        for (int k = 0; k < 3; ++k) b->box.min[k] = -16, b->box.max[k] = 16;
        b->box.radius = 16;
        b->box.BuildPlanes();
        if (pushable) b->flags |= EF_PUSHABLE;
        b->SetPosition(at);
        return b->GetHandle();
    }
    // Frames of the fixed test length with no key held.
    void Settle(int n)
    {
        for (int i = 0; i < n; ++i) Step({}, 10);
    }
    static float Flat(const vec3& a, const vec3& b)
    {
        return sqrtf((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
};

} // namespace

TEST_P(MovesTest, EveryMoveComesOutAsAt60Hz)
{
    // The levels were built at 60 Hz: what each move gives there is what it must give at any
    // frame length; played once for every pace of the suite.
    static const std::vector<double> at60 = Play(kAt60Hz);
    std::vector<double> here = Play(GetParam());
    ASSERT_EQ(here.size(), at60.size());
    for (size_t i = 0; i < at60.size(); ++i)
    {
        SCOPED_TRACE(kMoves[i].name);
        EXPECT_GE(at60[i], 1) << "the move does something at 60 Hz";
        EXPECT_NEAR(here[i], at60[i], std::max(0.03 * at60[i], 2.0));
    }
}

INSTANTIATE_TEST_SUITE_P(Paces, MovesTest, ::testing::ValuesIn(kMovePaces),
                         [](const ::testing::TestParamInfo<MovePace>& info)
                         { return std::string(info.param.name); });
