// Drawing a level: brush models first, lit and each with its own matrix; then
// the world unlit with its lightmaps (or vertex colours), walked front to back
// from the camera's leaf, culled by visibility, the view frustum and the
// 1000-unit draw distance. Every face is drawn at most once a frame.
#include "gfx/level/qbsp/qbsp_local.h"

#include "gfx/core/gfx_device.h"
#include "gfx/level/camera.h"
#include "gfx/scene/light.h"

#include <cstring>

namespace
{

// Draws through one chain: QBSPRender hands brush model faces straight to _QBSPDrawFace, then has
// _QBSPDrawNode descend the tree to the leaves, whose faces end in the same function. The
// faceDrawn bits tie the two passes together: they are cleared once per frame, and the models must
// go first so that their faces are already marked when the leaves list them. Switching vertex
// colours rewrites the vertex buffer and sets a flag that the face drawing reads to leave
// lightmaps out. Distances are compared squared, which saves the root.
const float kDrawDistanceSq = CAMERA_DRAW_DISTANCE * CAMERA_DRAW_DISTANCE;

const D9Material kLevelMaterial = {
    {0.1f, 0.1f, 0.1f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};

float _DistanceSq(const float* a, const float* b)
{
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

bool _TestBox(const float* lo, const float* hi)
{
    return FrustumTestBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}

// Each cluster a has a row of clusterBytes bytes with one bit per cluster b. With 8 bytes a row, a
// = 3 and b = 13 read byte 3 * 8 + 1 = 25, bit 5. Without vis data, or with the eye outside every
// cluster, nothing is culled here.
bool _QBSPClusterVisible(const QBSP* level, int a, int b)
{
    if (!level->vis || a < 0) return true;
    // A leaf outside every cluster (inside walls, outside the level) is never seen.
    if (b < 0 || b >= level->clusterCount) return false;
    return (level->vis[a * level->clusterBytes + b / 8] >> (b & 7)) & 1;
}

void _SetLevelStream(QBSP* level, D9Device* dev)
{
    dev->SetFVF(QBSP_FVF);
    dev->SetStreamSource(0, level->vertexBuffer, 0, sizeof(QBSPVertex));
}

void _QBSPDrawFace(int faceIndex, QBSP* level, bool useLightmap)
{
    if (BitArrayTest(level->faceDrawn, faceIndex)) return;
    // Marked before any early return, so a face listed in several leaves, even one that is not
    // drawn, is dealt with once a frame.
    BitArraySet(level->faceDrawn, faceIndex);
    const BSPFileFace& face = level->faces[faceIndex];
    const QBSPTextureSlot* slot = face.texture >= 0 ? &level->textures[face.texture] : nullptr;
    if (slot && (slot->flags & QBSP_SLOT_NODRAW)) return;
    const QBSPTextureHooks* tex = _QBSPTextureHooks();
    D9Device* dev = GFXDevice();
    tex->bind(slot ? slot->texture : nullptr, 0);
    // A lightmap the level could not make is left out.
    bool lightmap = useLightmap && face.lightmap >= 0 && face.lightmap < level->lightmapCount &&
                    !(level->flags & QBSP_VERTEXCOLORS);
    if (lightmap) tex->bind(level->lightmaps[face.lightmap], 1);
    switch (face.type)
    {
        case BSP_FACE_POLYGON:
        case BSP_FACE_MESH:
            if (face.meshIndexCount >= 3)
            {
                dev->SetIndices(level->indexBuffer);
                // The indices count from the face's first vertex, so that vertex is passed as the
                // base. Twelve indices make 4 triangles; a remainder below three is dropped.
                dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, face.firstVertex, 0,
                                          (uint32_t)face.vertexCount, (uint32_t)face.firstMeshIndex,
                                          (uint32_t)face.meshIndexCount / 3);
                dev->SetIndices(nullptr);
            }
            break;
        case BSP_FACE_BILLBOARD:
            if (slot && slot->texture)
            {
                void* data = nullptr;
                // The position is read back from the buffer itself, at a byte offset: vertex 10
                // starts at 520. If the lock fails, the break still reaches the unbinding below.
                if (level->vertexBuffer->Lock((uint32_t)face.firstVertex * sizeof(QBSPVertex),
                                              sizeof(QBSPVertex), &data, D9LOCK_READONLY) != D9_OK)
                    break;
                float pos[3];
                // Copied out because the locked pointer is no longer valid after Unlock.
                memcpy(pos, ((const QBSPVertex*)data)->pos, sizeof pos);
                level->vertexBuffer->Unlock();
                // The quad faces the viewer whichever way it winds; then the level's
                // own vertices go back on the stream.
                dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
                tex->billboard(slot->texture, pos);
                dev->SetRenderState(D9RS_CULLMODE, D9CULL_CCW);
                _SetLevelStream(level, dev);
            }
            break;
        default: break; // patches are not drawn
    }
    // Both stages are emptied again, so the next face does not inherit a lightmap it has no use
    // for.
    tex->bind(nullptr, 0);
    if (lightmap) tex->bind(nullptr, 1);
}

void _QBSPDrawLeaf(QBSP* level, int leafIndex, bool test, const float* published)
{
    const QBSPLeaf& leaf = level->leaves[leafIndex];
    // When test is false, a node above was wholly in view, and the leaf is drawn without the
    // frustum or the distance check.
    if (test &&
        (!_TestBox(leaf.mins, leaf.maxs) || _DistanceSq(leaf.centre, published) > kDrawDistanceSq))
        return;
    for (int k = leaf.leafFaceCount - 1; k >= 0; k--)
        _QBSPDrawFace(level->leafFaces[leaf.firstLeafFace + k], level, true);
}

// Recurses into the side of the plane the eye is on and loops on into the far side, which gives
// the front-to-back order and spares a call for each far child.
void _QBSPDrawNode(QBSP* level, int node, int cluster, const vec3& eye, bool test,
                   const float* published)
{
    while (node >= 0)
    {
        const QBSPNode& n = level->nodes[node];
        if (test)
        {
            int c = FrustumClassifyBox(n.mins[0], n.mins[1], n.mins[2], n.maxs[0], n.maxs[1],
                                       n.maxs[2]);
            if (c == 0) return;
            // The loop only goes on to children of this node, so the answer holds for the rest of
            // this call and for the calls below it.
            if (c == 1) test = false; // all of it is in view: nothing below needs testing
        }
        const QBSPPlane& p = level->planes[n.plane];
        // Signed distance of the eye from the plane. For a plane facing up at 64 and an eye at
        // height 100 it is 36, so child 0 is near; an eye exactly on the plane also counts as in
        // front.
        float d = p.normal.x * eye.x + p.normal.y * eye.y + p.normal.z * eye.z - p.dist;
        int nearSide = d >= 0 ? 0 : 1;
        _QBSPDrawNode(level, n.children[nearSide], cluster, eye, test, published);
        node = n.children[nearSide ^ 1];
    }
    // Undoes the leaf coding of child indices: -1 is leaf 0, -5 is leaf 4.
    int leaf = -(node + 1);
    if (_QBSPClusterVisible(level, cluster, level->leaves[leaf].cluster))
        _QBSPDrawLeaf(level, leaf, test, published);
}

} // namespace

int QBSPRender(QBSP* level, Camera* camera)
{
    D9Device* dev = GFXDevice();
    if (!level || !dev || !level->vertexBuffer) return 1;
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_CCW);
    // Starts at a valid value, so the restore at the end has something sensible to set if the
    // query fails.
    uint32_t diffuseSource = D9MCS_COLOR1;
    dev->GetRenderState(D9RS_DIFFUSEMATERIALSOURCE, &diffuseSource);
    dev->SetRenderState(D9RS_DIFFUSEMATERIALSOURCE, D9MCS_COLOR1);
    dev->SetMaterial(&kLevelMaterial);
    // The walk starts from the camera's eye; distances are measured from the eye of the
    // camera applied last (the same one when the caller applied it first, as the game does).
    float published[3];
    CameraGetEye(published);
    vec3 eye = {published[0], published[1], published[2]};
    if (camera) CameraGetPosition(camera, &eye);

    BitArrayClear(level->faceDrawn, level->faceDrawnWords);
    _SetLevelStream(level, dev);

    // Starts at 1 because model 0 is the world, which is drawn through the tree.
    for (int i = 1; i < level->modelCount; i++)
    {
        const QBSPBrushModel& m = level->models[i];
        vec3 lo, hi;
        QBSPModelGetMin(level, i, &lo);
        QBSPModelGetMax(level, i, &hi);
        // The frustum test uses the box where the model stands now, while the distance is taken
        // from its centre, not its nearest corner.
        if ((m.flags & QBSP_MODEL_HIDDEN) || !_TestBox(&lo.x, &hi.x) ||
            _DistanceSq(&m.position.x, published) > kDrawDistanceSq)
        {
            // Marked as drawn, so that the world's leaves do not draw it either.
            for (int f = m.firstFace; f < m.firstFace + m.faceCount; f++)
                BitArraySet(level->faceDrawn, f);
            continue;
        }
        // Lights are chosen for the model's centre, once for all its faces, which are drawn
        // without lightmaps.
        LightSelect(&m.position.x);
        dev->SetTransform(D9TS_WORLD, (const D9Matrix*)m.matrix);
        for (int f = m.firstFace; f < m.firstFace + m.faceCount; f++)
            _QBSPDrawFace(f, level, false);
    }

    bool lighting = GFXGetLighting();
    // Touched only if lighting was on, and switched back on after the world is drawn.
    if (lighting) dev->SetRenderState(D9RS_LIGHTING, 0);
    dev->SetTransform(D9TS_WORLD, (const D9Matrix*)level->world);
    // The leaf the eye is in supplies the cluster whose visibility row culls the whole walk.
    int leaf = QBSPFindLeaf(level, &eye);
    _QBSPDrawNode(level, 0, level->leaves[leaf].cluster, eye, true, published);

    dev->SetStreamSource(0, nullptr, 0, 0);
    if (lighting) dev->SetRenderState(D9RS_LIGHTING, 1);
    dev->SetRenderState(D9RS_DIFFUSEMATERIALSOURCE, diffuseSource);
    return 1;
}

void QBSPUseVertexColors(QBSP* level, bool on)
{
    if (!level) return;
    if (level->vertexBuffer)
    {
        void* data = nullptr;
        // Leaving here keeps the flag as it was, so it still matches the colours in the buffer.
        if (level->vertexBuffer->Lock(0, 0, &data, 0) != D9_OK || !data) return;
        QBSPVertex* v = (QBSPVertex*)data;
        for (int i = 0; i < level->vertexCount; i++)
        {
            const uint8_t* c = level->vertexColors + (size_t)i * 4;
            uint32_t a = (uint32_t)c[3] << 24;
            // The alpha is kept either way; off turns the colour white. Bytes 255, 128, 0 with
            // alpha 64 give 0x40FF8000 when on and 0x40FFFFFF when off.
            v[i].diffuse =
                on ? a | ((uint32_t)c[0] << 16) | ((uint32_t)c[1] << 8) | c[2] : a | 0xFFFFFFu;
        }
        level->vertexBuffer->Unlock();
    }
    if (on)
        level->flags |= QBSP_VERTEXCOLORS;
    else
        level->flags &= ~QBSP_VERTEXCOLORS;
}

bool QBSPUsesVertexColors(const QBSP* level)
{
    return level && (level->flags & QBSP_VERTEXCOLORS);
}

// Follows one child per plane until the index turns negative, with points on a plane going to the
// front as in _QBSPDrawNode. A null level or point gives 0, which is also a real leaf's index.
int QBSPFindLeaf(QBSP* level, const vec3* point)
{
    if (!level || !point) return 0;
    int node = 0;
    while (node >= 0)
    {
        const QBSPNode& n = level->nodes[node];
        const QBSPPlane& p = level->planes[n.plane];
        float d = p.normal.x * point->x + p.normal.y * point->y + p.normal.z * point->z - p.dist;
        node = n.children[d >= 0 ? 0 : 1];
    }
    return -(node + 1);
}

// Hands out the level's own pointer without taking a reference; null for a slot out of range or
// one without a texture.
Texture* QBSPGetTexture(QBSP* level, int slot)
{
    if (!level || slot < 0 || slot >= level->textureCount) return nullptr;
    return level->textures[slot].texture;
}
