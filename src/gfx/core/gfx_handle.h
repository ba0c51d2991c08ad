// The graphics engine's handle table (model instances, lights) and the one
// check of Direct3D results. A handle resolves only while its slot holds the
// object it was issued for; a stale handle resolves to nothing.
#pragma once
#include <cstdint>

#include "sys/d3d/d3d_codes.h"

struct GFXHandle
{
    uint32_t index;  // page number x 32 + slot number
    uint64_t serial; // the serial the slot was given with the object
};

// Index 0 with every serial bit set: serials start at 2, so it never resolves.
inline constexpr GFXHandle GFX_NULL_HANDLE = {0, ~0ull};

// Takes the lowest free slot of the first non-full page
void GFXHandleAlloc(void* object, GFXHandle* out);
void GFXHandleFree(const GFXHandle* handle); // frees its slot; a stale or free handle is ignored
// The slot's object while in use, else null
void* GFXHandleGet(uint32_t index, uint64_t* outSerial);
void* GFXHandleResolve(const GFXHandle* handle); // the object, or null when stale
int GFXHandleClear();                            // frees every page (shutdown); returns 0
int GFXHandleLiveCount();                        // slots in use
int GFXHandlePageCount();                        // pages allocated
void GFXHandleSetObject(const GFXHandle* handle, void* object); // a live handle's object moved

// True exactly for the listed failure codes; the flag and context are not used.
bool GFXCheckError(D9Result result, int flag, const char* context);
