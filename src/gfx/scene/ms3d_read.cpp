// MilkShape 3D files: reading and checking the file image, the unique
// vertices, and the skeleton with its keys resampled to whole frames.
#include "gfx/scene/scene_local.h"
#include "sys/files/files.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

static int _MS3DReadVertices(_ByteReader& r, _MS3DFile* f)
{
    uint16_t n = r.U16();
    f->vertices.resize(n);
    for (_MS3DVertex& v : f->vertices)
    {
        r.U8(); // flags
        r.Floats(v.pos, 3);
        v.bone = r.U8();
        r.U8(); // reference count
    }
    return r.ok;
}

static int _MS3DReadTriangles(_ByteReader& r, _MS3DFile* f)
{
    uint16_t n = r.U16();
    f->triangles.resize(n);
    for (_MS3DTriangle& t : f->triangles)
    {
        r.U16(); // flags
        for (int c = 0; c < 3; c++)
        {
            t.v[c] = r.U16();
            if (r.ok && t.v[c] >= f->vertices.size()) return 0;
        }
        r.Floats(&t.normal[0][0], 9);
        r.Floats(t.s, 3);
        r.Floats(t.t, 3);
        r.U8(); // smoothing group
        r.U8(); // group index
    }
    return r.ok;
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
        g.triangles.resize(count);
        for (uint16_t& t : g.triangles)
        {
            t = r.U16();
            if (t >= f->triangles.size()) return 0;
        }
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

static int _MS3DReadKeys(_ByteReader& r, const _MS3DFile* f, std::vector<_MS3DKey>& keys)
{
    for (_MS3DKey& k : keys)
    {
        k.frame = _MS3DTimeToFrame(f, r.F32());
        r.Floats(k.v, 3);
    }
    return r.ok;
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
        if (!_MS3DReadKeys(r, f, j.rotKeys) || !_MS3DReadKeys(r, f, j.transKeys)) return 0;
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
    f->vertices.clear();
    f->triangles.clear();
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
    for (const _MS3DVertex& v : f->vertices)
        if (v.bone != MESH_NOJOINT && nj > 0 && (v.bone >= 128 || v.bone >= nj)) return 0;
    return 1;
}

namespace
{
// Exact float equality as a hash key: 0 and -0 compare equal, NaN equals nothing.
bool _FloatBits(float v, uint32_t* out)
{
    if (v != v) return false;
    if (v == 0.0f) v = 0.0f;
    std::memcpy(out, &v, 4);
    return true;
}

// The unique vertices found so far, by position, bone and texture pair: open addressing
// over a power-of-two table of vertex numbers + 1 (0: empty), kept between loads.
std::vector<uint32_t> _vertexSlots;
} // namespace

static int _MS3DFindVertex(uint32_t mask, const _MS3DVertex& fv, float s, float t,
                           std::vector<MeshVertex>& out, std::vector<uint8_t>& joints)
{
    // The first earlier vertex equal in position, bone and texture pair is shared; the
    // table finds it without comparing against every vertex so far.
    uint32_t bits[5];
    bool hashable = _FloatBits(fv.pos[0], &bits[0]) && _FloatBits(fv.pos[1], &bits[1]) &&
                    _FloatBits(fv.pos[2], &bits[2]) && _FloatBits(s, &bits[3]) &&
                    _FloatBits(t, &bits[4]);
    uint32_t h = 0;
    if (hashable)
    {
        uint64_t x = fv.bone;
        for (uint32_t b : bits) x = (x ^ b) * 0x9E3779B97F4A7C15ull, x ^= x >> 31;
        h = (uint32_t)(x >> 32) & mask;
        for (uint32_t slot; (slot = _vertexSlots[h]) != 0; h = (h + 1) & mask)
        {
            const MeshVertex& v = out[slot - 1];
            if (joints[slot - 1] == fv.bone && v.pos[0] == fv.pos[0] && v.pos[1] == fv.pos[1] &&
                v.pos[2] == fv.pos[2] && v.tex[0][0] == s && v.tex[0][1] == t)
                return (int)(slot - 1);
        }
    }
    if (out.size() >= 65536) return -1; // 16-bit indices
    MeshVertex v = {};
    for (int a = 0; a < 3; a++) v.pos[a] = fv.pos[a];
    for (int k = 0; k < 3; k++) v.tex[k][0] = s, v.tex[k][1] = t;
    out.push_back(v);
    joints.push_back(fv.bone);
    if (hashable) _vertexSlots[h] = (uint32_t)out.size();
    return (int)(out.size() - 1);
}

int _MS3DBuildVertices(const _MS3DFile& f, _MeshData* out)
{
    out->vertices.clear();
    out->joints.clear();
    out->groups.clear();
    size_t corners = f.triangles.size() * 3;
    // At most half full: every corner may be a vertex of its own.
    uint32_t size = 16;
    while (size < corners * 2) size <<= 1;
    _vertexSlots.assign(size, 0);
    std::vector<uint16_t> corner(corners);
    out->vertices.reserve(f.vertices.size());
    for (size_t i = 0; i < f.triangles.size(); i++)
    {
        const _MS3DTriangle& t = f.triangles[i];
        for (int c = 0; c < 3; c++)
        {
            int v = _MS3DFindVertex(size - 1, f.vertices[t.v[c]], t.s[c], t.t[c], out->vertices,
                                    out->joints);
            if (v < 0) return 0;
            corner[i * 3 + c] = (uint16_t)v;
        }
    }
    if (out->vertices.empty()) return 0;
    out->groups.resize(f.groups.size());
    for (size_t g = 0; g < f.groups.size(); g++)
    {
        const _MS3DGroup& src = f.groups[g];
        _MeshGroupData& dst = out->groups[g];
        dst.name = src.name;
        dst.material = src.material;
        dst.indices.reserve(src.triangles.size() * 3);
        for (uint16_t ti : src.triangles)
            for (int c = 0; c < 3; c++)
            {
                uint16_t v = corner[ti * 3 + c];
                dst.indices.push_back(v);
                // A vertex shared by several corners keeps the normal written last.
                for (int a = 0; a < 3; a++)
                    out->vertices[v].normal[a] = f.triangles[ti].normal[c][a];
            }
    }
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
