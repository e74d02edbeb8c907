/*
 * Lays out multi-line formatted text as positioned fragments. layoutMText works in three stages.
 * parse turns the contents into paragraphs of text, stack and tab items; it decodes caret codes
 * first, then backslash codes and braces, and each item carries the format in effect. breakLines
 * wraps each paragraph to the reference width using the measure callback. The last pass places the
 * lines from the attachment point, emitting text fragments plus line fragments for the bars and
 * slashes of stacks. Text and stack widths all come from the one callback, and measureMTextRun is
 * a callback built on odgiTextAdvance.
 */
#include "MTextLayout.h"

#include "GiText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Baseline to baseline, as a factor of the cap height, at spacing factor 1.
constexpr double kLineSpacing = 5.0 / 3.0;
// Stacked parts are set smaller, above and below the middle of the line.
constexpr double kStackScale = 0.7;

// A piece of a paragraph before it is broken into lines.
struct Item {
    // Text items hold decoded text, a stack holds its numerator in text, and a tab has no text and
    // a width set by its height.
    enum Kind { kText, kStack, kTab } kind = kText;
    QString text;
    QString denominator; // stacks
    QChar stackType;     // '/', '#' or '^'
    // A copy of the format in effect when the item was made, so later codes do not change it.
    MTextFormat format;
};

struct Paragraph {
    std::vector<Item> items;
};

QString decodeCaret(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('^') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('I')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (next == QLatin1Char('J') || next == QLatin1Char('M')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char(' ')) {
                out += QLatin1Char('^');
                ++i;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// Only the text of the pieces is kept, so %%u and %%o switch nothing here; underline and overline
// come only from the backslash codes.
QString decodePercent(const QString& text)
{
    QString out;
    for (const OdGiTextPiece& piece : odgiDecodeTextCodes(text))
        out += piece.text;
    return out;
}

// Reads a value up to ';' (the ';' is consumed); the end of the text ends it too.
QString readArgument(const QString& s, int& i)
{
    // Without a ';' the rest of the text is taken: '\H2.5' at the end reads '2.5' and moves i to
    // the end.
    const int end = s.indexOf(QLatin1Char(';'), i);
    QString value = s.mid(i, end < 0 ? -1 : end - i);
    i = end < 0 ? s.size() : end + 1;
    return value;
}

// A height or width value: "2.5" absolute (heights) or "0.8x" relative.
double scaledValue(const QString& argument, double current, bool absoluteIsFactor)
{
    // With absoluteIsFactor a bare number is already a factor: W0.8 and W0.8x both give a width
    // factor of 0.8, while H2.5 sets the height to 2.5 and H2x doubles the current height.
    QString value = argument.trimmed();
    bool relative = absoluteIsFactor;
    if (value.endsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        relative = true;
        value.chop(1);
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Unreadable, infinite, zero or negative values keep the current value.
    if (!ok || !std::isfinite(number) || number <= 0)
        return current;
    return relative ? (absoluteIsFactor ? number : current * number) : number;
}

void applyFont(const QString& argument, MTextFormat& format, const QString& fallbackFamily)
{
    // The argument has the form 'family|b1|i0|...'; only the b and i flags are read, and other
    // parts are ignored.
    const QStringList parts = argument.split(QLatin1Char('|'));
    QString family = parts.value(0).trimmed();
    OdGiTextStyle style;
    // Any name with a dot is treated as a file name, so odgiFontFamily maps TrueType files to
    // their base name and other files to the fallback; a name without a dot is taken as a
    // typeface.
    if (family.endsWith(QLatin1String(".shx"), Qt::CaseInsensitive))
        style.setFileName(family);
    else if (family.contains(QLatin1Char('.')))
        style.setFileName(family);
    else
        style.setFont(family, false, false);
    // An empty family keeps the base family of the text rather than the built-in default.
    format.family = family.isEmpty() ? fallbackFamily : odgiFontFamily(style, fallbackFamily);
    for (int k = 1; k < parts.size(); ++k) {
        const QString flag = parts.at(k).trimmed();
        // A flag is on only when it reads exactly 'b1' or 'i1'; 'b0' or a bare 'b' turns it off.
        if (flag.startsWith(QLatin1Char('b')))
            format.bold = flag.mid(1) == QLatin1String("1");
        else if (flag.startsWith(QLatin1Char('i')))
            format.italic = flag.mid(1) == QLatin1String("1");
    }
}

std::vector<Paragraph> parse(const MTextParameters& parameters)
{
    // Carets are decoded first, so ^J acts exactly like a real newline.
    const QString s = decodeCaret(parameters.contents);
    const QString fallbackFamily = parameters.base.family;
    std::vector<Paragraph> paragraphs(1);
    // Format stack: '{' pushes a copy of the top and '}' pops it. The base format at the bottom is
    // never popped, so an unmatched '}' is ignored.
    std::vector<MTextFormat> stack{parameters.base};
    QString pending;
    // Text gathers in pending and becomes an item only at a format change, a break, a tab, a stack
    // or the end. Its %% codes are decoded only at that point.
    const auto flush = [&]() {
        if (pending.isEmpty())
            return;
        Item item;
        item.text = decodePercent(pending);
        item.format = stack.back();
        paragraphs.back().items.push_back(std::move(item));
        pending.clear();
    };
    const auto newParagraph = [&]() {
        flush();
        paragraphs.emplace_back();
    };
    for (int i = 0; i < s.size();) {
        const QChar ch = s.at(i);
        if (ch == QLatin1Char('{')) {
            flush();
            // Flushing before the push or pop keeps pending text in the format it was typed in.
            stack.push_back(stack.back());
            ++i;
            continue;
        }
        if (ch == QLatin1Char('}')) {
            flush();
            if (stack.size() > 1)
                stack.pop_back();
            ++i;
            continue;
        }
        if (ch == QLatin1Char('\n')) {
            newParagraph();
            ++i;
            continue;
        }
        if (ch == QLatin1Char('\t')) {
            flush();
            Item tab;
            tab.kind = Item::kTab;
            tab.format = stack.back();
            paragraphs.back().items.push_back(tab);
            ++i;
            continue;
        }
        // A lone backslash at the very end is kept as text.
        if (ch != QLatin1Char('\\') || i + 1 >= s.size()) {
            pending += ch;
            ++i;
            continue;
        }
        const QChar code = s.at(i + 1);
        i += 2;
        // Format codes change the top of the stack, so they last until the enclosing '}'.
        MTextFormat& format = stack.back();
        switch (code.unicode()) {
        case 'P':
        case 'X':
        case 'N':
            newParagraph();
            break;
        case '~':
            // A non-breaking space, which words() does not break on.
            pending += QChar(0x00A0);
            break;
        case '\\':
        case '{':
        case '}':
            pending += code;
            break;
        // Each format code flushes first, so the text before it keeps the old format.
        case 'L': flush(); format.underline = true; break;
        case 'l': flush(); format.underline = false; break;
        case 'O': flush(); format.overline = true; break;
        case 'o': flush(); format.overline = false; break;
        case 'K': flush(); format.strikeOut = true; break;
        case 'k': flush(); format.strikeOut = false; break;
        case 'f':
        case 'F':
            flush();
            applyFont(readArgument(s, i), format, fallbackFamily);
            break;
        case 'H':
            flush();
            format.height = scaledValue(readArgument(s, i), format.height, false);
            break;
        case 'W':
            flush();
            format.widthFactor = scaledValue(readArgument(s, i), format.widthFactor, true);
            break;
        case 'T':
            flush();
            // Tracking is a factor clamped to 0.75..4, so T0.5 gives 0.75.
            format.tracking = std::clamp(scaledValue(readArgument(s, i), format.tracking, true), 0.75, 4.0);
            break;
        case 'Q': {
            flush();
            bool ok = false;
            const double degrees = readArgument(s, i).toDouble(&ok);
            if (ok && std::isfinite(degrees))
                format.oblique = std::clamp(degrees, -85.0, 85.0) * kPi / 180.0;
            break;
        }
        case 'C': {
            flush();
            bool ok = false;
            const int index = readArgument(s, i).toInt(&ok);
            // Indexes 1 to 255 set an indexed colour, 0 and 256 reset the colour, and any other
            // value leaves it unchanged.
            if (ok && index >= 1 && index <= 255)
                format.color = OdCmColor::fromIndex(OdInt16(index));
            else if (ok && (index == 0 || index == 256))
                format.color.reset();
            break;
        }
        case 'c': {
            flush();
            bool ok = false;
            const unsigned value = readArgument(s, i).toUInt(&ok);
            // A value of 255 gives red 255, green 0 and blue 0.
            if (ok) {
                OdCmColor color;
                // Stored with red in the low byte.
                color.setRGB(OdUInt8(value & 0xFF), OdUInt8((value >> 8) & 0xFF), OdUInt8((value >> 16) & 0xFF));
                format.color = color;
            }
            break;
        }
        case 'A':
        // The argument is read past so that it does not end up as text; the code has no effect.
        case 'p':
            readArgument(s, i);
            break;
        case 'S': {
            flush();
            const QString argument = readArgument(s, i);
            int split = -1;
            QChar type = QLatin1Char('/');
            // The first unescaped '/', '#' or '^' splits the numerator from the denominator and
            // sets the type: '1/2' is stacked with a bar, '1#2' diagonally, and '1^2' stacked
            // without a bar. With none, the whole argument is the numerator and the type stays
            // '/'.
            for (int k = 0; k < argument.size(); ++k) {
                const QChar c = argument.at(k);
                if ((c == QLatin1Char('/') || c == QLatin1Char('#') || c == QLatin1Char('^'))
                    && (k == 0 || argument.at(k - 1) != QLatin1Char('\\'))) {
                    split = k;
                    type = c;
                    break;
                }
            }
            Item item;
            item.kind = Item::kStack;
            item.format = format;
            item.stackType = type;
            QString numerator = split < 0 ? argument : argument.left(split);
            QString denominator = split < 0 ? QString() : argument.mid(split + 1);
            // Escape backslashes are removed only after the split, so '\/' stays in the numerator
            // as a plain slash.
            numerator.remove(QLatin1Char('\\'));
            denominator.remove(QLatin1Char('\\'));
            item.text = decodePercent(numerator);
            item.denominator = decodePercent(denominator);
            paragraphs.back().items.push_back(std::move(item));
            break;
        }
        default:
            // An unknown code: its letter stands as text.
            pending += QLatin1Char('\\');
            pending += code;
            break;
        }
    }
    // Picks up the text after the last code.
    flush();
    return paragraphs;
}

struct LineFragment {
    Item item;
    // The width found while breaking lines, reused at placement so that stacks centre their parts
    // within it.
    double width = 0.0;
};

struct Line {
    std::vector<LineFragment> fragments;
    double width = 0.0;
    double height = 0.0; // the tallest cap height on the line
};

// A tab is four times its height wide. A '#' stack sets its parts side by side with a half-height
// gap for the slash; other stacks are as wide as their wider part. Both parts are measured at 70%
// of the height.
double itemWidth(const Item& item, MTextMeasure measure)
{
    switch (item.kind) {
    case Item::kTab:
        return item.format.height * 4.0;
    case Item::kStack: {
        MTextFormat small = item.format;
        small.height *= kStackScale;
        if (item.stackType == QLatin1Char('#'))
            return measure(item.text, small) + measure(item.denominator, small) + small.height * 0.5;
        return std::max(measure(item.text, small), measure(item.denominator, small));
    }
    case Item::kText:
        break;
    }
    return measure(item.text, item.format);
}

bool breaksAnywhere(QChar c)
{
    // Ideographs and kana wrap between any two characters.
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF)
           || (u >= 0xFF00 && u <= 0xFFEF);
}

// Splits text into words with their trailing spaces, and ideographs one by one.
QStringList words(const QString& text)
{
    // Spaces stay with the word before them: 'ab  cd' gives 'ab  ' and 'cd'. Leading spaces form a
    // word of their own, and each ideograph is a word by itself.
    QStringList out;
    QString current;
    for (const QChar c : text) {
        if (breaksAnywhere(c)) {
            if (!current.isEmpty())
                out << current;
            out << QString(c);
            current.clear();
            continue;
        }
        if (c != QLatin1Char(' ') && !current.isEmpty() && current.endsWith(QLatin1Char(' ')))
        {
            out << current;
            current.clear();
        }
        current += c;
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

// Fills lines greedily. Tabs and stacks, and every item when there is no reference width, are
// never split; they start a new line only if they overflow a line that already holds something.
std::vector<Line> breakLines(const Paragraph& paragraph, double referenceWidth, const MTextFormat& base,
                             MTextMeasure measure)
{
    std::vector<Line> lines(1);
    const auto add = [&](const Item& item, double width) {
        Line& line = lines.back();
        line.fragments.push_back({item, width});
        line.width += width;
        line.height = std::max(line.height, item.format.height);
    };
    for (const Item& item : paragraph.items) {
        // A reference width of zero or less means no wrapping.
        if (item.kind != Item::kText || referenceWidth <= 0) {
            const double width = itemWidth(item, measure);
            if (referenceWidth > 0 && !lines.back().fragments.empty() && lines.back().width + width > referenceWidth)
                lines.emplace_back();
            add(item, width);
            continue;
        }
        // Words go on the line while they fit; a word wider than the whole width
        // gets a line of its own.
        QString run;
        double runWidth = 0.0;
        // Trailing spaces do not count when checking whether a word fits, but they do count in the
        // width once it is placed. With a width of 10 and a line at 6, the word 'abc ' still fits
        // if 'abc' measures 4.
        for (const QString& word : words(item.text)) {
            const double wordWidth = measure(word, item.format);
            QString trimmed = word;
            while (trimmed.endsWith(QLatin1Char(' ')))
                trimmed.chop(1);
            const double trimmedWidth = measure(trimmed, item.format);
            // The run gathered from this item so far becomes one fragment before the new line
            // starts. A first word on an empty line is placed even when it is too wide.
            if (lines.back().width + runWidth + trimmedWidth > referenceWidth
                && (!lines.back().fragments.empty() || !run.isEmpty())) {
                if (!run.isEmpty()) {
                    Item part = item;
                    part.text = run;
                    add(part, runWidth);
                }
                lines.emplace_back();
                run.clear();
                runWidth = 0.0;
            }
            run += word;
            runWidth += wordWidth;
        }
        // The rest of the item stays on the current line, where the next item may continue it.
        if (!run.isEmpty()) {
            Item part = item;
            part.text = run;
            add(part, runWidth);
        }
    }
    // A line without fragments, as from an empty paragraph, takes the base height so that it still
    // moves the baseline down.
    for (Line& line : lines)
        if (line.height <= 0)
            line.height = base.height;
    return lines;
}

} // namespace

// An advance of 5 cap heights at height 2, width factor 0.8 and tracking 1 gives 8.
double measureMTextRun(const QString& text, const MTextFormat& format)
{
    if (text.isEmpty())
        return 0.0;
    const double advance = odgiTextAdvance(text, format.family, format.bold, format.italic) * format.height * format.widthFactor;
    return advance * format.tracking;
}

std::vector<MTextFragment> layoutMText(const MTextParameters& parameters, MTextMeasure measure)
{
    std::vector<Line> lines;
    // Each paragraph is broken on its own and the lines are joined, so a paragraph always starts a
    // new line.
    for (const Paragraph& paragraph : parse(parameters)) {
        std::vector<Line> broken = breakLines(paragraph, parameters.referenceWidth, parameters.base, measure);
        lines.insert(lines.end(), broken.begin(), broken.end());
    }
    double widest = 0.0;
    for (const Line& line : lines)
        widest = std::max(widest, line.width);
    // With a reference width the box is that wide even when every line is shorter; otherwise it
    // fits the widest line.
    const double boxWidth = parameters.referenceWidth > 0 ? std::max(parameters.referenceWidth, 0.0) : widest;
    // Attachment 1 to 9 reads row by row: 5 is middle centre (column 1, row 1) and 9 is bottom
    // right.
    const int attachment = std::clamp(parameters.attachment, 1, 9);
    const int column = (attachment - 1) % 3; // 0 left, 1 centre, 2 right
    const int row = (attachment - 1) / 3;    // 0 top, 1 middle, 2 bottom
    const double spacing = parameters.lineSpacingFactor > 0 ? parameters.lineSpacingFactor : 1.0;

    // Baselines from the top of the box down.
    std::vector<double> baselines;
    double y = 0.0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // The first baseline sits one line height below the top. Each later one drops by its own
        // line's height times 5/3 times the spacing, so a tall line moves itself down rather than
        // the next one. Two lines of height 2 give baselines -2 and about -5.33.
        y -= k == 0 ? lines[k].height : lines[k].height * kLineSpacing * spacing;
        baselines.push_back(y);
    }
    // The box ends at the last baseline, so parts below it are not counted.
    const double boxHeight = lines.empty() ? 0.0 : -baselines.back();
    // Moves the box up so that the attachment row sits at y = 0: a middle row raises everything by
    // half the box height.
    const double shiftY = row == 0 ? 0.0 : row == 1 ? boxHeight / 2 : boxHeight;
    const double boxLeft = column == 0 ? 0.0 : column == 1 ? -boxWidth / 2 : -boxWidth;

    std::vector<MTextFragment> out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        // Each line is aligned inside the box by its own width.
        double x = boxLeft + (column == 0 ? 0.0 : column == 1 ? (boxWidth - line.width) / 2 : boxWidth - line.width);
        const double baseline = baselines[k] + shiftY;
        for (const LineFragment& fragment : line.fragments) {
            const Item& item = fragment.item;
            if (item.kind == Item::kText) {
                MTextFragment text;
                text.text = item.text;
                text.format = item.format;
                text.x = x;
                text.y = baseline;
                out.push_back(text);
            } else if (item.kind == Item::kStack) {
                MTextFormat small = item.format;
                small.height *= kStackScale;
                const double h = item.format.height;
                const double numeratorWidth = measure(item.text, small);
                const double denominatorWidth = measure(item.denominator, small);
                if (item.stackType == QLatin1Char('#')) {
                    // For '#' the raised numerator sits at the left, a slash runs from below the
                    // baseline to above the cap height, and the lowered denominator follows after
                    // the slash.
                    out.push_back({item.text, small, x, baseline + h * 0.4, 0, 0});
                    const double slashX = x + numeratorWidth;
                    MTextFragment slash;
                    slash.format = item.format;
                    slash.x = slashX;
                    slash.y = baseline - h * 0.1;
                    slash.x2 = slashX + small.height * 0.5;
                    slash.y2 = baseline + h * 1.1;
                    out.push_back(slash);
                    out.push_back({item.denominator, small, slashX + small.height * 0.5, baseline - h * 0.1, 0, 0});
                } else {
                    // Other stacks centre both parts on the fragment width, numerator above and
                    // denominator below; only '/' adds a bar between them at 0.45 of the height.
                    out.push_back({item.text, small, x + (fragment.width - numeratorWidth) / 2,
                                   baseline + h * 0.6, 0, 0});
                    out.push_back({item.denominator, small, x + (fragment.width - denominatorWidth) / 2,
                                   baseline - h * 0.4, 0, 0});
                    if (item.stackType == QLatin1Char('/')) {
                        MTextFragment bar;
                        bar.format = item.format;
                        bar.x = x;
                        bar.y = baseline + h * 0.45;
                        bar.x2 = x + fragment.width;
                        bar.y2 = bar.y;
                        out.push_back(bar);
                    }
                }
            }
            // A tab only moves x on by its width.
            x += fragment.width;
        }
    }
    // Empty pieces (a stack without a denominator) leave nothing behind.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const MTextFragment& f) { return f.text.isEmpty() && f.x == f.x2 && f.y == f.y2; }),
              out.end());
    // Bars and slashes have empty text but distinct end points, so the erase above keeps them.
    return out;
}
