// The running game world: one World at a time, reached through CurrentWorld.
// It owns the loaded level, the camera, the player's creatures (the play
// list), the scene scripts, the profile, the music, the overlays, the ambient
// sound emitters, the waypoint paths and the named targets, and runs them in
// a fixed order once a frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/world/hud.h"
#include "game/world/scriptowner.h"
#include "gfx/level/view.h"
#include "platform/core/idpool.h"
#include "platform/core/timer.h"

struct IniFile;
struct ModelInstance;
struct QBSP;
struct Script;
class Creature;
class Entity;

// World flags.
#define WF_PAUSED 0x2            // World::Update returns at once
#define WF_NOINPUT 0x4           // no player control or selection; the level clock stops
#define WF_RESTART 0x8           // the game state enters itself again after this update
#define WF_MAPPENDING 0x10       // a requested map is loaded at the end of this update
#define WF_RETURNAFTERSCENE 0x40 // the return point is loaded when the running scene ends
#define WF_CREDITS 0x80          // the game state switches to the credits after this update

#define WORLD_PLAYLIST_SIZE 4

// A named place of the level (Target entities, Start blocks).
struct Target
{
    std::string name; // compared with regard to case
    vec3 position;
};

// A dead creature's model, played to the end of its death state, then rising as it fades out.
class Corpse
{
public:
    Corpse(Entity* creature, int deathState); // takes a reference of the creature's model
    ~Corpse();                                // releases it
    Corpse(const Corpse&) = delete;
    Corpse& operator=(const Corpse&) = delete;
    bool Update(); // true when finished; at once without a model

    ModelInstance* model = nullptr;
    bool fading = false;
    Timer timer;
    float riseSpeed = 15.0f; // units per second
};

// A creature leaving through a goal: its model plays a first state, then rises, spins and fades.
class ExitObj
{
public:
    ExitObj(ModelInstance* instance, int firstState, int exitState);
    ~ExitObj();
    ExitObj(const ExitObj&) = delete;
    ExitObj& operator=(const ExitObj&) = delete;
    bool Update(); // true when finished; at once without a model

    ModelInstance* model = nullptr;
    int exitState;
    Timer timer;
    float riseSpeed = 12.0f; // units per second
    float spinSpeed = 6.0f;  // radians per second
};

class Overlay;

class World
{
public:
    // Camera and fall settings from the user's "game.cfg"; zero values when it does not open.
    World();
    ~World(); // clears the level, closes the profile, stops the music
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    int Update();  // one frame of the world in its fixed order; 1
    int Display(); // the level, the entities, the effects and the 2D layer; 1

    // Frees everything of the level; the play list, the music, the profile and the return
    // point stay.
    void ClearLevel();

    // The play list holds player creatures only; a slot holding anything else counts as empty.
    bool IsPlayListEmpty() const;
    void SelectPrev();           // the previous live slot (3 follows 0); nothing when none is live
    void SelectNext();           // the next live slot (0 follows 3)
    ObjectID GetCurrent() const; // the handle of the current slot, perhaps no longer live
    ObjectID GetPlayListSlot(int i) const; // the null handle outside 0..3
    bool SetCurrent(const ObjectID& id);   // replaces the current slot's creature
    // True when the creature holds a slot already or took the first empty one.
    bool AddToPlayList(const ObjectID& id);
    bool IsOnPlayList(const char* kindName) const; // a live slot holds a creature of that kind

    // A player creature of the kind, loaded from its definition file (null or empty: the
    // kind's own) and placed; null for an unknown kind or a file that does not load.
    Creature* SpawnKivKiv(const char* kindName, const vec3& position, const char* dataName);
    // The profile's team, each at the target of its kind's name unless one of that name is
    // there; then the entities' availability from the profile.
    void SpawnTeam();

    void AddTarget(const char* name, const vec3& position);
    bool GetTarget(const char* name, vec3* out) const; // the first of that exact name
    bool SetTarget(const char* name, const vec3& position);

    // Scenes: a scene loaded while another runs waits behind it (a newer one replaces it).
    bool SceneLoad(const char* file, const char* label);
    bool EndSceneLoad(const char* file, const char* label); // played once the level is won
    bool ScenePlay(const char* label);                      // a section of the map's own ".scn"
    void SceneStop();
    void SceneStopAll();
    void EndScenePlay(); // the end scene runs; its end loads the return point
    bool SceneUpdate();  // one frame of the scenes; true when a scene had this frame

    void MusicPlay(const char* file); // only another file restarts the looping music
    void MusicStop();
    void AddCorpse(Entity* creature, int deathState);
    void AddExitObj(ModelInstance* instance, int firstState, int exitState);
    ObjectID AddSound(const char* name, const char* file, const vec3& position,
                      const vec3& orientation, float minDist, float maxDist, bool loop);
    // The World takes a screen image or a dialog into its keeping (null is ignored).
    void AddImage(Overlay* image);
    void AddDialog(Overlay* dialog);
    void ResetDialogFonts(); // the dialogs' fonts follow the screen width (display-mode change)

    // Loads a map of the data folder; a map that does not load leaves the current level as it
    // was. False on failure.
    bool MapLoad(const char* path);
    bool MapReload(); // the current map again, from disk
    // The map "Main\<map>" is loaded at the end of this update; the current creature is placed
    // at the start target (null or empty: none) and turned by the angle.
    int MapLoadRequest(const char* map, const char* start, float angle, bool stopScene);
    int MapLoadCloudRequest(const char* start, float angle, bool stopScene); // the hub
    void MapLoadPending();  // the request, if any; dropped after one attempt
    void SaveReturnPoint(); // the map and the current creature's place, before a level
    // The saved map again, with the creature's place and facing as asked; nothing before a save.
    int LoadReturnPoint(bool position, bool facing, bool stopScene);

    ObjectID FindWaypointPath(const char* name) const; // exact name; the null handle
    QBSP* GetMap() const;
    void AddResource(int index, uint16_t amount); // 0 love, 1 care; wraps at 16 bits
    void SetStageLevel(int stage, int level);
    void ResetViewDir();
    void GetDefaultViewDir(vec3* out) const;
    // The player's camera at once where it comes to rest behind the current creature, as on
    // the first frame of control: no glide. Nothing without a creature under control.
    void ViewBehind();
    const char* GetDescription() const; // null when there is none

    // Profiles: one file per player name, "<name>.ini" in the user's save folder. Loading one
    // closes the one held without writing it and rebuilds the stage list from it; a name that
    // could leave the folder or break the file's lines, or one that names no plain file (a
    // pipe, a folder), is refused (logged, 0, nothing changes).
    int ProfileLoad(const char* name);
    int ProfileNew(const char* name); // loaded, with stage 0 and its level 0 open
    // Writes the profile (each level clear) unless its file holds it already, as a plain file
    // of the save folder; a failure is logged once and the old file stays.
    void ProfileSave();
    IniFile* GetProfile() const; // null when none is loaded

    uint32_t flags = 0;
    View view;
    std::string levelTitle;
    std::string mapPath; // as given to the map load, beginning with the data folder
    QBSP* level = nullptr;
    Script* runningScene = nullptr;
    Script* queuedScene = nullptr;
    Script* endScene = nullptr;
    ScriptOwner sceneOwner = {SCRIPTOWNER_SCENE, NULL_OBJECTID}; // the owner the scenes run with
    IniFile* profile = nullptr;
    // A damaged profile's bytes as they were read, copied beside the file before its first save;
    // empty when the file read cleanly.
    std::string profileDamaged;
    std::string profileOnDisk; // the text the profile's file holds, as last read or written
    int profileSaveSaid = 0;   // the save failures already logged for this profile
    HUD hud;
    uint32_t musicStream = 0;
    std::string musicFile = "none";
    float viewSpeed = 0;           // camera orbit, radians per second
    vec3 cameraOffset = {0, 0, 0}; // unit direction from the current creature to the eye
    vec3 defaultCameraDir = {0, 0, 0};
    float viewDistance = 0;
    float orbitPitch = 0, orbitYaw = 0;
    ObjectID viewFollowed = NULL_OBJECTID; // the creature the camera followed on the last frame
    int stage = 0, levelIndex = 0;
    uint16_t love = 0, care = 0;
    Clock levelClock = {};
    double levelClockHeld = -1; // ms of its running second while it stands still; -1 running
    int collectionsFound = 0, collectionsInLevel = 0;
    // The level's victory (its record and completion written) and its game over, each opened
    // once a level: a menu file that is missing cannot make them come back every frame.
    bool victoryShown = false, gameOverShown = false;
    ObjectID playList[WORLD_PLAYLIST_SIZE];
    int currentSlot = 0;
    std::vector<Corpse*> corpses;
    std::vector<ExitObj*> exits;
    std::vector<ObjectID> images, dialogs, sounds;
    std::vector<ObjectID> paths; // WaypointPath objects, owned
    std::vector<Target> targets;
    // The IDs of the map's entities that could not be made (a missing model, a damaged
    // definition file): what watches one of them waits for ever instead of finding it gone.
    std::vector<std::string> unmade;
    std::string description = "none";
    std::string requestedMap, startTarget = "none";
    float startAngle = 0;
    bool stopScene = false;
    std::string returnMap = "none";
    vec3 returnPosition = {0, 0, 0}, returnDirection = {0, 0, 0};
};

// A player name that can name a profile file: not empty, no brackets, '=', ':', control
// characters or folder separators, no "..", not dots only, and no longer than
// WorldProfileNameMax.
bool WorldProfileNameIsValid(const char* name);
// The longest name whose files (the profile and its temporary files) the save folder can hold.
int WorldProfileNameMax();
// The map's own scene file: its path with the extension ".scn"; empty without a World.
std::string WorldMapSceneFile(const World* world);

// The player's actions from the input device into the record the game acts on (PlayerInputGet),
// presses against the World's last frame. World::Update reads them first thing; a game state
// reads them itself for its own keys before the World's update, which reads them again then,
// after whatever the menus cleared in between.
struct PlayerInput;
const PlayerInput& WorldReadInput();

extern World* CurrentWorld;   // the live World, null when none
extern double HurtInvulDelay; // ms a hurt creature cannot be hurt again, [game] hurtInvulDelay

// The level of the current World, null when there is none or it has no level. Entities move
// and hide their brush models in it, WorldTraceRay traces through it and the blob shadows are
// drawn while there is one.
QBSP* WorldGetLevel();

// The eye kept out of the level, its brush models and the solid map objects and creatures
// (View::ClipToMap).
void WorldViewClip(View& view, QBSP* level);
// The player's camera behind the creature followed (View::Follow), out of the same solids: the
// creature's facing, the way from it toward the eye at rest and how far, the frame's length,
// cut: at once where it rests, nothing kept from the frame before, and glide: over from where
// the camera is, in the glide delay (another creature).
void WorldViewFollow(View& view, QBSP* level, const Entity* followed, const vec3& facing,
                     const vec3& way, float distance, double ms, bool cut, bool glide);
