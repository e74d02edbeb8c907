#pragma once

// Symbol tables: named records (layers, linetypes, blocks, ...) owned by their
// table. Names are unique in a table and looked up without regard to case.

#include "OdDbObject.h"

#include <QHash>
#include <QString>

#include <unordered_map>
#include <vector>

class OdDbSymbolTableRecord : public OdDbObject {
    DRX_DECLARE_MEMBERS(OdDbSymbolTableRecord);

public:
    OdString getName() const;
    // Throws OdError(eInvalidInput) for an empty name and OdError(eDuplicateKey) for a
    // name another record of its table has.
    void setName(const OdString& name);
    bool isDependent() const;
    // The groups of the record's exchange-format part that no field of the record
    // holds, kept as read so that the record is written back whole.
    OdResBufPtr keptDxfGroups() const;
    void setKeptDxfGroups(const OdResBufPtr& chain);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

protected:
    OdDbSymbolTableRecord() = default;

private:
    friend class OdDbSymbolTable;
    OdString m_name;
    OdResBufPtr m_keptDxfGroups;
};

using OdDbSymbolTableRecordPtr = OdSmartPtr<OdDbSymbolTableRecord>;

class OdDbSymbolTableIterator;
using OdDbSymbolTableIteratorPtr = OdSmartPtr<OdDbSymbolTableIterator>;

class OdDbSymbolTable : public OdDbObject {
    DRX_DECLARE_MEMBERS(OdDbSymbolTable);

public:
    // The record of that name; null when there is none (erased records only when asked).
    OdDbObjectId getAt(const OdString& name, bool getErasedRecord = false) const;
    OdDbSymbolTableRecordPtr getAt(const OdString& name, OdDb::OpenMode mode, bool getErasedRecord = false) const;
    bool has(const OdString& name) const;
    bool has(const OdDbObjectId& id) const;
    // Adds a record of the table's kind to the database and the table. Throws
    // OdError_NotThatKindOfClass for a record of another kind, OdError(eInvalidInput)
    // for a record without name and OdError(eDuplicateKey) for a name in use.
    OdDbObjectId add(OdDbSymbolTableRecord* record);
    OdDbSymbolTableIteratorPtr newIterator(bool atBeginning = true, bool skipDeleted = true) const;
    OdUInt32 numRecords(bool countErased = false) const;

    // The class of the records this table holds.
    virtual OdRxClass* recordClass() const = 0;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

protected:
    OdDbSymbolTable() = default;

private:
    friend class OdDbSymbolTableRecord;
    // The records whose name folds to the key (erased ones among them), rebuilt
    // when any record's name may have changed behind the table's back (undo,
    // copy filing, renames), so that look-ups by name need no walk of the records.
    const std::vector<OdDbObjectId>* recordsNamed(const OdString& name) const;
    void indexRecord(const OdDbObjectId& id, const OdString& name) const;

    std::vector<OdDbObjectId> m_records;
    struct NameHash {
        std::size_t operator()(const QString& key) const { return qHash(key); }
    };
    mutable std::unordered_map<QString, std::vector<OdDbObjectId>, NameHash> m_index;
    mutable OdUInt64 m_indexGeneration = 0;
};

using OdDbSymbolTablePtr = OdSmartPtr<OdDbSymbolTable>;

// Walks the records of a table as they were when the iterator was made.
class OdDbSymbolTableIterator : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbSymbolTableIterator);

public:
    OdDbSymbolTableIterator() = default;
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    OdDbObjectId getRecordId() const;
    OdDbSymbolTableRecordPtr getRecord(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;
    bool seek(const OdDbObjectId& id);

private:
    friend class OdDbSymbolTable;
    void skip(bool forward, bool skipDeleted);

    std::vector<OdDbObjectId> m_ids;
    long m_index = 0;
};

// The members of a concrete table class; its .cpp defines recordClass, the class of
// the records the table takes.
#define DRX_DECLARE_SYMBOL_TABLE(TableClass)                                                                           \
    DRX_DECLARE_MEMBERS(TableClass);                                                                                   \
                                                                                                                       \
public:                                                                                                                \
    TableClass() = default;                                                                                            \
    OdRxClass* recordClass() const override;
