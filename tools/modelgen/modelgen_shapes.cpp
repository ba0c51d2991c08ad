// The shapes the models are made of, their joints and materials, and the baking of the
// states' motions into one key per joint and frame.
#include "modelgen.h"

#include <array>
#include <cmath>
#include <cstring>

// Builds a model by appending to its lists, then turns its motions into keys. Joints and materials
// come first, since the shapes refer to them by index; each shape goes through _Vertex and
// _Triangle, which file its triangles under the material's group. MgAddState gives each state a
// run of frames and stores its motion, and MgBakeKeys calls those motions last, when the joints
// and states are all there. Indices are positions in the lists, so removing or reordering entries
// would break the references to them.
static const float kPi = 3.14159265f;

void MgPose::Rot(int j, float x, float y, float z)
{
    // A joint of -1, or one past the pose's end, is ignored, which lets motions name joints a
    // creature lacks. Otherwise the angles add to those already there, so several motions can be
    // layered.
    if (j < 0 || (size_t)j * 3 + 2 >= rot.size()) return;
    rot[j * 3] += x, rot[j * 3 + 1] += y, rot[j * 3 + 2] += z;
}

void MgPose::Move(int j, float x, float y, float z)
{
    if (j < 0 || (size_t)j * 3 + 2 >= trans.size()) return;
    trans[j * 3] += x, trans[j * 3 + 1] += y, trans[j * 3 + 2] += z;
}

// Gives the first joint of that name, so names should be unique within a model; with a duplicate,
// children would attach to the earlier one.
int MgFindJoint(const MgModel& m, const char* name)
{
    for (size_t i = 0; i < m.joints.size(); i++)
        if (m.joints[i].name == name) return (int)i;
    return -1;
}

static void _AbsolutePosition(const MgModel& m, int j, float out[3])
{
    out[0] = out[1] = out[2] = 0;
    // Climbs from the joint to its root, adding up offsets until a parent isn't found. Only
    // positions count, as joints have no rotation of their own here. A joint whose parents led
    // back to itself would never end the loop.
    while (j >= 0)
    {
        for (int k = 0; k < 3; k++) out[k] += m.joints[j].position[k];
        j = MgFindJoint(m, m.joints[j].parent.c_str());
    }
}

int MgAddJoint(MgModel& m, const char* name, const char* parent, float x, float y, float z)
{
    // Positions are given in model space; the file holds them relative to the parent.
    MgJoint j;
    j.name = name;
    j.parent = parent ? parent : "";
    float p[3] = {0, 0, 0};
    int pi = parent ? MgFindJoint(m, parent) : -1;
    // With a parent at height 5, a child given at height 8 is stored as 3. A parent not yet added
    // is kept by name but nothing is subtracted, so parents have to be added first.
    if (pi >= 0) _AbsolutePosition(m, pi, p);
    j.position[0] = x - p[0], j.position[1] = y - p[1], j.position[2] = z - p[2];
    m.joints.push_back(j);
    return (int)m.joints.size() - 1;
}

int MgAddMaterial(MgModel& m, const char* name, uint32_t rgb, float glow)
{
    MgMaterial mat;
    mat.name = name;
    // Splits 0xRRGGBB into parts from 0 to 1: 0xFF6A10 gives about 1.0, 0.416 and 0.063, and a
    // glow of 0.8 makes the emissive 0.8, 0.333 and 0.05.
    float c[3] = {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                  (rgb & 0xFF) / 255.0f};
    for (int k = 0; k < 3; k++)
    {
        mat.diffuse[k] = c[k];
        mat.ambient[k] = c[k] * 0.6f;
        mat.specular[k] = 0.25f;
        mat.emissive[k] = c[k] * glow; // never quite black away from the lights
    }
    mat.diffuse[3] = mat.ambient[3] = mat.specular[3] = mat.emissive[3] = 1.0f;
    mat.shininess = 24.0f;
    m.materials.push_back(mat);
    // Each material gets a group at the same index, which is why _Triangle can use a material
    // index to find its group. The group holds the index in 8 signed bits, so it fits up to 127.
    MgGroup g;
    g.name = name;
    g.material = (int8_t)(m.materials.size() - 1);
    m.groups.push_back(g);
    return (int)m.materials.size() - 1;
}

// Indices are 16 bits wide, so a model can hold at most 65536 vertices before they wrap around;
// the bone must fit in 8 signed bits. Points are never merged, even when two shapes share a place.
static uint16_t _Vertex(MgModel& m, const float p[3], int bone)
{
    MgVertex v;
    std::memcpy(v.pos, p, sizeof(v.pos));
    v.bone = (int8_t)bone;
    m.vertices.push_back(v);
    return (uint16_t)(m.vertices.size() - 1);
}

// Triangles wind counter-clockwise seen from outside.
static void _Triangle(MgModel& m, int material, uint16_t a, uint16_t b, uint16_t c,
                      const float na[3], const float nb[3], const float nc[3])
{
    MgTriangle t = {};
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    std::memcpy(t.normal[0], na, 12);
    std::memcpy(t.normal[1], nb, 12);
    std::memcpy(t.normal[2], nc, 12);
    m.triangles.push_back(t);
    // The group stores the triangle's index and not a copy, again in 16 bits.
    m.groups[material].triangles.push_back((uint16_t)(m.triangles.size() - 1));
}

static void _Normalise(float v[3])
{
    float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A vector of zero length stays zero instead of being divided by zero.
    if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
}

// Needs at least 2 rings, since with one both kinds of triangle are skipped, and radii other than
// zero, since the normals divide by them. With 14 rings and 22 segments it adds 15 * 23 = 345
// vertices and 572 triangles.
void MgEllipsoid(MgModel& m, int material, int bone, const float c[3], const float r[3], int rings,
                 int segments)
{
    // Rings of vertices from the top pole to the bottom one; the normals are those of the
    // ellipsoid's surface.
    std::vector<uint16_t> idx;
    std::vector<std::array<float, 3>> normals;
    for (int i = 0; i <= rings; i++)
    {
        float th = kPi * i / rings;
        // The last column repeats the first one's place, so the faces never need to wrap around
        // and each row has segments + 1 entries.
        for (int k = 0; k <= segments; k++)
        {
            float ph = 2 * kPi * k / segments;
            float u[3] = {std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            float p[3] = {c[0] + r[0] * u[0], c[1] + r[1] * u[1], c[2] + r[2] * u[2]};
            // Dividing by the radius tilts the normal toward the shorter axis: with radii 2, 1, 1
            // and u = (0.71, 0.71, 0) it becomes about (0.45, 0.89, 0). Using u itself would shade
            // a flattened shape like a sphere.
            float n[3] = {u[0] / r[0], u[1] / r[1], u[2] / r[2]};
            _Normalise(n);
            idx.push_back(_Vertex(m, p, bone));
            normals.push_back({n[0], n[1], n[2]});
        }
    }
    int row = segments + 1;
    for (int i = 0; i < rings; i++)
        for (int k = 0; k < segments; k++)
        {
            int a = i * row + k, b = a + 1, d = a + row, e = d + 1;
            // Seen from outside, with phi running from +x toward +z: a (top left), d, e, b.
            if (i > 0)
                _Triangle(m, material, idx[a], idx[b], idx[d], normals[a].data(), normals[b].data(),
                          normals[d].data());
            if (i < rings - 1)
                _Triangle(m, material, idx[b], idx[e], idx[d], normals[b].data(), normals[e].data(),
                          normals[d].data());
        }
}

// The four corners must go around the face in order, counter-clockwise from outside, because it is
// split along the line from corner 0 to corner 2. Each face has its own vertices and one flat
// normal.
static void _Quad(MgModel& m, int material, int bone, const float p[4][3], const float n[3])
{
    uint16_t v[4];
    for (int i = 0; i < 4; i++) v[i] = _Vertex(m, p[i], bone);
    _Triangle(m, material, v[0], v[1], v[2], n, n, n);
    _Triangle(m, material, v[0], v[2], v[3], n, n, n);
}

// lo must be below hi on each axis; swapping one pair turns the faces inside out against their
// normals.
void MgBox(MgModel& m, int material, int bone, const float lo[3], const float hi[3])
{
    float x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
    struct Face
    {
        float p[4][3];
        float n[3];
    } faces[6] = {
        {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, {1, 0, 0}},
        {{{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}}, {-1, 0, 0}},
        {{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, {0, 1, 0}},
        {{{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}, {0, -1, 0}},
        {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, 1}},
        {{{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}, {0, 0, -1}},
    };
    for (const Face& f : faces) _Quad(m, material, bone, f.p, f.n);
}

void MgCone(MgModel& m, int material, int bone, const float base[3], float radius, float height,
            int segments)
{
    float tip[3] = {base[0], base[1] + height, base[2]};
    // Is 1 for a cone pointing up and -1 for one pointing down. It flips the normals' height here
    // and chooses the winding below.
    float down = height < 0 ? -1.0f : 1.0f;
    // A side's normal rises by radius / height for each unit outward: radius 2.2 and height -3
    // give 0.733, pointing downward. The height must not be zero.
    float slope = radius / std::fabs(height);
    float capN[3] = {0, -down, 0};
    uint16_t centre = _Vertex(m, base, bone);
    for (int k = 0; k < segments; k++)
    {
        float a0 = 2 * kPi * k / segments, a1 = 2 * kPi * (k + 1) / segments;
        float p0[3] = {base[0] + radius * std::cos(a0), base[1], base[2] + radius * std::sin(a0)};
        float p1[3] = {base[0] + radius * std::cos(a1), base[1], base[2] + radius * std::sin(a1)};
        float n0[3] = {std::cos(a0), slope * down, std::sin(a0)};
        float n1[3] = {std::cos(a1), slope * down, std::sin(a1)};
        // The tip has no single normal, so each segment uses the direction halfway between its two
        // edges.
        float nt[3] = {std::cos((a0 + a1) / 2), slope * down, std::sin((a0 + a1) / 2)};
        _Normalise(n0), _Normalise(n1), _Normalise(nt);
        uint16_t v0 = _Vertex(m, p0, bone), v1 = _Vertex(m, p1, bone), t = _Vertex(m, tip, bone);
        // A negative height mirrors the cone, which would reverse the winding, so the corner order
        // is swapped to keep both side and cap facing outward.
        if (down > 0)
        {
            _Triangle(m, material, v0, t, v1, n0, nt, n1);
            _Triangle(m, material, centre, v0, v1, capN, capN, capN);
        }
        else
        {
            _Triangle(m, material, v1, t, v0, n1, nt, n0);
            _Triangle(m, material, centre, v1, v0, capN, capN, capN);
        }
    }
}

void MgCylinder(MgModel& m, int material, int bone, const float a[3], const float b[3], float r,
                int segments)
{
    // Both ends on one bone make the cord rigid.
    MgCord(m, material, bone, bone, a, b, r, segments);
}

// The end at a follows boneA and the end at b follows boneB, so the sides stretch when the two
// joints move apart. The ends must be at different places: without an axis the side directions are
// zero and the tube collapses.
void MgCord(MgModel& m, int material, int boneA, int boneB, const float a[3], const float b[3],
            float r, int segments)
{
    float axis[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    _Normalise(axis);
    // Two directions across the axis.
    float ref[3] = {0, 1, 0};
    // A reference nearly parallel to the axis would give a cross product close to zero, so an
    // upright axis uses x instead of y.
    if (std::fabs(axis[1]) > 0.9f) ref[0] = 1, ref[1] = 0;
    float u[3] = {axis[1] * ref[2] - axis[2] * ref[1], axis[2] * ref[0] - axis[0] * ref[2],
                  axis[0] * ref[1] - axis[1] * ref[0]};
    _Normalise(u);
    float v[3] = {axis[1] * u[2] - axis[2] * u[1], axis[2] * u[0] - axis[0] * u[2],
                  axis[0] * u[1] - axis[1] * u[0]};
    float na[3] = {-axis[0], -axis[1], -axis[2]};
    uint16_t ca = _Vertex(m, a, boneA), cb = _Vertex(m, b, boneB);
    for (int k = 0; k < segments; k++)
    {
        float a0 = 2 * kPi * k / segments, a1 = 2 * kPi * (k + 1) / segments;
        float d0[3], d1[3], p[4][3];
        for (int i = 0; i < 3; i++)
        {
            d0[i] = u[i] * std::cos(a0) + v[i] * std::sin(a0);
            d1[i] = u[i] * std::cos(a1) + v[i] * std::sin(a1);
        }
        for (int i = 0; i < 3; i++)
        {
            p[0][i] = a[i] + r * d0[i], p[1][i] = a[i] + r * d1[i];
            p[2][i] = b[i] + r * d1[i], p[3][i] = b[i] + r * d0[i];
        }
        uint16_t s[4];
        for (int i = 0; i < 4; i++) s[i] = _Vertex(m, p[i], i < 2 ? boneA : boneB);
        _Triangle(m, material, s[0], s[1], s[2], d0, d1, d1);
        _Triangle(m, material, s[0], s[2], s[3], d0, d1, d0);
        // The caps have the rim corners in opposite orders because they face opposite ways. They
        // reuse the side's vertices, which works because normals belong to triangles, not to
        // vertices.
        _Triangle(m, material, ca, s[1], s[0], na, na, na);
        _Triangle(m, material, cb, s[3], s[2], axis, axis, axis);
    }
}

void MgAddState(MgModel& m, const char* name, int frames, float msPerFrame, bool once,
                const std::function<void(float p, MgPose&)>& motion)
{
    MgState s;
    s.name = name;
    // Frames run on from the previous state and last is included: from a total of 0, states of 24
    // and 30 frames get 0 to 23 and 24 to 53. At 60 ms a frame, 24 frames last 1440 ms.
    s.first = m.totalFrames;
    s.last = m.totalFrames + frames - 1;
    s.duration = msPerFrame * (float)frames;
    m.totalFrames += frames;
    m.states.push_back(s);
    // The states, motions and once lists share one index, so they must grow together.
    m.motions.push_back(motion);
    m.once.push_back(once);
}

void MgBakeKeys(MgModel& m)
{
    size_t nj = m.joints.size();
    // Old keys go first, so baking again replaces them instead of adding to them.
    for (MgJoint& j : m.joints) j.rotKeys.clear(), j.transKeys.clear();
    for (size_t s = 0; s < m.states.size(); s++)
    {
        const MgState& st = m.states[s];
        int n = st.last - st.first + 1;
        for (int k = 0; k < n; k++)
        {
            // A looping state stops one step short of 1, as its next frame is the first again: 24
            // frames end at 23/24. One that plays once must reach its final pose, so 12 frames run
            // from 0 to 11/11. A single frame takes p = 1, which avoids 0/0.
            float p = m.once[s] ? (n > 1 ? (float)k / (float)(n - 1) : 1.0f) : (float)k / (float)n;
            MgPose pose;
            pose.rot.assign(nj * 3, 0.0f);
            pose.trans.assign(nj * 3, 0.0f);
            // A state with no motion keeps the zero pose, the model at rest.
            if (m.motions[s]) m.motions[s](p, pose);
            // A key a frame, at that frame's time: resampling gives the pose back exactly.
            float time = (float)(st.first + k) / m.fps;
            // Every joint gets a key for every frame, moving or not, so its keys line up with the
            // model's frames and their times rise from state to state.
            for (size_t j = 0; j < nj; j++)
            {
                MgKey r = {time, {pose.rot[j * 3], pose.rot[j * 3 + 1], pose.rot[j * 3 + 2]}};
                MgKey t = {time, {pose.trans[j * 3], pose.trans[j * 3 + 1], pose.trans[j * 3 + 2]}};
                m.joints[j].rotKeys.push_back(r);
                m.joints[j].transKeys.push_back(t);
            }
        }
    }
}
