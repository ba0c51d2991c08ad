// The model cache: every loaded model in load order, shared by path.
#include "gfx/core/gfx_device.h"
#include "gfx/scene/model.h"
#include "gfx/scene/scene_local.h"
#include "platform/core/paths.h"
#include "sys/files/files.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

static std::vector<Model*> _models;

static void _ModelFree(Model* m)
{
    MeshDestroy(&m->mesh);
    std::free(m->frames); // their meshes own nothing but their part of the block
    std::free(m->frameVertices);
    for (uint32_t i = 0; m->textures && i < m->materialCount; i++)
        if (m->textures[i]) _sceneTextures.release(m->textures[i]);
    std::free(m->textures);
    std::free(m->materials);
    for (uint32_t i = 0; m->joints && i < m->jointCount; i++) JointFree(&m->joints[i]);
    std::free(m->joints);
    delete m;
}

Model* ModelFind(const char* path)
{
    if (!path) return nullptr;
    for (Model* m : _models)
        if (SysStrICmp(m->name.c_str(), path) == 0) return m;
    return nullptr;
}

Model* ModelLoad(int user, const char* path)
{
    if (!path) return nullptr;
    if (Model* m = ModelFind(path))
    {
        m->refs++;
        return m;
    }
    Model* m = new (std::nothrow) Model();
    if (!m) return nullptr;
    m->user = user;
    const char* ext = PathGetExtension(path);
    int ok = 0;
    if (SysStrICmp(ext, ".md2") == 0)
    {
        ok = MD2Load(m, path);
        if (ok) m->flags |= MODELF_MD2;
    }
    else if (SysStrICmp(ext, ".ms3d") == 0)
        ok = MS3DLoad(m, path);
    // Any other file gives no mesh to draw or bound: refused like a file that does not read.
    if (!ok)
    {
        _ModelFree(m);
        return nullptr;
    }
    // The optional material effects beside the model: same name, extension ".mfx".
    std::string mfx(path, *ext ? (size_t)(ext - path) : std::string(path).size());
    MFXLoad(m, (mfx + ".mfx").c_str());
    m->name = path;
    // Skeletal models are bounded by their joint-space vertices, as they are stored.
    MeshComputeBounds(&m->mesh, &m->bounds);
    _models.push_back(m);
    return m;
}

Model* ModelAddRef(Model* m)
{
    if (m) m->refs++;
    return m;
}

void ModelRelease(Model** pm)
{
    if (!pm || !*pm) return;
    Model* m = *pm;
    if (m->refs > 0)
    {
        m->refs--;
        return;
    }
    _models.erase(std::remove(_models.begin(), _models.end(), m), _models.end());
    _ModelFree(m);
}

ModelBounds* ModelGetBounds(ModelBounds* out, const Model* m)
{
    *out = m->bounds;
    return out;
}

void ModelDestroyAll()
{
    for (Model* m : _models) _ModelFree(m);
    _models.clear();
}

int ModelCount()
{
    return (int)_models.size();
}

// Graphics shutdown frees every model whatever its count.
static const GFXResourceHooks s_modelHooks = {nullptr, nullptr, ModelDestroyAll};
static const bool s_modelHooksJoined = GFXRegisterResourceHooks(GFX_RES_MODELS, &s_modelHooks);
