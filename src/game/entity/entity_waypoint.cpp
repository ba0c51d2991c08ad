// Waypoint paths, their followers and the follower slot.
#include "game/entity/waypoint.h"
#include "sys/d3dx/d3dxmath.h"

namespace
{

// The path's points while the path is there and has any; null otherwise, which makes
// every follower operation keep its outputs.
const std::vector<Waypoint>* _Points(const ObjectID& id)
{
    WaypointPath* path = IDPoolGet<WaypointPath>(id);
    if (!path || path->points.empty()) return nullptr;
    return &path->points;
}

// Index i of the points, kept inside them.
const Waypoint& _At(const std::vector<Waypoint>& points, int i)
{
    // The points must not be empty, or last would be -1 and the index with it; _Points rules that
    // out for its callers.
    int last = (int)points.size() - 1;
    return points[i < 0 ? 0 : i > last ? last : i];
}

// The glide factor of a timer: a period of no time (or less) is over at once, instead of
// giving 0 / 0.
double _Factor(const Timer& timer)
{
    return timer.period > 0 ? TimerElapsed(&timer) / timer.period : 1.0;
}

vec3 _Lerp(const vec3& a, const vec3& b, double t)
{
    float f = (float)t;
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

} // namespace

WaypointPath::WaypointPath(const char* name) : name(name ? name : "") {}

void WaypointPath::AddWaypoint(const Waypoint& point)
{
    points.push_back(point);
    // Neighbours swap only when the earlier one has the greater Index: equal ones keep the
    // order in which they came.
    for (size_t pass = 0; pass + 1 < points.size(); pass++)
    {
        bool swapped = false;
        // Each pass settles the greatest remaining Index at the end, while a new low one moves
        // forward one place: 1, 2, 0 becomes 1, 0, 2 and then 0, 1, 2.
        for (size_t i = 0; i + 1 < points.size() - pass; i++)
            if (points[i].Index > points[i + 1].Index)
            {
                std::swap(points[i], points[i + 1]);
                swapped = true;
            }
        if (!swapped) break;
    }
}

WaypointFollower::WaypointFollower(const ObjectID& path) : path(path)
{
    TimerInit(&moveTimer, 0);
    TimerInit(&waitTimer, 0);
}

// A time of 0 makes _Factor return 1, so the next Update on a leg arrives at once.
void WaypointFollower::SetMoveTime(double ms)
{
    TimerInit(&moveTimer, ms);
}

bool WaypointFollower::IsDone() const
{
    return from == to && mode == WAYPOINT_STOPATEND;
}

bool WaypointFollower::AtLastPoint()
{
    const std::vector<Waypoint>* points = _Points(path);
    if (!points) return true; // a path that is gone leads nowhere
    // The last point depends on the direction: of three points it is index 2 going forward and
    // index 0 going backward.
    return backward ? from <= 0 : from >= (int)points->size() - 1;
}

void WaypointFollower::GetPoint(vec3* out)
{
    const std::vector<Waypoint>* points = _Points(path);
    if (points && out) *out = _At(*points, from).position;
}

double WaypointFollower::GetLerp(vec3* position, vec3* look)
{
    const std::vector<Waypoint>* points = _Points(path);
    if (!points) return t;
    const Waypoint& a = _At(*points, from);
    const Waypoint& b = _At(*points, to);
    // While the follower waits, from equals to, so both ends are the same point and any t gives
    // its position.
    if (position) *position = _Lerp(a.position, b.position, t);
    if (look) *look = _Lerp(a.look, b.look, t);
    return t;
}

double WaypointFollower::GetSpline(vec3* position, vec3* look)
{
    const std::vector<Waypoint>* points = _Points(path);
    if (!points) return t;
    // The neighbours by index, whichever way the follower travels.
    const Waypoint& p0 = _At(*points, from - 1);
    const Waypoint& p1 = _At(*points, from);
    const Waypoint& p2 = _At(*points, to);
    const Waypoint& p3 = _At(*points, to + 1);
    float s = (float)t;
    if (position)
        D9XVec3CatmullRom(position, &p0.position, &p1.position, &p2.position, &p3.position, s);
    if (look) D9XVec3CatmullRom(look, &p0.look, &p1.look, &p2.look, &p3.look, s);
    return t;
}

// Picks the next target by stepping on from to, and leaves from alone. Going forward from index 2
// of three points, to becomes 3 and is out of range: repeat wraps it to 0, backtrace and stopping
// set it back to 2.
void WaypointFollower::Advance()
{
    t = 0;
    const std::vector<Waypoint>* points = _Points(path);
    if (!points) return;
    int count = (int)points->size();
    bool below = false;
    to = backward ? to - 1 : to + 1;
    if (to < 0) below = true;
    if (to < 0 || to >= count)
    {
        switch (mode)
        {
            case WAYPOINT_REPEAT: to = below ? count - 1 : 0; break;
            case WAYPOINT_BACKTRACE:
                // This call only turns round; with to equal to from, the follower waits again, and
                // the next Advance leaves in the new direction.
                to = from;
                backward = !backward;
                break;
            default: to = from; break;
        }
    }
}

void WaypointFollower::Restart()
{
    t = 0;
    Advance();
}

// Moves the follower without the move timer: a leg under way ends at once and starts the point's
// delay, while a follower already at a point advances once that delay has expired.
void WaypointFollower::Arrive()
{
    if (from != to)
    {
        from = to;
        if (const std::vector<Waypoint>* points = _Points(path))
            TimerInit(&waitTimer, _At(*points, from).delay);
        return;
    }
    if (TimerExpired(&waitTimer)) Advance();
}

void WaypointFollower::StepBack()
{
    t = 0;
    // The point being left becomes the target, so the previous leg is travelled again: forward at
    // index 2, from becomes 1 and to becomes 2.
    to = from;
    const std::vector<Waypoint>* points = _Points(path);
    if (!points) return;
    int count = (int)points->size();
    int before = from;
    from = backward ? from + 1 : from - 1;
    if (from < 0 || from >= count)
    {
        switch (mode)
        {
            case WAYPOINT_REPEAT: from = from < 0 ? count - 1 : 0; break;
            case WAYPOINT_BACKTRACE:
                backward = !backward;
                from = before;
                break;
            default: from = from < 0 ? 0 : count - 1; break;
        }
    }
    TimerInit(&waitTimer, _At(*points, from).delay);
}

// Equal from and to mean waiting at a point, different ones mean a leg under way. Returns true
// only in the call that arrives at the last index, or at index 0 while going backward.
bool WaypointFollower::Update()
{
    if (from == to)
    {
        if (TimerExpired(&waitTimer)) Advance();
        return false;
    }
    t = _Factor(moveTimer);
    if (t < 1.0) return false;
    t = 1.0;
    TimerReset(&moveTimer);
    from = to;
    const std::vector<Waypoint>* points = _Points(path);
    if (!points) return false;
    TimerInit(&waitTimer, _At(*points, from).delay);
    return from == (int)points->size() - 1 || (from == 0 && backward);
}

WaypointSlot::~WaypointSlot()
{
    Release();
}

void WaypointSlot::Follow(const ObjectID& path)
{
    if (path.serial == NULL_OBJECTID.serial) return; // the null handle: no path named
    // The old follower dies here, so pointers to it must not be kept across Follow; a null handle
    // returns earlier and keeps it.
    delete follower;
    follower = new WaypointFollower(path);
}

void WaypointSlot::Release()
{
    delete follower;
    follower = nullptr;
}

void WaypointSlot::Clear()
{
    // Unlike Release, this deletes nothing: the slot just gives up the follower, and its
    // destructor will no longer delete it.
    follower = nullptr;
}
