// kk_modelgen: the game's creatures, enemies, HUD marker and menu pieces, built from simple
// shapes and written as MilkShape 3D files (version 4) with their ".anm" state files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MgVertex
{
    float pos[3];
    int8_t bone; // joint index, -1 for none
};

struct MgTriangle
{
    uint16_t v[3];
    float normal[3][3];
    float s[3], t[3];
};

struct MgGroup
{
    std::string name;
    std::vector<uint16_t> triangles;
    int8_t material;
};

struct MgMaterial
{
    std::string name;
    float ambient[4], diffuse[4], specular[4], emissive[4];
    float shininess;
};

struct MgKey
{
    float time; // seconds
    float v[3];
};

struct MgJoint
{
    std::string name, parent;
    float position[3]; // relative to the parent
    float rotation[3] = {0, 0,
                         0}; // bind rotation (radians, x y z); only for joints without children
    std::vector<MgKey> rotKeys, transKeys;
};

// One animation state: frames first..last of the skeleton's timeline.
struct MgState
{
    std::string name;
    int first, last;
    float duration; // ms for the whole state
};

// One local motion of every joint at a moment of a state: rotation (Euler, radians) and
// translation, both relative to the joint's bind placement.
struct MgPose
{
    std::vector<float> rot, trans; // 3 per joint
    void Rot(int j, float x, float y, float z);
    void Move(int j, float x, float y, float z);
};

struct MgModel
{
    std::string path; // under "Main", '/' separated, without extension: "Models/KivKiv/ChiKiv"
    std::vector<MgVertex> vertices;
    std::vector<MgTriangle> triangles;
    std::vector<MgGroup> groups;
    std::vector<MgMaterial> materials;
    float fps = 25.0f;
    int totalFrames = 0;
    std::vector<MgJoint> joints;
    std::vector<MgState> states;
    std::vector<std::string> namedJoints; // the joints the game code looks up by name
    float boxMin[3] = {}, boxMax[3] = {}; // the definition file's collision box
    float radius = 0.0f;                  // its step height
    uint32_t colour = 0;                  // 0xRRGGBB of the body, for the portrait
    std::string kind;                     // the creature kind's name; empty for props
    std::vector<std::function<void(float, MgPose&)>> motions; // one per state
    std::vector<bool> once;                                   // one per state
};

// Writers; 1 on success, 0 when the file cannot be written.
int MgWriteMs3d(const std::string& path, const MgModel& m);
int MgWriteAnm(const std::string& path, const MgModel& m);
// Every model of the game: the twelve KivKivs, the nine enemies, the HUD marker, the menu pieces.
std::vector<MgModel> MgBuildAll();
// Writes every model and its ".anm" file under the "Main" folder; 1 or 0.
int MgWriteAll(const std::string& main);

// Building blocks, shared by the kinds' builders.
int MgAddJoint(MgModel& m, const char* name, const char* parent, float x, float y, float z);
int MgFindJoint(const MgModel& m, const char* name);
int MgAddMaterial(MgModel& m, const char* name, uint32_t rgb, float glow = 0.3f);
void MgEllipsoid(MgModel& m, int material, int bone, const float c[3], const float r[3],
                 int rings = 10, int segments = 16);
void MgBox(MgModel& m, int material, int bone, const float lo[3], const float hi[3]);
// A cone along +y from its base centre (tip at base + height), or downward with a negative height.
void MgCone(MgModel& m, int material, int bone, const float base[3], float radius, float height,
            int segments = 12);
// A cylinder from a to b.
void MgCylinder(MgModel& m, int material, int bone, const float a[3], const float b[3], float r,
                int segments = 10);
// A cylinder whose a end follows boneA and b end boneB: it stretches as the two joints part.
void MgCord(MgModel& m, int material, int boneA, int boneB, const float a[3], const float b[3],
            float r, int segments = 10);
// Appends a state of frames frames; motion gives each frame's pose, with phase 0 <= p < 1
// for a looping state (the last frame leads back into the first) and 0 <= p <= 1 for one
// that plays once.
void MgAddState(MgModel& m, const char* name, int frames, float msPerFrame, bool once,
                const std::function<void(float p, MgPose&)>& motion);
// Writes the keys of every joint for every frame of every state (once the states are added).
void MgBakeKeys(MgModel& m);

std::vector<MgModel> MgBuildKivKivs();
// The KivKivs' colours in kind order (the portraits are drawn in them).
struct MgKivKivLook
{
    const char* name;
    uint32_t body, belly, feet, extra; // 0xRRGGBB
};
const MgKivKivLook* MgKivKivLooks(int* count);
std::vector<MgModel> MgBuildEnemies();
std::vector<MgModel> MgBuildProps();
// The demo levels' crates, splinters and moving decorations.
std::vector<MgModel> MgBuildLevelProps();
std::vector<MgModel> MgBuildEnemyShots();
std::vector<MgModel> MgBuildFungusShots(); // the shots of the fungus enemies
std::vector<MgModel> MgBuildShots();       // a turret's bolt, a spike
std::vector<MgModel> MgBuildItems();       // the pickups
std::vector<MgModel> MgBuildBosses();      // the bosses' force fields and throws
std::vector<MgModel> MgBuildCorrupKiv();   // the CorrupKiv's force field and fireball
