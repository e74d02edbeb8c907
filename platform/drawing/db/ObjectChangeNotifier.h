#pragma once

// The database tells the graphics layer, which lies above it, that an object changed
// (opened for write, highlighted) through this hook: the graphics system sets it once,
// when the library is loaded, and the database calls it without knowing graphics.

struct OdDbStub;

namespace DrawingRuntime {

using ObjectChangedHandler = void (*)(OdDbStub* id);

void setObjectChangedHandler(ObjectChangedHandler handler);
// Calls the handler, if any, for a non-null id.
void notifyObjectChanged(OdDbStub* id);

} // namespace DrawingRuntime
