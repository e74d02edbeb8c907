#pragma once

#include "DetachedStart.h"

#include <QObject>

#include <functional>

namespace Brevik {
namespace Pav {
namespace Platform {

// Starts a program as startDetachedWatched does and tells once, on the event loop of the
// context's thread (call it on that thread), whether it ended well: outcome(true) for exit
// status 0, outcome(false) for any other end. Nothing is told once the context is gone, or
// when the report was cut short (the go-between was killed: that says nothing against the
// program). False, and no outcome, when the program could not start.
bool startDetachedReported(const DetachedStart& start, QObject* context, const std::function<void(bool)>& outcome);

} // namespace Platform
} // namespace Pav
} // namespace Brevik
