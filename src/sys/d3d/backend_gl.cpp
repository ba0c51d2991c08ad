// The GL backend (OpenGL 2.1 compatibility profile through SDL2).
#include "sys/d3d/d3d_local.h"

// Until the GL side is in, a GL device cannot be made.
class _D9GLBackend : public _D9Backend
{
public:
    D9Result Init(D9Device*, const D9PresentParams&) override { return D9ERR_NOTAVAILABLE; }
    D9Result Reset(const D9PresentParams&) override { return D9ERR_NOTAVAILABLE; }
    void BackBufferSize(uint32_t* w, uint32_t* h) override { *w = *h = 0; }
    void Clear(const D9WinRect*, uint32_t, uint32_t, D9Color, float, uint32_t) override {}
    void Draw(const _D9Draw&, uint32_t) override {}
    D9Result Present(const D9WinRect*, const D9WinRect*) override { return D9_OK; }
    int ReadImage(bool, uint32_t, uint32_t, uint32_t*) override { return 0; }
    void Forget(D9Resource*) override {}
    uint32_t MaxTextureSize() override { return 4096; }
};

_D9Backend* _D9CreateGLBackend()
{
    return new _D9GLBackend();
}
