#include "KernelSeam.h"

// The kernel library has no classes to register yet.
void sketvonKernelRxInit(bool) {}
