// Writers of small MilkShape 3D and Quake II files for the model tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds a file image by appending the raw bytes of values in the machine's own byte order, with
// no padding between them. The formats written here are little-endian, so the host has to be as
// well.
class ByteWriter
{
public:
    std::string bytes;
    // The argument's type decides the width, hence the casts at the calls: (uint16_t)0 takes two
    // bytes, a bare 0 would take four.
    template <class T> void Put(T v) { bytes.append((const char*)&v, sizeof(v)); }
    void Floats(const float* v, int n) { bytes.append((const char*)v, sizeof(float) * n); }
    // Writes exactly n bytes: a longer text is cut, a shorter one filled up with zeros. A text of
    // n or more characters therefore has no terminating zero in the file.
    void Field(const std::string& s, size_t n)
    {
        std::string f = s.substr(0, n);
        f.resize(n, '\0');
        bytes += f;
    }
};

// Describes a MilkShape 3D file as lists that a test can change before Bytes writes them out.
// Counts come from the list sizes, while indices are written as they stand and not checked, which
// lets a test make a file that must be refused.
struct Ms3dFixture
{
    struct Vertex
    {
        float pos[3];
        // -1 binds the vertex to no joint.
        int8_t bone = -1;
    };
    struct Triangle
    {
        uint16_t v[3];
        float normal[3][3] = {};
        float s[3] = {}, t[3] = {};
    };
    struct Group
    {
        std::string name;
        // Numbers in the file's triangle list; a triangle may appear in several groups or in none.
        std::vector<uint16_t> triangles;
        int8_t material = -1;
    };
    struct Material
    {
        std::string name = "mat";
        float ambient[4] = {0.1f, 0.1f, 0.1f, 1}, diffuse[4] = {0.8f, 0.7f, 0.6f, 1};
        float specular[4] = {0, 0, 0, 1}, emissive[4] = {0, 0, 0, 1};
        float shininess = 8;
        std::string texture;
    };
    struct Key
    {
        float time;
        float v[3];
    };
    struct Joint
    {
        // The parent is given by its name, not by a number.
        std::string name, parent;
        float rotation[3] = {}, position[3] = {};
        std::vector<Key> rotKeys, transKeys;
    };

    std::string id = "MS3D000000";
    int32_t version = 4;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    std::vector<Group> groups;
    std::vector<Material> materials;
    float fps = 24;
    int32_t totalFrames = 0;
    std::vector<Joint> joints;
    std::string trailer; // version 4 extras, never read

    // Writes the sections in the order of the file format. Members go out one at a time, because
    // copying whole structs would include their padding.
    std::string Bytes() const
    {
        ByteWriter w;
        w.Field(id, 10);
        w.Put(version);
        // Counts are 16 bits wide, so a list must stay below 65536 entries.
        w.Put((uint16_t)vertices.size());
        for (const Vertex& v : vertices)
        {
            // A vertex takes 1 + 12 + 1 + 1 = 15 bytes in the file.
            w.Put((uint8_t)0);
            w.Floats(v.pos, 3);
            w.Put(v.bone);
            w.Put((uint8_t)1);
        }
        w.Put((uint16_t)triangles.size());
        for (const Triangle& t : triangles)
        {
            // A triangle takes 2 + 6 + 36 + 12 + 12 + 1 + 1 = 70 bytes.
            w.Put((uint16_t)0);
            for (uint16_t i : t.v) w.Put(i);
            w.Floats(&t.normal[0][0], 9);
            w.Floats(t.s, 3);
            w.Floats(t.t, 3);
            w.Put((uint8_t)1);
            w.Put((uint8_t)0);
        }
        w.Put((uint16_t)groups.size());
        for (const Group& g : groups)
        {
            w.Put((uint8_t)0);
            w.Field(g.name, 32);
            w.Put((uint16_t)g.triangles.size());
            for (uint16_t i : g.triangles) w.Put(i);
            w.Put(g.material);
        }
        w.Put((uint16_t)materials.size());
        for (const Material& m : materials)
        {
            w.Field(m.name, 32);
            w.Floats(m.ambient, 4);
            w.Floats(m.diffuse, 4);
            w.Floats(m.specular, 4);
            w.Floats(m.emissive, 4);
            w.Put(m.shininess);
            w.Put(1.0f);
            w.Put((uint8_t)0);
            w.Field(m.texture, 128);
            w.Field("", 128);
        }
        w.Put(fps);
        w.Put(0.0f);
        w.Put(totalFrames);
        w.Put((uint16_t)joints.size());
        for (const Joint& j : joints)
        {
            w.Put((uint8_t)0);
            w.Field(j.name, 32);
            w.Field(j.parent, 32);
            w.Floats(j.rotation, 3);
            w.Floats(j.position, 3);
            // Both key counts stand before the first key list, so they cannot be written along
            // with their lists.
            w.Put((uint16_t)j.rotKeys.size());
            w.Put((uint16_t)j.transKeys.size());
            for (const Key& k : j.rotKeys) w.Put(k.time), w.Floats(k.v, 3);
            for (const Key& k : j.transKeys) w.Put(k.time), w.Floats(k.v, 3);
        }
        w.bytes += trailer;
        return w.bytes;
    }

    // One triangle in one group, no material, no joints.
    static Ms3dFixture Triangle1()
    {
        Ms3dFixture f;
        f.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
        Triangle t = {{0, 1, 2}};
        for (auto& n : t.normal) n[2] = 1;
        // With these two values each corner's s and t equal its x and y.
        t.s[1] = 1, t.t[2] = 1;
        f.triangles = {t};
        f.groups = {{"tri", {0}, -1}};
        return f;
    }
};

// Describes a Quake II model. Bytes works out the header's offsets from the lists, so numXyz has
// to agree with the four bytes per vertex in each frame's xyzn; otherwise the frame size and the
// later offsets do not fit the data.
struct Md2Fixture
{
    struct Frame
    {
        float scale[3] = {1, 1, 1}, translate[3] = {};
        std::string name;
        // Coordinates are bytes; a position is the byte times the frame's scale plus its
        // translation.
        std::vector<uint8_t> xyzn; // x, y, z, normal index per vertex
    };
    int32_t version = 8;
    std::string id = "IDP2";
    int32_t skinWidth = 64, skinHeight = 32;
    int numXyz = 0;
    std::vector<int16_t> st;    // s, t pairs
    std::vector<uint16_t> tris; // xyz[3], st[3] per triangle
    std::vector<Frame> frames;

    std::string Bytes() const
    {
        // Two groups of three floats and the 16-byte name make 40 bytes; with three vertices a
        // frame takes 52.
        int32_t frameSize = 40 + 4 * numXyz;
        int32_t nst = (int32_t)st.size() / 2, ntri = (int32_t)tris.size() / 6;
        // The header is the 4-byte id and 16 numbers, 68 bytes. For the triangle of Rising the
        // triangles then start at 68 + 12 = 80 and the frames at 92.
        int32_t ofsSt = 68, ofsTris = ofsSt + nst * 4, ofsFrames = ofsTris + ntri * 12;
        int32_t ofsGl = ofsFrames + (int32_t)frames.size() * frameSize;
        ByteWriter w;
        w.Field(id, 4);
        // There are no skins and no GL commands: the skin offset equals that of the texture
        // coordinates, and the GL offset equals the end of the file.
        int32_t head[16] = {version, skinWidth, skinHeight, frameSize, 0,
                            numXyz,  nst,       ntri,       0,         (int32_t)frames.size(),
                            ofsSt,   ofsSt,     ofsTris,    ofsFrames, ofsGl,
                            ofsGl};
        for (int32_t v : head) w.Put(v);
        for (int16_t v : st) w.Put(v);
        for (uint16_t v : tris) w.Put(v);
        for (const Frame& fr : frames)
        {
            w.Floats(fr.scale, 3);
            w.Floats(fr.translate, 3);
            w.Field(fr.name, 16);
            for (uint8_t b : fr.xyzn) w.Put(b);
        }
        return w.bytes;
    }

    // A triangle whose vertices rise one unit per frame.
    static Md2Fixture Rising(int frameCount)
    {
        Md2Fixture f;
        f.numXyz = 3;
        // 64 and 32 are the full skin width and height, so the corners lie on the skin's edges.
        f.st = {0, 0, 64, 0, 0, 32};
        f.tris = {0, 1, 2, 0, 1, 2};
        for (int i = 0; i < frameCount; i++)
        {
            Frame fr;
            fr.name = "rise" + std::to_string(i);
            fr.translate[1] = (float)i;
            // Halves the packed x, so the byte 2 of the second vertex stands for 1.
            fr.scale[0] = 0.5f;
            fr.xyzn = {0, 0, 0, 5, 2, 0, 0, 5, 0, 1, 0, 32};
            f.frames.push_back(fr);
        }
        return f;
    }
};
