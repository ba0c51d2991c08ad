// MilkShape 3D files: reading and checking the file image, the unique
// vertices, and the skeleton with its keys resampled to whole frames.
#include "gfx/scene/scene_local.h"
#include "sys/files/files.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

// The fixed-size records stay in the file image; only their indices are checked here.
static int _MS3DReadVertices(_ByteReader& r, _MS3DFile* f)
{
    uint16_t n = r.U16();
    if (!r.ok || (size_t)n * MS3D_VERTEXSIZE > r.size - r.pos) return 0;
    f->vertices = r.data + r.pos;
    f->vertexCount = n;
    r.pos += (size_t)n * MS3D_VERTEXSIZE;
    return 1;
}

static int _MS3DReadTriangles(_ByteReader& r, _MS3DFile* f)
{
    uint16_t n = r.U16();
    if (!r.ok || (size_t)n * MS3D_TRIANGLESIZE > r.size - r.pos) return 0;
    f->triangles = r.data + r.pos;
    f->triangleCount = n;
    r.pos += (size_t)n * MS3D_TRIANGLESIZE;
    for (uint32_t i = 0; i < n; i++)
    {
        uint16_t v[3];
        std::memcpy(v, f->triangles + (size_t)i * MS3D_TRIANGLESIZE + 2, sizeof(v));
        if (v[0] >= f->vertexCount || v[1] >= f->vertexCount || v[2] >= f->vertexCount) return 0;
    }
    return 1;
}

static int _MS3DReadGroups(_ByteReader& r, _MS3DFile* f)
{
    uint16_t n = r.U16();
    f->groups.resize(n);
    for (_MS3DGroup& g : f->groups)
    {
        r.U8(); // flags
        r.Text(g.name, 32);
        uint16_t count = r.U16();
        if (!r.ok || (size_t)count * 2 > r.size - r.pos) return 0;
        g.triangles = r.data + r.pos;
        g.triangleCount = count;
        r.pos += (size_t)count * 2;
        for (uint32_t k = 0; k < count; k++)
            if (_MS3DGroupTriangle(g, k) >= f->triangleCount) return 0;
        int8_t m = (int8_t)r.U8();
        g.material = m < 0 ? -1 : m; // checked once the materials are known
    }
    return r.ok;
}

static int _MS3DReadMaterials(_ByteReader& r, _MS3DFile* f)
{
    uint16_t n = r.U16();
    f->materials.resize(n);
    for (_MS3DMaterial& m : f->materials)
    {
        r.Text(m.name, 32);
        r.Floats(m.ambient, 4);
        r.Floats(m.diffuse, 4);
        r.Floats(m.specular, 4);
        r.Floats(m.emissive, 4);
        m.shininess = r.F32();
        r.F32(); // transparency
        r.U8();  // mode
        r.Text(m.texture, 128);
        char alphaMap[129];
        r.Text(alphaMap, 128);
    }
    for (const _MS3DGroup& g : f->groups)
        if (g.material >= (int)f->materials.size()) return 0;
    return r.ok;
}

static float _MS3DTimeToFrame(const _MS3DFile* f, float time)
{
    // time x frames per second, computed the way the game always has.
    if (f->totalFrames <= 0 || !(f->fps > 0.0f)) return 0.0f;
    float total = (float)f->totalFrames;
    return total * time / (total / f->fps);
}

static void _MS3DReadKeys(_ByteReader& r, const _MS3DFile* f, std::vector<_MS3DKey>& keys)
{
    // Time and three floats a key; the caller has checked that they are all in the file.
    for (_MS3DKey& k : keys)
    {
        float rec[4];
        std::memcpy(rec, r.data + r.pos, sizeof(rec));
        r.pos += sizeof(rec);
        k.frame = _MS3DTimeToFrame(f, rec[0]);
        k.v[0] = rec[1], k.v[1] = rec[2], k.v[2] = rec[3];
    }
}

static int _MS3DReadJoints(_ByteReader& r, _MS3DFile* f)
{
    uint16_t n = r.U16();
    if (!r.ok) return 0;
    f->joints.resize(n);
    for (_MS3DJoint& j : f->joints)
    {
        r.U8(); // flags
        r.Text(j.name, 32);
        r.Text(j.parentName, 32);
        r.Floats(j.rotation, 3);
        r.Floats(j.position, 3);
        uint16_t nr = r.U16(), nt = r.U16();
        if (!r.ok || ((size_t)nr + nt) * 16 > r.size - r.pos) return 0;
        j.rotKeys.resize(nr);
        j.transKeys.resize(nt);
        _MS3DReadKeys(r, f, j.rotKeys);
        _MS3DReadKeys(r, f, j.transKeys);
    }
    return r.ok;
}

int _MS3DFindJoint(const _MS3DFile& f, int self, const char* name)
{
    if (!name[0]) return -1;
    for (size_t i = 0; i < f.joints.size(); i++)
        if ((int)i != self && SysStrICmp(f.joints[i].name, name) == 0) return (int)i;
    return -1;
}

int _MS3DParse(const uint8_t* data, size_t size, _MS3DFile* f)
{
    // The record may come from an earlier file: it keeps its capacity, not its contents.
    f->vertices = f->triangles = nullptr;
    f->vertexCount = f->triangleCount = 0;
    f->groups.clear();
    f->materials.clear();
    f->joints.clear();
    _ByteReader r = {data, size, 0, true};
    char id[11];
    r.Text(id, 10);
    f->version = r.I32();
    if (!r.ok || SysStrICmp(id, "MS3D000000") != 0 || (f->version != 3 && f->version != 4))
        return 0;
    if (!_MS3DReadVertices(r, f) || !_MS3DReadTriangles(r, f) || !_MS3DReadGroups(r, f) ||
        !_MS3DReadMaterials(r, f))
        return 0;
    f->fps = r.F32();
    r.F32(); // current time
    f->totalFrames = r.I32();
    if (!r.ok || !_MS3DReadJoints(r, f)) return 0;
    // What follows in version 4 files (comments, extra vertex data) is not needed.
    f->used = r.pos;
    if (f->groups.empty()) return 0;

    size_t nj = f->joints.size();
    if (nj > 0)
    {
        if (f->totalFrames < 0 || f->totalFrames > MS3D_MAXFRAMES ||
            (uint64_t)f->totalFrames * nj > MS3D_MAXKEYS)
            return 0;
        // Joints are posed in file order, so a parent must come before its children.
        for (size_t i = 0; i < nj; i++)
            if (_MS3DFindJoint(*f, (int)i, f->joints[i].parentName) > (int)i) return 0;
    }
    // Joint bytes index the poses when skinning: only real joints, and only 0 to 127.
    if (nj > 0)
        for (uint32_t i = 0; i < f->vertexCount; i++)
        {
            uint8_t bone = f->vertices[(size_t)i * MS3D_VERTEXSIZE + 13];
            if (bone != MESH_NOJOINT && (bone >= 128 || bone >= nj)) return 0;
        }
    return 1;
}

// Exact float equality as a hash key: 0 and -0 compare equal, NaN equals nothing.
static inline bool _FloatBits(float v, uint32_t* out)
{
    if (v != v) return false;
    if (v == 0.0f) v = 0.0f;
    std::memcpy(out, &v, 4);
    return true;
}

#define MS3D_NOCLASS 0xFFFFFFFFu

// Each file vertex's first earlier file vertex of equal position and bone (itself when
// there is none; MS3D_NOCLASS when a coordinate is NaN, which equals nothing): corners
// can then share a vertex only with the unique vertices of their class.
static void _MS3DVertexClasses(const _MS3DFile& f, _MS3DVertexSet* set)
{
    uint32_t n = f.vertexCount;
    uint32_t size = 16;
    while (size < n * 2) size <<= 1;
    uint32_t mask = size - 1;
    set->slots.assign(size, 0);
    set->same.resize(n);
    for (uint32_t i = 0; i < n; i++)
    {
        _MS3DVertex v = _MS3DVertexAt(f, i);
        uint32_t bits[3];
        if (!_FloatBits(v.pos[0], &bits[0]) || !_FloatBits(v.pos[1], &bits[1]) ||
            !_FloatBits(v.pos[2], &bits[2]))
        {
            set->same[i] = MS3D_NOCLASS;
            continue;
        }
        uint64_t x = v.bone;
        for (uint32_t b : bits) x = (x ^ b) * 0x9E3779B97F4A7C15ull, x ^= x >> 31;
        uint32_t h = (uint32_t)(x >> 32) & mask;
        uint32_t cls = i;
        for (uint32_t slot; (slot = set->slots[h]) != 0; h = (h + 1) & mask)
        {
            _MS3DVertex o = _MS3DVertexAt(f, slot - 1);
            if (o.bone == v.bone && o.pos[0] == v.pos[0] && o.pos[1] == v.pos[1] &&
                o.pos[2] == v.pos[2])
            {
                cls = slot - 1;
                break;
            }
        }
        if (cls == i) set->slots[h] = i + 1;
        set->same[i] = cls;
    }
}

int _MS3DFindVertices(const _MS3DFile& f, _MS3DVertexSet* set)
{
    // A corner shares the first earlier unique vertex equal in position, bone and texture
    // pair. Equal positions and bones are found once per file vertex; the unique vertices
    // of one class are a short list of texture pairs. Unique vertices are pairwise unequal,
    // so at most one of them can match.
    _MS3DVertexClasses(f, set);
    size_t corners = (size_t)f.triangleCount * 3;
    set->count = 0;
    set->corners.resize(corners);
    // Every corner may be a vertex of its own, up to the 65536 that 16-bit indices reach.
    size_t most = corners < 65536 ? corners : 65536;
    set->source.resize(most);
    set->st.resize(most * 2);
    set->next.resize(most);
    set->head.assign(f.vertexCount, 0);
    const uint32_t* same = set->same.data();
    uint32_t *head = set->head.data(), *next = set->next.data();
    float* pairs = set->st.data();
    uint16_t *source = set->source.data(), *corner = set->corners.data();
    uint32_t count = 0;
    const uint8_t* rec = f.triangles;
    for (uint32_t i = 0; i < f.triangleCount; i++, rec += MS3D_TRIANGLESIZE)
    {
        // Only the fields needed, each read where it lies: a copy of the whole record
        // would be read back across the pieces it was stored in, which stalls.
        uint16_t fv[3];
        float st[2][3];
        std::memcpy(fv, rec + offsetof(_MS3DTriangle, v), sizeof(fv));
        std::memcpy(st, rec + offsetof(_MS3DTriangle, s), sizeof(st));
        for (int c = 0; c < 3; c++)
        {
            uint32_t cls = same[fv[c]];
            float s = st[0][c], t = st[1][c];
            bool comparable = cls != MS3D_NOCLASS && s == s && t == t;
            uint32_t u = 0; // unique vertex + 1
            if (comparable)
                for (u = head[cls]; u; u = next[u - 1])
                    if (pairs[(u - 1) * 2] == s && pairs[(u - 1) * 2 + 1] == t) break;
            if (u)
            {
                *corner++ = (uint16_t)(u - 1);
                continue;
            }
            if (count >= 65536) return 0; // 16-bit indices
            source[count] = fv[c];
            pairs[count * 2] = s, pairs[count * 2 + 1] = t;
            if (comparable)
            {
                next[count] = head[cls];
                head[cls] = count + 1;
            }
            *corner++ = (uint16_t)count;
            count++;
        }
    }
    set->count = count;
    set->normalFrom.assign(count, MS3D_NONORMAL);
    return count > 0;
}

void _MS3DWriteGroupIndices(const _MS3DFile& f, _MS3DVertexSet* set, uint32_t g, uint16_t* out)
{
    const _MS3DGroup& grp = f.groups[g];
    for (uint32_t k = 0; k < grp.triangleCount; k++)
    {
        uint32_t corner = _MS3DGroupTriangle(grp, k) * 3u;
        for (int c = 0; c < 3; c++, corner++)
        {
            uint16_t v = set->corners[corner];
            *out++ = v;
            // A vertex shared by several corners keeps the normal written last.
            set->normalFrom[v] = corner;
        }
    }
}

void _MS3DWriteVertices(const _MS3DFile& f, const _MS3DVertexSet& set, MeshVertex* out,
                        uint8_t* joints)
{
    for (uint32_t u = 0; u < set.count; u++)
    {
        _MS3DVertex fv = _MS3DVertexAt(f, set.source[u]);
        MeshVertex& v = out[u];
        std::memcpy(v.pos, fv.pos, sizeof(v.pos));
        uint32_t from = set.normalFrom[u];
        if (from == MS3D_NONORMAL)
            v.normal[0] = v.normal[1] = v.normal[2] = 0.0f;
        else
            std::memcpy(v.normal,
                        f.triangles + (size_t)(from / 3) * MS3D_TRIANGLESIZE +
                            offsetof(_MS3DTriangle, normal) + (from % 3) * 12,
                        sizeof(v.normal));
        float s = set.st[u * 2], t = set.st[u * 2 + 1];
        for (int k = 0; k < 3; k++) v.tex[k][0] = s, v.tex[k][1] = t;
        joints[u] = fv.bone;
    }
}

int _MS3DBuildVertices(const _MS3DFile& f, _MeshData* out)
{
    static _MS3DVertexSet set;
    out->vertices.clear();
    out->joints.clear();
    out->groups.clear();
    if (!_MS3DFindVertices(f, &set)) return 0;
    out->groups.resize(f.groups.size());
    for (uint32_t g = 0; g < f.groups.size(); g++)
    {
        _MeshGroupData& dst = out->groups[g];
        dst.name = f.groups[g].name;
        dst.material = f.groups[g].material;
        dst.indices.resize((size_t)f.groups[g].triangleCount * 3);
        _MS3DWriteGroupIndices(f, &set, g, dst.indices.data());
    }
    out->vertices.resize(set.count);
    out->joints.resize(set.count);
    _MS3DWriteVertices(f, set, out->vertices.data(), out->joints.data());
    return 1;
}

void _MS3DKeyAtFrame(const std::vector<_MS3DKey>& keys, float f, bool rotation, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (keys.empty()) return; // no translation; the zero quaternion turns into no rotation
    size_t k = 0;
    while (k < keys.size() && !(keys[k].frame > f)) k++;
    if (k == 0 || k == keys.size())
    {
        const _MS3DKey& e = k == 0 ? keys.front() : keys.back();
        if (rotation)
        {
            Quat q;
            EulerToQuat(&q, e.v);
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        }
        else
            out[0] = e.v[0], out[1] = e.v[1], out[2] = e.v[2];
        return;
    }
    const _MS3DKey& a = keys[k - 1];
    const _MS3DKey& b = keys[k];
    float u = (f - a.frame) / (b.frame - a.frame);
    if (rotation)
    {
        Quat qa, qb, q;
        EulerToQuat(&qa, a.v);
        EulerToQuat(&qb, b.v);
        D9XQuaternionSlerp(&q, &qa, &qb, u);
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    }
    else
        for (int c = 0; c < 3; c++) out[c] = a.v[c] + (b.v[c] - a.v[c]) * u;
}

int _MS3DBuildJoints(const _MS3DFile& f, Joint** joints, uint32_t* count, uint32_t* frames)
{
    uint32_t n = (uint32_t)f.joints.size();
    uint32_t total = f.totalFrames > 0 ? (uint32_t)f.totalFrames : 0;
    Joint* js = (Joint*)std::calloc(n ? n : 1, sizeof(Joint));
    if (!js) return 0;
    *joints = js;
    *count = n;
    *frames = total;
    for (uint32_t i = 0; i < n; i++)
    {
        const _MS3DJoint& src = f.joints[i];
        int parent = _MS3DFindJoint(f, (int)i, src.parentName);
        if (!JointInit(&js[i], src.name, parent, src.rotation, src.position, (int)total)) return 0;
    }
    SkeletonBindPose(js, n);
    for (uint32_t i = 0; i < n; i++)
        for (uint32_t fr = 0; fr < total; fr++)
        {
            float v[4];
            JointKey& k = js[i].keys[fr];
            _MS3DKeyAtFrame(f.joints[i].transKeys, (float)fr, false, v);
            k.pos[0] = v[0], k.pos[1] = v[1], k.pos[2] = v[2];
            _MS3DKeyAtFrame(f.joints[i].rotKeys, (float)fr, true, v);
            k.rot = {v[0], v[1], v[2], v[3]};
        }
    return 1;
}
