// Size texts, extensions and the file-type icons.

#include "AFileIconTable.h"
#include "FileIconExtensions.h"
#include "TestMain.h"
#include "Util/FileUtil.h"
#include "Util/StringUtil.h"

#include <QIcon>
#include <QImage>
#include <QSet>

using namespace Brevik::Pav::TRVStudio;

namespace {

// Every expected image is cut from this sprite sheet, so each lookup is checked pixel for pixel
// against the cell it should come from rather than against a stored copy.
const QString SheetPath = QStringLiteral(":/TRVStudio/Resources/Images/Main/fileIcons.png");

// Both sides of each QCOMPARE pass through here, so image equality turns on the pixels and not on
// whether a picture came from a file, an icon pixmap or a copy.
QImage normalised(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Loads the sheet anew on each call; where the rectangle runs past the sheet's edge, QImage::copy
// fills the outside pixels with zeros.
QImage sheetCrop(int x, int y, int w, int h)
{
    return normalised(QImage(SheetPath).copy(x, y, w, h));
}

// Scans row by row and stops at the first pixel whose alpha is not zero; an image with no pixels,
// or with only fully transparent ones, counts as empty.
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

// Renders the icon at the requested size; the comparison against a sheet crop only holds if the
// pixmap comes back at exactly that size.
QImage iconImage(const QIcon& icon, const QSize& size)
{
    return normalised(icon.pixmap(size).toImage());
}

} // namespace

class UtilTest : public QObject
{
    Q_OBJECT

private slots:
    // First, so that this lookup is the one that builds the table.
    void shareLinkIconIsItsCellWhenAskedFirst()
    {
        const QIcon& icon = AFileIconTable::getShareLinkIcon();
        QVERIFY(!icon.isNull());
        // The crop at (1700, 900) is the 32 x 32 small-icon slot of column 8, row 9, since 200 * 8
        // + 100 = 1700 and 100 * 9 = 900.
        QCOMPARE(iconImage(icon, QSize(32, 32)), sheetCrop(1700, 900, 32, 32));
        // A second call returns the very same object, so the table keeps one stored icon rather
        // than building one per lookup.
        QCOMPARE(&AFileIconTable::getShareLinkIcon(), &icon);
    }

    // Sizes below 1024 print as bytes; from each power of 1024 the next unit is used, up to G with
    // nothing beyond, so 5 TiB prints as 5120.00G. Only whole units of the next smaller size
    // count: 1054719 is 1 MiB plus 5 KiB plus 1023 B, and 1 + 5/1024 = 1.0049 gives 1.00M, where
    // counting the bytes too would give 1.0059, or 1.01M. 1048575 stays in K and rounds up to
    // 1024.00K.
    void formatFileSize_data()
    {
        QTest::addColumn<quint64>("size");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("expected");
        const QString none;
        // With an empty placeholder zero prints as 0B; the rows with a non-empty placeholder
        // expect "-" for zero, and a non-zero size ignores the placeholder.
        QTest::newRow("0") << quint64(0) << 2 << none << "0B";
        QTest::newRow("0 dash") << quint64(0) << 2 << "-" << "-";
        QTest::newRow("0 other placeholder") << quint64(0) << 2 << "x" << "-";
        QTest::newRow("1 dash") << quint64(1) << 2 << "-" << "1B";
        QTest::newRow("1023") << quint64(1023) << 2 << none << "1023B";
        QTest::newRow("1024") << quint64(1024) << 2 << none << "1.00K";
        QTest::newRow("1536") << quint64(1536) << 2 << none << "1.50K";
        // Zero decimals round 1.5 up, so 1536 gives 2K.
        QTest::newRow("1536 precision 0") << quint64(1536) << 0 << none << "2K";
        QTest::newRow("1048575") << quint64(1048575) << 2 << none << "1024.00K";
        QTest::newRow("1048576") << quint64(1048576) << 2 << none << "1.00M";
        QTest::newRow("1572864") << quint64(1572864) << 2 << none << "1.50M";
        QTest::newRow("1 MiB + 1023 drops the bytes") << quint64(1054719) << 2 << none << "1.00M";
        QTest::newRow("1073741824") << quint64(1073741824) << 2 << none << "1.00G";
        QTest::newRow("1 GiB + 1 MiB - 1 drops the kibibytes") << quint64(1080033279) << 2 << none << "1.00G";
        QTest::newRow("5 TiB") << (quint64(5) << 40) << 2 << none << "5120.00G";
        // 2^64 - 1 holds 2^34 - 1 whole GiB plus 1023 MiB, and 17179869183 + 1023/1024 rounds to
        // 17179869184.00 at two decimals.
        QTest::newRow("2^64 - 1") << ~quint64(0) << 2 << none << "17179869184.00G";
    }
    void formatFileSize()
    {
        QFETCH(quint64, size);
        QFETCH(int, precision);
        QFETCH(QString, placeholder);
        QFETCH(QString, expected);
        QCOMPARE(Util::StringUtil::formatFileSize(size, precision, placeholder), expected);
    }

    // The one-argument calls match the rows with precision 2 and no placeholder, so those are the
    // values the function falls back to.
    void formatFileSizeDefaults()
    {
        QCOMPARE(Util::StringUtil::formatFileSize(0), QStringLiteral("0B"));
        QCOMPARE(Util::StringUtil::formatFileSize(1536), QStringLiteral("1.50K"));
    }

    // The expected text is the part after the last dot, lower-cased; a name without a dot or
    // ending in one gives an empty string, and non-Latin names work the same way.
    void getExtentsion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper case") << "Report.DOCX" << "docx";
        QTest::newRow("no dot") << "noext" << "";
        QTest::newRow("two suffixes") << "archive.tar.gz" << "gz";
        QTest::newRow("trailing dot") << "dot." << "";
        QTest::newRow("chinese name") << "图纸.DWG" << "dwg";
    }
    void getExtentsion()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(Util::FileUtil::getExtentsion(name), expected);
    }

    // Each lookup gives the crops of the cell (column, row) of the sheet.
    void fileIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("isAppFolder");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::newRow("Report.DOCX") << "Report.DOCX" << false << false << 0 << 0;
        QTest::newRow("x.pdf") << "x.pdf" << false << false << 0 << 3;
        QTest::newRow("x.dwg") << "x.dwg" << false << false << 7 << 0;
        QTest::newRow("x.ifc") << "x.ifc" << false << false << 7 << 1;
        QTest::newRow("a.JAR") << "a.JAR" << false << false << 8 << 7;
        // A last suffix with no entry, no extension at all and a trailing dot all fall back to the
        // same cell (8, 8).
        QTest::newRow("archive.tar.gz") << "archive.tar.gz" << false << false << 8 << 8;
        QTest::newRow("noext") << "noext" << false << false << 8 << 8;
        QTest::newRow("dot.") << "dot." << false << false << 8 << 8;
        // For a folder the name's extension plays no part: plain folders take (8, 0), application
        // folders (8, 1).
        QTest::newRow("folder named plans.pdf") << "plans.pdf" << true << false << 8 << 0;
        QTest::newRow("application folder") << "plans.pdf" << true << true << 8 << 1;
        // Without isFolder the application flag changes nothing, so x.zip keeps the zip cell (8,
        // 5).
        QTest::newRow("app flag on a file is ignored") << "x.zip" << false << true << 8 << 5;
    }
    void fileIcons()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QFETCH(bool, isAppFolder);
        QFETCH(int, column);
        QFETCH(int, row);
        QIcon smallIcon;
        QIcon largeIcon;
        AFileIconTable::getFileIcons(name, isFolder, isAppFolder, smallIcon, largeIcon);
        // Each cell is 200 x 100 on the sheet, with the 96 x 72 large picture at its left edge and
        // the 32 x 32 small one 100 pixels to the right; for x.pdf, column 0 row 3, that is (0,
        // 300) and (100, 300).
        QCOMPARE(iconImage(largeIcon, QSize(96, 72)), sheetCrop(200 * column, 100 * row, 96, 72));
        QCOMPARE(iconImage(smallIcon, QSize(32, 32)), sheetCrop(200 * column + 100, 100 * row, 32, 32));
    }

    // The extension table: 94 distinct lower-case names, the family's 64 none of the
    // 30 named types, and no name leading to the unused cell, folders or "other".
    void extensionTable()
    {
        const QStringList named = {"doc", "docx", "ppt", "pptx", "xlsx", "xls", "pdf", "txt", "jpg", "jpeg",
                                   "png", "gif", "bmp", "tga", "psd", "nwd", "dxf", "dgn", "3ds", "dwf",
                                   "skp", "rvt", "dwg", "ifc", "html", "xml", "rar", "zip", "7z", "jar"};
        const auto& entries = FileIconExtensions::entries();
        // 94 names share 90 indexes (0 to 92 without three of them), so some cells are reached
        // through more than one extension.
        QCOMPARE(entries.size(), 94);
        QSet<QString> names;
        QSet<int> indexes;
        int family = 0;
        for (const auto& entry : entries) {
            QVERIFY2(!names.contains(entry.extension), qPrintable(entry.extension));
            names.insert(entry.extension);
            QCOMPARE(entry.extension, entry.extension.toLower());
            QVERIFY(!entry.extension.isEmpty() && !entry.extension.contains(QLatin1Char('.')));
            QVERIFY(entry.index >= 0 && entry.index <= 92);
            QVERIFY(entry.index != 20 && entry.index != 85 && entry.index != 86);
            indexes.insert(entry.index);
            if (!named.contains(entry.extension))
                ++family;
        }
        QCOMPARE(family, 64);
        QCOMPARE(indexes.size(), 93 - 3); // 0..92 without 20, 85 and 86
        // Every family name picks its own icon.
        for (const auto& entry : entries) {
            QIcon smallIcon;
            QIcon largeIcon;
            // The name is upper-cased to check that the lookup ignores case, and the f. prefix
            // gives the extension a dot to split on.
            AFileIconTable::getFileIcons(QStringLiteral("f.") + entry.extension.toUpper(), false, false, smallIcon,
                                         largeIcon);
            // cellCode packs a cell as column * 100 + row, so a code of 703 means column 7, row 3,
            // and a large crop at (1400, 300).
            const int code = FileIconExtensions::cellCode(entry.index);
            QCOMPARE(iconImage(largeIcon, QSize(96, 72)), sheetCrop(200 * (code / 100), 100 * (code % 100), 96, 72));
        }
    }

    // The sheet's geometry, and every used place holds its own picture.
    void sheetCellsAreDistinct()
    {
        const QImage sheet(SheetPath);
        // 1800 x 2100 is 9 columns of 200 by 21 rows of 100; column 3 uses all 21.
        QCOMPARE(sheet.size(), QSize(1800, 2100));
        QVERIFY(sheet.hasAlphaChannel());
        // Used rows per column, each run starting at row 0; they add up to 94, the count checked
        // below for both sizes.
        const int runs[9] = {5, 6, 7, 21, 18, 8, 11, 9, 9};
        QSet<QByteArray> large;
        QSet<QByteArray> small;
        for (int column = 0; column < 9; ++column) {
            for (int row = 0; row < runs[column]; ++row) {
                for (auto [set, rect] : {std::pair{&large, QRect(200 * column, 100 * row, 96, 72)},
                                         std::pair{&small, QRect(200 * column + 100, 100 * row, 32, 32)}}) {
                    const QImage crop = normalised(sheet.copy(rect));
                    QVERIFY2(hasInk(crop), qPrintable(QStringLiteral("cell %1,%2 is empty").arg(column).arg(row)));
                    // The raw pixel bytes serve as the set key; all crops of one size share a
                    // format and width, so equal bytes mean equal pictures.
                    const QByteArray bytes(reinterpret_cast<const char*>(crop.constBits()), int(crop.sizeInBytes()));
                    QVERIFY2(!set->contains(bytes), qPrintable(QStringLiteral("cell %1,%2").arg(column).arg(row)));
                    set->insert(bytes);
                }
            }
        }
        QCOMPARE(large.size(), 94);
        QCOMPARE(small.size(), 94);
        // Places the grid leaves unused stay empty.
        QCOMPARE(normalised(sheet.copy(0, 500, 200, 100)), sheetCrop(1700, 1500, 200, 100));
        QCOMPARE(qAlpha(sheet.pixel(50, 530)), 0);
    }
};

TRV_TEST_MAIN(UtilTest)
#include "tst_util.moc"
