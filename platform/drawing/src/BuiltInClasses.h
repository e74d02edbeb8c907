#pragma once

namespace DrawingRuntime {

// Registers the class records of every runtime class, so that they can be found by
// name before any object of them was made. Safe to call more than once.
void registerBuiltInClasses();

} // namespace DrawingRuntime
