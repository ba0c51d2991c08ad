// Object handles: an ObjectID stays safe to hold after its object is gone,
// because a stale handle resolves to nothing.
#pragma once
#include <cstdint>

struct ObjectID
{
    uint32_t index;  // block number x 32 + slot number
    uint64_t serial; // the serial the slot was given when the object took it
};

// Index 0 with every serial bit set: serials start at 2, so it never resolves.
inline constexpr ObjectID NULL_OBJECTID = {0, ~0ull};

inline bool ObjectIDEqual(const ObjectID& a, const ObjectID& b)
{
    return a.index == b.index && a.serial == b.serial;
}

void IDPoolAlloc(void* object, ObjectID* out);         // takes the lowest free slot
void* IDPoolFind(uint32_t index, uint64_t* outSerial); // the slot's object while it is in use
void* IDPoolGetObject(const ObjectID* id);             // the object, or null when stale
void IDPoolFree(const ObjectID* id);                   // frees the handle's slot
void IDPoolClear();                                    // frees every block (shutdown)
int IDPoolLiveCount();                                 // slots in use
int IDPoolBlockCount();                                // blocks allocated

// Base of every object that others refer to by ObjectID.
class IDObject
{
public:
    IDObject() { IDPoolAlloc(this, &id); }
    virtual ~IDObject() { IDPoolFree(&id); }
    IDObject(const IDObject&) = delete;
    IDObject& operator=(const IDObject&) = delete;

    ObjectID id;
};

// The one way from a handle to a class: null when the object is gone or is not a T. A class
// that stands for one kind of a wider class names it with a static IsKind (an entity's type,
// and subtype where the class needs it), which must hold too.
template <class T> T* IDPoolGet(const ObjectID& id)
{
    T* object = dynamic_cast<T*>(static_cast<IDObject*>(IDPoolGetObject(&id)));
    if constexpr (requires(const T* t) { T::IsKind(t); })
        if (object && !T::IsKind(object)) return nullptr;
    return object;
}
