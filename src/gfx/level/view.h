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
    // point: the level's drawn walls, the drawn brush models and the boxes given. With a
    // creature followed (its box, not among the others), the eye also keeps out of its box and
    // far enough from it that it never fills the frame: where walls would pull the eye in close
    // it rises over the creature instead, and the look-at point stays near the creature.
    void ClipToMap(QBSP* level, const std::vector<ViewBox>& solids,
                   const ViewBox* followed = nullptr);
    void SetListener(); // the 3D listener at the eye, unless audio is off

    vec3 eye = {0, 0, 0};
    vec3 target = {0, 0, -1};
    vec3 eyeDest = {0, 0, 0};
    vec3 eyeAsked = {0, 0, 0}; // the destination last asked for, before the walls cut it short
    vec3 targetDest = {0, 0, -1};
    Timer glideTimer;       // its period is the glide delay
    double glideFactor = 0; // the last factor Update used, 0 to 1
    Camera* camera = nullptr;
};
