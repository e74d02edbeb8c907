/*
 * Writes a linetype table out as .lin text. Each record with dashes gives a header line and a
 * pattern line, accumulated in one QString. That string is encoded as UTF-8 and handed to the
 * stream in a single putBytes call. number formats every value, oneLine flattens names and
 * comments, and element formats a dash's text or shape part.
 */
#include "OdDbLinetypeFile.h"

#include "OdDbTables.h"
#include "OdStreamBuf.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace {

QString number(double value)
{
    // Plain decimals as the files have them ("0.5", "-0.25"); round trips exactly.
    QString text = QString::number(value, 'g', 17);
    // For 0.1, 17 digits give 0.10000000000000001 but 15 digits give 0.1, which parses back to the
    // same double, so 0.1 is written.
    const QString shorter = QString::number(value, 'g', 15);
    if (shorter.toDouble() == value)
        text = shorter;
    return text;
}

QString oneLine(QString text)
{
    // The pair is replaced before lone \r and \n, so a Windows break becomes one blank, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The text or shape element of a dash: ["text",style,...] or [number,file,...];
// empty when the dash has neither.
QString element(const OdDbLinetypeTableRecord& linetype, int index)
{
    const OdString text = linetype.textAt(index);
    const OdUInt16 shape = linetype.shapeNumberAt(index);
    if (text.isEmpty() && shape == 0)
        return QString();
    OdDbTextStyleTableRecordPtr style;
    if (!linetype.shapeStyleAt(index).isNull())
        style = OdDbTextStyleTableRecord::cast(linetype.shapeStyleAt(index).openObject());
    QStringList parts;
    if (!text.isEmpty()) {
        QString quoted = oneLine(text.toQString());
        // Double quotes inside the text become single quotes so they cannot close the quoted
        // string early.
        quoted.replace(QLatin1Char('"'), QLatin1Char('\''));
        parts << QLatin1Char('"') + quoted + QLatin1Char('"');
        parts << (style.isNull() ? QStringLiteral("STANDARD") : style->getName().toQString());
    } else {
        parts << QString::number(shape);
        parts << (style.isNull() ? QString() : style->fileName().toQString());
    }
    parts << QStringLiteral("S=") + number(linetype.shapeScaleAt(index));
    // The rotation is converted from radians to degrees: pi/2 is written as 90.
    parts << (linetype.shapeIsUcsOrientedAt(index) ? QStringLiteral("A=") : QStringLiteral("R="))
                 + number(linetype.shapeRotationAt(index) * 180.0 / 3.14159265358979323846);
    parts << QStringLiteral("X=") + number(linetype.shapeOffsetAt(index).x);
    parts << QStringLiteral("Y=") + number(linetype.shapeOffsetAt(index).y);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

void odDbSaveLineTypeFile(OdDbLinetypeTable& table, OdStreamBuf& stream)
{
    QString out;
    for (OdDbSymbolTableIteratorPtr it = table.newIterator(); !it->done(); it->step()) {
        OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::cast(it->getRecord());
        // Records that are not linetypes and linetypes with no dashes produce no lines.
        if (linetype.isNull() || linetype->numDashes() == 0)
            continue;
        out += QLatin1Char('*') + oneLine(linetype->getName().toQString()) + QLatin1Char(',')
            + oneLine(linetype->comments().toQString()) + QLatin1Char('\n');
        QStringList pattern{QStringLiteral("A")};
        for (int i = 0; i < linetype->numDashes(); ++i) {
            pattern << number(linetype->dashLengthAt(i));
            const QString extra = element(*linetype, i);
            if (!extra.isEmpty())
                pattern << extra;
        }
        out += pattern.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    const QByteArray bytes = out.toUtf8();
    // An empty table, or one holding only dashless linetypes, writes nothing to the stream.
    if (!bytes.isEmpty())
        stream.putBytes(bytes.constData(), static_cast<OdUInt32>(bytes.size()));
}
