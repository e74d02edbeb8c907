#pragma once

// The database tells the graphics layer, which lies above it, that an object changed
// (opened for write, highlighted) through this hook: the graphics system sets it once,
// when the library is loaded, and the database calls it without knowing graphics.

struct OdDbStub;

namespace DrawingRuntime {

// What changed: anything at all (opened for write; it may even have left its block),
// or only how the object looks while it stays where it is: highlighted parts, or the
// whole object highlighted or not (with no part highlighted alone), which a drawing
// of it can take over without drawing it again.
enum class ObjectChange { Modified, Appearance, HighlightedWhole, UnhighlightedWhole };

using ObjectChangedHandler = void (*)(OdDbStub* id, ObjectChange change);

void setObjectChangedHandler(ObjectChangedHandler handler);
// Calls the handler, if any, for a non-null id.
void notifyObjectChanged(OdDbStub* id, ObjectChange change = ObjectChange::Modified);

} // namespace DrawingRuntime
