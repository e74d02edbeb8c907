/*
 * Keeps one process-wide map from database viewport stubs to the graphics views showing them,
 * behind one mutex so that every link, lookup and unlink is serialized.
 */
#include "GsViewLink.h"

#include <map>
#include <mutex>

namespace DrawingRuntime {

namespace {

std::mutex& linkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<OdDbStub*, OdGsView*>& links()
{
    static std::map<OdDbStub*, OdGsView*> map;
    return map;
}

} // namespace

void linkViewportView(OdDbStub* viewport, OdGsView* view)
{
    if (!viewport)
        return;
    std::lock_guard<std::mutex> lock(linkMutex());
    // A null view erases the viewport's entry instead of storing null.
    if (view)
        links()[viewport] = view;
    else
        links().erase(viewport);
}

OdGsView* linkedViewportView(OdDbStub* viewport)
{
    std::lock_guard<std::mutex> lock(linkMutex());
    auto found = links().find(viewport);
    return found == links().end() ? nullptr : found->second;
}

void unlinkViewportViews(OdGsView* view)
{
    std::lock_guard<std::mutex> lock(linkMutex());
    // Drops every viewport linked to this view; erase returns the next iterator, so the walk stays
    // valid.
    for (auto it = links().begin(); it != links().end();)
        it = it->second == view ? links().erase(it) : std::next(it);
}

} // namespace DrawingRuntime
