#pragma once

// The inner state of a database: stubs and their handle index, well-known ids,
// the header object and the undo and transaction records.

#include "DbStub.h"
#include "OdDbDatabase.h"
#include "OdDbFiler.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace DrawingRuntime {

class DatabaseHeader;

class DatabaseImpl {
public:
    explicit DatabaseImpl(OdDbDatabase* database);
    ~DatabaseImpl();

    OdDbStub* stubOf(OdUInt64 handle) const;
    OdDbStub* newStub(OdUInt64 handle);
    OdDbObjectId add(OdDbObject* object, OdDbObjectId ownerId, OdDbHandle handle);

    // Undo bookkeeping, called by objects.
    void noteWriteOpen(OdDbObject* object);
    void noteCreated(OdDbStub* stub);
    bool recording() const { return !m_changes.empty() && !m_restoring && !m_undoDisabled; }

    struct Saved {
        OdDbStub* stub = nullptr;
        std::vector<OdUInt8> state;
        bool erased = false;
    };
    struct ChangeRecord {
        bool transaction = false;
        std::vector<Saved> saved;
        std::unordered_set<OdDbStub*> savedStubs;
        std::vector<OdDbStub*> created;
    };
    // Puts the objects of a record back; all or nothing (throws the first error).
    void restore(const ChangeRecord& record);
    // Merges a finished record into the one below it.
    void mergeDown(std::size_t index);

    DatabaseHeader* header() const;
    // The header opened for write (which records its undo state).
    OdSmartPtr<DatabaseHeader> headerForWrite() const;

    OdDbDatabase* m_database;
    OdDbHostAppServices* m_services = nullptr;
    OdString m_fileName;
    std::deque<OdDbStub> m_stubs;
    // Handles up to a bound proportional to the number of objects are found by index;
    // others (far apart, as files may have them) through the hash.
    std::vector<OdDbStub*> m_dense;
    std::unordered_map<OdUInt64, OdDbStub*> m_sparse;
    OdUInt64 m_handseed = 1;
    // The handles a read file gave the records that open and close a block and end a
    // sequence (no objects of their own), by block or by the entity they follow.
    std::unordered_map<const OdDbStub*, OdUInt64> m_blockBeginHandles, m_blockEndHandles, m_sequenceEndHandles;

    std::vector<ChangeRecord> m_changes;
    bool m_restoring = false;
    bool m_undoDisabled = false;

    OdDbObjectId m_header;
    // The database's units formatter, made by the editor layer on first use.
    OdRxObjectPtr m_formatter;
    OdDbObjectId m_blockTable, m_layerTable, m_linetypeTable, m_textStyleTable, m_viewportTable, m_viewTable,
        m_ucsTable, m_dimStyleTable, m_regAppTable, m_namedObjects;
    OdDbObjectId m_modelSpace, m_paperSpace, m_layerZero, m_ltByLayer, m_ltByBlock, m_ltContinuous, m_styleStandard,
        m_dimStyleStandard, m_matByLayer, m_matByBlock, m_matGlobal;
};

} // namespace DrawingRuntime
