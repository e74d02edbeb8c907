#pragma once

// Named runtime objects in insertion order: the system registry and other
// string-keyed tables of services.

#include "OdRxObject.h"
#include "OdRxClass.h"
#include "OdString.h"

#include <vector>

class OdRxDictionaryIterator;
using OdRxDictionaryIteratorPtr = OdSmartPtr<OdRxDictionaryIterator>;

class OdRxDictionary : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdRxDictionary);

public:
    OdRxDictionary() = default;

    // Names are compared exactly.
    OdRxObjectPtr getAt(const OdString& key) const;
    // Returns the object the key held before (null when it is new).
    OdRxObjectPtr putAt(const OdString& key, OdRxObject* object);
    OdRxObjectPtr remove(const OdString& key);
    bool has(const OdString& key) const;
    OdUInt32 numEntries() const { return static_cast<OdUInt32>(m_entries.size()); }
    OdRxDictionaryIteratorPtr newIterator() const;

private:
    friend class OdRxDictionaryIterator;
    struct Entry {
        OdString key;
        OdRxObjectPtr object;
    };
    std::vector<Entry> m_entries;
};

using OdRxDictionaryPtr = OdSmartPtr<OdRxDictionary>;

// Walks a snapshot of a dictionary's entries; changes to the dictionary after the
// iterator was made do not affect it.
class OdRxDictionaryIterator : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdRxDictionaryIterator);

public:
    OdRxDictionaryIterator() = default;
    bool done() const { return m_index >= m_entries.size(); }
    bool next();
    OdString getKey() const;
    OdRxObjectPtr object() const;

private:
    friend class OdRxDictionary;
    std::vector<OdRxDictionary::Entry> m_entries;
    std::size_t m_index = 0;
};

// The process-wide registry of services (for instance "OdDbFontServices").
OdRxDictionaryPtr odrxSysRegistry();
// The registered classes by name, as they are now.
OdRxDictionaryPtr odrxClassDictionary();
