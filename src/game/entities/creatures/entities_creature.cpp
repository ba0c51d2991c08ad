// The creature base: its definition file, its frame (effect, path step, its
// class's update), the steering the World and the kinds use, and its sounds.
#include <cmath>
#include <string>

#include "game/entities/creatures/creature.h"
#include "game/entity/creaturedef.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/audio/audio.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"

// Gives every creature its shared machinery: filling it from a definition file, running its frame,
// steering it and switching its effect. Load takes hit points, model, speeds, flags and box from
// the file, then hands the still open file to the class through MSG_LOADDATA. Update lets the
// effect go first, since it may hold the creature, then walks the path and ends in MSG_UPDATE.
// Path steps and player steering both add to the entity's velocity, which serves as this frame's
// displacement, so several moves in one frame sum up.
Creature::Creature(int type, int subtype) : Entity(type, subtype)
{
    SetDirection({0, 0, -1});
    flags |= EF_PULLABLE | EF_SHADOW;
}

Creature::~Creature()
{
    delete effect;
    effect = nullptr;
    path.Release();
}

// Null has two causes: a missing key is passed over silently here, a model that fails to load is
// logged.
Model* Creature::LoadModel(IniFile* ini)
{
    std::string file;
    if (!CreatureDefPath(ini, "main", "model", &file)) return nullptr;
    Model* m = ModelLoad(0, file.c_str());
    if (!m) ErrorLogAdd("Creature::LoadModel", "Unable to load model");
    return m;
}

ModelInstance* Creature::LoadObject(IniFile* ini, Model* m)
{
    std::string anim;
    if (!m || !CreatureDefPath(ini, "main", "anifile", &anim)) return nullptr;
    ModelInstance* inst = InstanceCreate(0, m, 0, 0, 0, 1, anim.c_str());
    if (!inst) ErrorLogAdd("Creature::LoadObject", "Unable to create object");
    return inst;
}

Texture* Creature::LoadPortrait(IniFile* ini)
{
    std::string file;
    if (!CreatureDefPath(ini, "main", "portrait", &file)) return nullptr;
    Texture* t = TextureCreate(0, file.c_str(), false, 0);
    if (!t) ErrorLogAdd("Creature::LoadPortrait", "Unable to load portrait");
    return t;
}

// A file that is not found leaves the creature untouched, while a missing model does not stop the
// load: the rest is still read.
int Creature::Load(const char* dataName)
{
    const char* file = dataName ? DataFileFind(dataName) : nullptr;
    IniFile* ini = file ? IniOpen(file) : nullptr;
    if (!ini)
    {
        ErrorLogAdd("Creature::Load", "Data File Not Found");
        return 0;
    }
    maxhp = IniGetInt(ini, "main", "maxhp");
    // A missing key reads -1 and so gives 1 hit point; a written 0 stays 0, and 150 is cut to 99.
    if (maxhp < 0) maxhp = 1;
    if (maxhp > CREATURE_HP_MAX)
    {
        ErrorLogAdd(
            "Creature::Load",
            ("maxhp above " + std::to_string(CREATURE_HP_MAX) + ", kept to it: " + file).c_str());
        maxhp = CREATURE_HP_MAX;
    }
    hp = maxhp;

    Model* m = LoadModel(ini);
    ModelInstance* inst = LoadObject(ini, m);
    // The instance holds the model; this load's own reference goes.
    if (m) ModelRelease(&m);
    SetModel(inst);
    // Facing and position were set before there was a model, so both are applied again now that
    // one is attached.
    if (inst)
    {
        SetDirection(direction);
        SetPosition(position);
    }

    // Runs before the speeds are read, so a positive movespd or rotspd in the file overrides one
    // set here.
    LoadMainKeys(ini);

    float speed = IniGetFloat(ini, "main", "movespd");
    // Zero, negative or missing leaves the speed the creature already had.
    if (speed > 0) movespd = speed;
    speed = IniGetFloat(ini, "main", "rotspd");
    if (speed > 0) rotspd = speed;
    // A missing key reads -1, which would set every bit: only a value that is there and not
    // negative adds bits.
    if (IniHasKey(ini, "main", "flag"))
    {
        int bits = IniGetInt(ini, "main", "flag");
        if (bits > 0) flags |= (uint32_t)bits;
    }

    static const char* const mins[3] = {"minx", "miny", "minz"};
    static const char* const maxs[3] = {"maxx", "maxy", "maxz"};
    for (int i = 0; i < 3; ++i)
    {
        box.min[i] = IniGetFloat(ini, "bound", mins[i]);
        box.max[i] = IniGetFloat(ini, "bound", maxs[i]);
    }
    box.radius = IniGetFloat(ini, "bound", "radius");
    box.BuildPlanes();
    box.SetPosition(position);

    // Comes last so that the class finds hit points, model, speeds and box in place. The file is
    // closed right after, so the handler must not keep the pointer.
    int result = OnMessage(MSG_LOADDATA, (intptr_t)ini, 0);
    IniClose(&ini);
    return result;
}

int Creature::Update()
{
    if (effect)
    {
        int r = effect->Update();
        if (r == EFFECT_DONE)
            SetEffect(nullptr);
        else if (r == EFFECT_HOLD)
            return 1;
    }
    if (WaypointFollower* f = path.follower)
    {
        vec3 target = position;
        f->GetLerp(&target, nullptr);
        // The path steers in x and z only; height is left to whatever else moves the creature.
        vec3 d = {target.x - position.x, 0, target.z - position.z};
        float dist = sqrtf(d.x * d.x + d.z * d.z);
        float step = (float)ScaleByFrameTime(movespd);
        // With a step of 1.2, a point 5 away adds 1.2 along the unit direction, and one 0.8 away
        // adds just 0.8. Standing on the point takes the other branch too, which avoids dividing
        // by a zero distance.
        if (dist > step)
        {
            d = {d.x / dist, 0, d.z / dist};
            SetDirection(d);
            SetVelocity({velocity.x + d.x * step, velocity.y, velocity.z + d.z * step});
        }
        else
        {
            // The rest of the way, so that the point is reached exactly this frame.
            SetVelocity({velocity.x + d.x, velocity.y, velocity.z + d.z});
            // The walker heads for the follower's from point, and from = to holds on the way to
            // every point: it is done only standing on the last point the way it walks.
            const bool standing = f->from == f->to;
            f->Arrive();
            flags &= ~EF_PATHREVERSED;
            if (standing && f->IsDone() && f->AtLastPoint()) path.Release();
        }
    }
    return OnMessage(MSG_UPDATE, 0, 0);
}

bool Creature::MoveForward(float scale)
{
    return MoveAlong(direction, scale);
}

// The direction is not normalised: a vector of length 2 moves twice as far.
bool Creature::MoveAlong(const vec3& d, float scale)
{
    float s = (float)ScaleByFrameTime(movespd * scale);
    return SetVelocity({velocity.x + d.x * s, velocity.y + d.y * s, velocity.z + d.z * s});
}

bool Creature::Strafe(float scale)
{
    // Facing (0, 0, -1) gives (1, 0, 0), the right-hand side. A vertical facing has no side, so
    // the vector stays zero and nothing is added.
    vec3 side = {-direction.z, 0, direction.x};
    float len = sqrtf(side.x * side.x + side.z * side.z);
    if (len > 0) side = {side.x / len, 0, side.z / len};
    return MoveAlong(side, scale);
}

float Creature::Turn(float scale)
{
    float full = (float)ScaleByFrameTime(rotspd);
    float a = (float)ScaleByFrameTime(rotspd * scale);
    float c = cosf(a), s = sinf(a);
    const vec3 f = direction;
    // A quarter turn with a positive angle takes (0, 0, -1) to (-1, 0, 0), which is left; the
    // height of the facing is kept.
    SetDirection({f.x * c + f.z * s, f.y, -f.x * s + f.z * c});
    return full;
}

// LEFT wins when both keys are down.
void Creature::SteerTurn(float scale)
{
    const PlayerInput& in = PlayerInputGet();
    if (in.IsDown(INPUT_LEFT))
        Turn(scale);
    else if (in.IsDown(INPUT_RIGHT))
        Turn(-scale);
}

void Creature::SteerStrafe()
{
    const PlayerInput& in = PlayerInputGet();
    if (in.IsDown(INPUT_LEFT))
        Strafe(-0.5f);
    else if (in.IsDown(INPUT_RIGHT))
        Strafe(0.5f);
}

void Creature::SteerWalk(bool mayRun)
{
    const PlayerInput& in = PlayerInputGet();
    // UP wins over DOWN, and only the forward walk can run.
    if (in.IsDown(INPUT_UP))
        MoveForward((flags & EF_RUN) && mayRun ? RunScale : 1.0f);
    else if (in.IsDown(INPUT_DOWN))
    {
        MoveForward(-1.0f);
        flags |= EF_BACKWARD;
    }
}

void Creature::TurnByInput()
{
    SteerTurn(1);
}

void Creature::StrafeByInput()
{
    int s = GetState();
    // One state more than MoveByInput allows: in the air the creature can still strafe but not
    // walk.
    if (s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_AIR) SteerStrafe();
}

void Creature::MoveByInput()
{
    int s = GetState();
    if (s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_BACKWARD) SteerWalk(true);
}

void Creature::LoadMainKeys(IniFile*) {}

// OnKilled passes this to the World's corpse.
int Creature::GetDeathAnim()
{
    return 0;
}

// Damage sets this state after a hit that leaves hit points.
int Creature::GetHurtAnim()
{
    return 0;
}

CreatureEffect* Creature::GetEffect() const
{
    return effect;
}

// The creature owns the effect and deletes it here or in its destructor, so the one already held
// must not be passed in again. When one blink replaces another, the new one sets EF_INVULNERABLE
// while being built, the old one's destructor clears it, and the last step sets it again.
void Creature::SetEffect(CreatureEffect* e)
{
    CreatureEffect* old = effect;
    effect = e;
    delete old;
    // The old effect's end may have cleared what the new one's start set.
    if (e && (e->type == CREATURE_EFFECT_HURTBLINK || e->type == CREATURE_EFFECT_TELEPORT))
        flags |= EF_INVULNERABLE;
}

int Creature::GetEffectType() const
{
    return effect ? effect->type : CREATURE_EFFECT_NONE;
}

uint32_t Creature::PlaySound(int index)
{
    // The audio space has z negated.
    SysAudioVector pos = {position.x, position.y, -position.z};
    SysAudioVector front = {direction.x, direction.y, -direction.z};
    return KivKivSoundPlay(index, &pos, &front, nullptr);
}

int Creature::GetState() const
{
    ModelInstance* inst = GetModel();
    return inst ? InstanceGetState(inst) : 0;
}

void Creature::SetState(int state)
{
    if (ModelInstance* inst = GetModel()) InstanceSetState(inst, state);
}
