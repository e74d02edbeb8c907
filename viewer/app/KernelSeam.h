#pragma once

// Registers (true) or unregisters (false) the viewer kernel's custom classes.
void sketvonKernelRxInit(bool init);
