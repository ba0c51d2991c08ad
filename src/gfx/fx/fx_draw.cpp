// Drawing the effects. Billboards, textures and the device's blending state are
// not part of the engine yet: until they are, effects run but draw nothing.
#include "gfx/fx/fx_local.h"

void _FXTexRef::Set(Texture* t)
{
    tex = t;
}
_FXTexRef::~_FXTexRef() {}

void _FXBlendBegin() {}
void _FXBlendEnd() {}

void _fxBillboard(Texture*, const D9Vector3&, float, const float*) {}
bool _fxBoxVisible(const D9Vector3&, const D9Vector3&)
{
    return true;
}

FXExpandData::~FXExpandData() {}
int _fxExpandMakeQuad(FXExpandData*)
{
    return 1;
}
void _fxExpandSetColour(FXExpandData*) {}
int _fxExpandDraw(FXExpandData*)
{
    return 1;
}
void _fxDebrisDraw(FXDebrisData*) {}
