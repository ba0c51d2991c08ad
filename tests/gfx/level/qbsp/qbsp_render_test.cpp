// Drawing levels on the recording device: each face once with its texture and
// lightmap, invisible faces, brush models, visibility, distance and frustum.
#include "gfx/level/qbsp/qbsp_fixtures.h"

#include <set>

namespace
{

// A level with an image for every texture it names, loaded with the test textures.
struct TexturedLevel
{
    // These three members are built before the constructor body runs, so QBSPLoad finds the fake
    // textures, the device and the folder in place. The destructor body destroys the level first,
    // while all three still exist; only then do they go, in reverse order.
    FakeTextures textures;
    LevelDevice device;
    TempDir dir;
    QBSP* level = nullptr;
    explicit TexturedLevel(const BspBytes& b)
    {
        // The files hold just the word "image" and no picture data. Each is named after the
        // texture's path in the level plus .jpg, under the Main folder that is passed to QBSPLoad
        // below.
        for (int i = 0; i < b.Count(BSP_LUMP_TEXTURES, sizeof(BSPFileTexture)); i++)
            WriteFile(dir /
                          ("Main/" + std::string(b.Get<BSPFileTexture>(BSP_LUMP_TEXTURES, i).name) +
                           ".jpg"),
                      "image");
        std::string folder = dir / "Main";
        level = QBSPLoad(b.Save(dir).c_str(), folder.c_str(), nullptr, nullptr);
    }
    ~TexturedLevel() { QBSPDestroy(&level); }
};

// The face a draw came from.
int FaceOf(const QBSP* level, const D9DrawRecord& d)
{
    // A face is recognised by where its vertices and its indices begin, and both must match. The
    // length of the draw is not compared, so a caller that cares about it checks primitiveCount
    // itself.
    for (int f = 0; f < level->faceCount; f++)
        if (level->faces[f].firstVertex == d.baseVertex &&
            (uint32_t)level->faces[f].firstMeshIndex == d.startIndex)
            return f;
    // No face begins where this draw does. Callers must rule out -1 before using the result as an
    // index.
    return -1;
}

// Keeps the order of the draws and any repeats, with -1 for a draw that matches no face, so the
// size equals the number of draws since the last D9RecordClear.
std::vector<int> DrawnFaces(QBSP* level, D9Device* dev)
{
    std::vector<int> out;
    for (const D9DrawRecord& d : D9RecordDraws(dev)) out.push_back(FaceOf(level, d));
    return out;
}

// The x of a face's first vertex in the game's axes.
float FaceX(QBSP* level, int f)
{
    // The map's x is also the game's x, so this value tells apart rooms that stand side by side
    // along x.
    return LevelVertices(level)[level->faces[f].firstVertex].pos[0];
}

} // namespace

TEST(QBSPRender, DrawsEveryFaceOnceWithItsTextureAndLightmap)
{
    TexturedLevel T(BspBytes::Compile(MapFixtureStep()));
    QBSP* level = T.level;
    ASSERT_NE(nullptr, level);
    D9Device* dev = T.device.dev;
    // From a top corner over the whole room.
    TestCamera view({8, 250, -8}, {500, 0, -500}, 2.8f);
    // Set to something other than the D9MCS_COLOR1 the level draws with, so that the check after
    // the loop can tell a restored state from one left behind.
    dev->SetRenderState(D9RS_DIFFUSEMATERIALSOURCE, D9MCS_MATERIAL);
    // The second pass catches a face that stays marked as drawn after the first frame and would
    // then be missing.
    for (int frame = 1; frame <= 2; frame++)
    {
        D9RecordClear(dev);
        EXPECT_EQ(1, QBSPRender(level, view.camera));
        const std::vector<D9DrawRecord>& draws = D9RecordDraws(dev);
        // The floor lies in leaves on both sides of the step, and is drawn once all the same.
        ASSERT_EQ((size_t)level->faceCount, draws.size()) << "frame " << frame;
        // With as many draws as faces, each draw matched to a face and no face seen twice, every
        // face must have been drawn exactly once.
        std::set<int> seen;
        for (const D9DrawRecord& d : draws)
        {
            int f = FaceOf(level, d);
            ASSERT_GE(f, 0);
            EXPECT_TRUE(seen.insert(f).second) << "face " << f << " drawn twice";
            const BSPFileFace& face = level->faces[f];
            EXPECT_EQ(D9PT_TRIANGLELIST, d.primitiveType);
            // A triangle list takes three indices per triangle, so a four-cornered face with 6
            // mesh indices is 2 primitives.
            EXPECT_EQ((uint32_t)face.meshIndexCount / 3, d.primitiveCount);
            EXPECT_EQ((const D9Texture*)level->textures[face.texture].texture, d.textures[0]);
            EXPECT_EQ((const D9Texture*)level->lightmaps[face.lightmap], d.textures[1]);
            EXPECT_EQ(QBSP_FVF, d.fvf);
            EXPECT_EQ(sizeof(QBSPVertex), d.stride);
            EXPECT_EQ(level->vertexBuffer, d.stream0);
            EXPECT_EQ(level->indexBuffer, d.indices);
            EXPECT_EQ(0u, d.rs[D9RS_LIGHTING]); // the world is drawn unlit
            EXPECT_EQ((uint32_t)D9CULL_CCW, d.rs[D9RS_CULLMODE]);
            EXPECT_EQ((uint32_t)D9MCS_COLOR1, d.rs[D9RS_DIFFUSEMATERIALSOURCE]);
            EXPECT_FLOAT_EQ(0.1f, d.material.Diffuse.r);
            EXPECT_TRUE(D9XMatrixIsIdentity(&d.world));
        }
    }
    // What the level changed is put back.
    uint32_t v;
    dev->GetRenderState(D9RS_LIGHTING, &v);
    EXPECT_EQ(1u, v);
    dev->GetRenderState(D9RS_DIFFUSEMATERIALSOURCE, &v);
    EXPECT_EQ((uint32_t)D9MCS_MATERIAL, v);
    // Starts as a non-null dummy, never dereferenced, so that finding nullptr afterwards proves
    // the call wrote it and that no buffer is left bound. The texture pointers below work the same
    // way.
    D9VertexBuffer* vb = (D9VertexBuffer*)1;
    uint32_t offset, stride;
    dev->GetStreamSource(0, &vb, &offset, &stride);
    EXPECT_EQ(nullptr, vb);
    for (uint32_t stage : {0u, 1u})
    {
        D9Texture* t = (D9Texture*)1;
        dev->GetTexture(stage, &t);
        EXPECT_EQ(nullptr, t);
    }
}

TEST(QBSPRender, InvisibleFacesAreNeverDrawnAndLightmapsGiveWayToVertexColours)
{
    // A room with its inside at 0..512 in x and y and 0..256 in z, built from six slabs 16 thick.
    // The slab at x 512..528 carries the invisible texture.
    std::string world = MapBrushBox(-16, -16, -16, 528, 528, 0, "test/floor") +
                        MapBrushBox(-16, -16, 256, 528, 528, 272, "test/ceiling") +
                        MapBrushBox(-16, -16, 0, 0, 528, 256) +
                        MapBrushBox(512, -16, 0, 528, 528, 256, "invisible") +
                        MapBrushBox(0, -16, 0, 512, 0, 256) + MapBrushBox(0, 512, 0, 512, 528, 256);
    TexturedLevel T(BspBytes::Compile(
        MapEntityText(MapKey("classname", "worldspawn"), world) +
        MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "64 64 32"))));
    QBSP* level = T.level;
    ASSERT_NE(nullptr, level);
    TestCamera view({256, 100, -256}, {256, 100, -500}, 2.8f);
    QBSPRender(level, view.camera);
    std::vector<int> drawn = DrawnFaces(level, T.device.dev);
    // Six inner faces less the invisible wall. That wall looks back into the room toward smaller
    // x, so its normal has x = -1, which no other inner face has.
    EXPECT_EQ(5u, drawn.size());
    for (int f : drawn)
        EXPECT_NE(-1.0f, level->faces[f].normal[0]) << "the invisible wall was drawn";

    // Vertex colours replace only the lightmap in stage 1. The texture in stage 0 stays, and the
    // invisible wall must still be left out, hence five draws again.
    QBSPUseVertexColors(level, true);
    D9RecordClear(T.device.dev);
    QBSPRender(level, view.camera);
    ASSERT_EQ(5u, D9RecordDraws(T.device.dev).size());
    for (const D9DrawRecord& d : D9RecordDraws(T.device.dev))
    {
        EXPECT_NE(nullptr, d.textures[0]);
        EXPECT_EQ(nullptr, d.textures[1]);
    }
}

TEST(QBSPRender, BrushModelsAreDrawnLitWhereTheyStandOrNotAtAll)
{
    BspBytes b = BspBytes::Compile(MapFixtureBrushModels());
    // A world leaf that also lists one of the platform's faces must not draw it again.
    BSPFileModel platform = b.Get<BSPFileModel>(BSP_LUMP_MODELS, 1);
    // Taken by value before the lump is replaced, so lf.length remains the old length further
    // down. The platform's first face index is added to the end of the list as four raw bytes.
    BSPFileLump lf = b.Lump(BSP_LUMP_LEAFFACES);
    std::string faces(b.bytes.begin() + lf.offset, b.bytes.begin() + lf.offset + lf.length);
    faces.append((const char*)&platform.firstFace, 4);
    b.Replace(BSP_LUMP_LEAFFACES, faces);
    // A point in map axes in the middle of the platform, which fills 192..320 in x and y and
    // 64..80 in z. The platform is not part of the world's tree, so an open world leaf is found
    // there.
    int around = b.LeafAt(256, 256, 72);
    BSPFileLeaf leaf = b.Get<BSPFileLeaf>(BSP_LUMP_LEAVES, around);
    ASSERT_GE(leaf.cluster, 0);
    // The old length divided by four bytes per entry is the index of the appended entry: 40 bytes
    // hold entries 0 to 9, and the new one is 10. The leaf now lists that face alone.
    leaf.firstLeafFace = lf.length / 4;
    leaf.leafFaceCount = 1;
    b.Put(BSP_LUMP_LEAVES, around, leaf);
    TexturedLevel T(b);
    QBSP* level = T.level;
    ASSERT_NE(nullptr, level);
    D9Device* dev = T.device.dev;
    TestCamera view({256, 40, -100}, {256, 40, -400}, 2.8f);
    QBSPRender(level, view.camera);
    const QBSPBrushModel& m = level->models[1];
    int platformDraws = 0;
    for (const D9DrawRecord& d : D9RecordDraws(dev))
    {
        int f = FaceOf(level, d);
        // The model's faces are one run, with the end excluded. Draws of the world and of the
        // other model fall outside it and are skipped.
        if (f < m.firstFace || f >= m.firstFace + m.faceCount) continue;
        platformDraws++;
        EXPECT_EQ(1u, d.rs[D9RS_LIGHTING]); // lit by the level's lights
        EXPECT_EQ(nullptr, d.textures[1]);  // and never with a lightmap
        EXPECT_FLOAT_EQ(m.position.x, d.world.m[3][0]);
        EXPECT_FLOAT_EQ(m.position.y, d.world.m[3][1]);
        EXPECT_FLOAT_EQ(m.position.z, d.world.m[3][2]);
    }
    // One draw for each side of the box. A seventh would mean that the world leaf changed above
    // had drawn the platform's face again.
    EXPECT_EQ(6, platformDraws);
    // The models come first, before the world is walked.
    EXPECT_GE(FaceOf(level, D9RecordDraws(dev)[0]), level->models[0].faceCount);

    // Reads the device's records at the time of the call, so they must be cleared and the level
    // rendered anew before each count.
    auto drawsOf = [&](int model)
    {
        int n = 0;
        const QBSPBrushModel& mm = level->models[model];
        for (int f : DrawnFaces(level, dev))
            n += f >= mm.firstFace && f < mm.firstFace + mm.faceCount;
        return n;
    };
    QBSPModelShow(level, 1, false);
    D9RecordClear(dev);
    QBSPRender(level, view.camera);
    EXPECT_EQ(0, drawsOf(1));
    // Hiding one model must not take the other with it.
    EXPECT_EQ(10, drawsOf(2));
    // Beyond 1000 units from the eye a model is not drawn either.
    QBSPModelShow(level, 1, true);
    // With false the position is set, not added to. The eye is at z -100, so the model ends up
    // 1100 units away.
    vec3 far = {256, 40, -1200};
    QBSPModelMove(level, 1, &far, false);
    D9RecordClear(dev);
    QBSPRender(level, view.camera);
    EXPECT_EQ(0, drawsOf(1));
}

TEST(QBSPRender, ClustersThatCannotSeeEachOtherAndFarLeavesAreNotDrawn)
{
    // Both rooms are 256 wide and gap is the empty distance between them. The second entity stands
    // at x 300 + gap, which is 44 units inside the second room.
    auto twoRooms = [](double gap)
    {
        return MapEntityText(MapKey("classname", "worldspawn"),
                             MapRoomBrushes(0, 0, 0, 256, 256, 128) +
                                 MapRoomBrushes(256 + gap, 0, 0, 512 + gap, 256, 128)) +
               MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "64 64 32")) +
               MapEntityText(MapKey("classname", "KivKiv") +
                             MapKey("origin", std::to_string((int)(300 + gap)) + " 64 32"));
    };
    struct Case
    {
        double gap;
        bool vis;
        // The first two cases differ only in the visibility data, so that alone must hide the far
        // room in the first. In the third there is none, and distance decides: the room begins at
        // x 2256, 2128 units from the eye.
        bool farRoomDrawn;
    } cases[] = {{256, true, false}, {256, false, true}, {2000, false, false}};
    for (const Case& c : cases)
    {
        BspBytes b = BspBytes::Compile(twoRooms(c.gap), false);
        if (!c.vis) b.SetLump(BSP_LUMP_VISIBILITY, 0, 0);
        TexturedLevel T(b);
        ASSERT_NE(nullptr, T.level);
        TestCamera view({128, 64, -128}, {600, 64, -128}, 2.8f);
        QBSPRender(T.level, view.camera);
        int near = 0, far = 0;
        // Faces of the first room have x of at most 256, and the second room begins at 512 or
        // beyond, so 300 separates them. The conditional picks the counter that is then
        // incremented.
        for (int f : DrawnFaces(T.level, T.device.dev)) (FaceX(T.level, f) < 300 ? near : far)++;
        // Floor, ceiling and four walls, including the wall behind the eye.
        EXPECT_EQ(6, near) << c.gap << " " << c.vis;
        EXPECT_EQ(c.farRoomDrawn ? 6 : 0, far) << c.gap << " " << c.vis;
    }
}

TEST(QBSPRender, TheViewFrustumLeavesOutWhatIsBehindTheEye)
{
    // Two rooms without visibility, side by side along x: only the frustum can cull.
    BspBytes b = BspBytes::Compile(
        MapEntityText(MapKey("classname", "worldspawn"),
                      MapRoomBrushes(0, 0, 0, 256, 256, 128) +
                          MapRoomBrushes(512, 0, 0, 768, 256, 128)) +
            MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "64 64 32")),
        false);
    b.SetLump(BSP_LUMP_VISIBILITY, 0, 0);
    TexturedLevel T(b);
    ASSERT_NE(nullptr, T.level);
    D9Device* dev = T.device.dev;
    struct Case
    {
        float lookX;
        int far;
    } cases[] = {{600, 6}, {-600, 0}};
    // One level serves both directions, so the records are cleared each time. The far room begins
    // 384 units from the eye, near enough to be drawn when looked at; turning toward x -600 puts
    // it behind the eye.
    for (const Case& c : cases)
    {
        TestCamera view({128, 64, -128}, {c.lookX, 64, -128}, 1.0f);
        D9RecordClear(dev);
        QBSPRender(T.level, view.camera);
        int near = 0, far = 0;
        for (int f : DrawnFaces(T.level, dev)) (FaceX(T.level, f) < 300 ? near : far)++;
        EXPECT_EQ(c.far, far) << c.lookX;
        EXPECT_GT(near, 0) << c.lookX; // the room the eye is in
    }
}

TEST(QBSPRender, BillboardFacesAreShownFacingTheViewer)
{
    BspBytes b = BspBytes::Compile(MapFixtureRoom());
    BSPFileFace face = b.Get<BSPFileFace>(BSP_LUMP_FACES, 2);
    face.type = BSP_FACE_BILLBOARD;
    b.Put(BSP_LUMP_FACES, 2, face);
    // Read from the file's data to give the expected place in map axes. The billboard must appear
    // at x, z, -y: a vertex at (100, 200, 50) is shown at (100, 50, -200).
    BSPFileVertex v = b.Get<BSPFileVertex>(BSP_LUMP_VERTICES, face.firstVertex);
    TexturedLevel T(b);
    ASSERT_NE(nullptr, T.level);
    TestCamera view({256, 100, -256}, {256, 100, -500}, 2.8f);
    QBSPRender(T.level, view.camera);
    ASSERT_EQ(1u, FakeTextures::billboards.size());
    EXPECT_FLOAT_EQ(v.position[0], FakeTextures::billboards[0][0]);
    EXPECT_FLOAT_EQ(v.position[2], FakeTextures::billboards[0][1]);
    EXPECT_FLOAT_EQ(-v.position[1], FakeTextures::billboards[0][2]);
    // The other faces are drawn as before, from the level's own vertices.
    EXPECT_EQ(5u, D9RecordDraws(T.device.dev).size());
    for (const D9DrawRecord& d : D9RecordDraws(T.device.dev))
    {
        EXPECT_EQ(T.level->vertexBuffer, d.stream0);
        EXPECT_EQ((uint32_t)D9CULL_CCW, d.rs[D9RS_CULLMODE]);
    }
}
