#pragma once

// Classes and functions of the geometry layer that are compiled into the shared
// runtime and used by the kernel and the program.
#define ODGE_EXPORT __attribute__((visibility("default")))
