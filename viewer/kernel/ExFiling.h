#pragma once

// Filing helpers the kernel's classes share: object ids go to DWG as plain handles
// (no ownership, no pointer the runtime would translate) and come back through the
// filer's database; counted lists are checked before they are trusted.

#include "OdDbDatabase.h"
#include "OdDbFiler.h"
#include "OdError.h"

#include <vector>

namespace ExFiling {

inline void wrId(OdDbDwgFiler* filer, const OdDbObjectId& id)
{
    filer->wrDbHandle(id.isNull() ? OdDbHandle() : id.getHandle());
}

// A copy made outside any database has no filer database: its ids come back null.
inline OdDbObjectId rdId(OdDbDwgFiler* filer)
{
    const OdDbHandle handle = filer->rdDbHandle();
    OdDbDatabase* database = filer->database();
    if (handle.isNull() || !database)
        return OdDbObjectId();
    return database->getOdDbObjectId(handle);
}

// The fields the drawing file has no place for travel through undo and copies only.
inline bool carriesUnfiledFields(const OdDbDwgFiler* filer)
{
    return filer->filerType() != OdDbFiler::kFileFiler;
}

inline void wrIds(OdDbDwgFiler* filer, const std::vector<OdDbObjectId>& ids)
{
    filer->wrInt32(static_cast<OdInt32>(ids.size()));
    for (const OdDbObjectId& id : ids)
        wrId(filer, id);
}

// A negative count refuses the record (eInvalidInput). The list grows one read at a
// time, so a count larger than the record ends at the filer's end-of-data error
// instead of allocating for it; the caller's list changes only on success.
inline OdResult rdIds(OdDbDwgFiler* filer, std::vector<OdDbObjectId>& ids)
{
    const OdInt32 count = filer->rdInt32();
    if (count < 0)
        return eInvalidInput;
    std::vector<OdDbObjectId> read;
    for (OdInt32 i = 0; i < count; ++i)
        read.push_back(rdId(filer));
    ids.swap(read);
    return eOk;
}

} // namespace ExFiling
