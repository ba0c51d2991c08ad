// The matrix stack: model instances push, multiply and pop their transforms on it.
#include "sys/d3dx/d3dxmath.h"

// Begins with a single identity matrix. Together with the size check in Pop this keeps at least
// one element in m_stack, which the back() calls below need.
D9XMatrixStack::D9XMatrixStack() : m_stack(1)
{
    D9XMatrixIdentity(&m_stack[0]);
}

D9Result D9XCreateMatrixStack(uint32_t flags, D9XMatrixStack** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    // *out is already null here, so a caller that passes unsupported flags gets a null pointer
    // along with the error.
    if (flags != 0) return D9ERR_INVALIDCALL;
    *out = new D9XMatrixStack();
    return D9_OK;
}

uint32_t D9XMatrixStack::AddRef()
{
    return ++m_refs;
}

uint32_t D9XMatrixStack::Release()
{
    if (m_refs == 0) return 0;
    // The count goes to a local because m_refs no longer exists once delete this has run.
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

D9Result D9XMatrixStack::Push()
{
    // The new top starts as a copy of the old one, so later multiplies build on the parent
    // transform and Pop brings the parent back unchanged.
    D9Matrix top = m_stack.back();
    m_stack.push_back(top);
    return D9_OK;
}

D9Result D9XMatrixStack::Pop()
{
    // The stack is never empty: an unmatched pop leaves the last matrix where it is.
    if (m_stack.size() <= 1) return D9ERR_INVALIDCALL;
    m_stack.pop_back();
    return D9_OK;
}

D9Matrix* D9XMatrixStack::GetTop()
{
    // The pointer leads into the vector's storage: a Push may reallocate it and a Pop removes the
    // element, so fetch it again after either.
    return &m_stack.back();
}

D9Result D9XMatrixStack::LoadIdentity()
{
    D9XMatrixIdentity(&m_stack.back());
    return D9_OK;
}

D9Result D9XMatrixStack::LoadMatrix(const D9Matrix* m)
{
    if (!m) return D9ERR_INVALIDCALL;
    m_stack.back() = *m;
    return D9_OK;
}

D9Result D9XMatrixStack::MultMatrix(const D9Matrix* m)
{
    if (!m) return D9ERR_INVALIDCALL;
    // The top becomes top * m, so with row vectors m acts last: a top that scales by 2 and an m
    // that moves by 5 take x = 1 to 7.
    D9XMatrixMultiply(&m_stack.back(), &m_stack.back(), m);
    return D9_OK;
}

D9Result D9XMatrixStack::MultMatrixLocal(const D9Matrix* m)
{
    if (!m) return D9ERR_INVALIDCALL;
    // The factors are swapped, so m acts before the top: the same scale and move take x = 1 to 12.
    D9XMatrixMultiply(&m_stack.back(), m, &m_stack.back());
    return D9_OK;
}

D9Result D9XMatrixStack::RotateAxis(const D9Vector3* axis, float angle)
{
    if (!axis) return D9ERR_INVALIDCALL;
    D9Matrix r;
    return MultMatrix(D9XMatrixRotationAxis(&r, axis, angle));
}

D9Result D9XMatrixStack::RotateAxisLocal(const D9Vector3* axis, float angle)
{
    if (!axis) return D9ERR_INVALIDCALL;
    D9Matrix r;
    return MultMatrixLocal(D9XMatrixRotationAxis(&r, axis, angle));
}

D9Result D9XMatrixStack::RotateYawPitchRoll(float yaw, float pitch, float roll)
{
    D9Matrix r;
    return MultMatrix(D9XMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
}

D9Result D9XMatrixStack::RotateYawPitchRollLocal(float yaw, float pitch, float roll)
{
    D9Matrix r;
    return MultMatrixLocal(D9XMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
}

D9Result D9XMatrixStack::Scale(float x, float y, float z)
{
    D9Matrix r;
    return MultMatrix(D9XMatrixScaling(&r, x, y, z));
}

D9Result D9XMatrixStack::ScaleLocal(float x, float y, float z)
{
    D9Matrix r;
    return MultMatrixLocal(D9XMatrixScaling(&r, x, y, z));
}

D9Result D9XMatrixStack::Translate(float x, float y, float z)
{
    D9Matrix r;
    return MultMatrix(D9XMatrixTranslation(&r, x, y, z));
}

D9Result D9XMatrixStack::TranslateLocal(float x, float y, float z)
{
    D9Matrix r;
    return MultMatrixLocal(D9XMatrixTranslation(&r, x, y, z));
}
