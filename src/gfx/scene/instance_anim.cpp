// Model instances: animation states and stepping through frames.
#include "gfx/scene/instance_local.h"
#include "gfx/scene/scene_local.h"

#include <cstdlib>
#include <cstring>

int AnimLoad(ModelInstance* inst, const char* path)
{
    // Frames of a model that animates must be frames it has; a still model's are never used.
    const Model* m = inst->model;
    uint32_t limit = (m->flags & (MODELF_MORPH | MODELF_SKELETAL)) ? m->frameCount : 0;
    std::vector<AnimState> states;
    if (!_AnimRead(path, limit, states)) return 0;
    AnimState* copy = (AnimState*)std::malloc(states.size() * sizeof(AnimState));
    if (!copy) return 0;
    std::memcpy(copy, states.data(), states.size() * sizeof(AnimState));
    std::free(inst->states);
    inst->states = copy;
    inst->stateCount = (uint32_t)states.size();
    if (inst->state < 0 || (uint32_t)inst->state >= inst->stateCount) inst->state = 0;
    const AnimState& st = inst->states[inst->state];
    inst->frame = inst->prevFrame = st.first;
    TimerInit(&inst->timer, st.delay);
    return 1;
}

int InstanceSetState(ModelInstance* inst, int state)
{
    if (state < 0 || (uint32_t)state >= inst->stateCount) return 666;
    if (state == inst->state) return 1;
    inst->state = state;
    inst->frame = inst->states[state].first;
    TimerInit(&inst->timer, inst->states[state].delay);
    // Followers without that state keep theirs.
    for (ModelInstance* c : inst->children)
        if (c->flags & INSTF_FOLLOWSTATE) InstanceSetState(c, state);
    return 1;
}

int InstanceGetState(const ModelInstance* inst)
{
    return inst->state;
}

bool InstanceIsStateEnd(const ModelInstance* inst)
{
    // Without states there is nothing left to play: waiting for the end goes on.
    if (!inst->stateCount) return true;
    return inst->frame == inst->states[inst->state].last;
}

void InstanceSetPlayOnce(ModelInstance* inst, bool on)
{
    if (on)
        inst->flags |= INSTF_PLAYONCE;
    else
        inst->flags &= ~(INSTF_PLAYONCE | INSTF_ANIMSTOP);
}

void InstanceSetAnimStop(ModelInstance* inst, bool on)
{
    if (on)
        inst->flags |= INSTF_ANIMSTOP;
    else
        inst->flags &= ~INSTF_ANIMSTOP;
}

void InstanceSetSpeed(ModelInstance* inst, double speed)
{
    inst->speed = speed;
}

static uint32_t _Frame(int32_t f, uint32_t count)
{
    // States were checked against the model's frames when they were read.
    if (f < 0) return 0;
    return (uint32_t)f < count ? (uint32_t)f : count - 1;
}

int InstanceAnimate(ModelInstance* inst)
{
    _InstanceCompose(inst);
    if (inst->flags & INSTF_ANIMSTOP) return 1;
    Model* m = inst->model;
    bool morph = m->flags & MODELF_MORPH, skeletal = !morph && (m->flags & MODELF_SKELETAL);
    if (inst->stateCount && (morph || skeletal))
    {
        const AnimState& st = inst->states[inst->state];
        double e = TimerElapsed(&inst->timer) * inst->speed;
        double t = 0.0;
        if (st.delay > 0)
        {
            // The timer's tick is a float: a key due this very millisecond counts as due.
            t = e / st.delay + 1e-6;
            // A step that overran its key keeps the rest for the next, so an animation lasts
            // as long at 30 frames a second as at 60; an instance left unseen for ages starts
            // its key afresh.
            const bool stepped = t >= 1.0;
            if (t > 1e5) t = 1.0;
            while (t >= 1.0)
            {
                inst->prevFrame = inst->frame;
                inst->frame++;
                bool stopped = false;
                if (inst->frame > st.last)
                {
                    if (inst->flags & INSTF_PLAYONCE)
                    {
                        inst->flags |= INSTF_ANIMSTOP;
                        inst->frame = st.last;
                        stopped = skeletal;
                    }
                    else
                        inst->frame = st.first;
                }
                if (stopped)
                {
                    t = 0.0;
                    break;
                }
                t -= 1.0;
            }
            if (stepped)
                TimerResetTo(&inst->timer, inst->speed > 0 ? t * st.delay / inst->speed : 0.0);
        }
        if (morph && m->frames)
        {
            uint32_t a = _Frame(inst->prevFrame, m->frameCount),
                     b = _Frame(inst->frame, m->frameCount);
            MeshLerpFrames(&m->frames[a].mesh, &m->frames[b].mesh, (float)t, &m->mesh);
        }
        else if (skeletal)
        {
            int joint;
            const JointPose* parent = _InstanceParentPoses(inst, &joint);
            SkeletonAnimate(inst->poses, m->joints, m->jointCount, (float)t, m->frameCount,
                            (uint32_t)(inst->prevFrame < 0 ? 0 : inst->prevFrame),
                            (uint32_t)(inst->frame < 0 ? 0 : inst->frame), parent, joint);
        }
    }
    for (ModelInstance* c : inst->children) InstanceAnimate(c);
    return 1;
}

int InstanceAnimateAll()
{
    // An animation step never changes the list, so it can be walked as it is.
    for (ModelInstance* inst : InstanceVisibleList()) InstanceAnimate(inst);
    return 1;
}
