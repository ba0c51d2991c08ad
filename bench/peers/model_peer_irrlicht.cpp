// Irrlicht's side of the model peer, on its null driver. Irrlicht's headers predate
// C++20, so this file is built on its own as C++17.
#include "model_peer_irrlicht.h"

#include <irrlicht.h>

namespace
{
irr::IrrlichtDevice* device;
irr::scene::IMeshLoader* md2;
} // namespace

bool IrrlichtStart()
{
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.LoggingLevel = irr::ELL_NONE;
    device = irr::createDeviceEx(params);
    if (!device) return false;
    irr::scene::ISceneManager* smgr = device->getSceneManager();
    for (irr::u32 i = 0; i < smgr->getMeshLoaderCount(); i++)
        if (smgr->getMeshLoader(i)->isALoadableFileExtension("a.md2")) md2 = smgr->getMeshLoader(i);
    return md2 != nullptr;
}

bool IrrlichtLoadMD2(const char* path)
{
    // What getMesh does minus the mesh cache: open the file, read it, free the mesh.
    irr::io::IReadFile* f = device->getFileSystem()->createAndOpenFile(path);
    if (!f) return false;
    irr::scene::IAnimatedMesh* m = md2->createMesh(f);
    f->drop();
    if (!m) return false;
    m->drop();
    return true;
}

void IrrlichtStop()
{
    if (device) device->drop();
    device = nullptr;
}
