#pragma once

// What an object id points at: the object (one reference held by the database),
// its database, handle and erase state. Stubs live as long as their database.

#include "OdDbObject.h"

class OdDbStub {
public:
    enum Flags : OdUInt32 { kErased = 1 };

    OdDbObject* object = nullptr;
    OdDbDatabase* database = nullptr;
    OdUInt64 handle = 0;
    OdUInt32 flags = 0;

    bool erased() const { return (flags & kErased) != 0; }
    void setErased(bool erased) { flags = erased ? (flags | kErased) : (flags & ~OdUInt32(kErased)); }
};

namespace DrawingRuntime {

// The rarely used parts of an object, made on first use.
struct ObjectExtras {
    OdDbObjectId extensionDictionary;
    OdResBufPtr xdata;
};

} // namespace DrawingRuntime
