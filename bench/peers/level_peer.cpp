// The measuring stick for level drawing and loading: Irrlicht 1.8 (Debian's
// libirrlicht-dev) on the same maps, textures and camera paths as the levels
// benchmark, at the same size and projection (800 x 600, 45 degrees vertical,
// near 1, far 1000), vertical sync off, its fixed-function OpenGL renderer
// drawing the map through an octree scene node.
//
//   kk_peer_levels fly <map> [frame png]   fps and processor ms per frame
//   kk_peer_levels load <map> opengl|null  wall and processor ms per load
//
// Every result is one line "peer <what> <map> <key> <value> ...", read by
// bench/run.sh. With a frame number and a file, that frame is saved as PNG.
#include <GL/gl.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "support/openarena.h"

using namespace irr;

namespace
{

struct PathFrame
{
    core::vector3df eye, target;
};

// The map's own axes (z up) as Irrlicht's level loader turns them: x, z, y.
core::vector3df _PeerAxes(float x, float y, float z)
{
    return core::vector3df(x, z, y);
}

std::vector<PathFrame> _ReadPath(const char* map)
{
    std::vector<PathFrame> path;
    for (const CameraPathFrame& f :
         ReadCameraPath(std::string(KK_SOURCE_DIR "/bench/paths/") + map + ".path.csv"))
        path.push_back({_PeerAxes(f.eye[0], f.eye[1], f.eye[2]),
                        _PeerAxes(f.target[0], f.target[1], f.target[2])});
    return path;
}

IrrlichtDevice* _Device(video::E_DRIVER_TYPE type, const std::string& textures)
{
    SIrrlichtCreationParameters p;
    p.DriverType = type;
    p.WindowSize = core::dimension2d<u32>(800, 600);
    p.Bits = 32;
    p.ZBufferBits = 24;
    p.Fullscreen = false;
    p.Vsync = false;
    p.Stencilbuffer = false;
    p.LoggingLevel = ELL_ERROR;
    IrrlichtDevice* dev = createDeviceEx(p);
    // The game's data as a game mounts it: textures, and the shader scripts and models that
    // Irrlicht's level loader looks for beside them. Names in the map are paths under it.
    if (dev) dev->getFileSystem()->addFileArchive(textures.c_str(), true, false, io::EFAT_FOLDER);
    return dev;
}

double _Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

int _Fly(const char* map, int shotFrame, const char* shotFile)
{
    std::string maps = OpenArenaMapFolder(), textures = OpenArenaDataFolder();
    std::vector<PathFrame> path = _ReadPath(map);
    if (maps.empty() || textures.empty() || path.empty())
    {
        fprintf(stderr, "peer: %s\n", path.empty() ? "no camera path" : OpenArenaMissing());
        return 1;
    }
    IrrlichtDevice* dev = _Device(video::EDT_OPENGL, textures);
    if (!dev) return 1;
    scene::ISceneManager* smgr = dev->getSceneManager();
    video::IVideoDriver* driver = dev->getVideoDriver();
    scene::IAnimatedMesh* mesh = smgr->getMesh((maps + "/" + map + ".bsp").c_str());
    if (!mesh)
    {
        fprintf(stderr, "peer: the map did not load\n");
        dev->drop();
        return 1;
    }
    smgr->addOctreeSceneNode(mesh->getMesh(0), nullptr, -1, 1024);
    scene::ICameraSceneNode* cam = smgr->addCameraSceneNode(nullptr, path[0].eye, path[0].target);
    cam->setFOV(core::PI / 4.0f);
    cam->setNearValue(1.0f);
    cam->setFarValue(1000.0f);
    cam->setAspectRatio(800.0f / 600.0f);
    const video::SColor black(255, 0, 0, 0);
    auto frame = [&](const PathFrame& f)
    {
        dev->run();
        cam->setPosition(f.eye);
        cam->setTarget(f.target);
        cam->updateAbsolutePosition();
        driver->beginScene(true, true, black);
        smgr->drawAll();
        driver->endScene();
    };
    // One pass first: uploads and first-use costs stay out of the timing, as on our side.
    for (const PathFrame& f : path) frame(f);
    if (shotFile && shotFrame >= 0 && shotFrame < (int)path.size())
    {
        // Read from the back buffer before the swap: this GL stack keeps no readable front.
        const PathFrame& f = path[shotFrame];
        cam->setPosition(f.eye);
        cam->setTarget(f.target);
        cam->updateAbsolutePosition();
        driver->beginScene(true, true, black);
        smgr->drawAll();
        std::vector<u8> rows(800 * 600 * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 800, 600, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        std::vector<u8> top(rows.size());
        for (int y = 0; y < 600; y++) // GL's rows go bottom up
            memcpy(&top[(size_t)y * 3200], &rows[(size_t)(599 - y) * 3200], 3200);
        video::IImage* shot = driver->createImageFromData(
            video::ECF_A8R8G8B8, core::dimension2d<u32>(800, 600), top.data(), false, false);
        driver->writeImageToFile(shot, shotFile);
        shot->drop();
        driver->endScene();
    }
    const int passes = 2;
    auto t0 = std::chrono::steady_clock::now();
    std::clock_t c0 = std::clock();
    for (int k = 0; k < passes; k++)
        for (const PathFrame& f : path) frame(f);
    std::clock_t c1 = std::clock();
    auto t1 = std::chrono::steady_clock::now();
    double frames = (double)passes * (double)path.size();
    printf("peer fly %s fps %.2f cpu_ms %.3f\n", map, frames / _Seconds(t0, t1),
           (double)(c1 - c0) * 1000.0 / CLOCKS_PER_SEC / frames);
    dev->drop();
    return 0;
}

// Every load reads the map and decodes its images afresh: the mesh and the
// textures of the one before are dropped first.
int _Load(const char* map, bool opengl)
{
    std::string maps = OpenArenaMapFolder(), textures = OpenArenaDataFolder();
    if (maps.empty() || textures.empty())
    {
        fprintf(stderr, "peer: %s\n", OpenArenaMissing());
        return 1;
    }
    IrrlichtDevice* dev = _Device(opengl ? video::EDT_OPENGL : video::EDT_NULL, textures);
    if (!dev) return 1;
    scene::ISceneManager* smgr = dev->getSceneManager();
    video::IVideoDriver* driver = dev->getVideoDriver();
    std::string file = maps + "/" + map + ".bsp";
    auto drop = [&](scene::IAnimatedMesh* mesh)
    {
        smgr->getMeshCache()->removeMesh(mesh);
        driver->removeAllTextures();
    };
    scene::IAnimatedMesh* warm = smgr->getMesh(file.c_str()); // the files come from memory after
    if (!warm)
    {
        fprintf(stderr, "peer: the map did not load\n");
        dev->drop();
        return 1;
    }
    drop(warm);
    const int loads = 10;
    double wall = 0, cpu = 0;
    for (int k = 0; k < loads; k++)
    {
        auto t0 = std::chrono::steady_clock::now();
        std::clock_t c0 = std::clock();
        scene::IAnimatedMesh* mesh = smgr->getMesh(file.c_str());
        std::clock_t c1 = std::clock();
        auto t1 = std::chrono::steady_clock::now();
        wall += _Seconds(t0, t1);
        cpu += (double)(c1 - c0) / CLOCKS_PER_SEC;
        if (mesh) drop(mesh);
    }
    printf("peer load %s %s wall_ms %.3f cpu_ms %.3f\n", map, opengl ? "opengl" : "null",
           wall * 1000.0 / loads, cpu * 1000.0 / loads);
    dev->drop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "fly") == 0)
        return _Fly(argv[2], argc >= 5 ? atoi(argv[3]) : -1, argc >= 5 ? argv[4] : nullptr);
    if (argc >= 4 && strcmp(argv[1], "load") == 0)
        return _Load(argv[2], strcmp(argv[3], "opengl") == 0);
    fprintf(stderr, "usage: %s fly <map> [frame png] | load <map> opengl|null\n", argv[0]);
    return 2;
}
