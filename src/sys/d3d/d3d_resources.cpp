// Device resources: reference counts, CPU copies, locks.
#include <cstring>

#include "sys/d3d/d3d_local.h"

// Keeps the device's objects on the CPU side, from their birth in the device's live set to their
// last release. Buffers, textures and plain surfaces hand out pointers into their own memory when
// locked. For buffers and textures, an unlock that may have written marks the data dirty and
// raises the version, so a lock must be paired with an unlock before a change counts. Declarations
// and shaders only keep copies of what they were built from and give them back on request.
D9Resource::D9Resource(D9Device* device) : m_device(device)
{
    if (m_device)
    {
        _D9DeviceData* d = _D9Access::Data(m_device);
        d->live.insert(this);
    }
}

// Undoes what the constructor and _D9CountPool entered in the device's books; a resource without a
// device has nothing to undo.
D9Resource::~D9Resource()
{
    if (m_device)
    {
        _D9DeviceData* d = _D9Access::Data(m_device);
        d->live.erase(this);
        // Only a resource that was counted is taken off again. Without the test, a managed one
        // would lower the count and Reset could run while a default-pool one is alive.
        if (m_countedForReset) d->defaultPoolCount--;
    }
}

uint32_t D9Resource::AddRef()
{
    return ++m_refs;
}

uint32_t D9Resource::Release()
{
    if (m_refs == 0) return 0; // released once too often: ignored, never freed twice
    uint32_t left = --m_refs;
    if (left == 0)
    {
        // The backend lets go of its side while the object is still whole.
        if (m_device && _D9Access::Data(m_device)->backend)
            _D9Access::Data(m_device)->backend->Forget(this);
        delete this;
    }
    // The object may be gone by now, so the result comes from the local copy and not from m_refs.
    return left;
}

// Default-pool resources are counted, since Reset refuses to run while any is alive.
static void _D9CountPool(D9Resource* r, D9Device* device, uint32_t pool)
{
    if (device && pool == D9POOL_DEFAULT) _D9Access::CountForReset(r);
}

// Grows [begin, end) to cover [a, b).
static void _D9GrowRange(uint32_t* begin, uint32_t* end, uint32_t a, uint32_t b)
{
    // Equal ends mean an empty range wherever they stand, so it is replaced, not merged: growing
    // [0, 0) by [64, 80) must not give [0, 80).
    if (*begin == *end)
    {
        *begin = a;
        *end = b;
        return;
    }
    // One range is kept, so a gap is swallowed: [16, 32) grown by [64, 80) becomes [16, 80).
    if (a < *begin) *begin = a;
    if (b > *end) *end = b;
}

// ---- Vertex and index buffers ----

D9Buffer::D9Buffer(D9Device* device, uint32_t length, uint32_t usage, uint32_t pool)
    : D9Resource(device), m_data(length, 0), m_usage(usage)
{
    m_pool = pool;
    _D9CountPool(this, device, pool);
    // A new buffer is dirty from end to end, so its initial zeros count as contents not yet
    // uploaded.
    m_dirtyBegin = 0;
    m_dirtyEnd = length;
}

D9Result D9Buffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (!data) return D9ERR_INVALIDCALL;
    *data = nullptr;
    uint32_t length = (uint32_t)m_data.size();
    if (offset > length) return D9ERR_INVALIDCALL;
    // Size 0 means everything from offset to the end. An offset equal to the length passes and
    // locks nothing.
    if (size == 0) size = length - offset;
    // Compared by subtraction because offset + size could wrap: with length 100, offset 40 and
    // size 0xFFFFFFF0 the sum would be 24 and pass, while here the size is held against 60.
    if (size > length - offset) return D9ERR_INVALIDCALL;
    // Nested locks are not kept apart: the last one's range is uploaded.
    m_locked = true;
    // Unlock takes no arguments, so the range and flags it needs are remembered here.
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    *data = m_data.data() + offset;
    return D9_OK;
}

// Adds the locked range to the dirty one and raises the version, unless the lock was read-only;
// then neither changes and nothing new is uploaded.
D9Result D9Buffer::Unlock()
{
    if (!m_locked) return D9ERR_INVALIDCALL;
    m_locked = false;
    if (!(m_lockFlags & D9LOCK_READONLY))
    {
        _D9GrowRange(&m_dirtyBegin, &m_dirtyEnd, m_lockOffset, m_lockOffset + m_lockSize);
        m_version++;
    }
    return D9_OK;
}

void D9SetVertexBounds(D9VertexBuffer* vb, uint32_t stride, const float lo[3], const float hi[3])
{
    if (!vb || !stride) return;
    _D9Access::SetBounds(vb, stride, lo, hi);
}

D9VertexBuffer::D9VertexBuffer(D9Device* device, uint32_t length, uint32_t usage, uint32_t fvf,
                               uint32_t pool)
    : D9Buffer(device, length, usage, pool), m_fvf(fvf)
{
}

D9Result D9VertexBuffer::GetDesc(D9VertexBufferDesc* desc)
{
    if (!desc) return D9ERR_INVALIDCALL;
    *desc = {D9FMT_VERTEXDATA, D9RTYPE_VERTEXBUFFER,    m_usage,
             m_pool,           (uint32_t)m_data.size(), m_fvf};
    return D9_OK;
}

D9IndexBuffer::D9IndexBuffer(D9Device* device, uint32_t length, uint32_t usage, uint32_t format,
                             uint32_t pool)
    : D9Buffer(device, length, usage, pool), m_format(format)
{
}

D9Result D9IndexBuffer::GetDesc(D9IndexBufferDesc* desc)
{
    if (!desc) return D9ERR_INVALIDCALL;
    *desc = {m_format, D9RTYPE_INDEXBUFFER, m_usage, m_pool, (uint32_t)m_data.size()};
    return D9_OK;
}

// ---- Textures ----

D9Texture::D9Texture(D9Device* device, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage,
                     uint32_t format, uint32_t pool)
    : D9Resource(device), m_usage(usage), m_format(format)
{
    m_pool = pool;
    _D9CountPool(this, device, pool);
    uint32_t bpp = D9FormatBytes(format);
    // The copies are made on first need: a file's levels arrive whole, and most made-up
    // textures only ever fill level 0.
    m_levels.resize(levels);
    // Each level halves the one before and stops at 1 on each side: 8 x 2 with four levels gives 8
    // x 2, 4 x 1, 2 x 1 and 1 x 1.
    for (Level& l : m_levels)
    {
        l.width = w;
        l.height = h;
        l.pitch = w * bpp;
        l.filled = false;
        l.dirty = true;
        l.locked = false;
        l.lockFlags = 0;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

D9Texture::~D9Texture() {}

uint32_t D9Texture::GetLevelCount()
{
    return (uint32_t)m_levels.size();
}

D9Result D9Texture::GetLevelDesc(uint32_t level, D9SurfaceDesc* desc)
{
    if (!desc || level >= m_levels.size()) return D9ERR_INVALIDCALL;
    *desc = {m_format,
             D9RTYPE_SURFACE,
             m_usage,
             m_pool,
             D9MULTISAMPLE_NONE,
             0,
             m_levels[level].width,
             m_levels[level].height};
    return D9_OK;
}

// Checks a lock rectangle against a w x h image; null means all of it.
static bool _D9LockRectOk(const D9WinRect* r, uint32_t w, uint32_t h)
{
    if (!r) return true;
    // The signs are tested before the casts, since a negative edge would turn into a huge unsigned
    // number. Empty and inverted rectangles are refused.
    return r->left >= 0 && r->top >= 0 && r->left < r->right && r->top < r->bottom &&
           (uint32_t)r->right <= w && (uint32_t)r->bottom <= h;
}

D9Result D9Texture::LockRect(uint32_t level, D9LockedRect* locked, const D9WinRect* rect,
                             uint32_t flags)
{
    if (!locked) return D9ERR_INVALIDCALL;
    // Cleared before the remaining checks, so a refused lock leaves the caller a null pointer and
    // not a stale one.
    locked->pBits = nullptr;
    locked->Pitch = 0;
    if (level >= m_levels.size()) return D9ERR_INVALIDCALL;
    Level& l = m_levels[level];
    if (!_D9LockRectOk(rect, l.width, l.height)) return D9ERR_INVALIDCALL;
    // Byte offset of the rectangle's top left texel: with four-byte texels and a pitch of 1024,
    // left 8 and top 2 give 2 * 1024 + 8 * 4 = 2080. The pitch handed out stays that of the full
    // level.
    size_t off =
        rect ? (size_t)rect->top * l.pitch + (size_t)rect->left * D9FormatBytes(m_format) : 0;
    l.locked = true;
    l.lockFlags = flags;
    locked->Pitch = (int32_t)l.pitch;
    // The constructor gives the level no storage, so the address is asked of LevelBits and not
    // taken from l.bits.
    locked->pBits = _D9Access::LevelBits(this, level) + off;
    return D9_OK;
}

// The rectangle of the lock is not remembered, so a writing lock marks the whole level dirty.
D9Result D9Texture::UnlockRect(uint32_t level)
{
    if (level >= m_levels.size() || !m_levels[level].locked) return D9ERR_INVALIDCALL;
    Level& l = m_levels[level];
    l.locked = false;
    if (!(l.lockFlags & D9LOCK_READONLY))
    {
        l.filled = true;
        l.dirty = true;
        m_version++;
    }
    return D9_OK;
}

// Takes over the caller's texels by swapping, without a copy. On success the caller's container is
// left empty; on failure it is untouched.
D9Result D9Texture::TakeLevelTexels(uint32_t level, D9Texels* texels)
{
    if (!texels || level >= m_levels.size()) return D9ERR_INVALIDCALL;
    Level& l = m_levels[level];
    // The level must be unlocked, since a pointer handed out by LockRect would otherwise point
    // into replaced storage. Only four-byte texels in exactly the level's size fit.
    if (l.locked || l.pitch != l.width * 4 || texels->size() != (size_t)l.width * l.height)
        return D9ERR_INVALIDCALL;
    l.bits.swap(*texels);
    // After the first swap texels holds the level's old storage; swapping with a temporary frees
    // it at once.
    D9Texels().swap(*texels);
    l.filled = true;
    l.dirty = true;
    m_version++;
    return D9_OK;
}

// ---- Surfaces ----

D9Surface::D9Surface(D9Device* device, uint32_t w, uint32_t h, uint32_t format, uint32_t pool,
                     bool backBuffer)
    : D9Resource(device), m_width(w), m_height(h), m_format(format), m_backBuffer(backBuffer)
{
    m_pool = pool;
    m_pitch = w * D9FormatBytes(format);
    // The back buffer gets no CPU copy and is not counted, or it would itself keep Reset from
    // running.
    if (!backBuffer)
    {
        _D9CountPool(this, device, pool);
        m_bits.assign((size_t)m_pitch * h, 0);
    }
}

D9Surface::~D9Surface() {}

D9Result D9Surface::GetDesc(D9SurfaceDesc* desc)
{
    if (!desc) return D9ERR_INVALIDCALL;
    uint32_t usage = m_backBuffer ? (uint32_t)D9USAGE_RENDERTARGET : 0u;
    *desc = {m_format, D9RTYPE_SURFACE, usage, m_pool, D9MULTISAMPLE_NONE, 0, m_width, m_height};
    return D9_OK;
}

D9Result D9Surface::LockRect(D9LockedRect* locked, const D9WinRect* rect, uint32_t)
{
    if (!locked) return D9ERR_INVALIDCALL;
    locked->pBits = nullptr;
    locked->Pitch = 0;
    // The back buffer lives on the GL side: read it with GetRenderTargetData.
    if (m_backBuffer || !_D9LockRectOk(rect, m_width, m_height)) return D9ERR_INVALIDCALL;
    size_t off =
        rect ? (size_t)rect->top * m_pitch + (size_t)rect->left * D9FormatBytes(m_format) : 0;
    m_locked = true;
    locked->Pitch = (int32_t)m_pitch;
    locked->pBits = m_bits.data() + off;
    return D9_OK;
}

// Only ends the lock: unlike buffers and textures, a surface records no dirty range or version
// here.
D9Result D9Surface::UnlockRect()
{
    if (!m_locked) return D9ERR_INVALIDCALL;
    m_locked = false;
    return D9_OK;
}

// ---- Declarations and shaders ----

D9VertexDeclaration::D9VertexDeclaration(D9Device* device, const D9VertexElement* elements,
                                         uint32_t count)
    : D9Resource(device), m_elements(elements, elements + count)
{
}

D9Result D9VertexDeclaration::GetDeclaration(D9VertexElement* elements, uint32_t* count)
{
    if (!count) return D9ERR_INVALIDCALL;
    // The stored elements lack the end marker, so it is added to the count: three elements report
    // 4. With null elements only the count is returned; otherwise the caller must have room for
    // all of them, as the incoming count is not read.
    uint32_t n = (uint32_t)m_elements.size() + 1;
    if (elements)
    {
        memcpy(elements, m_elements.data(), m_elements.size() * sizeof(D9VertexElement));
        elements[n - 1] = D9DECL_END();
    }
    *count = n;
    return D9_OK;
}

// The text must end in a zero, which is copied too, so the stored size is one more than strlen.
D9VertexShader::D9VertexShader(D9Device* device, const char* text)
    : D9Resource(device), m_text(text, text + strlen(text) + 1)
{
}

D9VertexShader::~D9VertexShader() {}

D9Result D9VertexShader::GetFunction(void* data, uint32_t* size)
{
    if (!size) return D9ERR_INVALIDCALL;
    if (data)
    {
        // The incoming size is the room in data and is read only when data is given. If too small,
        // nothing is copied and the size stays as it was.
        if (*size < m_text.size()) return D9ERR_INVALIDCALL;
        memcpy(data, m_text.data(), m_text.size());
    }
    *size = (uint32_t)m_text.size();
    return D9_OK;
}
