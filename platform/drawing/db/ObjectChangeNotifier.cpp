/*
 * Keeps one process-wide change handler in an atomic, so setting and reading it need no lock.
 */
#include "ObjectChangeNotifier.h"

#include <atomic>

namespace DrawingRuntime {

namespace {

std::atomic<ObjectChangedHandler> g_handler{nullptr};

} // namespace

void setObjectChangedHandler(ObjectChangedHandler handler)
{
    g_handler.store(handler, std::memory_order_release);
}

void notifyObjectChanged(OdDbStub* id, ObjectChange change)
{
    if (!id)
        return;
    // A handler that was never set turns every notification into nothing.
    if (ObjectChangedHandler handler = g_handler.load(std::memory_order_acquire))
        handler(id, change);
}

} // namespace DrawingRuntime
