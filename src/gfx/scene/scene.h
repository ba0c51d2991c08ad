// Models: meshes, skeletal animation and animation states, and the readers
// of the MilkShape 3D and Quake II model files.
#pragma once
#include "gfx/scene/anim.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/skeleton.h"
