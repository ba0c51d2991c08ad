// Writing the MilkShape 3D file (version 4) and the ".anm" state file of a model.
#include "modelgen.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct Writer
{
    std::string bytes;
    template <class T> void Put(T v) { bytes.append((const char*)&v, sizeof(v)); }
    void Floats(const float* v, int n) { bytes.append((const char*)v, sizeof(float) * n); }
    void Field(const std::string& s, size_t n)
    {
        std::string f = s.substr(0, n - 1); // always terminated
        f.resize(n, '\0');
        bytes += f;
    }
};

int WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok ? 1 : 0;
}
} // namespace

int MgWriteMs3d(const std::string& path, const MgModel& m)
{
    if (m.vertices.size() > 65535 || m.triangles.size() > 65535 || m.joints.size() > 127) return 0;
    Writer w;
    w.bytes += "MS3D000000"; // ten characters, no terminator
    w.Put((int32_t)4);
    w.Put((uint16_t)m.vertices.size());
    for (const MgVertex& v : m.vertices)
    {
        w.Put((uint8_t)0); // flags
        w.Floats(v.pos, 3);
        w.Put(v.bone);
        w.Put((uint8_t)1); // reference count
    }
    w.Put((uint16_t)m.triangles.size());
    for (const MgTriangle& t : m.triangles)
    {
        w.Put((uint16_t)0); // flags
        for (uint16_t i : t.v) w.Put(i);
        w.Floats(&t.normal[0][0], 9);
        w.Floats(t.s, 3);
        w.Floats(t.t, 3);
        w.Put((uint8_t)1); // smoothing group
        w.Put((uint8_t)0); // group index, filled by MilkShape itself; not read
    }
    w.Put((uint16_t)m.groups.size());
    for (const MgGroup& g : m.groups)
    {
        w.Put((uint8_t)0);
        w.Field(g.name, 32);
        w.Put((uint16_t)g.triangles.size());
        for (uint16_t i : g.triangles) w.Put(i);
        w.Put(g.material);
    }
    w.Put((uint16_t)m.materials.size());
    for (const MgMaterial& mat : m.materials)
    {
        w.Field(mat.name, 32);
        w.Floats(mat.ambient, 4);
        w.Floats(mat.diffuse, 4);
        w.Floats(mat.specular, 4);
        w.Floats(mat.emissive, 4);
        w.Put(mat.shininess);
        w.Put(1.0f);       // transparency: opaque
        w.Put((uint8_t)0); // mode
        w.Field("", 128);  // no texture: the material's colours
        w.Field("", 128);  // no alpha map
    }
    w.Put(m.fps);
    w.Put(0.0f); // current time
    w.Put((int32_t)m.totalFrames);
    w.Put((uint16_t)m.joints.size());
    for (const MgJoint& j : m.joints)
    {
        w.Put((uint8_t)0);
        w.Field(j.name, 32);
        w.Field(j.parent, 32);
        w.Floats(j.rotation, 3);
        w.Floats(j.position, 3);
        w.Put((uint16_t)j.rotKeys.size());
        w.Put((uint16_t)j.transKeys.size());
        for (const MgKey& k : j.rotKeys) w.Put(k.time), w.Floats(k.v, 3);
        for (const MgKey& k : j.transKeys) w.Put(k.time), w.Floats(k.v, 3);
    }
    // Version 4 extras: no comments; each vertex wholly on its one joint; joint colours;
    // the model's joint size and transparency settings.
    w.Put((int32_t)1);
    for (int i = 0; i < 3; i++) w.Put((int32_t)0); // group, material, joint comments
    w.Put((int32_t)0);                             // no model comment
    w.Put((int32_t)2);
    for (size_t i = 0; i < m.vertices.size(); i++)
    {
        for (int k = 0; k < 3; k++) w.Put((int8_t)-1);
        w.Put((uint8_t)100);
        w.Put((uint8_t)0);
        w.Put((uint8_t)0);
        w.Put((uint32_t)0);
    }
    w.Put((int32_t)1);
    for (size_t i = 0; i < m.joints.size(); i++)
    {
        float colour[3] = {1, 1, 0};
        w.Floats(colour, 3);
    }
    w.Put((int32_t)1);
    w.Put(1.0f);       // joint size
    w.Put((int32_t)0); // transparency mode
    w.Put(0.0f);       // alpha reference
    return WriteFile(path, w.bytes);
}

int MgWriteAnm(const std::string& path, const MgModel& m)
{
    std::string text = "delay=0\nnumStates=" + std::to_string(m.states.size()) + "\n";
    for (const MgState& s : m.states)
    {
        char line[96];
        snprintf(line, sizeof line, "s=%d e=%d d=%.0f\n", s.first, s.last, s.duration);
        text += line;
    }
    return WriteFile(path, text);
}
