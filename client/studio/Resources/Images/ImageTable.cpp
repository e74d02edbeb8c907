/*
 * Reads a text table of pictures and writes each one as an image file. runImageTable reads lines
 * and skips blanks and # comments. It parses each row with parseRow, renders it with drawRow and
 * saves it under the output folder. Errors are reported per line on stderr and counted, and
 * processing carries on with the next row. drawRow tries the caller's whole-picture function
 * first, then the caller's painter, then the shared paintPicture.
 */
#include "ImageTable.h"

#include "ImagePainter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// One parsed table row; line is kept only for error messages.
struct Row
{
    int line = 0;
    QString path;
    QSize size;
    QString picture;
    QColor ink;
};

// Fields are split on any run of whitespace, so a path cannot contain spaces. The size must be
// digits x digits with both parts positive; toInt gives 0 on overflow, so oversized numbers fail
// too. Paths containing ".." anywhere or starting with a slash are refused.
bool parseRow(const QString& text, int line, Row& row, QString& error)
{
    const QStringList fields = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (fields.size() < 3 || fields.size() > 4) {
        error = QStringLiteral("expected <path> <width>x<height> <picture> [<colour>]");
        return false;
    }
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(fields.at(1));
    if (!size.hasMatch() || size.captured(1).toInt() <= 0 || size.captured(2).toInt() <= 0) {
        error = QStringLiteral("bad size \"%1\"").arg(fields.at(1));
        return false;
    }
    if (fields.at(0).contains(QLatin1String("..")) || fields.at(0).startsWith(QLatin1Char('/'))) {
        error = QStringLiteral("path \"%1\" leaves the output folder").arg(fields.at(0));
        return false;
    }
    row.line = line;
    row.path = fields.at(0);
    row.size = QSize(size.captured(1).toInt(), size.captured(2).toInt());
    row.picture = fields.at(2);
    // Rows without a colour get the grey #999999.
    row.ink = fields.size() == 4 ? QColor(fields.at(3)) : QColor(QStringLiteral("#999999"));
    if (!row.ink.isValid()) {
        error = QStringLiteral("bad colour \"%1\"").arg(fields.at(3));
        return false;
    }
    return true;
}

// A non-null whole picture is returned as it is, and the caller checks its size afterwards.
// Otherwise a transparent, antialiased canvas of the row's size goes to own.paint and then to the
// shared painters; a null image means no painter knew the name.
QImage drawRow(const Row& row, const ImageTablePainters& own)
{
    if (own.whole) {
        const QImage whole = own.whole(row.picture);
        if (!whole.isNull())
            return whole;
    }
    QImage image(row.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (own.paint && own.paint(painter, row.size, row.picture, row.ink))
        return image;
    if (!paintPicture(painter, row.size, row.picture, row.ink))
        return QImage();
    return image;
}

} // namespace

int runImageTable(int argc, char* argv[], const ImageTablePainters& own)
{
    QGuiApplication app(argc, argv);
    // Exit code 2 means wrong usage, 1 means an unreadable table or any failed row, and 0 means
    // every row was written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <table> <output folder>\n", argv[0]);
        return 2;
    }
    const QString tablePath = QString::fromLocal8Bit(argv[1]);
    const QDir output(QString::fromLocal8Bit(argv[2]));
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s: cannot read\n", qPrintable(tablePath));
        return 1;
    }
    QTextStream in(&table);
    in.setCodec("UTF-8");
    int line = 0;
    int failures = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine().trimmed();
        // Counts every physical line, blank and comment lines included, so messages point at the
        // right table line.
        ++line;
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        Row row;
        QString error;
        if (!parseRow(text, line, row, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", qPrintable(tablePath), line, qPrintable(error));
            ++failures;
            continue;
        }
        const QImage image = drawRow(row, own);
        if (image.isNull()) {
            std::fprintf(stderr, "%s:%d: unknown picture \"%s\"\n", qPrintable(tablePath), line,
                         qPrintable(row.picture));
            ++failures;
            continue;
        }
        // Mainly catches whole pictures, whose size comes from their own maker rather than the
        // row.
        if (image.size() != row.size) {
            std::fprintf(stderr, "%s:%d: picture \"%s\" is %dx%d\n", qPrintable(tablePath), line,
                         qPrintable(row.picture), image.width(), image.height());
            ++failures;
            continue;
        }
        // Example: path "a/b" is written as "a/b.png", while "a/b.jpg" keeps its name and is
        // converted to RGB32 without alpha and saved at quality 95. mkpath creates the subfolders
        // first.
        const bool jpeg = row.path.endsWith(QLatin1String(".jpg"));
        const QString file = output.filePath(jpeg ? row.path : row.path + QStringLiteral(".png"));
        const QImage saved = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
        if (!QDir().mkpath(QFileInfo(file).path()) || !saved.save(file, jpeg ? "JPG" : "PNG", jpeg ? 95 : -1)) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(file));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
