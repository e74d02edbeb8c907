#pragma once

// The graphics a proxy entity carries (the picture its own application saved with
// it): read command by command and drawn through the world draw.

#include "OdDbProxy.h"

class OdGiWorldDraw;

// Draws what the proxy's saved graphics hold; false when it holds none or they
// cannot be read (what was read up to a fault is drawn).
bool drawProxyGraphics(OdGiWorldDraw* worldDraw, const OdDbProxyData& data);
