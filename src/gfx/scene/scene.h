// Models: meshes with their material effects, skeletal animation and
// animation states, the MilkShape 3D and Quake II readers, the model cache
// and the model instances placed in the world.
#pragma once
#include "gfx/scene/anim.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/mfx.h"
#include "gfx/scene/model.h"
#include "gfx/scene/skeleton.h"
