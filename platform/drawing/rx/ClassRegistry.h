#pragma once

// The process-wide table of class records by name. It is never destroyed, so class
// records of the runtime stay valid through the end of the process.

#include "OdRxClass.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <vector>

namespace DrawingRuntime {

class ClassRegistry {
public:
    static ClassRegistry& instance();

    // False (and nothing changed) when a class of that name is registered.
    bool add(const OdSmartPtr<OdRxClass>& record);
    // False when the record is not the registered one of its name.
    bool remove(const OdRxClass* record);
    OdRxClass* find(const OdString& name) const;
    // Every registered class, in registration order.
    std::vector<OdSmartPtr<OdRxClass>> classes() const;

private:
    ClassRegistry() = default;

    mutable std::mutex m_mutex;
    QHash<QString, OdSmartPtr<OdRxClass>> m_byName;
    std::vector<OdRxClass*> m_order;
};

} // namespace DrawingRuntime
