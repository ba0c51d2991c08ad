// Meshes: vertex and index buffers, groups, frame interpolation and skinning.
#include "gfx/scene/mesh.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/mfx.h"
#include "gfx/scene/scene_local.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

int MeshCreate(Mesh* m, uint32_t groupCount, uint32_t vertexCount)
{
    MeshDestroy(m);
    // The device refuses an empty vertex buffer, and 16-bit indices reach 65536 vertices.
    D9Device* dev = GFXDevice();
    if (vertexCount == 0 || vertexCount > 65536 || !dev) return 0;
    if (dev->CreateVertexBuffer(vertexCount * sizeof(MeshVertex), D9USAGE_WRITEONLY, MESH_FVF,
                                D9POOL_MANAGED, &m->vertices, nullptr) != D9_OK)
        m->vertices = nullptr;
    m->system = (MeshVertex*)std::calloc(vertexCount, sizeof(MeshVertex));
    m->joints = (uint8_t*)std::malloc(vertexCount);
    m->groups = groupCount ? (MeshGroup*)std::calloc(groupCount, sizeof(MeshGroup)) : nullptr;
    if (!m->vertices || !m->system || !m->joints || (groupCount && !m->groups))
    {
        MeshDestroy(m);
        return 0;
    }
    std::memset(m->joints, MESH_NOJOINT, vertexCount);
    m->vertexCount = vertexCount;
    m->groupCount = groupCount;
    return 1;
}

int MeshInitGroup(Mesh* m, uint32_t g, const char* name, int material, uint32_t triangles)
{
    if (!m || g >= m->groupCount) return 0;
    MeshFreeGroup(m, g);
    MeshGroup& grp = m->groups[g];
    std::strncpy(grp.name, name ? name : "", sizeof(grp.name) - 1);
    grp.material = material;
    grp.triangleCount = triangles;
    grp.indexCount = triangles * 3;
    m->indexTotal += grp.indexCount;
    m->triangleTotal += triangles;
    // A group without triangles has nothing to draw and no buffer.
    if (triangles == 0) return 1;
    D9Device* dev = GFXDevice();
    if (!dev ||
        dev->CreateIndexBuffer(grp.indexCount * sizeof(uint16_t), D9USAGE_WRITEONLY, D9FMT_INDEX16,
                               D9POOL_MANAGED, &grp.indices, nullptr) != D9_OK)
    {
        grp.indices = nullptr;
        MeshFreeGroup(m, g);
        return 0;
    }
    return 1;
}

void MeshFreeGroup(Mesh* m, uint32_t g)
{
    if (!m || g >= m->groupCount) return;
    MeshGroup& grp = m->groups[g];
    if (grp.indices) grp.indices->Release();
    m->indexTotal -= grp.indexCount;
    m->triangleTotal -= grp.triangleCount;
    MaterialFXDestroy(&grp.fx);
    std::memset(&grp, 0, sizeof(grp));
}

void MeshDestroy(Mesh* m)
{
    if (!m) return;
    if (m->vertices) m->vertices->Release();
    std::free(m->skinned);
    std::free(m->system);
    std::free(m->joints);
    for (uint32_t g = 0; g < m->groupCount; g++) MeshFreeGroup(m, g);
    std::free(m->groups);
    std::memset(m, 0, sizeof(*m));
}

uint32_t MeshGetVertexCount(const Mesh* m)
{
    return m->vertexCount;
}

int MeshLockVtx(Mesh* m, uint32_t flags, void** out)
{
    if (m && !(flags & D9LOCK_READONLY)) m->skinnedCount = 0; // what it holds is not known now
    return m && m->vertices && m->vertices->Lock(0, 0, out, flags) == D9_OK;
}

void MeshUnlockVtx(Mesh* m)
{
    if (m && m->vertices) m->vertices->Unlock();
}

int MeshLockInd(Mesh* m, uint32_t g, uint32_t flags, void** out)
{
    if (!m || g >= m->groupCount || !m->groups[g].indices) return 0;
    return m->groups[g].indices->Lock(0, 0, out, flags) == D9_OK;
}

void MeshUnlockInd(Mesh* m, uint32_t g)
{
    if (m && g < m->groupCount && m->groups[g].indices) m->groups[g].indices->Unlock();
}

// The box of the positions written, handed to the device with the buffer: the lights of a
// posed mesh are then cut by it without reading the vertices again.
struct _MeshBox
{
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    // Compared in line, as fminf and fmaxf are calls: the same box, a NaN left out alike.
    void Add(const float p[3])
    {
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = p[k] < lo[k] ? p[k] : lo[k];
            hi[k] = p[k] > hi[k] ? p[k] : hi[k];
        }
    }
    void Give(Mesh* m) const { D9SetVertexBounds(m->vertices, sizeof(MeshVertex), lo, hi); }
};

int MeshLerpFrames(const Mesh* a, const Mesh* b, float t, Mesh* target)
{
    void* p;
    if (!MeshLockVtx(target, 0, &p)) return 0;
    MeshVertex* out = (MeshVertex*)p;
    // Frames of one model share their vertex count; never read past the shorter one.
    uint32_t n = target->vertexCount;
    if (a->vertexCount < n) n = a->vertexCount;
    if (b->vertexCount < n) n = b->vertexCount;
    _MeshBox box;
    for (uint32_t i = 0; i < n; i++)
    {
        const float* pa = a->system[i].pos;
        const float* pb = b->system[i].pos;
        for (int c = 0; c < 3; c++) out[i].pos[c] = pa[c] + (pb[c] - pa[c]) * t;
        box.Add(out[i].pos);
    }
    MeshUnlockVtx(target);
    if (n == target->vertexCount) box.Give(target);
    return 1;
}

void _MeshTransformVertex(const MeshVertex* src, const Mat4* m, MeshVertex* out)
{
    MeshVertex v = *src;
    MatTransformPoint(v.pos, src->pos, m);
    MatTransformNormal(v.normal, src->normal, m);
    float len = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] +
                          v.normal[2] * v.normal[2]);
    // A zero normal stays zero rather than turning into NaN.
    if (len > 0.0f)
        for (float& c : v.normal) c /= len;
    *out = v;
}

#define MESH_SKIN_KEPT 128 // joints: the joint bytes of a vertex reach 127

// Whether the buffer holds the vertices skinned with these poses.
static bool _MeshSkinnedWith(const Mesh* m, const JointPose* poses, uint32_t poseCount)
{
    if (!m->skinned || m->skinnedCount != poseCount || poseCount == 0) return false;
    for (uint32_t j = 0; j < poseCount; j++)
        if (std::memcmp(&m->skinned[j], &poses[j].matrix, sizeof(Mat4)) != 0) return false;
    return true;
}

int MeshSkin(Mesh* m, const JointPose* poses, uint32_t poseCount)
{
    if (m && m->vertices && _MeshSkinnedWith(m, poses, poseCount)) return 1;
    void* p;
    if (!MeshLockVtx(m, 0, &p)) return 0;
    MeshVertex* out = (MeshVertex*)p;
    _MeshBox box;
    for (uint32_t i = 0; i < m->vertexCount; i++)
    {
        uint8_t j = m->joints[i];
        if (j == MESH_NOJOINT || j >= poseCount)
            out[i] = m->system[i];
        else
            _MeshTransformVertex(&m->system[i], &poses[j].matrix, &out[i]);
        box.Add(out[i].pos);
    }
    MeshUnlockVtx(m);
    box.Give(m);
    // Kept for the next instance: the poses are copied, as the caller may change them in place.
    if (poseCount && poseCount <= MESH_SKIN_KEPT &&
        (m->skinned || (m->skinned = (Mat4*)std::malloc(MESH_SKIN_KEPT * sizeof(Mat4)))))
    {
        for (uint32_t j = 0; j < poseCount; j++) m->skinned[j] = poses[j].matrix;
        m->skinnedCount = poseCount;
    }
    return 1;
}

int MeshBackupVtx(Mesh* m)
{
    void* p;
    if (!MeshLockVtx(m, 0, &p)) return 0;
    std::memcpy(m->system, p, m->vertexCount * sizeof(MeshVertex));
    MeshUnlockVtx(m);
    return 1;
}

void MeshComputeBounds(Mesh* m, ModelBounds* out)
{
    void* p;
    if (!MeshLockVtx(m, 0, &p)) return;
    MeshBoundsOf((const MeshVertex*)p, m->vertexCount, out);
    MeshUnlockVtx(m);
}

int MeshDisplay(Mesh* m, const MeshMaterial* materials, Texture** textures, uint32_t materialCount)
{
    D9Device* dev = GFXDevice();
    if (!m || !dev || !m->vertices) return 0;
    dev->SetStreamSource(0, m->vertices, 0, sizeof(MeshVertex));
    int ok = 1;
    for (uint32_t g = 0; g < m->groupCount && ok; g++)
    {
        MeshGroup& grp = m->groups[g];
        if (!grp.indices) continue; // nothing to draw
        if (grp.fx) MaterialFXApply(grp.fx);
        if (dev->SetIndices(grp.indices) != D9_OK)
            ok = 0;
        else
        {
            // A material the model does not have counts as none.
            if (grp.material >= 0 && (uint32_t)grp.material < materialCount)
            {
                if (materials) dev->SetMaterial(&materials[grp.material]);
                if (textures && textures[grp.material])
                    _sceneTextures.bind(textures[grp.material], 0);
            }
            if (dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 0, 0, m->vertexCount, 0,
                                          grp.triangleCount) != D9_OK)
                ok = 0;
        }
        // Restored on failure too, so later draws do not inherit the group's states.
        if (grp.fx) MaterialFXRestore(grp.fx);
        dev->SetIndices(nullptr);
        dev->SetTexture(0, nullptr);
    }
    dev->SetStreamSource(0, nullptr, 0, 0);
    return ok;
}
