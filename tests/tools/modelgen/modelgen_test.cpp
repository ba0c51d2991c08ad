// The generated models as the game reads them: each loads through the engine's reader with
// its ".anm" states, has the joints its code looks up, moves in every state, stands in its
// definition file's box; and a reader of the format of its own agrees on what is in them.
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "gfx/scene/skeleton.h"
#include "modelgen.h"
#include "platform/core/ini.h"
#include "support/engine.h"
#include "support/testing.h"

#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
std::string Backslashed(std::string s)
{
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// Every model, written once into a folder of its own; the tests load them from there.
class GeneratedModels : public ::testing::Test
{
protected:
    static TempDir* dir;
    static std::vector<MgModel>* models;
    TestGraphics device;

    static void SetUpTestSuite()
    {
        dir = new TempDir(true);
        models = new std::vector<MgModel>(MgBuildAll());
        ASSERT_EQ(MgWriteAll((*dir) / "Main"), 1);
    }
    static void TearDownTestSuite()
    {
        delete models;
        delete dir;
        models = nullptr, dir = nullptr;
    }
    void TearDown() override
    {
        InstanceDestroyAll();
        ModelDestroyAll();
    }
    static std::string GamePath(const MgModel& m, const char* ext)
    {
        return Backslashed("Main/" + m.path + ext);
    }
    static const MgModel* Find(const std::string& kind)
    {
        for (const MgModel& m : *models)
            if (m.kind == kind) return &m;
        return nullptr;
    }
};
TempDir* GeneratedModels::dir = nullptr;
std::vector<MgModel>* GeneratedModels::models = nullptr;

// The model's vertices in model space with the joints posed at frame f (-1: the bind pose).
std::vector<D9Vector3> Posed(const Model* m, int f)
{
    std::vector<JointPose> poses(m->jointCount);
    for (uint32_t j = 0; j < m->jointCount; j++) JointPoseInit(&poses[j], &m->joints[j]);
    if (f >= 0)
        SkeletonAnimate(poses.data(), m->joints, m->jointCount, 0.0f, m->frameCount, f, f, nullptr,
                        -1);
    std::vector<D9Vector3> out(m->mesh.vertexCount);
    for (uint32_t i = 0; i < m->mesh.vertexCount; i++)
    {
        D9Vector3 v = {m->mesh.system[i].pos[0], m->mesh.system[i].pos[1],
                       m->mesh.system[i].pos[2]};
        uint8_t j = m->mesh.joints[i];
        if (j != MESH_NOJOINT) D9XVec3TransformCoord(&v, &v, &poses[j].matrix);
        out[i] = v;
    }
    return out;
}

struct Expected
{
    const char* kind;
    int states;
    std::vector<const char*> joints;
};

// The states and joints the game's code asks of each kind.
const std::vector<Expected> kExpected = {
    {"CaptainKivKiv", 12, {"body"}},
    {"KivKivTug", 10, {"body"}},
    {"TinkerKiv", 10, {"body", "wrench_b", "wrench_e"}},
    {"KivKivTrample", 13, {"body", "tip_b"}},
    {"HopKivHop", 10, {"body"}},
    {"FrostKiv", 10, {"body", "freeze_start", "freeze_end"}},
    {"ParaKivKiv", 10, {"body"}},
    {"LoopKivLoop", 12, {"body", "whip_end"}},
    {"KeyKeyKiv", 11, {"body"}},
    {"ChiKiv", 10, {"body"}},
    {"KivVatar", 11, {"body", "fireball"}},
    {"BabyKivKiv", 10, {"body"}},
    {"ZudodAzid", 7, {"body", "tip_b"}},
    {"ShroomGuard", 6, {"body", "weapon_begin", "weapon_end"}},
    {"ShroomShooter", 5, {"body", "mouth"}},
    {"FungaSpy", 4, {"body", "eye_b", "eye_e"}},
    {"FungaSmug", 5, {"body"}},
    {"FungaMusketeer", 7, {"body", "weapon_start"}},
    {"ShroomPa", 8, {"body", "mouth"}},
    {"CatterShroom", 9, {"body", "mouth"}},
    {"CorrupKiv", 9, {"body", "r_palm"}},
};

TEST_F(GeneratedModels, EveryKindIsMadeWithItsStatesAndJoints)
{
    for (const Expected& e : kExpected)
    {
        SCOPED_TRACE(e.kind);
        const MgModel* g = Find(e.kind);
        ASSERT_NE(g, nullptr);
        Model* m = ModelLoad(0, GamePath(*g, ".ms3d").c_str());
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->flags & MODELF_SKELETAL);
        ModelInstance* inst = InstanceCreate(0, m, 0, 0, 0, 1, GamePath(*g, ".anm").c_str());
        ASSERT_NE(inst, nullptr);
        EXPECT_EQ(inst->stateCount, (uint32_t)e.states);
        for (const char* j : e.joints) EXPECT_GE(InstanceFindJoint(inst, j), 0) << j;
        for (uint32_t s = 0; s < inst->stateCount; s++)
        {
            // Every state has frames of its own, all inside the skeleton's, and takes time.
            const AnimState& st = inst->states[s];
            EXPECT_LT(st.first, st.last) << s;
            EXPECT_LT(st.last, (int32_t)m->frameCount) << s;
            EXPECT_GT(st.delay, 30.0) << s; // slower than a frame, so no last frame is skipped
            if (s > 0)
            {
                EXPECT_EQ(st.first, inst->states[s - 1].last + 1) << s;
            }
            EXPECT_EQ(InstanceSetState(inst, (int)s), 1);
        }
        EXPECT_EQ(InstanceSetState(inst, e.states), 666);
        ModelRelease(&m);
    }
}

TEST_F(GeneratedModels, TheHudMarkerTheMenuPiecesAndTheAbilitiesPropsLoadWithTheirStates)
{
    const struct
    {
        const char* path;
        uint32_t states;
    } props[] = {{"Models/Misc/select", 1},        {"Models/Menu/button", 2},
                 {"Models/Menu/cursor", 2},        {"Models/Misc/fireball", 1},
                 {"Models/Misc/icechunk", 1},      {"Models/Props/crate", 1},
                 {"Models/Props/crate_debris", 1}, {"Models/Props/gear", 1}};
    for (const auto& p : props)
    {
        SCOPED_TRACE(p.path);
        MgModel g;
        g.path = p.path;
        Model* m = ModelLoad(0, GamePath(g, ".ms3d").c_str());
        ASSERT_NE(m, nullptr);
        // The HUD makes the marker's state file from the model's path.
        ModelInstance* inst = InstanceCreate(0, m, 0, 0, 0, 1, GamePath(g, ".anm").c_str());
        ASSERT_NE(inst, nullptr);
        EXPECT_EQ(inst->stateCount, p.states);
        // Its bounds are those of the model as drawn: the root joint is at the origin.
        std::vector<D9Vector3> bind = Posed(m, -1);
        float top = -1e9f;
        for (const D9Vector3& v : bind) top = std::fmax(top, v.y);
        EXPECT_NEAR(m->bounds.max[1], top, 1e-3f);
        ModelRelease(&m);
    }
}

TEST_F(GeneratedModels, EveryStateMovesTheModelInAWayOfItsOwn)
{
    for (const MgModel& g : *models)
    {
        SCOPED_TRACE(g.path);
        Model* m = ModelLoad(0, GamePath(g, ".ms3d").c_str());
        ASSERT_NE(m, nullptr);
        std::vector<std::vector<D9Vector3>> frames;
        for (uint32_t f = 0; f < m->frameCount; f++) frames.push_back(Posed(m, (int)f));
        float height = m->bounds.max[1] - m->bounds.min[1];
        std::vector<std::vector<float>> tracks; // each state's vertex paths
        for (const MgState& s : g.states)
        {
            float moved = 0;
            std::vector<float> track;
            for (int f = s.first; f <= s.last; f++)
                for (size_t v = 0; v < frames[f].size(); v++)
                {
                    const D9Vector3 &a = frames[f][v], &b = frames[s.first][v];
                    moved = std::fmax(moved, std::fabs(a.x - b.x) + std::fabs(a.y - b.y) +
                                                 std::fabs(a.z - b.z));
                    track.push_back(a.x), track.push_back(a.y), track.push_back(a.z);
                }
            EXPECT_GT(moved, 0.01f * height) << s.name << " stands still";
            for (size_t o = 0; o < tracks.size(); o++)
                if (tracks[o].size() == track.size())
                {
                    float diff = 0;
                    for (size_t i = 0; i < track.size(); i++)
                        diff = std::fmax(diff, std::fabs(track[i] - tracks[o][i]));
                    EXPECT_GT(diff, 0.01f * height) << s.name << " moves as " << g.states[o].name;
                }
            tracks.push_back(track);
        }
        ModelRelease(&m);
    }
}

std::string Ini(const IniFile* ini, const char* section, const char* key)
{
    std::string v;
    IniGetString(ini, section, key, v);
    return v;
}

TEST_F(GeneratedModels, KivKivDefinitionFilesNameTheModelsTheirStatesAndTheirBox)
{
    const char* source = getenv("KK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    int count = 0;
    const MgKivKivLook* looks = MgKivKivLooks(&count);
    ASSERT_EQ(count, 12);
    for (int k = 0; k < count; k++)
    {
        const char* kind = looks[k].name;
        SCOPED_TRACE(kind);
        std::string path = std::string(source) + "/data/Main/Data/" + kind + ".ini";
        std::string text = ReadFile(path);
        // No blank line (it would end the file for the reader) and a line feed at the end.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find("\n\n"), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos);
        IniFile* ini = IniOpen(path.c_str());
        ASSERT_NE(ini, nullptr);
        const MgModel* g = Find(kind);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(Ini(ini, "main", "model"), Backslashed(g->path + ".ms3d"));
        EXPECT_EQ(Ini(ini, "main", "anifile"), Backslashed(g->path + ".anm"));
        EXPECT_EQ(Ini(ini, "main", "portrait"),
                  std::string("Textures\\Portraits\\") + kind + ".tga");
        EXPECT_GT(IniGetInt(ini, "main", "maxhp"), 0);
        EXPECT_GT(IniGetFloat(ini, "main", "movespd"), 0.0f);
        EXPECT_GT(IniGetFloat(ini, "main", "rotspd"), 0.0f);
        // Each of the kind's own states is named once by a key of [special], from 9 on.
        std::set<int> named;
        for (const char* key :
             {"blockState", "blockStandState", "blockMoveState", "pushState", "useState",
              "attackPrepareState", "attackState", "attackPrepare2State", "attack2State",
              "jumpState", "glideState", "attackEndState", "grappleState", "climbState",
              "pullState", "atkPrepState", "atkState", "hugState"})
            if (IniHasKey(ini, "special", key))
            {
                int s = IniGetInt(ini, "special", key);
                EXPECT_TRUE(named.insert(s).second) << key;
                EXPECT_EQ(g->states.at(s).name, key);
            }
        EXPECT_EQ(named.size(), g->states.size() - 9);
        if (!named.empty())
        {
            EXPECT_EQ(*named.begin(), 9);
        }
        // The box: symmetric in y, the feet at its floor, the model inside it.
        float lo[3], hi[3];
        const char* mins[3] = {"minx", "miny", "minz"};
        const char* maxs[3] = {"maxx", "maxy", "maxz"};
        for (int a = 0; a < 3; a++)
        {
            lo[a] = IniGetFloat(ini, "bound", mins[a]);
            hi[a] = IniGetFloat(ini, "bound", maxs[a]);
            EXPECT_EQ(lo[a], g->boxMin[a]);
            EXPECT_EQ(hi[a], g->boxMax[a]);
        }
        EXPECT_EQ(lo[1], -hi[1]);
        float radius = IniGetFloat(ini, "bound", "radius");
        EXPECT_GT(radius, 0.0f);
        EXPECT_LT(radius, hi[1]);
        IniClose(&ini);

        Model* m = ModelLoad(0, GamePath(*g, ".ms3d").c_str());
        ASSERT_NE(m, nullptr);
        float low = 1e9f;
        for (const D9Vector3& v : Posed(m, -1))
        {
            const float p[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; a++)
            {
                EXPECT_GE(p[a], lo[a] - 1e-3f) << "axis " << a;
                EXPECT_LE(p[a], hi[a] + 1e-3f) << "axis " << a;
            }
            low = std::fmin(low, v.y);
        }
        EXPECT_NEAR(low, lo[1], 0.05f);
        // The HUD sets its marker above the top of the model's bounds, which are taken from
        // the vertices in their joints' spaces: that top is the creature's, within a unit.
        float top = -1e9f;
        for (const D9Vector3& v : Posed(m, -1)) top = std::fmax(top, v.y);
        EXPECT_NEAR(m->bounds.max[1], top, 1.0f);
        ModelRelease(&m);
    }
}

TEST_F(GeneratedModels, EnemiesStandInTheBoxesOfTheirDefinitionFiles)
{
    const char* source = getenv("KK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    int enemies = 0;
    for (const MgModel& g : *models)
    {
        if (g.kind.empty() || g.path.find("Enemy") == std::string::npos) continue;
        SCOPED_TRACE(g.kind);
        enemies++;
        std::string path = std::string(source) + "/data/Main/Data/" + g.kind + ".ini";
        std::string text = ReadFile(path);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find("\n\n"), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
        IniFile* ini = IniOpen(path.c_str());
        ASSERT_NE(ini, nullptr);
        EXPECT_EQ(Ini(ini, "main", "model"), Backslashed(g.path + ".ms3d"));
        EXPECT_EQ(Ini(ini, "main", "anifile"), Backslashed(g.path + ".anm"));
        EXPECT_GT(IniGetInt(ini, "main", "maxhp"), 0);
        const char* mins[3] = {"minx", "miny", "minz"};
        const char* maxs[3] = {"maxx", "maxy", "maxz"};
        for (int a = 0; a < 3; a++)
        {
            EXPECT_EQ(IniGetFloat(ini, "bound", mins[a]), g.boxMin[a]) << mins[a];
            EXPECT_EQ(IniGetFloat(ini, "bound", maxs[a]), g.boxMax[a]) << maxs[a];
        }
        EXPECT_EQ(IniGetFloat(ini, "bound", "radius"), g.radius);
        IniClose(&ini);
        Model* m = ModelLoad(0, GamePath(g, ".ms3d").c_str());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(g.boxMin[1], -g.boxMax[1]);
        float low = 1e9f;
        for (const D9Vector3& v : Posed(m, -1))
        {
            const float p[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; a++)
            {
                EXPECT_GE(p[a], g.boxMin[a] - 1e-3f) << "axis " << a;
                EXPECT_LE(p[a], g.boxMax[a] + 1e-3f) << "axis " << a;
            }
            low = std::fmin(low, v.y);
        }
        EXPECT_NEAR(low, g.boxMin[1], 0.05f);
        ModelRelease(&m);
    }
    EXPECT_EQ(enemies, 9);
}

TEST_F(GeneratedModels, AnotherReaderFindsTheSameTrianglesVerticesAndJoints)
{
    for (const MgModel& g : *models)
    {
        SCOPED_TRACE(g.path);
        Model* m = ModelLoad(0, GamePath(g, ".ms3d").c_str());
        ASSERT_NE(m, nullptr);
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(((*dir) / "Main/" + g.path + ".ms3d").c_str(), 0);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        uint32_t faces = 0;
        // The corners that share a position and a joint are one vertex for the game.
        std::set<std::tuple<float, float, float, std::string>> corners;
        for (unsigned i = 0; i < scene->mNumMeshes; i++)
        {
            const aiMesh* mesh = scene->mMeshes[i];
            faces += mesh->mNumFaces;
            std::vector<std::string> bone(mesh->mNumVertices);
            for (unsigned b = 0; b < mesh->mNumBones; b++)
                for (unsigned w = 0; w < mesh->mBones[b]->mNumWeights; w++)
                    bone[mesh->mBones[b]->mWeights[w].mVertexId] = mesh->mBones[b]->mName.C_Str();
            for (unsigned v = 0; v < mesh->mNumVertices; v++)
                corners.insert(
                    {mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z, bone[v]});
        }
        EXPECT_EQ(scene->mNumMeshes, m->mesh.groupCount);
        EXPECT_EQ(faces, m->mesh.triangleTotal);
        EXPECT_EQ(corners.size(), m->mesh.vertexCount);
        EXPECT_EQ(scene->mNumMaterials, m->materialCount);
        // Every joint is a node of the scene and has an animation channel.
        ASSERT_GE(scene->mNumAnimations, 1u);
        EXPECT_EQ(scene->mAnimations[0]->mNumChannels, m->jointCount);
        for (uint32_t j = 0; j < m->jointCount; j++)
            EXPECT_NE(scene->mRootNode->FindNode(m->joints[j].name), nullptr) << m->joints[j].name;
        ModelRelease(&m);
    }
}
} // namespace

namespace
{
// What the game's reader cannot take is refused by the writer instead of written wrong: more
// joints than a vertex's joint byte can name, more vertices than 16-bit indices reach, and a
// place that cannot be written.
TEST(ModelWriter, RefusesWhatTheGameCannotReadAndUnwritablePlaces)
{
    TempDir dir;
    MgModel ok = MgBuildProps()[0];
    ASSERT_EQ(MgWriteMs3d(dir / "ok.ms3d", ok), 1);
    ASSERT_EQ(MgWriteAnm(dir / "ok.anm", ok), 1);
    struct Case
    {
        const char* what;
        std::function<void(MgModel&)> spoil;
        const char* path;
    };
    const Case cases[] = {
        {"128 joints",
         [](MgModel& m)
         {
             while (m.joints.size() < 128) MgAddJoint(m, "j", nullptr, 0, 0, 0);
         },
         "joints.ms3d"},
        {"65536 vertices", [](MgModel& m) { m.vertices.resize(65536, m.vertices[0]); },
         "vertices.ms3d"},
        {"no folder", [](MgModel&) {}, "missing/folder/x.ms3d"},
    };
    for (const Case& c : cases)
    {
        MgModel m = ok;
        c.spoil(m);
        EXPECT_EQ(MgWriteMs3d(dir / c.path, m), 0) << c.what;
    }
    EXPECT_EQ(MgWriteAnm(dir / "missing/folder/x.anm", ok), 0);
}
} // namespace

namespace
{
D9Vector3 JointAt(const Model* m, const char* name)
{
    int j = JointFind(m->joints, m->jointCount, name);
    EXPECT_GE(j, 0) << name;
    if (j < 0) return {0, 0, 0};
    const Mat4& a = m->joints[j].absolute;
    return {a.m[3][0], a.m[3][1], a.m[3][2]};
}

// Beams, hit boxes and shots start at these joints and, where two are named, run from the
// first toward the second: in front of the creature, which faces -z. The FungaSpy's scan beam
// is the one that runs the other way, from its end joint through the eye: "eye_e" rests behind
// "eye_b" and the beam moves it out in front.
TEST_F(GeneratedModels, AbilityJointsLieInFrontOfTheCreature)
{
    const struct
    {
        const char* kind;
        const char *from, *to; // to: null for a single joint
        bool backward = false; // the pair points from "to" through "from"
    } cases[] = {
        {"TinkerKiv", "wrench_b", "wrench_e"},
        {"FrostKiv", "freeze_start", "freeze_end"},
        {"ShroomGuard", "weapon_begin", "weapon_end"},
        {"FungaSpy", "eye_b", "eye_e", true},
        {"KivKivTrample", "tip_b", nullptr},
        {"LoopKivLoop", "whip_end", nullptr},
        {"KivVatar", "fireball", nullptr},
        {"ZudodAzid", "tip_b", nullptr},
        {"ShroomShooter", "mouth", nullptr},
        {"FungaMusketeer", "weapon_start", nullptr},
        {"ShroomPa", "mouth", nullptr},
        {"CatterShroom", "mouth", nullptr},
        {"CorrupKiv", "r_palm", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const MgModel* g = Find(c.kind);
        ASSERT_NE(g, nullptr);
        Model* m = ModelLoad(0, GamePath(*g, ".ms3d").c_str());
        ASSERT_NE(m, nullptr);
        D9Vector3 a = JointAt(m, c.from);
        // The front half of the creature, inside its height.
        EXPECT_LT(a.z, 0.0f) << c.from;
        EXPECT_GE(a.y, g->boxMin[1]) << c.from;
        EXPECT_LE(a.y, g->boxMax[1]) << c.from;
        if (c.to)
        {
            D9Vector3 b = JointAt(m, c.to);
            float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
            if (c.backward) dx = -dx, dy = -dy, dz = -dz;
            float len = std::sqrt(dx * dx + dy * dy + dz * dz);
            EXPECT_GT(len, 4.0f) << "a beam or a blade of some length";
            EXPECT_LT(dz, -0.9f * len) << "pointing forward";
        }
        ModelRelease(&m);
    }
}
} // namespace

// The CatterShroom's force field lets the boss show through: its materials are blended by an
// alpha below one, the shell fainter than its ribs. Its thorns stand round their origin, so a
// spike that starts as deep as its lowest point is hidden under the floor and one at its top
// stands clear of it.
TEST_F(GeneratedModels, TheCatterShroomsFieldIsSeeThroughAndItsThornsRiseFromUnderTheFloor)
{
    MgModel g;
    g.path = "Models/Misc/cattershroom_field";
    Model* field = ModelLoad(0, GamePath(g, ".ms3d").c_str());
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->materialCount, 2u);
    for (uint32_t i = 0; i < field->materialCount; ++i)
    {
        EXPECT_GT(field->materials[i].Diffuse.a, 0.1f) << i;
        EXPECT_LT(field->materials[i].Diffuse.a, 0.8f) << i;
    }
    EXPECT_LT(field->materials[0].Diffuse.a, field->materials[1].Diffuse.a) << "the shell";
    ModelRelease(&field);

    g.path = "Models/Shots/catter_spike";
    Model* spike = ModelLoad(0, GamePath(g, ".ms3d").c_str());
    ASSERT_NE(spike, nullptr);
    ModelBounds b;
    ModelGetBounds(&b, spike);
    // Started at floor + min its top is at floor + min + max, under the floor when min + max
    // <= 0; risen to floor + max its foot is at floor + min + max, on or over the floor when
    // min + max >= 0: centred on its origin.
    EXPECT_NEAR(b.min[1] + b.max[1], 0.0f, 0.5f);
    EXPECT_GT(b.max[1] - b.min[1], 20.0f) << "as tall as a creature";
    ModelRelease(&spike);
}

namespace
{
// The joints of a model posed at frame f, in model space.
std::vector<D9Vector3> PosedJoints(const Model* m, int f)
{
    std::vector<JointPose> poses(m->jointCount);
    for (uint32_t j = 0; j < m->jointCount; j++) JointPoseInit(&poses[j], &m->joints[j]);
    SkeletonAnimate(poses.data(), m->joints, m->jointCount, 0.0f, m->frameCount, f, f, nullptr, -1);
    std::vector<D9Vector3> out(m->jointCount);
    for (uint32_t j = 0; j < m->jointCount; j++)
    {
        float p[3];
        JointGetPos(poses.data(), (int)j, p);
        out[j] = {p[0], p[1], p[2]};
    }
    return out;
}

// A melee box touching the level ends the blow at once: through every frame of the blow the box
// at its joints (half as tall as the definition file makes it) stays clear of the floor under
// the creature, so that it can reach what stands in front.
TEST_F(GeneratedModels, MeleeBoxesStayClearOfTheFloorThroughTheBlow)
{
    const struct
    {
        const char* kind;
        const char* state;
        const char* joints[2]; // the box's joint, or the two its sweep runs between
        float halfHeight;      // attackBoundY of the definition file
    } cases[] = {
        {"KivKivTrample", "attackState", {"tip_b", nullptr}, 6},
        {"KivKivTrample", "attack2State", {"tip_b", nullptr}, 6},
        {"ZudodAzid", "blow", {"tip_b", nullptr}, 3},
        {"ShroomGuard", "blow", {"weapon_begin", "weapon_end"}, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + " " + c.state);
        const MgModel* g = Find(c.kind);
        ASSERT_NE(g, nullptr);
        const MgState* s = nullptr;
        for (const MgState& st : g->states)
            if (st.name == c.state) s = &st;
        ASSERT_NE(s, nullptr);
        Model* m = ModelLoad(0, GamePath(*g, ".ms3d").c_str());
        ASSERT_NE(m, nullptr);
        for (int f = s->first; f <= s->last; f++)
        {
            std::vector<D9Vector3> at = PosedJoints(m, f);
            for (const char* name : c.joints)
            {
                if (!name) continue;
                int j = JointFind(m->joints, m->jointCount, name);
                ASSERT_GE(j, 0) << name;
                EXPECT_GT(at[j].y - c.halfHeight, g->boxMin[1]) << name << " at frame " << f;
            }
        }
        ModelRelease(&m);
    }
}
} // namespace

namespace
{
// LoopKivLoop's whip runs out by moving its end joint along the joint's own z axis, in the
// pose of the lash, and back along it in the pose of the grapple: on every frame of both that
// axis points straight ahead and level, or the lash flies over a post the creature faces; and
// a cord shows the lash between the hand and that end.
TEST_F(GeneratedModels, TheWhipLashesStraightAheadInItsOwnStates)
{
    const MgModel* g = Find("LoopKivLoop");
    ASSERT_NE(g, nullptr);
    Model* m = ModelLoad(0, GamePath(*g, ".ms3d").c_str());
    ASSERT_NE(m, nullptr);
    // The lash is seen as it runs out: its cord is held by the hand at one end and follows the
    // whip's end at the other, so it stretches between them.
    std::set<std::string> holders;
    for (const MgGroup& group : g->groups)
        if (group.material >= 0 && g->materials[group.material].name == "lash")
            for (uint16_t t : group.triangles)
                for (uint16_t v : g->triangles[t].v)
                    if (int bone = g->vertices[v].bone; bone >= 0)
                        holders.insert(g->joints[bone].name);
    EXPECT_EQ(holders, (std::set<std::string>{"arm_r", "whip_end"}));
    ModelInstance* inst = InstanceCreate(0, m, 0, 0, 0, 1, GamePath(*g, ".anm").c_str());
    ASSERT_NE(inst, nullptr);
    const int joint = InstanceFindJoint(inst, "whip_end");
    ASSERT_GE(joint, 0);
    for (const char* name : {"attackEndState", "grappleState"})
    {
        SCOPED_TRACE(name);
        int state = -1;
        for (size_t s = 0; s < g->states.size(); s++)
            if (g->states[s].name == name) state = (int)s;
        ASSERT_GE(state, 0);
        ASSERT_EQ(InstanceSetState(inst, state), 1);
        for (int f = g->states[state].first; f <= g->states[state].last; f++)
        {
            SCOPED_TRACE(f);
            auto at = [&](float out)
            {
                const float offset[3] = {0, 0, out};
                InstanceSetJointOffset(inst, joint, offset, false);
                inst->prevFrame = inst->frame = f;
                InstanceAnimate(inst);
                D9Vector3 p;
                InstanceGetJointPos(inst, joint, &p.x);
                return p;
            };
            const D9Vector3 a = at(0), b = at(40);
            // The model faces -z.
            EXPECT_LT(b.z - a.z, -0.97f * 40) << "ahead";
            EXPECT_NEAR(b.y, a.y, 0.1f * 40) << "level";
            EXPECT_NEAR(b.x, a.x, 0.1f * 40) << "not to a side";
        }
    }
    ModelRelease(&m);
}
} // namespace

// The captain's shield is seen for what it does: slung on his back in every state of his own
// but the shield's, and while he stands or walks behind it, held before him with its top over
// his crown (a camera behind him sees it there); raising it ends with it before him.
TEST_F(GeneratedModels, TheCaptainsShieldIsBeforeHimOnlyWhileItIsUp)
{
    const MgModel* g = Find("CaptainKivKiv");
    ASSERT_NE(g, nullptr);
    Model* m = ModelLoad(0, GamePath(*g, ".ms3d").c_str());
    ASSERT_NE(m, nullptr);
    const int j = JointFind(m->joints, m->jointCount, "shield");
    ASSERT_GE(j, 0);
    for (const MgState& st : g->states)
    {
        SCOPED_TRACE(st.name);
        const bool up = st.name == "blockStandState" || st.name == "blockMoveState";
        const bool raising = st.name == "blockState";
        for (int f = st.first; f <= st.last; f++)
        {
            D9Vector3 at = PosedJoints(m, f)[j];
            if (up || (raising && f == st.last))
            {
                EXPECT_LT(at.z, -9.5f) << "before him, past his box's front, frame " << f;
                EXPECT_GT(at.y + 8.0f, 11.0f) << "its top over his crown, frame " << f;
            }
            else if (!raising)
            {
                EXPECT_GT(at.z, 0.0f) << "on his back, frame " << f;
            }
        }
    }
    ModelRelease(&m);
}
