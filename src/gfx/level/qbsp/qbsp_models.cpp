// Brush models: loading them centred on their middle with their own copies of
// their brushes' planes, and moving, hiding and measuring them.
#include "gfx/level/qbsp/qbsp_local.h"

#include <cstdlib>
#include <cstring>

// Keeps each movable piece of the level as geometry and collision planes relative to one position,
// so that a move only has to rebuild what derives from that position. Loading reads the faces,
// brushes, sides and planes already in the level, so those must be filled first, and it edits the
// caller's vertices in place. Whatever sets a position calls _QBSPModelPlace afterwards, which
// brings the world planes and the matrix back in step. Model 0 is the world: it has no plane
// copies, and moving and hiding refuse it while measuring accepts it.
static bool _ValidModel(const QBSP* level, int model)
{
    return level && model >= 1 && model < level->modelCount;
}

// Moves the model's faces by d: all vertices of polygons and meshes, the one of a billboard.
static void _QBSPCenterBrushModel(QBSP* level, QBSPVertex* vertices, const QBSPBrushModel& m,
                                  const float d[3])
{
    for (int i = m.firstFace; i < m.firstFace + m.faceCount; i++)
    {
        const BSPFileFace& face = level->faces[i];
        // Other face types, patches among them, stay at 0 and are not shifted; _QBSPDrawFace draws
        // none of them.
        int count = 0;
        if (face.type == BSP_FACE_POLYGON || face.type == BSP_FACE_MESH)
            count = face.vertexCount;
        else if (face.type == BSP_FACE_BILLBOARD)
            count = 1;
        for (int v = face.firstVertex; v < face.firstVertex + count; v++)
            for (int k = 0; k < 3; k++) vertices[v].pos[k] += d[k];
    }
}

// One brush's planes relative to the model's centre, grown a little about it.
static int _QBSPPrepareBrush(QBSP* level, const BSPFileBrush& b, const vec3& position,
                             QBSPBrushCopy* copy)
{
    int n = b.sideCount;
    copy->sideCount = n;
    // At least one element is requested, so null means a failed allocation and not a brush without
    // sides.
    copy->localPlanes = (QBSPPlane*)calloc(n > 0 ? n : 1, sizeof(QBSPPlane));
    copy->worldPlanes = (QBSPPlane*)calloc(n > 0 ? n : 1, sizeof(QBSPPlane));
    copy->textures = (int*)calloc(n > 0 ? n : 1, sizeof(int));
    if (!copy->localPlanes || !copy->worldPlanes || !copy->textures) return 0;
    for (int s = 0; s < n; s++)
    {
        const BSPFileBrushSide& side = level->brushSides[b.firstSide + s];
        const QBSPPlane& p = level->planes[side.plane];
        QBSPPlane& local = copy->localPlanes[s];
        local.normal = p.normal;
        float np = p.normal.x * position.x + p.normal.y * position.y + p.normal.z * position.z;
        // Flips the sign to the form normal . p + d = 0 and scales about the centre. With the
        // centre at x = 100 and a plane facing +x at 110, this is (100 - 110) / 0.995 = -10.05, a
        // plane 10.05 from the centre instead of 10.
        local.dist = (np - p.dist) / QBSP_MODEL_SHRINK;
        copy->textures[s] = side.texture;
    }
    return 1;
}

void _QBSPModelPlace(QBSPBrushModel* m)
{
    memset(m->matrix, 0, sizeof m->matrix);
    // No rotation or scale, only a translation in elements 12 to 14, as Direct3D's row vectors
    // expect it.
    m->matrix[0] = m->matrix[5] = m->matrix[10] = m->matrix[15] = 1;
    m->matrix[12] = m->position.x;
    m->matrix[13] = m->position.y;
    m->matrix[14] = m->position.z;
    // Model 0 has no brush copies, so for it only the matrix is written.
    for (int b = 0; m->brushes && b < m->brushCount; b++)
    {
        QBSPBrushCopy& c = m->brushes[b];
        for (int s = 0; s < c.sideCount; s++)
        {
            const QBSPPlane& l = c.localPlanes[s];
            float np = l.normal.x * m->position.x + l.normal.y * m->position.y +
                       l.normal.z * m->position.z;
            c.worldPlanes[s].normal = l.normal;
            // Derived from the local plane each time, so repeated moves add no rounding to the
            // planes. The local -10.05 with the model at x = 200 gives -210.05, a plane at x =
            // 210.05.
            c.worldPlanes[s].dist = l.dist - np;
        }
    }
}

int _QBSPLoadModels(QBSP* level, const uint8_t* file, const BSPFileLump* lumps,
                    QBSPVertex* vertices)
{
    int n = lumps[BSP_LUMP_MODELS].length / (int)sizeof(BSPFileModel);
    level->models = (QBSPBrushModel*)calloc(n > 0 ? n : 1, sizeof(QBSPBrushModel));
    if (!level->models) return 0;
    level->modelCount = n;
    const uint8_t* p = file + lumps[BSP_LUMP_MODELS].offset;
    for (int i = 0; i < n; i++)
    {
        BSPFileModel fm;
        // Copied out because a record in the file's bytes need not be aligned for direct access.
        memcpy(&fm, p + (size_t)i * sizeof fm, sizeof fm);
        // The sums are taken in 64 bits, so a huge first index plus a count cannot wrap round and
        // pass the test.
        if (fm.firstFace < 0 || fm.faceCount < 0 ||
            (int64_t)fm.firstFace + fm.faceCount > level->faceCount || fm.firstBrush < 0 ||
            fm.brushCount < 0 || (int64_t)fm.firstBrush + fm.brushCount > level->brushCount)
            return 0;
        QBSPBrushModel& m = level->models[i];
        _QBSPConvert(fm.mins, m.mins);
        _QBSPConvert(fm.maxs, m.maxs);
        // Turning the axes can reverse the order of the two corners on an axis, so they are sorted
        // again.
        for (int k = 0; k < 3; k++)
            if (m.mins[k] > m.maxs[k])
            {
                float t = m.mins[k];
                m.mins[k] = m.maxs[k];
                m.maxs[k] = t;
            }
        m.firstFace = fm.firstFace;
        m.faceCount = fm.faceCount;
        m.firstBrush = fm.firstBrush;
        m.brushCount = fm.brushCount;
        if (i == 0)
        {
            _QBSPModelPlace(&m);
            continue;
        }
        m.brushes =
            (QBSPBrushCopy*)calloc(m.brushCount > 0 ? m.brushCount : 1, sizeof(QBSPBrushCopy));
        if (!m.brushes) return 0;
        // Needed before the brushes are prepared, as their planes are measured from it. Bounds of
        // 90 to 110 on x give 100.
        m.position = {(m.mins[0] + m.maxs[0]) * 0.5f, (m.mins[1] + m.maxs[1]) * 0.5f,
                      (m.mins[2] + m.maxs[2]) * 0.5f};
        for (int b = 0; b < m.brushCount; b++)
            if (!_QBSPPrepareBrush(level, level->brushes[m.firstBrush + b], m.position,
                                   &m.brushes[b]))
                return 0;
        // Takes the position out of vertices and bounds alike; the matrix puts it back when
        // drawing. Bounds of 90 to 110 become -10 to 10.
        float d[3] = {-m.position.x, -m.position.y, -m.position.z};
        _QBSPCenterBrushModel(level, vertices, m, d);
        m.halfSize = 0;
        for (int k = 0; k < 3; k++)
        {
            m.mins[k] += d[k];
            m.maxs[k] += d[k];
            // The box is now symmetric about 0, so its maximum is half its extent; sizes 20, 8 and
            // 64 give a halfSize of 32.
            if (m.maxs[k] > m.halfSize) m.halfSize = m.maxs[k];
        }
        // The world planes follow the position from the start, as after a move there.
        _QBSPModelPlace(&m);
    }
    return 1;
}

int QBSPModelCount(QBSP* level)
{
    return level ? level->modelCount : 0;
}

// With add set, v is an offset from the present position; otherwise it is the new position of the
// model's centre.
void QBSPModelMove(QBSP* level, int model, const vec3* v, bool add)
{
    if (!_ValidModel(level, model) || !v) return;
    QBSPBrushModel& m = level->models[model];
    if (add)
        m.position = {m.position.x + v->x, m.position.y + v->y, m.position.z + v->z};
    else
        m.position = *v;
    _QBSPModelPlace(&m);
}

void QBSPModelShow(QBSP* level, int model, bool show)
{
    if (!_ValidModel(level, model)) return;
    if (show)
        level->models[model].flags &= ~QBSP_MODEL_HIDDEN;
    else
        level->models[model].flags |= QBSP_MODEL_HIDDEN;
}

// Position plus a corner (or nothing) of a model; (0, 0, 0) for a model that does not exist.
static void _ModelPoint(QBSP* level, int model, int corner, vec3* out)
{
    // A negative corner asks for the position alone, 0 for the minimum and 1 for the maximum.
    // Model 0 is allowed here: its position is zero, so its corners come out in world space as
    // stored.
    if (!out) return;
    *out = {0, 0, 0};
    if (!level || model < 0 || model >= level->modelCount) return;
    const QBSPBrushModel& m = level->models[model];
    const float* c = corner == 0 ? m.mins : m.maxs;
    *out = m.position;
    if (corner < 0) return;
    out->x += c[0];
    out->y += c[1];
    out->z += c[2];
}

void QBSPModelGetMin(QBSP* level, int model, vec3* out)
{
    _ModelPoint(level, model, 0, out);
}
void QBSPModelGetMax(QBSP* level, int model, vec3* out)
{
    _ModelPoint(level, model, 1, out);
}
void QBSPModelGetOffset(QBSP* level, int model, vec3* out)
{
    _ModelPoint(level, model, -1, out);
}
