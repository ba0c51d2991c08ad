// A gliding camera, the world's and the 3D menus': an eye and a look-at point
// that glide toward their destinations over a delay, handed to the renderer's
// camera every frame; kept out of walls and solid boxes, and the 3D listener.
#pragma once
#include "gfx/level/qbsp/qbsp.h"
#include "platform/core/timer.h"

#include <vector>

struct Camera;

// Something solid the eye keeps out of besides the level's faces: where it stands and its box
// about that place (a map object or a creature without a brush model of its own).
struct ViewBox
{
    vec3 at;
    float min[3];
    float max[3];
};

// Half the side of the box the eye is traced with: it stays this far from walls, clear of the
// camera's near plane (1 unit), and this far from the creature it looks at.
#define VIEW_EYE_RADIUS 4.0f

// What the player's camera follows this frame: the creature (where it stands and its box), the
// way it faces, and the way from it toward where the eye rests and how far.
struct ViewFollow
{
    ViewBox creature;
    vec3 facing;    // the creature's facing (flat)
    vec3 way;       // unit: from the creature toward the eye at rest
    float distance; // how far the eye rests from the creature
    double ms;      // the frame's length
    bool cut;       // at once where it rests behind the creature: nothing kept from before
    bool glide;     // another creature than before: the camera glides over in the glide delay
};

class View
{
public:
    View(); // at the origin looking along -z; logs when the camera cannot be made
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void SetDelay(double ms);           // the glide time; restarts the glide
    void SetLoc(const vec3& point);     // the eye there at once: eye and destination
    void SetTarget(const vec3& point);  // the look-at point there at once
    void MoveLoc(const vec3& point);    // a new eye destination restarts the glide
    void MoveTarget(const vec3& point); // the same for the look-at point
    bool Update();                      // one frame of the glide; false without a camera
    bool IsDone() const;                // both points exactly at their destinations
    void Apply();                       // the camera applied for drawing
    // The eye and its destination kept out of what is solid between them and the look-at
    // point: the level's drawn walls, the drawn brush models and the boxes given.
    void ClipToMap(QBSP* level, const std::vector<ViewBox>& solids);
    void SetListener(); // the 3D listener at the eye, unless audio is off
    // The player's camera, once a frame after the creatures have moved: an arm from the middle
    // of the creature to the eye that turns with the creature and shortens along its line at
    // once where something solid (the level's drawn walls and brush models, the boxes given)
    // stands in the way, rising a little and swinging a little to the side that has room; it
    // grows back smoothly. The eye never looks down steeply: where even a short arm has no room
    // the creature is drawn see-through (closeUp). The eye and look-at point are set, with
    // their destinations, and drawn so.
    void Follow(QBSP* level, const std::vector<ViewBox>& solids, const ViewFollow& follow);

    vec3 eye = {0, 0, 0};
    vec3 target = {0, 0, -1};
    vec3 eyeDest = {0, 0, 0};
    vec3 eyeAsked = {0, 0, 0}; // the destination last asked for, before the walls cut it short
    vec3 targetDest = {0, 0, -1};
    Timer glideTimer;       // its period is the glide delay
    double glideFactor = 0; // the last factor Update used, 0 to 1
    Camera* camera = nullptr;
    // The player's camera (Follow): whether it followed on the last frame, the arm's turn about
    // the vertical and its pitch over the horizontal (radians) and its length as drawn, the way
    // the creature faced, and the turn and rise it takes to find room.
    bool following = false;
    float armYaw = 0, armPitch = 0, armLength = 0;
    float facingYaw = 0;
    vec3 followedAt = {0, 0, 0}; // where the creature stood: a leap from there is a teleport
    float roomYaw = 0, roomPitch = 0;
    bool closeUp = false; // the eye so close that the creature is drawn see-through
    // The glide over to another creature: where the eye was when it began, and its time (the
    // glide delay).
    bool gliding = false;
    vec3 glideEye = {0, 0, 0};
    Timer glideOver;
};
