// The handle table: pages of 32 slots with an occupancy mask, and one serial
// counter that never restarts; and the check of Direct3D results.
#include <cstdlib>
#include <cstring>

#include "gfx/core/gfx_handle.h"
#include "gfx/core/gfx_local.h"

// Ties objects to small value handles and refuses a handle once its slot has been freed or given
// to another object. GFXHandleAlloc marks a bit, fills the slot and copies index and serial to the
// caller; resolving, freeing and replacing the object go through _GFXLiveSlot, which checks both.
// The bit tells whether a slot is in use, the serial which of its successive occupants is meant.
// Pages are given back only by GFXHandleClear, and the objects themselves are never freed here.
// GFXCheckError shares no state with the table.
struct _GFXSlot
{
    void* object;
    uint64_t serial;
};

struct _GFXPage
{
    uint32_t mask; // bit n set: slot n in use
    _GFXSlot slots[32];
};

static _GFXPage** s_pages;
static int s_pageCount, s_capacity, s_live;
static uint64_t s_serial = 1; // the first handle issued carries 2

void _GFXHandleGrow()
{
    // Only the array of page pointers is reallocated; the pages stay where they are.
    _GFXPage** grown = (_GFXPage**)calloc((size_t)s_capacity + 1, sizeof(_GFXPage*));
    if (!grown) abort(); // the table has no failure result and its callers use the handle at once
    if (s_pages) memcpy(grown, s_pages, sizeof(_GFXPage*) * (size_t)s_capacity);
    free(s_pages);
    s_pages = grown;
    s_capacity++;
}

void _GFXHandleAddPage()
{
    if (s_pageCount == s_capacity) _GFXHandleGrow();
    _GFXPage* page = (_GFXPage*)calloc(1, sizeof(_GFXPage));
    if (!page) abort();
    s_pages[s_pageCount++] = page;
}

void GFXHandleAlloc(void* object, GFXHandle* out)
{
    int pageNo = 0;
    // s_live must equal the number of set mask bits. Below 32 per page some page has a clear bit,
    // so the scan under else needs no bounds check.
    if (s_live == s_pageCount * 32)
    {
        pageNo = s_pageCount;
        _GFXHandleAddPage();
    }
    else
        while (s_pages[pageNo]->mask == 0xFFFFFFFFu) pageNo++;
    _GFXPage* page = s_pages[pageNo];
    // The lowest zero bit of the mask: 0x0000000B gives bit 2, which on page 1 makes index 34. The
    // page is not full here, as __builtin_ctz is undefined for 0.
    int bit = __builtin_ctz(~page->mask);
    page->mask |= 1u << bit;
    page->slots[bit].object = object;
    page->slots[bit].serial = ++s_serial;
    out->index = (uint32_t)pageNo * 32u + (uint32_t)bit;
    out->serial = s_serial;
    s_live++;
}

// The slot of a live handle, or null.
static _GFXSlot* _GFXLiveSlot(const GFXHandle* h)
{
    if (!h) return nullptr;
    uint32_t pageNo = h->index / 32, bit = h->index % 32;
    if (pageNo >= (uint32_t)s_pageCount || !(s_pages[pageNo]->mask & (1u << bit))) return nullptr;
    _GFXSlot* slot = &s_pages[pageNo]->slots[bit];
    // A reused slot has a newer serial, so a handle kept from its former object fails here.
    return slot->serial == h->serial ? slot : nullptr;
}

void GFXHandleFree(const GFXHandle* handle)
{
    // Freeing twice would count the slot out twice and break the page accounting.
    if (!_GFXLiveSlot(handle)) return;
    s_pages[handle->index / 32]->mask &= ~(1u << (handle->index % 32));
    s_live--;
}

// Looks up by index alone, so it returns whichever object holds the slot now. outSerial is left
// untouched when null is returned.
void* GFXHandleGet(uint32_t index, uint64_t* outSerial)
{
    uint32_t pageNo = index / 32, bit = index % 32;
    if (pageNo >= (uint32_t)s_pageCount || !(s_pages[pageNo]->mask & (1u << bit))) return nullptr;
    if (outSerial) *outSerial = s_pages[pageNo]->slots[bit].serial;
    return s_pages[pageNo]->slots[bit].object;
}

void* GFXHandleResolve(const GFXHandle* handle)
{
    _GFXSlot* slot = _GFXLiveSlot(handle);
    return slot ? slot->object : nullptr;
}

void GFXHandleSetObject(const GFXHandle* handle, void* object)
{
    if (_GFXSlot* slot = _GFXLiveSlot(handle)) slot->object = object;
}

int GFXHandleClear()
{
    for (int i = s_pageCount - 1; i >= 0; --i) free(s_pages[i]);
    free(s_pages);
    s_pages = nullptr;
    // s_serial is kept, so handles from before the clear cannot match slots filled afterwards.
    s_pageCount = s_capacity = s_live = 0;
    return 0;
}

int GFXHandleLiveCount()
{
    return s_live;
}

int GFXHandlePageCount()
{
    return s_pageCount;
}

bool GFXCheckError(D9Result result, int, const char*)
{
    static const D9Result failures[] = {
        D9E_FAIL,
        D9E_OUTOFMEMORY,
        D9E_INVALIDARG,
        D9ERR_OUTOFVIDEOMEMORY,
        D9ERR_WRONGTEXTUREFORMAT,
        D9ERR_UNSUPPORTEDCOLOROPERATION,
        D9ERR_UNSUPPORTEDCOLORARG,
        D9ERR_UNSUPPORTEDALPHAOPERATION,
        D9ERR_UNSUPPORTEDALPHAARG,
        D9ERR_TOOMANYOPERATIONS,
        D9ERR_CONFLICTINGTEXTUREFILTER,
        D9ERR_UNSUPPORTEDFACTORVALUE,
        D9ERR_CONFLICTINGRENDERSTATE,
        D9ERR_UNSUPPORTEDTEXTUREFILTER,
        D9ERR_CONFLICTINGTEXTUREPALETTE,
        D9ERR_DRIVERINTERNALERROR,
        D9ERR_NOTFOUND,
        D9ERR_MOREDATA,
        D9ERR_DEVICELOST,
        D9ERR_DEVICENOTRESET,
        D9ERR_NOTAVAILABLE,
        D9ERR_INVALIDDEVICE,
        D9ERR_INVALIDCALL,
    };
    // Exact comparison, not a sign test: a failure code outside the list returns false.
    for (D9Result f : failures)
        if (result == f) return true;
    return false;
}
