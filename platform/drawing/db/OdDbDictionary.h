#pragma once

// Dictionaries: objects by name, in the order they were added; names are looked up
// without regard to case and kept as given. Extended records hold free data.

#include "OdDbObject.h"

#include <vector>

class OdDbDictionaryIterator;
using OdDbDictionaryIteratorPtr = OdSmartPtr<OdDbDictionaryIterator>;

namespace OdRx {
// Entries in the order they were added, or sorted by name (without regard to case).
enum DictIterType { kDictCollated = 0, kDictSorted = 1 };
}

class OdDbDictionary : public OdDbObject {
    DRX_DECLARE_MEMBERS(OdDbDictionary);

public:
    OdDbDictionary() = default;

    OdDbObjectId getAt(const OdString& name) const;
    OdDbObjectPtr getAt(const OdString& name, OdDb::OpenMode mode) const;
    bool has(const OdString& name) const;
    bool has(const OdDbObjectId& id) const;
    // The name an entry has, or empty.
    OdString nameAt(const OdDbObjectId& id) const;
    // Enters the object under the name, adding it to the database with this
    // dictionary as owner when it is not resident; an entry of that name is replaced.
    OdDbObjectId setAt(const OdString& name, OdDbObject* object);
    // Takes the entry out (the object stays); the id it had, or null.
    OdDbObjectId remove(const OdString& name);
    bool remove(const OdDbObjectId& id);
    bool setName(const OdString& oldName, const OdString& newName);
    OdUInt32 numEntries() const;
    OdDbDictionaryIteratorPtr newIterator(OdRx::DictIterType type = OdRx::kDictCollated) const;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    struct Entry {
        OdString name;
        OdDbObjectId id;
    };
    std::vector<Entry>::const_iterator find(const OdString& name) const;
    std::vector<Entry> m_entries;
};

using OdDbDictionaryPtr = OdSmartPtr<OdDbDictionary>;

class OdDbDictionaryIterator : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbDictionaryIterator);

public:
    OdDbDictionaryIterator() = default;
    bool done() const { return m_index >= m_names.size(); }
    bool next();
    OdString name() const;
    OdDbObjectId objectId() const;
    OdDbObjectPtr getObject(OdDb::OpenMode mode = OdDb::kForRead);

private:
    friend class OdDbDictionary;
    std::vector<OdString> m_names;
    std::vector<OdDbObjectId> m_ids;
    std::size_t m_index = 0;
};

class OdDbXrecord : public OdDbObject {
    DRX_DECLARE_MEMBERS(OdDbXrecord);

public:
    OdDbXrecord() = default;
    // A copy of the data (null when empty).
    OdResBufPtr rbChain() const;
    void setFromRbChain(const OdResBuf* chain);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    OdResBufPtr m_data;
};

using OdDbXrecordPtr = OdSmartPtr<OdDbXrecord>;

// Keys of the named-objects dictionary, as the drawing-exchange format names them.
namespace OdDbNamedObjectKeys {
extern const OdChar* const kLayouts;
extern const OdChar* const kMaterials;
extern const OdChar* const kPlotSettings;
} // namespace OdDbNamedObjectKeys
