// D3DX shader-assembler stand-in: vs.1.1 assembly text turned into the text of
// an ARB vertex program, which the device takes as a vertex shader. Constants
// c0..c95 are the device's shader constants; declarations bind v registers to
// the vertex's position, normal, colours and texture coordinates; the position
// written to oPos is remapped from Direct3D's clip depth (0..w) to GL's (-w..w).
// Left out: relative addressing (a0), the address register, expp, logp, lit, dst, frc,
// macros, defines and include handlers (both must be null), and pixel shaders.
#pragma once
#include <vector>

#include "sys/d3d/d3d.h"

// A block of bytes handed out by D3DX functions (assembled code, error text).
class D9XBuffer
{
public:
    uint32_t AddRef();
    uint32_t Release();
    void* GetBufferPointer() { return m_bytes.data(); }
    uint32_t GetBufferSize() { return (uint32_t)m_bytes.size(); }

private:
    explicit D9XBuffer(uint32_t size) : m_bytes(size, 0) {}
    friend D9Result D9XCreateBuffer(uint32_t size, D9XBuffer** out);
    uint32_t m_refs = 1;
    std::vector<uint8_t> m_bytes;
};

D9Result D9XCreateBuffer(uint32_t size, D9XBuffer** out);
// code receives the program text with its terminating 0 (for CreateVertexShader);
// on a syntax error errors (when given) receives "line N: what" lines and the result is
// D9ERR_INVALIDCALL.
D9Result D9XAssembleShader(const char* text, uint32_t length, const void* defines, void* include,
                           uint32_t flags, D9XBuffer** code, D9XBuffer** errors);
