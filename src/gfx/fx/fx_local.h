// The effect manager's own records and the handlers of the nine types.
// Tests include this header to look at an effect's particles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "gfx/fx/fx.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "platform/core/timer.h"
#include "sys/d3dx/d3dxmath.h"

// Messages of an effect's handler.
#define FX_INIT 0    // parameter: the type's parameter block; 1 when the data was made
#define FX_UPDATE 1  // parameter: 1 when finishing (no new particles); -1 when over
#define FX_RENDER 2  // inside the additive drawing state
#define FX_DESTROY 3 // frees the type's data

// What a type keeps for one effect. The manager deletes what a handler left behind.
struct FXData
{
    virtual ~FXData() = default;
};

struct FX;
typedef int (*FXFunc)(FX* fx, int msg, intptr_t param);

struct FX
{
    ObjectID id = NULL_OBJECTID; // what the game's FXHandle holds
    int32_t type = 0;
    FXData* data = nullptr;
    FXFunc handler = nullptr;
    Timer duration = {};
    uint32_t flags = 0;
    GFXHandle attached = GFX_NULL_HANDLE; // the followed instance
    int32_t joint = -1;                   // of the followed instance; -1: its origin
    FXCollideFunc collide = nullptr;
};

FX* _FXResolve(FXHandle h);                  // the effect, or null when the handle is stale
void _FXAttach(FX* fx, ModelInstance* inst); // follows the instance from now on
bool _FXInstanceGone(const FX* fx);          // attached, and the instance no longer resolves
void _FXBlendBegin();                        // the additive state every effect draws in
void _FXBlendEnd();                          // the normal drawing state again
ModelInstance* FXGetAttached(FX* fx);        // the followed instance while its handle resolves
void FXGetAttachPos(FX* fx, ModelInstance* inst, float out[3]); // at the joint, or the origin
// The collision callback's answer; false without one
bool FXCallUser(FX* fx, const float start[3], const float end[3], float* fraction, float normal[3]);
// The point the effect follows this update; false when it follows nothing.
bool _FXFollowPoint(FX* fx, D9Vector3* out);
// Where a joint of the followed instance is this update; false when it follows nothing.
bool _FXJointPoint(FX* fx, int joint, D9Vector3* out);

int fxTrailFunc(FX* fx, int msg, intptr_t param);
int fxExpandFunc(FX* fx, int msg, intptr_t param);
int fxBurstFunc(FX* fx, int msg, intptr_t param);
int fxPulseFunc(FX* fx, int msg, intptr_t param);
int fxCloudFunc(FX* fx, int msg, intptr_t param);
int fxDebrisFunc(FX* fx, int msg, intptr_t param);
int fxStreamFunc(FX* fx, int msg, intptr_t param);
int fxGatherFunc(FX* fx, int msg, intptr_t param);
int fxLightningFunc(FX* fx, int msg, intptr_t param);

// ---- Shared by the types ----

// The texture an effect draws with, held from creation to the end.
struct _FXTexRef
{
    Texture* tex = nullptr;
    void Set(Texture* t);
    ~_FXTexRef();
};

// How far a timer has run through its period; a period of 0 or less is over at once.
double _fxProgress(const Timer* t);
// A point of the box (min, max): x, y and z drawn in that order.
D9Vector3 _fxRandInBox(const D9Vector3& min, const D9Vector3& max);
// A unit vector in a random direction (never the zero vector).
D9Vector3 _fxRandDir();
inline D9Vector3 _fxVec(const float v[3])
{
    return {v[0], v[1], v[2]};
}
inline void _fxColour(float out[4], uint8_t r, uint8_t g, uint8_t b, float alpha)
{
    out[0] = r / 255.0f;
    out[1] = g / 255.0f;
    out[2] = b / 255.0f;
    out[3] = alpha;
}
inline void _fxTint(float out[4], const float rgb[4], float alpha)
{
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
    out[3] = alpha;
}
// A camera-facing particle of half-width size, tinted by colour (r, g, b, alpha).
void _fxBillboard(Texture* tex, const D9Vector3& pos, float size, const float colour[4]);
// Whether any of the box (world coordinates) can be seen by the camera.
bool _fxBoxVisible(const D9Vector3& min, const D9Vector3& max);
// A type's handler from its three steps: the data is made before init and freed at FX_DESTROY.
template <class D, class P>
int _fxHandle(FX* fx, int msg, intptr_t param, int (*init)(FX*, D*, const P*),
              int (*update)(FX*, D*, bool finishing), int (*render)(FX*, D*))
{
    D* d = static_cast<D*>(fx->data);
    switch (msg)
    {
        case FX_INIT:
            d = new (std::nothrow) D();
            if (!d) return 0;
            fx->data = d;
            return init(fx, d, (const P*)param);
        case FX_UPDATE: return update(fx, d, param != 0);
        case FX_RENDER: return render(fx, d);
        case FX_DESTROY:
            delete d;
            fx->data = nullptr;
            return 1;
    }
    return 0;
}
// Emitters make a particle only while below their maximum, switched on, not finishing,
// and when the spawn timer has expired (which restarts it).
inline bool _fxMaySpawn(size_t count, uint32_t max, bool on, bool finishing, Timer* spawn)
{
    return count < max && on && !finishing && TimerExpired(spawn);
}
// Emitters are over once they are finishing and their last particle has gone.
inline int _fxEmitterResult(bool finishing, bool empty)
{
    return (finishing && empty) ? -1 : 1;
}
#define FX_PHASE_GROW 0   // cloud particles grow, then fade
#define FX_PHASE_TRAVEL 0 // stream and gather particles travel, then fade
#define FX_PHASE_FADE 1
// A particle's two phases: during (f) while the first runs; then enterFade () starts the
// fade and gives its length; the alpha goes from 1 to 0 over it. False once it is over.
template <class During, class EnterFade>
bool _fxTwoPhase(uint8_t& phase, Timer& timer, float& alpha, During during, EnterFade enterFade)
{
    if (phase != FX_PHASE_FADE)
    {
        double f = _fxProgress(&timer);
        if (f <= 1.0)
            during(f);
        else
        {
            phase = FX_PHASE_FADE;
            TimerInit(&timer, enterFade());
        }
    }
    if (phase == FX_PHASE_FADE)
    {
        double f = _fxProgress(&timer);
        if (f > 1.0) return false;
        alpha = (float)(1.0 - f);
    }
    return true;
}
// Runs keep (particle) over the list in order and drops those it answers false for.
template <class P, class F> void _fxUpdateList(std::vector<P>& list, F keep)
{
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (!keep(list[i])) continue;
        if (w != i) list[w] = list[i];
        ++w;
    }
    list.resize(w);
}

// ---- Type data ----

struct _FXTrailParticle
{
    D9Vector3 pos;
    float colour[4];
    float size;
    Timer life;
};

struct FXTrailData : FXData
{
    _FXTexRef texture;
    float colour[4];
    D9Vector3 source, velocity;
    uint32_t maxParticles;
    float startSize, endSize;
    double life;
    std::vector<_FXTrailParticle> particles;
};

struct FXExpandData : FXData
{
    _FXTexRef texture;
    uint8_t r, g, b;
    D9Vector3 position;
    D9Vector3 corners[4]; // the unit quad across the facing direction
    float startSize, endSize, size;
    double duration;
    bool repeat;
    Timer timer;
    uint32_t colour; // of the quad's corners: alpha, red, green, blue
    D9VertexBuffer* quad = nullptr;
    ~FXExpandData() override;
};
int _fxExpandMakeQuad(FXExpandData* d);   // the quad's vertex buffer; 0 when it cannot be made
void _fxExpandSetColour(FXExpandData* d); // writes the colour into the quad's corners
int _fxExpandDraw(FXExpandData* d);       // 0 when the draw fails

struct _FXBurstParticle
{
    D9Vector3 pos, target;
};

struct FXBurstData : FXData
{
    _FXTexRef texture;
    float colour[4]; // alpha shared by every particle
    float size;
    D9Vector3 centre;
    Timer timer;
    std::vector<_FXBurstParticle> particles;
};

struct FXPulseData : FXData
{
    _FXTexRef texture;
    float colour[4];
    float sizeA, sizeB, size;
    D9Vector3 position;
    bool repeat;
    float from, to; // alpha of this fade
    Timer timer;
};

struct _FXCloudParticle
{
    D9Vector3 pos;
    float colour[4];
    float size;
    uint8_t phase;
    Timer timer;
};

struct FXCloudData : FXData
{
    _FXTexRef texture;
    float colour[4];
    D9Vector3 driftDir;
    float driftSpeed;
    D9Vector3 boxMin, boxMax;
    uint32_t maxParticles;
    float fullSize, growMin, growMax, fadeMin, fadeMax;
    bool spawning;
    Timer spawnTimer;
    std::vector<_FXCloudParticle> particles;
};

struct _FXStreamParticle
{
    D9Vector3 pos, start, end;
    float colour[4];
    uint8_t phase;
    Timer timer;
};

struct FXStreamData : FXData
{
    _FXTexRef texture;
    float colour[4];
    double travelTime, fadeTime;
    float size;
    D9Vector3 boxMin, boxMax, source, dest;
    int32_t destJoint;
    uint32_t maxParticles;
    int32_t followAxis;
    bool spawning;
    Timer spawnTimer;
    std::vector<_FXStreamParticle> particles;
};

struct _FXGatherParticle
{
    D9Vector3 pos, start, end;
    float size;
    float colour[4];
    uint8_t phase;
    Timer timer;
};

struct FXGatherData : FXData
{
    _FXTexRef texture;
    float colour[4];
    float size;
    D9Vector3 source;
    float radius;
    uint32_t maxParticles;
    double travelTime, fadeTime;
    Timer spawnTimer;
    std::vector<_FXGatherParticle> particles;
};

struct _FXDebrisPiece
{
    GFXHandle inst;  // hidden: the effect draws it
    D9Vector3 spawn; // never changes after spawning
    D9Vector3 dir;   // unit length
    D9Vector3 velocity;
};

struct FXDebrisData : FXData
{
    float speed;
    D9Vector3 velocity, accel;
    Timer timer;
    std::vector<_FXDebrisPiece> pieces;
    ~FXDebrisData() override; // releases the pieces
};
void _fxDebrisDraw(FXDebrisData* d); // the pieces, in the normal drawing state

#define FX_LIGHTNING_STEPS 20 // billboards per segment of the bolt

struct _FXBoltPoint
{
    D9Vector3 current, target, drawn;
    Timer move;
};

struct FXLightningData : FXData
{
    _FXTexRef texture;
    float colour[4];
    float size;
    D9Vector3 boxMin, boxMax;
    double moveTime;
    float level; // fade level, 0 to 1
    Timer fade;
    bool wasFinishing;
    D9Vector3 origin; // the followed point last seen
    std::vector<_FXBoltPoint> points;
    std::vector<D9Vector3> path; // where the billboards went last frame
};

// Where the bolt's billboards go: FX_LIGHTNING_STEPS per control point, in drawing order.
void _fxLightningPath(const FXLightningData* d, std::vector<D9Vector3>& out);
// The unit quad of an expanding ring lying across the facing direction.
void _fxExpandQuad(const D9Vector3& facing, D9Vector3 corners[4]);
