// Direct3D state values in GL terms (GL enum values), shared by both backends.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "sys/d3d/d3d_local.h"

// One texture combiner: GL_COMBINE mode, three sources with their operands, a scale.
struct _D9Combine
{
    uint32_t mode;
    uint32_t src[3], operand[3];
    float scale;
};

// What one texture unit does for a draw.
struct _D9StageSetup
{
    bool active;        // the unit takes part (off: the colour passes it unchanged)
    bool white;         // no texture, but the stage combines anyway: bind a white texel
    D9Texture* texture; // null when white or inactive
    _D9Combine color, alpha;
    uint32_t texcoordSet, texgen; // the coordinate set read and its generation mode
    bool usesFactor;              // reads the texture factor
};

// The units of the current stages; returns how many units are in use.
int _D9ResolveStages(const _D9State& s, bool addAti, _D9StageSetup out[D9_MAX_STAGES]);
// Notes (once each) on values of a draw's state that GL does not draw as Direct3D does.
void _D9ResolveDraw(const _D9State& s, const _D9Layout& l);

void _D9Mul(const D9Matrix& a, const D9Matrix& b, D9Matrix* out); // out := a x b
uint32_t _D9GLCompare(uint32_t cmp);
uint32_t _D9GLBlend(uint32_t blend);
void _D9GLBlendPair(uint32_t src, uint32_t dst, uint32_t* glSrc, uint32_t* glDst);
uint32_t _D9GLBlendOp(uint32_t op);
uint32_t _D9GLStencilOp(uint32_t op);
void _D9GLCull(uint32_t cull, bool* enable, uint32_t* frontFace);
uint32_t _D9GLAddress(uint32_t address);
void _D9GLFilters(uint32_t mag, uint32_t min, uint32_t mip, uint32_t* glMag, uint32_t* glMin);
