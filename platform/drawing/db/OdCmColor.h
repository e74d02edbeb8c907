#pragma once

// Colours, transparencies and lineweights of entities and layers. A colour is
// ByLayer, ByBlock, an index into the standard 256-colour palette, a true colour,
// the foreground colour or none; it packs into 32 bits.

#include "OdPlatform.h"
#include "OdString.h"

namespace OdCmEntityColor {
enum ColorMethod : OdUInt8 { kByLayer = 0, kByBlock = 1, kByColor = 2, kByACI = 3, kForeground = 4, kNone = 5 };
enum ACIcolorMethod : OdInt16 {
    kACIbyBlock = 0,
    kACIRed = 1,
    kACIYellow = 2,
    kACIGreen = 3,
    kACICyan = 4,
    kACIBlue = 5,
    kACIMagenta = 6,
    kACIforeground = 7,
    kACIbyLayer = 256,
    kACInone = 257
};
// Red, green and blue of a palette index (1..255); 0 for other indices.
OdUInt32 lookUpRGB(OdInt16 colorIndex);
} // namespace OdCmEntityColor

class OdCmColor {
public:
    OdCmColor() = default;
    explicit OdCmColor(OdCmEntityColor::ColorMethod method) { setColorMethod(method); }
    static OdCmColor fromIndex(OdInt16 colorIndex)
    {
        OdCmColor c;
        c.setColorIndex(colorIndex);
        return c;
    }

    OdCmEntityColor::ColorMethod colorMethod() const { return static_cast<OdCmEntityColor::ColorMethod>(m_value >> 24); }
    void setColorMethod(OdCmEntityColor::ColorMethod method);
    bool isByLayer() const { return colorMethod() == OdCmEntityColor::kByLayer; }
    bool isByBlock() const { return colorMethod() == OdCmEntityColor::kByBlock; }
    bool isByColor() const { return colorMethod() == OdCmEntityColor::kByColor; }
    bool isByACI() const { return colorMethod() == OdCmEntityColor::kByACI; }
    bool isForeground() const { return colorMethod() == OdCmEntityColor::kForeground; }
    bool isNone() const { return colorMethod() == OdCmEntityColor::kNone; }

    // The palette index: 256 for ByLayer, 0 for ByBlock, 7 for the foreground, 257
    // for none; a true colour gives the nearest palette index.
    OdInt16 colorIndex() const;
    // 0 gives ByBlock, 256 ByLayer, 257 none, 1..255 a palette colour; any other
    // value throws OdError(eInvalidInput).
    void setColorIndex(OdInt16 colorIndex);
    void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue);
    // Red, green and blue of the colour; a palette colour gives its palette value.
    OdUInt8 red() const;
    OdUInt8 green() const;
    OdUInt8 blue() const;
    // The packed value (method and colour), as filed.
    OdUInt32 color() const { return m_value; }
    void setColor(OdUInt32 packed);
    // "ByLayer", "ByBlock", "red" .. "white", "Color 9", "255,128,0", ...
    OdString colorNameForDisplay() const;

    bool operator==(const OdCmColor& other) const { return m_value == other.m_value; }
    bool operator!=(const OdCmColor& other) const { return m_value != other.m_value; }

private:
    OdUInt32 m_value = OdUInt32(OdCmEntityColor::kByLayer) << 24;
};

class OdCmTransparency {
public:
    enum transparencyMethod : OdUInt8 { kByLayer = 0, kByBlock = 1, kByAlpha = 2, kErrorValue = 3 };

    OdCmTransparency() = default;
    explicit OdCmTransparency(transparencyMethod method) : m_method(method) {}
    explicit OdCmTransparency(OdUInt8 alpha) : m_method(kByAlpha), m_alpha(alpha) {}

    transparencyMethod method() const { return m_method; }
    void setMethod(transparencyMethod method) { m_method = method; }
    OdUInt8 alpha() const { return m_alpha; }
    void setAlpha(OdUInt8 alpha)
    {
        m_method = kByAlpha;
        m_alpha = alpha;
    }
    double alphaPercent() const { return m_alpha / 255.0; }
    bool isByLayer() const { return m_method == kByLayer; }
    bool isByBlock() const { return m_method == kByBlock; }
    bool isByAlpha() const { return m_method == kByAlpha; }
    bool isClear() const { return isByAlpha() && m_alpha == 0; }
    bool isSolid() const { return isByAlpha() && m_alpha == 255; }
    OdUInt32 serializeOut() const { return (OdUInt32(m_method) << 24) | m_alpha; }
    void serializeIn(OdUInt32 value);

    bool operator==(const OdCmTransparency& other) const
    {
        return m_method == other.m_method && (m_method != kByAlpha || m_alpha == other.m_alpha);
    }
    bool operator!=(const OdCmTransparency& other) const { return !(*this == other); }

private:
    transparencyMethod m_method = kByLayer;
    OdUInt8 m_alpha = 255;
};

namespace OdDb {
enum LineWeight : OdInt16 {
    kLnWt000 = 0,
    kLnWt005 = 5,
    kLnWt009 = 9,
    kLnWt013 = 13,
    kLnWt015 = 15,
    kLnWt018 = 18,
    kLnWt020 = 20,
    kLnWt025 = 25,
    kLnWt030 = 30,
    kLnWt035 = 35,
    kLnWt040 = 40,
    kLnWt050 = 50,
    kLnWt053 = 53,
    kLnWt060 = 60,
    kLnWt070 = 70,
    kLnWt080 = 80,
    kLnWt090 = 90,
    kLnWt100 = 100,
    kLnWt106 = 106,
    kLnWt120 = 120,
    kLnWt140 = 140,
    kLnWt158 = 158,
    kLnWt200 = 200,
    kLnWt211 = 211,
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3
};
enum Visibility { kVisible = 0, kInvisible = 1 };
enum MeasurementValue { kEnglish = 0, kMetric = 1 };
} // namespace OdDb
