#pragma once

namespace DrawingRuntime {

// Registers the class records of every runtime class, so that they can be found by
// name before any object of them was made. Safe to call more than once.
void registerBuiltInClasses();
// The entity classes beyond runtime I's (called by registerBuiltInClasses).
void registerEntityClasses();

} // namespace DrawingRuntime
