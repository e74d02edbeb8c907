/*
 * Implements colour and transparency packing. The top byte of a colour's 32-bit value holds its
 * method; the low 24 bits hold a palette index in the low byte or red, green and blue bytes.
 * Palette lookups turn indices into RGB, and true colours map back to the nearest palette entry by
 * squared distance. Setters throw OdError(eInvalidInput) on values outside this encoding and leave
 * the old value in place.
 */
#include "OdCmColor.h"

#include "OdError.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// The standard 256-colour palette, 0xRRGGBB; index 0 (ByBlock) has no colour of its own.
const std::array<OdUInt32, 256>& palette()
{
    // Built on the first call as a function-local static and then shared read-only, indexed
    // directly by palette index.
    static const std::array<OdUInt32, 256> table = {
    0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF,
    0x808080, 0xC0C0C0, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F,
    0x4C0000, 0x4C2626, 0x260000, 0x261313, 0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752,
    0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713, 0xFF7F00, 0xFFBF7F,
    0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926, 0x261300, 0x261C13,
    0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226,
    0x261C00, 0x262113, 0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F,
    0x4C4C00, 0x4C4C26, 0x262600, 0x262613, 0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552,
    0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x1C2600, 0x212613, 0x7FFF00, 0xBFFF7F,
    0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C2613,
    0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26,
    0x092600, 0x172613, 0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F,
    0x004C00, 0x264C26, 0x002600, 0x132613, 0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567,
    0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x002609, 0x135817, 0x00FF7F, 0x7FFFBF,
    0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13581C,
    0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42,
    0x00261C, 0x135858, 0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F,
    0x004C4C, 0x264C4C, 0x002626, 0x135858, 0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5,
    0x005F7F, 0x3F6F7F, 0x00394C, 0x26427E, 0x001C26, 0x135858, 0x007FFF, 0x7FBFFF,
    0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26397E, 0x001326, 0x131C58,
    0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F7E,
    0x000926, 0x131758, 0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F,
    0x00004C, 0x26267E, 0x000026, 0x131358, 0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5,
    0x1F007F, 0x4F3F7F, 0x13004C, 0x2F267E, 0x090026, 0x171358, 0x7F00FF, 0xBF7FFF,
    0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39267E, 0x130026, 0x1C1358,
    0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C,
    0x1C0026, 0x581358, 0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F,
    0x4C004C, 0x4C264C, 0x260026, 0x581358, 0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291,
    0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0x26001C, 0x581358, 0xFF007F, 0xFF7FBF,
    0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639, 0x260013, 0x58131C,
    0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F,
    0x260009, 0x581317, 0x000000, 0x656565, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF,
    };
    return table;
}

// Moves a method into the top byte; e.g. kByColor (2) gives 0x02000000, which the setters then OR
// with an index or RGB.
OdUInt32 method(OdCmEntityColor::ColorMethod m)
{
    return OdUInt32(m) << 24;
}

} // namespace

OdUInt32 OdCmEntityColor::lookUpRGB(OdInt16 colorIndex)
{
    // Indices 0, 256, 257 and negative values all fall outside 1..255 and give 0.
    return colorIndex >= 1 && colorIndex <= 255 ? palette()[colorIndex] : 0;
}

void OdCmColor::setColorMethod(OdCmEntityColor::ColorMethod m)
{
    switch (m) {
    // Always starts at index 7 instead of keeping the low bits, which may hold RGB or 0, and 0 is
    // refused for palette colours by setColor.
    case OdCmEntityColor::kByACI: m_value = method(m) | 7; break;
    // Keeps the low 24 bits, so after a palette colour the old index shows up as the blue channel.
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
    // Only the low byte; setColor and setColorIndex keep it within 1..255.
    case OdCmEntityColor::kByACI: return static_cast<OdInt16>(m_value & 0xFF);
    case OdCmEntityColor::kByColor: break;
    }
    // The nearest palette colour of a true colour.
    const int r = red(), g = green(), b = blue();
    // The search starts at 1 so index 0 is never returned, and ties keep the lower index because
    // only a strictly smaller distance replaces best.
    int best = 1;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 1; i < 256; ++i) {
        const OdUInt32 rgb = palette()[i];
        // Channels are widened before subtracting so differences can be negative; e.g. channels
        // 200 and 210 differ by -10, adding 100 to the distance.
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
    // Special indices are tested first, so 0, 256 and 257 never reach the range test; 7 falls
    // through and is stored as a plain palette index, not as kForeground.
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
    // E.g. (255, 128, 0) packs to 0x02FF8000.
    m_value = method(OdCmEntityColor::kByColor) | (OdUInt32(r) << 16) | (OdUInt32(g) << 8) | OdUInt32(b);
}

OdUInt8 OdCmColor::red() const
{
    // Palette colours read their RGB from the table; ByLayer, ByBlock, foreground and none give 0
    // for every channel.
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
    const OdUInt32 m = packed >> 24;
    if (m > OdCmEntityColor::kNone)
        throw OdError(eInvalidInput);
    // A palette colour needs a nonzero low byte and zero middle bytes; e.g. 0x03000107 is refused
    // and 0x03000007 accepted.
    if (m == OdCmEntityColor::kByACI && ((packed & 0xFF) == 0 || (packed & 0xFFFF00) != 0))
        throw OdError(eInvalidInput);
    // True colours and colourless methods are stored as given, low bits included.
    m_value = packed;
}

OdString OdCmColor::colorNameForDisplay() const
{
    // Slot 0 is never read: only indices 1..7 reach this table.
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
        return OdString::formatted(OD_T("Color %d"), index);
    }
    case OdCmEntityColor::kByColor: break;
    }
    // E.g. 0x02FF8000 gives "255,128,0".
    return OdString::formatted(OD_T("%d,%d,%d"), int(red()), int(green()), int(blue()));
}

void OdCmTransparency::serializeIn(OdUInt32 value)
{
    const OdUInt32 m = value >> 24;
    // A method byte above 3 is refused; kErrorValue itself is accepted.
    if (m > kErrorValue)
        throw OdError(eInvalidInput);
    m_method = static_cast<transparencyMethod>(m);
    // The low byte becomes alpha even for ByLayer and ByBlock, where operator== ignores it.
    m_alpha = static_cast<OdUInt8>(value & 0xFF);
}
