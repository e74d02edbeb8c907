/*
 * Keeps named runtime objects in a vector in insertion order. Every lookup, replacement and
 * removal is a linear scan with exact key comparison. Iterators get a copy of the entries, each
 * holding its own reference. odrxSysRegistry always returns the same dictionary, kept for the
 * whole process, while odrxClassDictionary builds a new one on each call.
 */
#include "OdRxDictionary.h"

#include "BuiltInClasses.h"
#include "ClassRegistry.h"

DRX_DEFINE_CONCRETE(OdRxDictionary, OdRxObject, OD_T(""))
DRX_DEFINE_CONCRETE(OdRxDictionaryIterator, OdRxObject, OD_T(""))

OdRxObjectPtr OdRxDictionary::getAt(const OdString& key) const
{
    // The first match wins, and putAt never adds a key twice.
    for (const Entry& entry : m_entries) {
        if (entry.key == key)
            return entry.object;
    }
    return OdRxObjectPtr();
}

OdRxObjectPtr OdRxDictionary::putAt(const OdString& key, OdRxObject* object)
{
    // An existing key keeps its place in the order; only its object changes.
    for (Entry& entry : m_entries) {
        if (entry.key == key) {
            OdRxObjectPtr previous = entry.object;
            entry.object = object;
            return previous;
        }
    }
    // The smart pointer adds its own reference to the passed object.
    m_entries.push_back(Entry{key, OdRxObjectPtr(object)});
    return OdRxObjectPtr();
}

OdRxObjectPtr OdRxDictionary::remove(const OdString& key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == key) {
            OdRxObjectPtr previous = it->object;
            m_entries.erase(it);
            return previous;
        }
    }
    return OdRxObjectPtr();
}

bool OdRxDictionary::has(const OdString& key) const
{
    // A key stored with a null object counts as absent.
    return !getAt(key).isNull();
}

OdRxDictionaryIteratorPtr OdRxDictionary::newIterator() const
{
    OdRxDictionaryIteratorPtr iterator = OdRxDictionaryIterator::createObject();
    // Copying the entries also copies their references, so the iterator is unaffected by later
    // changes.
    iterator->m_entries = m_entries;
    return iterator;
}

bool OdRxDictionaryIterator::next()
{
    if (m_index < m_entries.size())
        ++m_index;
    return !done();
}

OdString OdRxDictionaryIterator::getKey() const
{
    return done() ? OdString() : m_entries[m_index].key;
}

OdRxObjectPtr OdRxDictionaryIterator::object() const
{
    return done() ? OdRxObjectPtr() : m_entries[m_index].object;
}

OdRxDictionaryPtr odrxSysRegistry()
{
    // Never destroyed: services may be looked up from static destructors.
    static OdRxDictionary* const registry = OdRxDictionary::createObject().detach();
    // The detached reference is never released, so handing out counted pointers cannot drop the
    // count to zero.
    return OdRxDictionaryPtr(registry);
}

OdRxDictionaryPtr odrxClassDictionary()
{
    DrawingRuntime::registerBuiltInClasses();
    OdRxDictionaryPtr classes = OdRxDictionary::createObject();
    // A repeated class name replaces the earlier object but keeps its first position.
    for (const OdSmartPtr<OdRxClass>& record : DrawingRuntime::ClassRegistry::instance().classes())
        classes->putAt(record->name(), record.get());
    return classes;
}
