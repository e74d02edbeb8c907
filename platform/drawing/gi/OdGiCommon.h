#pragma once

// Small types shared by the graphics interfaces: selection markers, fill types,
// Windows-style RGB values and the 256-colour palette.

#include "OdPlatform.h"

#include <cstddef>

// Identifies the part of an entity a primitive belongs to (a polyline segment, a
// face); kNullSubentIndex when the entity does not mark its parts.
using OdGsMarker = std::ptrdiff_t;
constexpr OdGsMarker kNullSubentIndex = 0;

enum OdGiFillType { kOdGiFillAlways = 1, kOdGiFillNever = 2 };

enum OdGiArcType { kOdGiArcSimple = 0, kOdGiArcSector = 1, kOdGiArcChord = 2 };

enum OdGiRegenType {
    kOdGiStandardDisplay = 2,
    kOdGiHideOrShadeCommand = 3,
    kOdGiRenderCommand = 4,
    kOdGiForExplode = 5,
    kOdGiSaveWorldDrawForProxy = 6,
    kOdGiForExtents = 7
};

enum OdGiOrientationType { kOdGiCounterClockwise = -1, kOdGiNoOrientation = 0, kOdGiClockwise = 1 };
enum OdGiVisibility { kOdGiInvisible = 0, kOdGiVisible = 1, kOdGiSilhouette = 2 };

// A colour as Windows keeps it: red in the low byte, then green, then blue.
using ODCOLORREF = OdUInt32;
constexpr ODCOLORREF ODRGB(OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
    return ODCOLORREF(r) | (ODCOLORREF(g) << 8) | (ODCOLORREF(b) << 16);
}
constexpr OdUInt8 ODGETRED(ODCOLORREF c) { return OdUInt8(c & 0xFF); }
constexpr OdUInt8 ODGETGREEN(ODCOLORREF c) { return OdUInt8((c >> 8) & 0xFF); }
constexpr OdUInt8 ODGETBLUE(ODCOLORREF c) { return OdUInt8((c >> 16) & 0xFF); }

// The 256 colours of the standard palette for a background: index 7 (and the
// unused index 0) are white on a dark background and black on a light one. The
// array lives as long as the program.
const ODCOLORREF* odcmAcadPalette(ODCOLORREF background);
// Whether a background counts as light (its palette draws index 7 black).
bool odcmIsLightBackground(ODCOLORREF background);
