// Turning the model files into meshes, materials, skeletons and frames.
#include "gfx/scene/mfx.h"
#include "gfx/scene/model.h"
#include "gfx/scene/scene_local.h"
#include "platform/core/helpers.h"
#include "platform/core/paths.h"

#include <cstdlib>
#include <cstring>

// The readers' records are needed only while a model loads: one set serves every load
// and keeps its capacity, so that loading a level's models does not allocate and touch
// fresh memory for each file.
static _MS3DFile _ms3dScratch;
static _MS3DVertexSet _ms3dVertexScratch;
static _MeshData _meshScratch;

// Copies a mesh built in memory into the mesh's buffers.
static int _MeshFill(Mesh* mesh, const _MeshData& d)
{
    if (!MeshCreate(mesh, (uint32_t)d.groups.size(), (uint32_t)d.vertices.size())) return 0;
    void* p;
    if (!MeshLockVtx(mesh, 0, &p)) return 0;
    std::memcpy(p, d.vertices.data(), d.vertices.size() * sizeof(MeshVertex));
    MeshUnlockVtx(mesh);
    std::memcpy(mesh->joints, d.joints.data(), d.joints.size());
    for (uint32_t g = 0; g < d.groups.size(); g++)
    {
        const _MeshGroupData& src = d.groups[g];
        if (!MeshInitGroup(mesh, g, src.name.c_str(), src.material,
                           (uint32_t)(src.indices.size() / 3)))
            return 0;
        if (src.indices.empty()) continue;
        if (!MeshLockInd(mesh, g, 0, &p)) return 0;
        std::memcpy(p, src.indices.data(), src.indices.size() * sizeof(uint16_t));
        MeshUnlockInd(mesh, g);
    }
    return 1;
}

// The unique vertices and the groups' indices go straight into the mesh's buffers.
static int _MS3DFillMesh(Mesh* mesh, const _MS3DFile& f)
{
    _MS3DVertexSet& set = _ms3dVertexScratch;
    if (!_MS3DFindVertices(f, &set)) return 0;
    uint32_t groups = (uint32_t)f.groups.size();
    if (!MeshCreate(mesh, groups, set.count)) return 0;
    for (uint32_t g = 0; g < groups; g++)
    {
        const _MS3DGroup& src = f.groups[g];
        if (!MeshInitGroup(mesh, g, src.name, src.material, src.triangleCount)) return 0;
        if (!src.triangleCount) continue;
        void* p;
        if (!MeshLockInd(mesh, g, 0, &p)) return 0;
        _MS3DWriteGroupIndices(f, &set, g, (uint16_t*)p);
        MeshUnlockInd(mesh, g);
    }
    void* p;
    if (!MeshLockVtx(mesh, 0, &p)) return 0;
    _MS3DWriteVertices(f, set, (MeshVertex*)p, mesh->joints);
    MeshUnlockVtx(mesh);
    return 1;
}

static int _MS3DBuildMesh(Model* m, const _MS3DFile& f, const char* path)
{
    if (!_MS3DFillMesh(&m->mesh, f)) return 0;
    uint32_t n = (uint32_t)f.materials.size();
    m->materialCount = n;
    if (!n) return 1;
    m->materials = (MeshMaterial*)std::calloc(n, sizeof(MeshMaterial));
    m->textures = (Texture**)std::calloc(n, sizeof(Texture*));
    if (!m->materials || !m->textures) return 0;
    for (uint32_t i = 0; i < n; i++)
    {
        const _MS3DMaterial& src = f.materials[i];
        MeshMaterial& dst = m->materials[i];
        dst.Diffuse = {src.diffuse[0], src.diffuse[1], src.diffuse[2], src.diffuse[3]};
        dst.Ambient = {src.ambient[0], src.ambient[1], src.ambient[2], src.ambient[3]};
        dst.Specular = {src.specular[0], src.specular[1], src.specular[2], src.specular[3]};
        dst.Emissive = {src.emissive[0], src.emissive[1], src.emissive[2], src.emissive[3]};
        dst.Power = src.shininess;
        // Texture names are relative to the model file's folder.
        std::string tex;
        PathResolveRelative(path, src.texture, tex);
        if (!tex.empty()) m->textures[i] = _sceneTextures.create(tex.c_str());
    }
    return 1;
}

static int _MS3DBuildSkeleton(Model* m, const _MS3DFile& f)
{
    m->flags |= MODELF_SKELETAL;
    if (!_MS3DBuildJoints(f, &m->joints, &m->jointCount, &m->frameCount)) return 0;
    void* p;
    if (!MeshLockVtx(&m->mesh, 0, &p)) return 0;
    SkeletonToJointSpace(m->joints, m->jointCount, m->mesh.joints, (MeshVertex*)p,
                         m->mesh.vertexCount);
    MeshUnlockVtx(&m->mesh);
    // The system copy holds the joint-space vertices that skinning reads.
    return MeshBackupVtx(&m->mesh);
}

int MS3DLoad(Model* m, const char* path)
{
    std::string bytes;
    if (!FileReadAll(path, bytes)) return 0;
    _MS3DFile& f = _ms3dScratch;
    if (!_MS3DParse((const uint8_t*)bytes.data(), bytes.size(), &f)) return 0;
    if (!_MS3DBuildMesh(m, f, path)) return 0;
    if (!f.joints.empty() && !_MS3DBuildSkeleton(m, f)) return 0;
    return 1;
}

static int _MD2BuildFrame(Mesh* mesh, char* name, int i, const _MD2File& f)
{
    _MeshData& d = _meshScratch;
    if (!_MD2FrameData(f, i, &d, name) || !_MeshFill(mesh, d)) return 0;
    // The system copy holds the frame that interpolation reads.
    return MeshBackupVtx(mesh);
}

// Every frame into the model's one block of frame vertices. The texture pairs are
// the same in every frame: they come from the model's own mesh, built from frame 0.
static int _MD2BuildMorphFrames(Model* m, const _MD2File& f)
{
    size_t n = (size_t)f.numXyz, count = (size_t)f.numFrames;
    m->frames = (ModelFrame*)std::calloc(count, sizeof(ModelFrame));
    m->frameVertices = (MeshVertex*)std::malloc(count * n * sizeof(MeshVertex));
    if (!m->frames || !m->frameVertices) return 0;
    m->frameCount = (uint32_t)count;
    for (size_t i = 0; i < count; i++)
    {
        Mesh& mesh = m->frames[i].mesh;
        mesh.system = m->frameVertices + i * n;
        mesh.vertexCount = (uint32_t)n;
        _MD2FrameVertices(f, (int)i, m->mesh.system, mesh.system, m->frames[i].name);
    }
    return 1;
}

int MD2Load(Model* m, const char* path)
{
    std::string bytes;
    _MD2File f;
    if (!FileReadAll(path, bytes) || !_MD2Parse(std::move(bytes), &f)) return 0;
    // One material and no texture, unless instances are given others. The material is
    // opaque white: an all-zero one would draw the model black and, its alpha being 0,
    // blend it away to nothing.
    m->materialCount = 1;
    m->materials = (MeshMaterial*)std::calloc(1, sizeof(MeshMaterial));
    m->textures = (Texture**)std::calloc(1, sizeof(Texture*));
    if (!m->materials || !m->textures) return 0;
    m->materials[0].Diffuse = {1, 1, 1, 1};
    m->materials[0].Ambient = {1, 1, 1, 1};
    if (!_MD2BuildFrame(&m->mesh, nullptr, 0, f)) return 0;
    if (f.numFrames > 1)
    {
        if (!_MD2BuildMorphFrames(m, f)) return 0;
        m->flags |= MODELF_MORPH;
    }
    return 1;
}

int ModelFindGroup(const Model* m, const char* name)
{
    for (uint32_t g = 0; g < m->mesh.groupCount; g++)
        if (std::strcmp(m->mesh.groups[g].name, name) == 0) return (int)g;
    return -1;
}

int MFXLoad(Model* m, const char* path)
{
    std::string text;
    if (!FileReadAll(path, text)) return 0;
    _MFXGroups groups = {m, [](void* u, const char* n) { return ModelFindGroup((Model*)u, n); },
                         [](void* u, int g) { return &((Model*)u)->mesh.groups[g].fx; }};
    return _MFXParse(text.c_str(), path, groups);
}

static MaterialFX* _GroupFX(Model* m, int group)
{
    if (!m || group < 0 || (uint32_t)group >= m->mesh.groupCount) return nullptr;
    return m->mesh.groups[group].fx;
}

void ModelGroupSetStageState(Model* m, int group, int stage, uint32_t state, uint32_t value)
{
    if (MaterialFX* fx = _GroupFX(m, group)) MaterialFXSetStageState(fx, stage, state, value);
}

void ModelGroupSetStageTexture(Model* m, int group, int stage, Texture* tex)
{
    if (MaterialFX* fx = _GroupFX(m, group)) MaterialFXSetStageTexture(fx, stage, tex);
}

void ModelGroupSetTexTranslate(Model* m, int group, int stage, const float v[8])
{
    if (MaterialFX* fx = _GroupFX(m, group)) MaterialFXSetTexTranslate(fx, stage, v);
}

void ModelGroupSetTexRotate(Model* m, int group, int stage, const float v[8])
{
    if (MaterialFX* fx = _GroupFX(m, group)) MaterialFXSetTexRotate(fx, stage, v);
}

void ModelGroupSetTexScale(Model* m, int group, int stage, const float v[8])
{
    if (MaterialFX* fx = _GroupFX(m, group)) MaterialFXSetTexScale(fx, stage, v);
}

void ModelGroupEnableTexAnim(Model* m, int group, int stage, bool on)
{
    if (MaterialFX* fx = _GroupFX(m, group)) MaterialFXEnableTexAnim(fx, stage, on);
}
