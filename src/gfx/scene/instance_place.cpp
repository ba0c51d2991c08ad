// Model instances: position, rotation, scale, the world matrix and joints.
#include "gfx/scene/instance_local.h"

#include <cmath>
#include <cstring>

// Keeps an instance's position, rotation and scale as separate parts and answers where it and its
// joints are. The setters change their own part; the world matrix is put together from the parts
// here, which InstanceAnimate does first on each step, so queries that read that matrix see a
// change only after it. Those queries climb from child to parent and add the joint the instance
// hangs on. Points are row vectors, so the left factor of a product acts first.
void _InstanceCompose(ModelInstance* inst)
{
    // Rotation with column j scaled by scale j; the translation row is the position.
    Mat4& w = inst->world;
    for (int r = 0; r < 3; r++)
    {
        for (int c = 0; c < 3; c++) w.m[r][c] = inst->rotationMatrix.m[r][c] * inst->scale[c];
        w.m[r][3] = 0;
    }
    for (int c = 0; c < 3; c++) w.m[3][c] = inst->translationMatrix.m[3][c];
    w.m[3][3] = 1;
}

void InstanceSetPosition(ModelInstance* inst, const float v[3], bool add)
{
    for (int i = 0; i < 3; i++) inst->position[i] = add ? inst->position[i] + v[i] : v[i];
    MatIdentity(&inst->translationMatrix);
    for (int i = 0; i < 3; i++) inst->translationMatrix.m[3][i] = inst->position[i];
}

// Rebuilds the matrix from the three angles, so earlier turns by InstanceRotateY or
// InstanceSetDirection survive only through the yaw they stored.
void InstanceSetRotation(ModelInstance* inst, const float v[3], bool add)
{
    for (int i = 0; i < 3; i++) inst->rotation[i] = add ? inst->rotation[i] + v[i] : v[i];
    D9XMatrixRotationYawPitchRoll(&inst->rotationMatrix, inst->rotation[1], inst->rotation[0],
                                  inst->rotation[2]);
}

void InstanceRotateY(ModelInstance* inst, float angle)
{
    inst->rotation[1] += angle;
    Mat4 y;
    D9XMatrixRotationY(&y, angle);
    // In front of the old rotation, the turn is about the model's own y axis, before any pitch or
    // roll.
    MatMultiply(&inst->rotationMatrix, &y, &inst->rotationMatrix);
}

void InstanceSetDirection(ModelInstance* inst, const float d[3])
{
    // A direction straight up or down has no yaw, so the instance keeps its old one.
    if (d[0] == 0.0f && d[2] == 0.0f) return;
    for (int i = 0; i < 3; i++) inst->direction[i] = d[i];
    // Read before the new yaw overwrites it, as only the difference is turned below. For d = (3,
    // 0, 3), atan gives 0.785 and the yaw becomes 3.925.
    float old = inst->rotation[1];
    float yaw;
    if (d[2] != 0.0f)
        yaw = std::atan(d[0] / d[2]);
    else
        yaw = d[0] < 0.0f ? 1.5707964f : 4.712389f;
    if (d[2] > 0.0f) yaw += 3.14f; // as the game has always turned (not pi)
    inst->rotation[1] = yaw;
    Mat4 y;
    D9XMatrixRotationY(&y, yaw - old);
    // Yaw is the last of the three rotations, so a turn multiplied on behind changes it and leaves
    // pitch and roll alone.
    MatMultiply(&inst->rotationMatrix, &inst->rotationMatrix, &y);
}

void InstanceSetScale(ModelInstance* inst, const float v[3], bool add)
{
    // The world matrix takes its factors from here, not from scaleMatrix.
    for (int i = 0; i < 3; i++) inst->scale[i] = add ? inst->scale[i] + v[i] : v[i];
    MatIdentity(&inst->scaleMatrix);
    for (int i = 0; i < 3; i++) inst->scaleMatrix.m[i][i] = inst->scale[i];
}

void InstanceGetRotation(const ModelInstance* inst, float out[3])
{
    std::memcpy(out, inst->rotation, sizeof(inst->rotation));
}

void InstanceSetBounds(ModelInstance* inst, const float min[3], const float max[3])
{
    std::memcpy(inst->boxMin, min, sizeof(inst->boxMin));
    std::memcpy(inst->boxMax, max, sizeof(inst->boxMax));
    // The largest coordinate of the maximum corner: (1, 5, 2) gives 5, whatever the minimum is.
    inst->radius = std::fmax(max[0], std::fmax(max[1], max[2]));
}

// Writes its own box, then those of its children depth first, and returns how many were written.
// With room for 2 and three children, the first child fills the last place and the others get
// capacity 0 and add nothing.
int InstanceGetBoxes(ModelInstance* inst, ModelBounds* out, int capacity, bool noChildren)
{
    // Never more records than the caller has room for.
    if (capacity <= 0) return 0;
    out[0] = inst->model->bounds;
    out[0].radius *= inst->scale[0]; // the box itself is not scaled
    if (inst->flags & INSTF_ATTACHED)
    {
        float o[3];
        InstanceGetWorldOrigin(inst, o);
        for (int a = 0; a < 3; a++)
            out[0].centre[a] += o[a], out[0].min[a] += o[a], out[0].max[a] += o[a];
    }
    int n = 1;
    if (!noChildren)
        for (ModelInstance* c : inst->children)
            n += InstanceGetBoxes(c, out + n, capacity - n, false);
    return n;
}

bool _InstanceJointOk(const ModelInstance* inst, int joint)
{
    return inst->poses && joint >= 0 && (uint32_t)joint < inst->model->jointCount;
}

const JointPose* _InstanceParentPoses(const ModelInstance* inst, int* joint)
{
    *joint = -1;
    ModelInstance* p = _InstanceParent(inst);
    if (!p || !_InstanceJointOk(p, inst->parentJoint)) return nullptr;
    *joint = inst->parentJoint;
    return p->poses;
}

// Sums plain positions up the parents, so a new position counts at once, without waiting for the
// world matrix.
void InstanceGetWorldPos(ModelInstance* inst, float out[3])
{
    std::memcpy(out, inst->position, sizeof(inst->position));
    ModelInstance* p = _InstanceParent(inst);
    if (!p) return;
    float pp[3];
    InstanceGetWorldPos(p, pp);
    for (int a = 0; a < 3; a++) out[a] += pp[a];
    if (_InstanceJointOk(p, inst->parentJoint))
    {
        JointGetPos(p->poses, inst->parentJoint, pp);
        for (int a = 0; a < 3; a++) out[a] += pp[a];
    }
}

// Multiplies onto what m holds, so the caller must set it first, to identity for the plain world
// matrix. The recursion hands the product so far to the parent.
void InstanceGetWorldMatrix(ModelInstance* inst, Mat4* m)
{
    if (MatIsIdentity(m))
        *m = inst->world;
    else
        MatMultiply(m, m, &inst->world);
    ModelInstance* p = _InstanceParent(inst);
    if (!p) return;
    InstanceGetWorldMatrix(p, m);
    if (_InstanceJointOk(p, inst->parentJoint))
    {
        float j[3];
        JointGetPos(p->poses, inst->parentJoint, j);
        for (int a = 0; a < 3; a++) m->m[3][a] += j[a];
    }
}

void InstanceGetWorldOrigin(ModelInstance* inst, float out[3])
{
    Mat4 m;
    MatIdentity(&m);
    InstanceGetWorldMatrix(inst, &m);
    for (int a = 0; a < 3; a++) out[a] = m.m[3][a];
}

void InstanceGetJointPos(ModelInstance* inst, int joint, float out[3])
{
    // A joint without a pose leaves zeros, not an untouched result.
    out[0] = out[1] = out[2] = 0.0f;
    if (!_InstanceJointOk(inst, joint)) return;
    float local[3];
    JointGetPos(inst->poses, joint, local);
    Mat4 m;
    MatIdentity(&m);
    InstanceGetWorldMatrix(inst, &m);
    MatTransformPoint(out, local, &m);
}

void InstanceGetJointLocalPos(ModelInstance* inst, int joint, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    if (_InstanceJointOk(inst, joint)) JointGetPos(inst->poses, joint, out);
}

int InstanceFindJoint(const ModelInstance* inst, const char* name)
{
    return JointFind(inst->model->joints, inst->model->jointCount, name);
}

void InstanceSetJointOffset(ModelInstance* inst, int joint, const float v[3], bool add)
{
    if (_InstanceJointOk(inst, joint)) JointSetOffset(inst->poses, joint, v, add);
}
