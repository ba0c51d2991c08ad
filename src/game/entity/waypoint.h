// Waypoint paths: the named paths made of the map's Waypoint entities, the
// followers that walk them (creatures, platforms, doodads, the scripted
// camera) and the one-follower slot that owners embed. Followers hold their
// path by handle; a path that is gone, or has no points, changes nothing.
#pragma once
#include <string>
#include <vector>

#include "gfx/level/qbsp/qbsp.h"
#include "platform/core/idpool.h"
#include "platform/core/timer.h"

#define WAYPOINT_STOPATEND 0 // a follower stays at either end
#define WAYPOINT_REPEAT 1    // past one end it goes on from the other
#define WAYPOINT_BACKTRACE 2 // at either end it turns back

struct Waypoint
{
    int Index;    // order along the path
    double delay; // ms a follower waits here
    vec3 position;
    vec3 look; // a point to look at from here (the camera)
};

class WaypointPath : public IDObject
{
public:
    explicit WaypointPath(const char* name);
    // Kept in ascending Index; points of equal Index in the order they came.
    void AddWaypoint(const Waypoint& point);

    std::string name; // compared with regard to case
    std::vector<Waypoint> points;
};

class WaypointFollower
{
public:
    explicit WaypointFollower(const ObjectID& path);

    void SetMoveTime(double ms); // the glide between two points (camera); restarts it
    bool IsDone() const;         // standing at a point for good (stop at end)
    bool AtLastPoint();          // from is the last point the way it travels
    void GetPoint(vec3* out);    // the point last reached
    // Between from and to at t; the look point too unless null. Returns t.
    double GetLerp(vec3* position, vec3* look);
    // The same along the spline through the neighbours of from and to.
    double GetSpline(vec3* position, vec3* look);
    void Advance();  // picks the next point by direction and mode
    void Restart();  // t back to 0, then Advance
    void Arrive();   // a mover standing on its to point: reach it, wait there, go on
    void StepBack(); // turns back toward the point last left
    bool Update();   // the camera's timed glide; true once per arrival at an end point

    ObjectID path;
    int from = 0;          // the point last reached
    int to = 0;            // the point travelled to
    int mode = 0;          // WAYPOINT_*
    bool backward = false; // travelling toward lower indexes
    Timer moveTimer;       // period: the glide time between two points
    Timer waitTimer;       // period: the delay of the point last reached
    double t = 0;          // between from (0) and to (1)
};

class WaypointSlot
{
public:
    WaypointSlot() = default;
    ~WaypointSlot(); // deletes the follower it holds
    WaypointSlot(const WaypointSlot&) = delete;
    WaypointSlot& operator=(const WaypointSlot&) = delete;
    void Follow(const ObjectID& path); // a new follower; the null handle keeps the one there
    void Release();                    // deletes the follower
    void Clear();                      // forgets it without deleting

    WaypointFollower* follower = nullptr;
};
