/*
 * Gives the 256-entry colour-index palette for a background: two tables are built once, entries
 * 1..255 from the index-to-RGB lookup, with 0 and 7 set to black on a light background or white on
 * a dark one.
 */
#include "OdGiCommon.h"

#include "OdCmColor.h"

#include <array>

namespace {

ODCOLORREF toColorRef(OdUInt32 rgb)
{
    return ODRGB(OdUInt8((rgb >> 16) & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8(rgb & 0xFF));
}

std::array<ODCOLORREF, 256> makePalette(bool light)
{
    std::array<ODCOLORREF, 256> palette{};
    for (int i = 1; i < 256; ++i)
        palette[i] = toColorRef(OdCmEntityColor::lookUpRGB(OdInt16(i)));
    const ODCOLORREF foreground = light ? ODRGB(0, 0, 0) : ODRGB(255, 255, 255);
    palette[0] = foreground;
    palette[7] = foreground;
    return palette;
}

} // namespace

bool odcmIsLightBackground(ODCOLORREF background)
{
    // Perceived brightness, as the eye weighs the channels.
    const int luma = 299 * ODGETRED(background) + 587 * ODGETGREEN(background) + 114 * ODGETBLUE(background);
    // The weights sum to 1000, so a grey of level g gives 1000 × g: 128 gives 128000 and counts as
    // light, 127 gives exactly 127000 and counts as dark.
    return luma > 127 * 1000;
}

const ODCOLORREF* odcmAcadPalette(ODCOLORREF background)
{
    static const std::array<ODCOLORREF, 256> dark = makePalette(false);
    static const std::array<ODCOLORREF, 256> light = makePalette(true);
    return odcmIsLightBackground(background) ? light.data() : dark.data();
}
