// Waypoint paths and their followers on the fixed clock: the order of points,
// Advance and StepBack per mode and direction on paths of one and four points,
// waiting at a point, the camera's timed glide reporting each end once, the
// spline's neighbours, and paths that are gone or empty.
#include "game/entity/waypoint.h"
#include "support/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// The x given doubles as a tag by which a test recognises the point later, and the look vector's y
// stays 1 so that it is never a zero vector.
Waypoint Point(int index, float x, double delay = 0, float look = 0)
{
    return Waypoint{index, delay, {x, 0, 0}, {look, 1, 0}};
}

// A path of n points at x = 0, 10, 20 ... with the given delay each.
std::unique_ptr<WaypointPath> Path(int n, double delay = 0)
{
    // The caller owns the path and a follower is given only its id, so the returned pointer has to
    // stay alive for as long as a follower is meant to find its points.
    auto p = std::make_unique<WaypointPath>("path");
    for (int i = 0; i < n; i++) p->AddWaypoint(Point(i, 10.0f * i, delay));
    return p;
}

class Waypoints : public ::testing::Test
{
protected:
    // Each test gets its own clock, which moves only through AdvanceMs, so waits and glides can be
    // checked to the millisecond.
    FakeClock clock;
};

} // namespace

TEST_F(Waypoints, PointsKeepIndexOrderAndEqualIndexesTheirArrival)
{
    WaypointPath p("route");
    // The x of each point records its arrival. Index 1 arrives as numbers 1, 3 and 5 and must come
    // out as 1:1 1:3 1:5; inserting before equal indexes instead of after them would give 1:5 1:3
    // 1:1.
    int order[] = {3, 1, 2, 1, 0, 1};
    for (int i = 0; i < 6; i++) p.AddWaypoint(Point(order[i], (float)i));
    std::string got;
    for (const Waypoint& w : p.points)
        got += std::to_string(w.Index) + ":" + std::to_string((int)w.position.x) + " ";
    EXPECT_EQ("0:4 1:1 1:3 1:5 2:2 3:0 ", got);
}

// Advance, then arrive at the new point, again and again: the points travelled to.
TEST_F(Waypoints, AdvancePerModeAndDirection)
{
    struct
    {
        const char* what;
        int mode, count, start;
        bool backward;
        const char* to; // after each Advance; "<" marks travelling backward afterwards
    } cases[] = {
        {"stop at end, forward", WAYPOINT_STOPATEND, 4, 0, false, "1 2 3 3 3"},
        {"stop at end, backward", WAYPOINT_STOPATEND, 4, 3, true, "2< 1< 0< 0< 0<"},
        {"repeat, forward", WAYPOINT_REPEAT, 4, 0, false, "1 2 3 0 1"},
        {"repeat, backward past 0 goes on at the last", WAYPOINT_REPEAT, 4, 1, true,
         "0< 3< 2< 1< 0<"},
        {"backtrace, forward", WAYPOINT_BACKTRACE, 4, 1, false, "2 3 3< 2< 1< 0< 0 1"},
        {"backtrace, backward", WAYPOINT_BACKTRACE, 4, 1, true, "0< 0 1 2 3 3<"},
        {"one point, stop at end", WAYPOINT_STOPATEND, 1, 0, false, "0 0"},
        {"one point, stop at end, backward", WAYPOINT_STOPATEND, 1, 0, true, "0< 0<"},
        {"one point, repeat", WAYPOINT_REPEAT, 1, 0, false, "0 0"},
        {"one point, repeat, backward", WAYPOINT_REPEAT, 1, 0, true, "0< 0<"},
        {"one point, backtrace flips every time", WAYPOINT_BACKTRACE, 1, 0, false, "0< 0 0<"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto path = Path(c.count);
        WaypointFollower f(path->id);
        f.mode = c.mode;
        // Both ends on the same point means the follower stands there, so the first Advance
        // chooses where it goes from the start point.
        f.from = f.to = c.start;
        f.backward = c.backward;
        std::string got;
        // One step per word: "1 2 3 3 3" has four spaces and so runs five times.
        int steps = (int)std::count(c.to, c.to + strlen(c.to), ' ') + 1;
        for (int i = 0; i < steps; i++)
        {
            // A value other than 0 is put in before each call, or the check that Advance resets t
            // would pass without it doing so.
            f.t = 0.5;
            f.Advance();
            EXPECT_EQ(0, f.t);
            if (!got.empty()) got += ' ';
            got += std::to_string(f.to) + (f.backward ? "<" : "");
            // Advance picks only the next target; this stands in for Arrive without its wait. In
            // backtrace the turn takes a step of its own, so after 3 comes 3< and only then 2<.
            f.from = f.to; // arrived
        }
        EXPECT_EQ(c.to, got);
    }
}

TEST_F(Waypoints, StepBackPerModeAndDirection)
{
    struct
    {
        const char* what;
        int mode, count, from;
        bool backward;
        // In each row wantTo is the point the follower was leaving, and wantFrom is the one before
        // it in the direction of travel. Forward from 2 gives 1 to 2, backward from 1 gives 2 to
        // 1.
        int wantFrom, wantTo;
        bool wantBackward;
    } cases[] = {
        {"stop at end, forward, in the middle", WAYPOINT_STOPATEND, 4, 2, false, 1, 2, false},
        {"stop at end, forward, at the start", WAYPOINT_STOPATEND, 4, 0, false, 0, 0, false},
        {"stop at end, backward, at the end", WAYPOINT_STOPATEND, 4, 3, true, 3, 3, true},
        {"stop at end, backward, in the middle", WAYPOINT_STOPATEND, 4, 1, true, 2, 1, true},
        {"repeat, forward, at the start", WAYPOINT_REPEAT, 4, 0, false, 3, 0, false},
        {"repeat, backward, at the end", WAYPOINT_REPEAT, 4, 3, true, 0, 3, true},
        {"backtrace, forward, at the start", WAYPOINT_BACKTRACE, 4, 0, false, 0, 0, true},
        {"backtrace, backward, at the end", WAYPOINT_BACKTRACE, 4, 3, true, 3, 3, false},
        {"backtrace, backward, in the middle", WAYPOINT_BACKTRACE, 4, 2, true, 3, 2, true},
        {"one point, stop at end", WAYPOINT_STOPATEND, 1, 0, false, 0, 0, false},
        {"one point, repeat", WAYPOINT_REPEAT, 1, 0, true, 0, 0, true},
        {"one point, backtrace", WAYPOINT_BACKTRACE, 1, 0, false, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto path = Path(c.count);
        // Each point gets a different delay, so the timer's period tells which point's wait was
        // started: 200 can only be point 2.
        for (size_t i = 0; i < path->points.size(); i++) path->points[i].delay = 100.0 * i;
        WaypointFollower f(path->id);
        f.mode = c.mode;
        f.from = c.from;
        // The min keeps the target inside a path of one point. In the backward rows this target
        // lies behind the follower, which shows that StepBack works from the old start and not
        // from the old target.
        f.to = std::min(c.from + 1, c.count - 1);
        f.backward = c.backward;
        f.t = 0.7;
        f.StepBack();
        EXPECT_EQ(c.wantFrom, f.from);
        EXPECT_EQ(c.wantTo, f.to);
        EXPECT_EQ(c.wantBackward, f.backward);
        EXPECT_EQ(0, f.t);
        EXPECT_EQ(100.0 * c.wantFrom, f.waitTimer.period) << "waits at the point it steps to";
    }
}

TEST_F(Waypoints, ArriveWaitsForThePointsDelayThenGoesOn)
{
    auto path = Path(4, 300);
    WaypointFollower f(path->id);
    f.Restart();
    EXPECT_EQ(0, f.from);
    EXPECT_EQ(1, f.to);
    f.Arrive(); // standing on point 1
    // While it waits the follower has from and to on the same point; the next target is chosen
    // only once the delay has run out.
    EXPECT_EQ(1, f.from);
    EXPECT_EQ(1, f.to);
    clock.AdvanceMs(299);
    f.Arrive();
    EXPECT_EQ(1, f.to) << "still waiting";
    clock.AdvanceMs(2);
    f.Arrive();
    EXPECT_EQ(2, f.to);
    EXPECT_FALSE(f.IsDone());
}

TEST_F(Waypoints, TheTimedGlideReportsEachEndOnce)
{
    struct
    {
        int mode;
        // A leg takes about 250 ms with its wait, so in repeat mode point 2 is reached near 450 ms
        // and again near 1200 ms, which makes two reports in 1500 ms.
        int ends; // reports over the run
    } cases[] = {{WAYPOINT_STOPATEND, 1}, {WAYPOINT_REPEAT, 2}, {WAYPOINT_BACKTRACE, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        auto path = Path(3, 50);
        WaypointFollower f(path->id);
        f.mode = c.mode;
        f.SetMoveTime(200);
        f.Restart();
        int reports = 0;
        // 1.5 s in 10 ms frames: 200 ms between points, 50 ms at each.
        for (int frame = 0; frame < 150; frame++)
        {
            // Twenty frames add up to 200.002 ms, just past the 200 ms glide, so arrival doesn't
            // hang on rounding at exactly 200.
            clock.AdvanceMs(10.0001);
            bool end = f.Update();
            if (end)
            {
                reports++;
                // By the time Update reports, from is already the point reached, and point 0
                // counts as an end only on the way back.
                EXPECT_TRUE(f.from == 2 || (f.from == 0 && f.backward)) << frame;
                EXPECT_EQ(1.0, f.t);
            }
        }
        // stop at end: once at the end; repeat: the end twice (0 forward is no end);
        // backtrace: the end, the start on the way back, the end again.
        EXPECT_EQ(c.ends, reports);
        if (c.mode == WAYPOINT_STOPATEND)
        {
            EXPECT_TRUE(f.IsDone());
        }
    }
}

TEST_F(Waypoints, AGlideOfNoTimeArrivesAtOnce)
{
    auto path = Path(2);
    WaypointFollower f(path->id);
    f.SetMoveTime(0);
    f.Restart();
    EXPECT_TRUE(f.Update()); // the clock stands still: 0 ms of a 0 ms glide
    EXPECT_EQ(1, f.from);
    // Dividing 0 ms by 0 ms would give NaN, which fails this comparison; t has to be exactly 1.
    EXPECT_EQ(1.0, f.t);
}

TEST_F(Waypoints, LerpAndSplineTakeTheirNeighboursByIndex)
{
    WaypointPath p("curve");
    // The spacing is uneven on purpose: on evenly spaced points the inner stretch of the spline
    // would match the straight line, and a mix-up of the two would go unseen.
    const float xs[4] = {0, 10, 40, 50};
    for (int i = 0; i < 4; i++)
        p.AddWaypoint(Waypoint{i, 0, {xs[i], xs[i] * 0.5f, 0}, {0, xs[i], 1}});
    // A Catmull-Rom curve that runs from p1 at s = 0 to p2 at s = 1. For 0, 10, 40, 50 at 0.25 it
    // gives 16.5625, where the straight line gives 17.5.
    auto catmull = [](float p0, float p1, float p2, float p3, float s)
    {
        return 0.5f * (2 * p1 + (p2 - p0) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) * s * s +
                       (3 * p1 - p0 - 3 * p2 + p3) * s * s * s);
    };
    struct
    {
        int from, to;
        bool backward;
        // The neighbours are from - 1 and to + 1, held inside the path, whichever way the follower
        // travels. Going backward from 2 to 1 they are therefore points 1 and 2 themselves, not 3
        // and 0.
        int n0, n3; // the neighbours expected
    } cases[] = {{0, 1, false, 0, 2},
                 {1, 2, false, 0, 3},
                 {2, 3, false, 1, 3},
                 {2, 1, true, 1, 2},
                 {1, 0, true, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        WaypointFollower f(p.id);
        f.from = c.from, f.to = c.to, f.backward = c.backward;
        f.t = 0.25;
        vec3 pos, look;
        EXPECT_EQ(0.25, f.GetLerp(&pos, &look));
        EXPECT_FLOAT_EQ(xs[c.from] + (xs[c.to] - xs[c.from]) * 0.25f, pos.x);
        EXPECT_FLOAT_EQ(xs[c.from] + (xs[c.to] - xs[c.from]) * 0.25f, look.y);
        // Either output of GetSpline may be null, so position and look are asked for separately
        // here.
        EXPECT_EQ(0.25, f.GetSpline(&pos, nullptr));
        EXPECT_NEAR(catmull(xs[c.n0], xs[c.from], xs[c.to], xs[c.n3], 0.25f), pos.x, 1e-4);
        EXPECT_EQ(0.25, f.GetSpline(nullptr, &look));
        EXPECT_NEAR(catmull(xs[c.n0], xs[c.from], xs[c.to], xs[c.n3], 0.25f), look.y, 1e-4);
        vec3 point;
        f.GetPoint(&point);
        // GetPoint gives the point being left, whatever t says.
        EXPECT_EQ(xs[c.from], point.x);
    }
}

TEST_F(Waypoints, APathThatIsGoneOrEmptyChangesNothing)
{
    auto gone = Path(3);
    // The id is copied while the path still exists, since it can't be read through the pointer
    // after the reset.
    ObjectID goneId = gone->id;
    gone.reset();
    WaypointPath empty("empty");
    for (ObjectID id : {goneId, empty.id})
    {
        WaypointFollower f(id);
        f.from = 1, f.to = 2, f.t = 0.5;
        // The sevens show whether a getter wrote anything: without points the outputs must stay as
        // the caller set them.
        const vec3 untouched = {7, 7, 7};
        vec3 pos = untouched, look = untouched;
        f.GetPoint(&pos);
        EXPECT_EQ(0.5, f.GetLerp(&pos, &look));
        EXPECT_EQ(0.5, f.GetSpline(&pos, &look));
        EXPECT_EQ(7, pos.x);
        EXPECT_EQ(7, look.y);
        // Without points Advance and StepBack still set t to 0, but leave from and to alone.
        f.Advance();
        EXPECT_EQ(0, f.t);
        EXPECT_EQ(2, f.to);
        f.t = 0.5;
        f.StepBack();
        EXPECT_EQ(0, f.t);
        EXPECT_EQ(1, f.from);
        f.SetMoveTime(10);
        // 20 ms is past the 10 ms glide, so only the lack of points keeps Update from reporting an
        // end.
        clock.AdvanceMs(20);
        EXPECT_FALSE(f.Update());
        f.Arrive();
    }
}

TEST_F(Waypoints, ASlotKeepsItsFollowerForANullHandle)
{
    auto a = Path(2), b = Path(3);
    WaypointSlot slot;
    slot.Follow(a->id);
    ASSERT_NE(nullptr, slot.follower);
    // Kept to show that a null handle leaves the very same follower in place. It isn't used after
    // the switch to the other path, where only the path followed matters.
    WaypointFollower* first = slot.follower;
    EXPECT_TRUE(ObjectIDEqual(a->id, first->path));
    slot.Follow(NULL_OBJECTID); // a path name that was not found
    EXPECT_EQ(first, slot.follower);
    slot.Follow(b->id);
    ASSERT_NE(nullptr, slot.follower);
    EXPECT_TRUE(ObjectIDEqual(b->id, slot.follower->path));
    slot.Release();
    EXPECT_EQ(nullptr, slot.follower);
    slot.Follow(a->id);
    // Clear drops the slot's pointer without deleting the follower, so this copy is the only way
    // left to free it.
    WaypointFollower* kept = slot.follower;
    slot.Clear(); // forgotten, not deleted: its owner still has it
    EXPECT_EQ(nullptr, slot.follower);
    delete kept;
}
