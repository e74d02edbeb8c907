#include "OdUnitsFormatter.h"

#include "OdCmColor.h"
#include "OdError.h"
#include "OdGeTol.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>

DRX_DEFINE_ABSTRACT(OdUnitsFormatter, OdRxObject)
DRX_DEFINE_CONCRETE(OdDbUnitsFormatter, OdUnitsFormatter, OD_T(""))

namespace {

// The message is the text in double quotes, then "is not" and the description, for example "abc"
// is not a distance.
[[noreturn]] void refuse(const QString& text, const char* what)
{
    throw OdError(OdString(QStringLiteral("\"%1\" is not %2").arg(text, QLatin1String(what))), eInvalidInput);
}

// A plain decimal number (sign, digits, point, exponent), nothing else; the C
// locale, so "1,5" is never one and a half.
double parseDecimal(const QString& text, const char* what)
{
    // Accepts "5", "5.", ".5" and "-2.5e3"; rejects "1,5", "inf", "nan", "0x10" and an empty text,
    // so the C-locale conversion runs only on text of this shape.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    bool ok = false;
    const double value = number.match(trimmed).hasMatch() ? QLocale::c().toDouble(trimmed, &ok) : 0.0;
    // An exponent beyond the double range, such as "1e999", is refused here although it matches
    // the pattern.
    if (!ok || !std::isfinite(value))
        refuse(text, what);
    return value;
}

OdString formatDecimal(double value, int digits)
{
    // For example -0.00004 with 4 digits prints "-0.0000"; removing every -, 0 and . leaves
    // nothing, so the sign is dropped, while "-0.5" keeps it.
    QString text = QString::number(value, 'f', digits);
    // No "-0.0000" for a value that rounds to zero.
    if (text.startsWith(QLatin1Char('-')) && QString(text).remove(QRegularExpression(QStringLiteral("[-0.]"))).isEmpty())
        text.remove(0, 1);
    return OdString(text);
}

int clampedDigits(int digits)
{
    // Example: 20 becomes 16 and -1 becomes 0.
    return digits < 0 ? 0 : (digits > 16 ? 16 : digits);
}

} // namespace

void OdDbUnitsFormatter::setLinearPrecision(int digits)
{
    m_linearPrecision = clampedDigits(digits);
}

void OdDbUnitsFormatter::setAnglePrecision(int digits)
{
    m_anglePrecision = clampedDigits(digits);
}

OdString OdDbUnitsFormatter::formatLinear(double value) const
{
    return formatDecimal(value, m_linearPrecision);
}

double OdDbUnitsFormatter::unformatLinear(const OdString& text) const
{
    return parseDecimal(text.toQString(), "a distance");
}

OdString OdDbUnitsFormatter::formatAngle(double radians) const
{
    // With the default angle precision of 0, pi/4 shows as "45".
    return formatDecimal(radians * 180.0 / kOdGePi, m_anglePrecision);
}

double OdDbUnitsFormatter::unformatAngle(const OdString& text) const
{
    return parseDecimal(text.toQString(), "an angle") * kOdGePi / 180.0;
}

OdString OdDbUnitsFormatter::formatCmColor(const OdCmColor& color) const
{
    return color.colorNameForDisplay();
}

OdCmColor OdDbUnitsFormatter::unformatCmColor(const OdString& text) const
{
    const QString t = text.toQString().trimmed();
    const QString lower = t.toLower();
    if (lower == QLatin1String("bylayer"))
        return OdCmColor(OdCmEntityColor::kByLayer);
    if (lower == QLatin1String("byblock"))
        return OdCmColor(OdCmEntityColor::kByBlock);
    if (lower == QLatin1String("foreground"))
        return OdCmColor(OdCmEntityColor::kForeground);
    if (lower == QLatin1String("none"))
        return OdCmColor(OdCmEntityColor::kNone);

    // Names map to palette indices 1 to 7 in the order listed, so "blue" gives 5.
    static const char* const names[] = {"red", "yellow", "green", "cyan", "blue", "magenta", "white"};
    for (int i = 0; i < 7; ++i)
        if (lower == QLatin1String(names[i]))
            return OdCmColor::fromIndex(static_cast<OdInt16>(i + 1));

    // Matches "12", "color 12" and "color12"; four or more digits match neither this nor the
    // triple pattern and end in the final refuse.
    static const QRegularExpression index(QStringLiteral("^(color\\s*)?(\\d{1,3})$"));
    const QRegularExpressionMatch indexMatch = index.match(lower);
    if (indexMatch.hasMatch()) {
        const int value = indexMatch.captured(2).toInt();
        // Index 0 and anything from 256 up to 999 are refused.
        if (value < 1 || value > 255)
            refuse(t, "a palette colour (1 to 255)");
        return OdCmColor::fromIndex(static_cast<OdInt16>(value));
    }

    // Each channel is 0 to 255 and blanks may surround the commas, so "255, 128 ,0" is accepted; a
    // sign or a fourth channel matches nothing and ends in the final refuse.
    static const QRegularExpression rgb(QStringLiteral("^(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})$"));
    const QRegularExpressionMatch rgbMatch = rgb.match(lower);
    if (rgbMatch.hasMatch()) {
        int channel[3];
        for (int i = 0; i < 3; ++i) {
            channel[i] = rgbMatch.captured(i + 1).toInt();
            if (channel[i] > 255)
                refuse(t, "a true colour (each of red, green and blue 0 to 255)");
        }
        OdCmColor color;
        color.setRGB(static_cast<OdUInt8>(channel[0]), static_cast<OdUInt8>(channel[1]),
                     static_cast<OdUInt8>(channel[2]));
        return color;
    }
    refuse(t, "a colour");
}
