// Material effects: raw render and texture-stage states (by their device
// numbers) and extra stage textures for one mesh group, read from the ".mfx"
// file beside a model, put on the device before the group is drawn and taken
// off after it.
#pragma once
#include "gfx/scene/skeleton.h"

#include <cstdint>
#include <vector>

struct Texture;

#define MFX_STAGES 3

struct MFXState
{
    uint32_t state;
    uint32_t value;
    uint32_t saved; // the device's value before the last apply
};

struct MFXStage
{
    uint8_t animate;  // texture-animation switch (stored, never drawn)
    float sets[3][8]; // the r, s and t number sets of "textureanim"
    Mat4 transform;   // the stage's texture transform: always the identity
};

struct MaterialFX
{
    std::vector<MFXState> render;            // in order of first appearance
    std::vector<MFXState> stage[MFX_STAGES]; // texture-stage states per stage
    MFXStage stages[MFX_STAGES];
    Texture* textures[MFX_STAGES]; // each holds its own reference
};

MaterialFX* MaterialFXCreate();          // empty record, or null
void MaterialFXDestroy(MaterialFX** fx); // frees it, releasing its textures
void MaterialFXSetRenderState(MaterialFX* fx, uint32_t state, uint32_t value); // replace or append
void MaterialFXSetStageState(MaterialFX* fx, int stage, uint32_t state, uint32_t value);
void MaterialFXSetStageTexture(MaterialFX* fx, int stage, Texture* tex); // takes its own reference
void MaterialFXSetTexTranslate(MaterialFX* fx, int stage, const float v[8]);
void MaterialFXSetTexRotate(MaterialFX* fx, int stage, const float v[8]);
void MaterialFXSetTexScale(MaterialFX* fx, int stage, const float v[8]);
void MaterialFXEnableTexAnim(MaterialFX* fx, int stage, bool on);
void MaterialFXApply(MaterialFX* fx);   // its states on the device, the old values saved
void MaterialFXRestore(MaterialFX* fx); // the saved values back; stages 0-2 without textures
