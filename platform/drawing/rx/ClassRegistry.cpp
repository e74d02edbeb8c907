/*
 * Keeps the process-wide table of class records. add stores a counted reference under the record's
 * name and appends the raw pointer to a registration-order list, remove drops both, find looks a
 * record up by name, and classes copies the order list into counted pointers. One mutex guards
 * both containers, so each call sees them in step with each other.
 */
#include "ClassRegistry.h"

#include <algorithm>

namespace DrawingRuntime {

ClassRegistry& ClassRegistry::instance()
{
    // Deliberately never destroyed: class records are used by static objects until
    // the process ends.
    static ClassRegistry* const registry = new ClassRegistry;
    return *registry;
}

bool ClassRegistry::add(const OdSmartPtr<OdRxClass>& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString key = record->name().toQString();
    if (m_byName.contains(key))
        return false;
    m_byName.insert(key, record);
    // m_order holds raw pointers, which stay valid because m_byName keeps a counted reference to
    // each one.
    m_order.push_back(record.get());
    return true;
}

bool ClassRegistry::remove(const OdRxClass* record)
{
    OdSmartPtr<OdRxClass> removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QString key = record->name().toQString();
        auto it = m_byName.find(key);
        // Only the exact registered object is removed, so a different record that shares the name
        // leaves the table unchanged.
        if (it == m_byName.end() || it.value().get() != record)
            return false;
        removed = it.value();
        m_byName.erase(it);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), record), m_order.end());
    }
    // The record may go with this last reference, outside the lock.
    return true;
}

OdRxClass* ClassRegistry::find(const OdString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_byName.constFind(name.toQString());
    return it == m_byName.constEnd() ? nullptr : it.value().get();
}

std::vector<OdSmartPtr<OdRxClass>> ClassRegistry::classes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<OdSmartPtr<OdRxClass>> result;
    result.reserve(m_order.size());
    for (OdRxClass* record : m_order)
        result.emplace_back(record);
    return result;
}

} // namespace DrawingRuntime
