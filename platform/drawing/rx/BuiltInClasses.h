#pragma once

namespace DrawingRuntime {

// Registers the class records of every runtime class, so that they can be found by
// name before any object of them was made. Safe to call more than once.
void registerBuiltInClasses();

// The layers above rx register their classes through registerBuiltInClasses without
// rx knowing them: each names the function registering its records once, by a static
// LayerClasses object. Lower layers run first, as a class needs its parent registered.
enum class ClassLayer { Database = 1, Entities = 2, Selection = 3, Editor = 4 };

class LayerClasses {
public:
    LayerClasses(ClassLayer layer, void (*registerClasses)());
};

} // namespace DrawingRuntime
