/*
 * Implements colour values packed into one 32-bit word. The top byte holds the colour method, and
 * the low 24 bits hold either a palette index or red, green and blue. A palette of 256 entries is
 * built on first use. It turns indices into RGB for lookUpRGB and the red/green/blue getters, and
 * colorIndex uses it to map a true colour back to the nearest entry. Setters rebuild the whole
 * word, and setColor and setColorIndex throw eInvalidInput on input out of range.
 */
#include "OdCmColor.h"

#include "OdError.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// Red goes in bits 16..23, green in 8..15 and blue in 0..7, with each expected in 0..255. For
// example, (255, 128, 0) gives 0xFF8000.
OdUInt32 packRgb(int r, int g, int b)
{
    return (OdUInt32(r) << 16) | (OdUInt32(g) << 8) | OdUInt32(b);
}

// The standard palette: nine named colours, 24 hues in ten shades each, six greys.
std::array<OdUInt32, 256> makePalette()
{
    // Zero-initialised, so every entry is defined before the three loops fill 0..9, 10..249 and
    // 250..255.
    std::array<OdUInt32, 256> palette{};
    const OdUInt32 named[10] = {0,
                                packRgb(255, 0, 0),
                                packRgb(255, 255, 0),
                                packRgb(0, 255, 0),
                                packRgb(0, 255, 255),
                                packRgb(0, 0, 255),
                                packRgb(255, 0, 255),
                                packRgb(255, 255, 255),
                                packRgb(128, 128, 128),
                                packRgb(192, 192, 192)};
    for (int i = 0; i < 10; ++i)
        palette[i] = named[i];
    // Shades come in pairs with the same brightness: even shades are fully saturated and odd ones
    // half saturated.
    const double value[10] = {1.0, 1.0, 0.8, 0.8, 0.6, 0.6, 0.5, 0.5, 0.3, 0.3};
    for (int i = 10; i < 250; ++i) {
        // Indices 10..249 form 24 hue blocks of ten. For example, index 37 is block 2 (hue 30
        // degrees) and shade 7 (saturation 0.5, value 0.5).
        const int shade = (i - 10) % 10;
        const double hue = ((i - 10) / 10) * 15.0;
        const double saturation = (shade % 2 == 0) ? 1.0 : 0.5;
        const double v = value[shade];
        // Plain HSV to RGB conversion: c is the chroma, h is the 60-degree sector, and x is the
        // middle component within that sector. For example, index 10 gives c 1, x 0 and RGB (255,
        // 0, 0).
        const double c = v * saturation;
        const double h = hue / 60.0;
        const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
        double r = 0, g = 0, b = 0;
        // Hue tops out at 345 degrees, so h stays below 6 and the default case covers only sector
        // 5.
        switch (static_cast<int>(h)) {
        case 0: r = c; g = x; break;
        case 1: r = x; g = c; break;
        case 2: g = c; b = x; break;
        case 3: g = x; b = c; break;
        case 4: r = x; b = c; break;
        default: r = c; b = x; break;
        }
        // m lifts all three components so the largest equals v. For example, index 11 (hue 0, s
        // 0.5, v 1.0) gives c 0.5, m 0.5 and RGB (255, 128, 128).
        const double m = v - c;
        palette[i] = packRgb(int(std::lround((r + m) * 255)), int(std::lround((g + m) * 255)),
                             int(std::lround((b + m) * 255)));
    }
    const int greys[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i)
        palette[250 + i] = packRgb(greys[i], greys[i], greys[i]);
    return palette;
}

const std::array<OdUInt32, 256>& palette()
{
    // Built once, on first use; initialisation of a function-local static is thread-safe in C++11
    // and later.
    static const std::array<OdUInt32, 256> table = makePalette();
    return table;
}

OdUInt32 method(OdCmEntityColor::ColorMethod m)
{
    // The method goes in the top byte, above the 24 index or RGB bits.
    return OdUInt32(m) << 24;
}

} // namespace

OdUInt32 OdCmEntityColor::lookUpRGB(OdInt16 colorIndex)
{
    // Any index outside 1..255 gives 0 rather than throwing.
    return colorIndex >= 1 && colorIndex <= 255 ? palette()[colorIndex] : 0;
}

void OdCmColor::setColorMethod(OdCmEntityColor::ColorMethod m)
{
    switch (m) {
    // Switching to by-index resets the index to 7. Switching to true colour keeps the current low
    // 24 bits as the RGB. Every other method clears them.
    case OdCmEntityColor::kByACI: m_value = method(m) | 7; break;
    case OdCmEntityColor::kByColor: m_value = method(m) | (m_value & 0xFFFFFF); break;
    default: m_value = method(m); break;
    }
}

OdInt16 OdCmColor::colorIndex() const
{
    switch (colorMethod()) {
    case OdCmEntityColor::kByLayer: return OdCmEntityColor::kACIbyLayer;
    case OdCmEntityColor::kByBlock: return OdCmEntityColor::kACIbyBlock;
    case OdCmEntityColor::kForeground: return OdCmEntityColor::kACIforeground;
    case OdCmEntityColor::kNone: return OdCmEntityColor::kACInone;
    case OdCmEntityColor::kByACI: return static_cast<OdInt16>(m_value & 0xFF);
    case OdCmEntityColor::kByColor: break;
    }
    // The nearest palette colour of a true colour.
    const int r = red(), g = green(), b = blue();
    int best = 1;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 1; i < 256; ++i) {
        const OdUInt32 rgb = palette()[i];
        const long dr = long((rgb >> 16) & 0xFF) - r, dg = long((rgb >> 8) & 0xFF) - g, db = long(rgb & 0xFF) - b;
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<OdInt16>(best);
}

void OdCmColor::setColorIndex(OdInt16 colorIndex)
{
    // The special indices map to their methods. Indices 1..255 are stored in the low byte, and
    // anything else throws.
    if (colorIndex == OdCmEntityColor::kACIbyBlock)
        m_value = method(OdCmEntityColor::kByBlock);
    else if (colorIndex == OdCmEntityColor::kACIbyLayer)
        m_value = method(OdCmEntityColor::kByLayer);
    else if (colorIndex == OdCmEntityColor::kACInone)
        m_value = method(OdCmEntityColor::kNone);
    else if (colorIndex >= 1 && colorIndex <= 255)
        m_value = method(OdCmEntityColor::kByACI) | OdUInt32(colorIndex);
    else
        throw OdError(eInvalidInput);
}

void OdCmColor::setRGB(OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
    m_value = method(OdCmEntityColor::kByColor) | packRgb(r, g, b);
}

OdUInt8 OdCmColor::red() const
{
    // By-index colours are read through the palette and true colours from their own bits; every
    // other method reads as 0.
    const OdUInt32 rgb = isByACI() ? palette()[m_value & 0xFF] : (isByColor() ? m_value : 0);
    return static_cast<OdUInt8>((rgb >> 16) & 0xFF);
}

OdUInt8 OdCmColor::green() const
{
    const OdUInt32 rgb = isByACI() ? palette()[m_value & 0xFF] : (isByColor() ? m_value : 0);
    return static_cast<OdUInt8>((rgb >> 8) & 0xFF);
}

OdUInt8 OdCmColor::blue() const
{
    const OdUInt32 rgb = isByACI() ? palette()[m_value & 0xFF] : (isByColor() ? m_value : 0);
    return static_cast<OdUInt8>(rgb & 0xFF);
}

void OdCmColor::setColor(OdUInt32 packed)
{
    // Any method byte above kNone's value is refused. A by-index word with a low byte of 0, or
    // with any bit set in bits 8..23, is also refused. Nothing is stored before these checks pass.
    const OdUInt32 m = packed >> 24;
    if (m > OdCmEntityColor::kNone)
        throw OdError(eInvalidInput);
    if (m == OdCmEntityColor::kByACI && ((packed & 0xFF) == 0 || (packed & 0xFFFF00) != 0))
        throw OdError(eInvalidInput);
    m_value = packed;
}

OdString OdCmColor::colorNameForDisplay() const
{
    // Names for indices 1..7; slot 0 is never read, because the check below starts at 1.
    static const OdChar* const names[8] = {OD_T(""),      OD_T("red"),  OD_T("yellow"),  OD_T("green"),
                                           OD_T("cyan"),  OD_T("blue"), OD_T("magenta"), OD_T("white")};
    switch (colorMethod()) {
    case OdCmEntityColor::kByLayer: return OD_T("ByLayer");
    case OdCmEntityColor::kByBlock: return OD_T("ByBlock");
    case OdCmEntityColor::kForeground: return OD_T("Foreground");
    case OdCmEntityColor::kNone: return OD_T("None");
    case OdCmEntityColor::kByACI: {
        const int index = int(m_value & 0xFF);
        if (index >= 1 && index <= 7)
            return names[index];
        // Other indices read as, for example, "Color 42".
        return OdString::formatted(OD_T("Color %d"), index);
    }
    case OdCmEntityColor::kByColor: break;
    }
    // A true colour reads as decimal components, for example "255,128,0".
    return OdString::formatted(OD_T("%d,%d,%d"), int(red()), int(green()), int(blue()));
}

void OdCmTransparency::serializeIn(OdUInt32 value)
{
    // The top byte is the method and the low byte the alpha; bits 8..23 are ignored. A method
    // above kErrorValue throws before any field changes.
    const OdUInt32 m = value >> 24;
    if (m > kErrorValue)
        throw OdError(eInvalidInput);
    m_method = static_cast<transparencyMethod>(m);
    m_alpha = static_cast<OdUInt8>(value & 0xFF);
}
