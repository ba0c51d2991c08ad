// What the fungus kinds share beyond the enemy base: the cloud of smell that
// hangs about some of them and the turning of a direction about the vertical.
#pragma once
#include "game/entity/entity.h"
#include "gfx/fx/fx.h"

struct IniFile;

// An endless cloud of particles on the entity's model from the section (txt, clr, dir, spd,
// spawnDelay, max, scale, scaleDelayMin/Max, alphaDelayMin/Max) within the corners of its box,
// the top of the box scaled by topScale; FX_NOHANDLE without a model.
FXHandle _FungusSmell(Entity* e, IniFile* ini, const char* section, float topScale);
// d turned about the vertical by a radians, as a facing turns (positive: to the left).
vec3 _FungusRotateY(const vec3& d, float a);
