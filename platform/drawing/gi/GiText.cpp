/*
 * Maps text styles to Qt font families, rewrites the %% codes of single-line text into pieces with
 * underline and overline flags, and measures text widths in cap-height units. odgiDecodeTextCodes
 * calls odgiSymbolCharacter for codes 130 to 133, which checks the font for the symbol only when a
 * GUI application exists. odgiTextAdvance makes the same check before calling measuredAdvance;
 * without a GUI application no font metrics are built and the width is an estimate.
 * measuredAdvance keeps one cache of per-character advances for all callers, keyed by family plus
 * bold and italic and guarded by a mutex.
 */
#include "GiText.h"

#include "DisplayList.h"

#include <memory>
#include <mutex>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

namespace {

bool hasFonts()
{
    // Fonts are available only when the running instance is a QGuiApplication or a subclass; a
    // plain QCoreApplication, or no instance at all, gives false.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QString fileSuffix(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Lowercased so that 'FONT.TTF' matches 'ttf'; a name without a dot, or one ending in a dot,
    // gives an empty suffix.
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString baseName(const QString& name)
{
    // Keeps the part after the last forward slash or backslash, then drops the last extension:
    // 'dir\myfont.ttf' gives 'myfont'.
    QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? base : base.left(dot);
}

// Advances of single characters per font, in cap heights: texts are measured by
// the sum of their characters (kerning left aside), so that a drawing of many
// texts asks the font engine once per character and font.
struct FontMeasures {
    // Every cached advance is divided by this value, so advances are independent of point size.
    double capHeight = 1.0;
    QHash<QChar, double> advances;
};

double measuredAdvance(const QString& text, const QString& family, bool bold, bool italic)
{
    static std::mutex mutex;
    static QHash<QString, FontMeasures> cache;
    // The family followed by two flag characters, so family 'Sans' in bold but not italic becomes
    // 'Sans10'.
    const QString key = family + QLatin1Char(bold ? '1' : '0') + QLatin1Char(italic ? '1' : '0');
    // The lock covers the lookup, the insertion and every metric query, because the static cache
    // is shared by all callers and the reference taken below must stay valid while characters are
    // added.
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find(key);
    // Metrics are built lazily, only when the font is new or a character is missing from its
    // cache.
    std::unique_ptr<QFontMetricsF> metrics;
    OdGiTextRun run;
    run.family = family;
    run.bold = bold;
    run.italic = italic;
    if (found == cache.end()) {
        metrics = std::make_unique<QFontMetricsF>(odgiTextRunFont(run));
        FontMeasures measures;
        // A font that reports no cap height falls back to 70% of its ascent.
        measures.capHeight = metrics->capHeight() > 0 ? metrics->capHeight() : metrics->ascent() * 0.7;
        found = cache.insert(key, measures);
    }
    FontMeasures& measures = found.value();
    double advance = 0.0;
    for (const QChar ch : text) {
        auto known = measures.advances.constFind(ch);
        if (known == measures.advances.constEnd()) {
            if (!metrics)
                metrics = std::make_unique<QFontMetricsF>(odgiTextRunFont(run));
            // Stored already divided by the cap height: a character with an advance of 12 in a
            // font with a cap height of 8 is cached as 1.5.
            known = measures.advances.insert(ch, metrics->horizontalAdvance(ch) / measures.capHeight);
        }
        advance += known.value();
    }
    return advance;
}

} // namespace

QString odgiDefaultFontFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

QString odgiFontFamily(const OdGiTextStyle& style, const QString& configuredFamily)
{
    // The configured family replaces the default only when neither a typeface nor a TrueType file
    // is found below.
    const QString fallback = configuredFamily.isEmpty() ? odgiDefaultFontFamily() : configuredFamily;
    const QString typeface = style.typeface().toQString();
    // A style that names a typeface uses it unchanged, whatever its file name says.
    if (!typeface.isEmpty())
        return typeface;
    const QString file = style.fileName().toQString();
    const QString suffix = fileSuffix(file);
    // Only TrueType and OpenType files name a family: their file name without its extension, so
    // 'fonts/myfont.ttf' gives 'myfont'. Shape fonts and unknown files fall through to the
    // fallback.
    if (suffix == QLatin1String("ttf") || suffix == QLatin1String("ttc") || suffix == QLatin1String("otf"))
        return baseName(file);
    return fallback;
}

QChar odgiSymbolCharacter(int code, const QString& family)
{
    // The symbols of the old Chinese shape fonts sit in the private use area of the
    // fonts that carry them; elsewhere they show as the capital phi.
    const QChar wanted(char16_t(0xE530 + (code - 130)));
    // A null QChar tells the caller that the code has no symbol.
    if (code < 130 || code > 133)
        return QChar();
    // Without a GUI application no font can be asked, so the capital phi is used.
    if (hasFonts()) {
        const QFont font(family.isEmpty() ? odgiDefaultFontFamily() : family);
        if (QFontMetricsF(font).inFont(wanted))
            return wanted;
    }
    return QChar(char16_t(0x03A6));
}

std::vector<OdGiTextPiece> odgiDecodeTextCodes(const QString& text, const QString& family)
{
    // Starts with one empty piece so that text before any %%u or %%o has somewhere to go; an empty
    // input returns that single empty piece.
    std::vector<OdGiTextPiece> pieces(1);
    bool underline = false, overline = false;
    // Opens a new piece only when the current one has text, so two switches in a row just update
    // the empty piece. The new piece takes both current flags: '%%uA%%oB' gives 'A' underlined and
    // 'B' both underlined and overlined.
    const auto toggle = [&](bool& flag) {
        if (!pieces.back().text.isEmpty())
            pieces.push_back({});
        flag = !flag;
        pieces.back().underline = underline;
        pieces.back().overline = overline;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A '%' that is not followed by '%' and at least one more character is literal, so a '%%'
        // at the very end is copied as it is.
        if (ch != QLatin1Char('%') || i + 2 >= text.size() || text.at(i + 1) != QLatin1Char('%')) {
            pieces.back().text += ch;
            continue;
        }
        // Codes ignore case: %%C and %%c both give the diameter sign.
        const QChar code = text.at(i + 2).toLower();
        if (code == QLatin1Char('c')) {
            pieces.back().text += QChar(0x2300);
        } else if (code == QLatin1Char('d')) {
            pieces.back().text += QChar(0x00B0);
        } else if (code == QLatin1Char('p')) {
            pieces.back().text += QChar(0x00B1);
        } else if (code == QLatin1Char('%')) {
            pieces.back().text += QLatin1Char('%');
        } else if (code == QLatin1Char('u')) {
            toggle(underline);
        } else if (code == QLatin1Char('o')) {
            toggle(overline);
        } else if (code.isDigit()) {
            // Reads at most three digits: '%%1234' takes 123 and leaves '4' as text.
            int end = i + 2;
            while (end < text.size() && end < i + 5 && text.at(end).isDigit())
                ++end;
            // Values below 32 add nothing, so '%%10' disappears from the text.
            const int value = text.mid(i + 2, end - i - 2).toInt();
            // The old shape fonts kept their symbols at 127 (degree), 128
            // (plus-minus) and 129 (diameter).
            if (value == 127)
                pieces.back().text += QChar(0x00B0);
            else if (value == 128)
                pieces.back().text += QChar(0x00B1);
            else if (value == 129)
                pieces.back().text += QChar(0x2300);
            else if (value >= 130 && value <= 133)
                pieces.back().text += odgiSymbolCharacter(value, family);
            else if (value >= 32)
                pieces.back().text += QChar(value);
            // The loop's ++i then lands on the first character after the digits.
            i = end - 1;
            continue;
        } else {
            // Not a code: the characters stand as they are.
            pieces.back().text += ch;
            continue;
        }
        // Moves onto the code letter; the loop's ++i then steps past it.
        i += 2;
    }
    // Drops a trailing empty piece left by a final %%u or %%o, but keeps the only piece.
    if (pieces.size() > 1 && pieces.back().text.isEmpty())
        pieces.pop_back();
    return pieces;
}

double odgiTextAdvance(const QString& text, const QString& family, bool bold, bool italic)
{
    if (text.isEmpty())
        return 0.0;
    // Without fonts each character counts as 0.9 cap heights: 'ABC' is estimated at 2.7.
    if (!hasFonts())
        return 0.9 * text.size();
    return measuredAdvance(text, family, bold, italic);
}
