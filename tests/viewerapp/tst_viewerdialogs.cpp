// The viewer's small dialogs, driven offscreen: the markup description, the snap
// settings, and the drawing thumbnail of the open dialog (read from the files
// themselves, fitted, and refused when malformed).

#include "NameDlg.h"
#include "OdRxSystemServices.h"
#include "PreviewDIB.h"
#include "SnapSettings.h"
#include "TestMain.h"
#include "WmfPicture.h"
#include "dialogs/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QSet>
#include <QElapsedTimer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <functional>

// Registers OdBinaryData with Qt's meta-type system so that bitmaps_data can use it as a column
// type and QFETCH can take it back out.
Q_DECLARE_METATYPE(OdBinaryData)

namespace {

// The sample folder comes from the SKETVON_SAMPLE_DIR environment variable when it is set and not
// empty; otherwise the build-time macro of the same name is used.
QString sampleDir()
{
    const QString configured = qEnvironmentVariable("SKETVON_SAMPLE_DIR");
    return configured.isEmpty() ? QStringLiteral(SKETVON_SAMPLE_DIR) : configured;
}

// Runs `drive` on the dialog once it is the active modal widget.
void whenModal(const std::function<void(QWidget*)>& drive)
{
    // A zero-delay single shot runs only once an event loop turns. The test calls runModal or
    // chooseFileToOpen right after this, and the dialog's own loop fires the timer.
    QTimer::singleShot(0, [drive]() {
        QWidget* modal = QApplication::activeModalWidget();
        // Until the dialog is showing there is no modal widget, so the check is queued again for
        // the next turn of the loop. If no dialog ever opens, it keeps requeuing itself.
        if (modal == nullptr) {
            whenModal(drive);
            return;
        }
        drive(modal);
    });
}

// A picture of the dialog when SKETVON_SCREENSHOT_DIR names a folder.
void screenshot(QWidget* widget, const QString& name)
{
    // Pictures are optional: with the variable unset or empty, nothing is created or saved.
    const QString dir = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QPushButton* buttonWithText(QWidget* dialog, const QString& text)
{
    // Looks for an exact text match, so the caller must give the translated label (for example
    // "确定"). Returns null when no button has that text, and the callers do not check for null.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QCheckBox* boxWithText(QWidget* dialog, const QString& text)
{
    // Same exact-text search as buttonWithText, but over the dialog's check boxes; returns null
    // when none matches.
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        if (box->text() == text)
            return box;
    }
    return nullptr;
}

// A bitmap part: header, palette and rows as the header says, then `trim` bytes cut.
OdBinaryData makeDib(qint32 width, qint32 height, quint16 bits, int paletteEntries, int trim = 0,
                     quint32 compression = 0)
{
    // Each row is padded to a whole number of 32-bit words. For example, 5 pixels at 24 bits give
    // (120 + 31) / 32 = 4 words, which is 16 bytes; 9 pixels at 1 bit give 1 word, which is 4
    // bytes.
    const int stride = ((width * bits + 31) / 32) * 4;
    // The size is the 40-byte header, plus 4 bytes per palette entry, plus one stride per row. The
    // absolute height is used because a negative height (top-down rows) still has the same number
    // of rows.
    QByteArray data(40 + paletteEntries * 4 + stride * std::abs(height), '\0');
    auto* p = reinterpret_cast<uchar*>(data.data());
    // The header fields are written little-endian at their fixed offsets: header size, width,
    // height, one plane, bits per pixel and compression. All other header bytes stay zero.
    qToLittleEndian<quint32>(40, p);
    qToLittleEndian<qint32>(width, p + 4);
    qToLittleEndian<qint32>(height, p + 8);
    qToLittleEndian<quint16>(1, p + 12);
    qToLittleEndian<quint16>(bits, p + 14);
    qToLittleEndian<quint32>(compression, p + 16);
    for (int i = 0; i < paletteEntries; ++i)
        p[40 + i * 4 + 1] = uchar(i); // green ramp
    // Every pixel byte is set to 0x80. With no palette, a 24-bit image therefore comes out as mid
    // grey, which bitmapBeforeMetafile expects at the centre of its canvas.
    for (int i = 40 + paletteEntries * 4; i < data.size(); ++i)
        p[i] = 0x80;
    // Cutting `trim` bytes from the end makes a part shorter than its header promises. For
    // example, "header only" trims 16 * 8 * 3 = 384 bytes, which is exactly 8 rows of (384 + 31) /
    // 32 * 4 = 48 bytes, so only the header and the palette remain.
    data.chop(trim);
    OdBinaryData dib;
    for (char c : data)
        dib.append(static_cast<OdUInt8>(c));
    return dib;
}

// --- Metafiles for the preview: records put together word by word -------------------

QByteArray littleWords(const QVector<int>& words)
{
    QByteArray bytes;
    // Each value is written as one 16-bit little-endian word. Only its low 16 bits are kept, so
    // -20 becomes 0xFFEC.
    for (int word : words) {
        bytes.append(char(word & 0xFF));
        bytes.append(char((word >> 8) & 0xFF));
    }
    return bytes;
}

// One record: its size in words, its function, the parameter words, then `tail` (a
// string, padded to whole words).
QByteArray wmfRecord(quint16 function, const QVector<int>& words, QByteArray tail = QByteArray())
{
    // The record is counted in whole words, so an odd-length tail gets one zero byte added.
    if (tail.size() % 2 != 0)
        tail.append('\0');
    const QByteArray params = littleWords(words) + tail;
    // The size counts the record's three header words (size low, size high, function) plus the
    // parameter words. For example, wmfSelect has one parameter, so the record is 4 words, which
    // is 8 bytes.
    const quint32 size = quint32(3 + params.size() / 2);
    return littleWords({int(size & 0xFFFF), int(size >> 16), function}) + params;
}

// Colours go into records as 0x00BBGGRR.
QVector<int> colourWords(QColor colour)
{
    // The first word holds red in the low byte and green in the high byte. The second word holds
    // blue with a zero high byte, which gives the 0x00BBGGRR layout.
    return {colour.red() | (colour.green() << 8), colour.blue()};
}

QByteArray wmfPen(QColor colour, int width, int style = 0)
{
    return wmfRecord(0x02FA, QVector<int>{style, width, 0} + colourWords(colour));
}

QByteArray wmfBrush(QColor colour, int style = 0, int hatch = 0)
{
    return wmfRecord(0x02FC, QVector<int>{style} + colourWords(colour) + QVector<int>{hatch});
}

QByteArray wmfFont(int height, const QByteArray& face)
{
    // The face name is written with its terminating zero. wmfRecord then pads it to whole words;
    // "Sans" plus the zero is 5 bytes, so it becomes 6.
    return wmfRecord(0x02FB, {height, 0, 0, 0, 400, 0, 0, 0, 0}, face + '\0');
}

QByteArray wmfSelect(int slot) { return wmfRecord(0x012D, {slot}); }
QByteArray wmfDelete(int slot) { return wmfRecord(0x01F0, {slot}); }

// A rectangle (0x041B) or an ellipse (0x0418) from (left, top) to (right, bottom).
QByteArray wmfBox(quint16 function, int left, int top, int right, int bottom)
{
    // The parameters are stored in reverse of the argument order: bottom, right, top, then left.
    return wmfRecord(function, {bottom, right, top, left});
}

QByteArray wmfPoints(quint16 function, const QVector<QPoint>& points)
{
    // A point count word comes first, followed by an x, y pair for each point.
    QVector<int> words{points.size()};
    for (const QPoint& point : points)
        words << point.x() << point.y();
    return wmfRecord(function, words);
}

QByteArray wmfText(int x, int y, const QByteArray& text)
{
    // The count word holds the text's own length, and the padding byte comes after the text. The y
    // and x positions follow the text, in that order.
    QByteArray padded = text;
    if (padded.size() % 2 != 0)
        padded.append('\0');
    return wmfRecord(0x0521, {text.size()}, padded + littleWords({y, x}));
}

// A closing record of three words: size 3 and function 0.
const QByteArray wmfEnd = littleWords({3, 0, 0});

// The records with the metafile header (and a placeable header with the bounding box
// `box` at 254 units per inch, so that the picture's size is the box's) and the closing
// record.
QByteArray metafile(const QByteArray& records, int objects, const QRect& box = QRect(0, 0, 200, 100),
                    bool placeable = true)
{
    const QByteArray body = records + wmfEnd;
    // The record count in the header includes the 9-word header itself. The placeable header is
    // not counted.
    const quint32 words = quint32(9 + body.size() / 2);
    QByteArray bytes;
    if (placeable) {
        // The placeable header is 11 words (22 bytes). Word 7 is the 254 units per inch, which
        // lies at bytes 14 and 15; damagedMetafiles zeroes those bytes. Because the default box of
        // 200 x 100 matches the rectangle the tests draw into, one metafile unit lands on one
        // pixel, offset by 10.
        bytes += littleWords({0xCDD7, 0x9AC6, 0, box.left(), box.top(), box.left() + box.width(),
                              box.top() + box.height(), 254, 0, 0, 0});
    }
    // The 9-word metafile header starts at byte 22 when a placeable header is present. Its size
    // field is at byte 28 and the object count is at byte 32. The damaged rows edit the type word
    // at 22 and the size field at 28.
    bytes += littleWords({1, 9, 0x0300, int(words & 0xFFFF), int(words >> 16), objects, 3, 0, 0});
    return bytes + body;
}

OdBinaryData binary(const QByteArray& bytes)
{
    OdBinaryData data;
    for (char c : bytes)
        data.append(static_cast<OdUInt8>(c));
    return data;
}

// A DWG file that holds nothing but its version and a preview section with one part
// of the kind given (2 bitmap, 3 metafile, 6 PNG).
bool writePreviewDwg(const QString& path, int kind, const QByteArray& part)
{
    static const unsigned char sentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                               0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
    const int section = 0x40;
    // The data offset is the section start, plus the 16-byte marker, plus a 4-byte size, a 1-byte
    // entry count and one 9-byte entry (kind, then a 4-byte start and a 4-byte length). That gives
    // 0x40 + 30 = 94 bytes before the part.
    const int data = section + 16 + 4 + 1 + 9;
    QByteArray bytes(data, '\0');
    std::memcpy(bytes.data(), "AC1018", 6);
    auto* p = reinterpret_cast<uchar*>(bytes.data());
    // The section's address is stored at byte 0x0D of the file, so the preview reader can find the
    // section at 0x40.
    qToLittleEndian<quint32>(quint32(section), p + 0x0D);
    std::memcpy(p + section, sentinel, sizeof sentinel);
    qToLittleEndian<quint32>(quint32(1 + 9 + part.size()), p + section + 16);
    p[section + 20] = 1;
    p[section + 21] = uchar(kind);
    qToLittleEndian<quint32>(quint32(data), p + section + 22);
    qToLittleEndian<quint32>(quint32(part.size()), p + section + 26);
    QFile file(path);
    // Succeeds only when the file opens and every byte of the header and the part is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes + part) == bytes.size() + part.size();
}

// The sample metafile thumbnail: a blue box with a red border, a thick red line, a
// green ellipse and a black text.
QByteArray sampleMetafile()
{
    // Four objects are created in order: a blue brush, a red pen, a green brush and a font, which
    // fill slots 0 to 3. The object count passed at the end must match that number, or the reader
    // rejects the file, as "more objects than the table holds" shows.
    return metafile(wmfBrush(Qt::blue) + wmfPen(Qt::red, 4) + wmfSelect(0) + wmfSelect(1)
                        + wmfBox(0x041B, 10, 10, 90, 60) + wmfPoints(0x0325, {{110, 20}, {190, 20}})
                        + wmfBrush(Qt::green) + wmfSelect(2) + wmfBox(0x0418, 10, 70, 90, 95)
                        + wmfFont(-20, "Sans") + wmfSelect(3) + wmfRecord(0x0102, {1})
                        + wmfText(110, 60, "TS1 Tg"),
                    4);
}

// The metafile part drawn into (10, 10, 200, 100) of a white canvas of 220 x 120.
QImage drawnMetafile(const QByteArray& wmf)
{
    // The part is placed directly in the thumbnail's metafile slot, so the drawing code is tested
    // without reading any DWG file.
    CPreviewDIB preview;
    preview.thumbnail().wmf = binary(wmf);
    QImage canvas(220, 120, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    preview.Draw(&painter, 10, 10, 200, 100);
    return canvas;
}

int pixelsOf(const QImage& image, const QRect& area, const std::function<bool(QColor)>& kind)
{
    int count = 0;
    // Both bounds are inclusive because QRect's bottom() and right() name the last row and column.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += kind(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

} // namespace

class TestViewerDialogs : public QObject
{
    Q_OBJECT

    OdStaticRxObject<OdPlainSystemServices> m_system;

private slots:
    // The library is initialised once, with the plain system services kept as a member;
    // sampleThumbnails also opens its files through these services.
    void initTestCase() { odInitialize(&m_system); }
    void cleanupTestCase() { odUninitialize(); }

    // Blanks are refused with the prompt and the dialog stays; a word in blanks comes
    // back alone; Cancel gives 2.
    void nameDialog()
    {
        // Message boxes are collected by this recorder, so the refusal prompt can be counted and
        // its text checked afterwards.
        Frame::MessageBoxRecorder boxes;
        CNameDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("输入说明"));
        bool stayedOpen = false;
        // The whole exchange happens inside the dialog's own loop: a blank description is refused,
        // then a padded word is accepted. runModal returns only after the second OK.
        whenModal([&](QWidget* modal) {
            auto* edit = modal->findChild<QPlainTextEdit*>();
            edit->setPlainText(QStringLiteral("东立面窗洞尺寸待确认"));
            screenshot(modal, QStringLiteral("name-dialog"));
            edit->setPlainText(QStringLiteral("   \n\t "));
            buttonWithText(modal, QStringLiteral("确定"))->click();
            // Read right after the first click, to check that a blank description did not close
            // the dialog.
            stayedOpen = modal->isVisible();
            edit->setPlainText(QStringLiteral("  word  "));
            buttonWithText(modal, QStringLiteral("确定"))->click();
        });
        // The accepted description "  word  " comes back trimmed as "word". Exactly one prompt was
        // recorded, from the blank attempt.
        QCOMPARE(dialog.runModal(), int(Frame::FrameDialog::ResultOk));
        QVERIFY(stayedOpen);
        QCOMPARE(int(boxes.boxes().size()), 1);
        QCOMPARE(boxes.boxes()[0].text, QStringLiteral("请输入批注说明"));
        QCOMPARE(dialog.GetName(), QStringLiteral("word"));

        CNameDlg cancelled;
        whenModal([](QWidget* modal) { buttonWithText(modal, QStringLiteral("取消"))->click(); });
        QCOMPARE(cancelled.runModal(), int(Frame::FrameDialog::ResultCancel));
        // A cancelled dialog gives back an empty name.
        QCOMPARE(cancelled.GetName(), QString());
    }

    void snapSettings_data()
    {
        QTest::addColumn<uint>("modes");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("press");
        QTest::addColumn<uint>("result");
        const QStringList endIntersectNearest{"端点", "交点", "最近点"};
        // Each row gives the starting mode bits, the boxes expected to be ticked when the dialog
        // shows, an optional button to press before OK, and the bits expected afterwards. A bit
        // with no box (0x080 in the second row) does not survive a round trip.
        QTest::newRow("0x442 unchanged") << 0x442u << endIntersectNearest << QString() << 0x442u;
        QTest::newRow("insertion bit dropped") << (0x442u | 0x080u) << endIntersectNearest << QString() << 0x442u;
        QTest::newRow("全消") << 0x442u << endIntersectNearest << QStringLiteral("全消") << 0u;
        QTest::newRow("全选") << 0u << QStringList() << QStringLiteral("全选") << 0x77Eu;
    }

    void snapSettings()
    {
        QFETCH(uint, modes);
        QFETCH(QStringList, ticked);
        QFETCH(QString, press);
        QFETCH(uint, result);
        CSnapSettings dialog;
        dialog.snapOn = 1;
        dialog.modes = modes;
        QStringList shown;
        bool snapShown = false;
        whenModal([&](QWidget* modal) {
            snapShown = boxWithText(modal, QStringLiteral("允许捕捉"))->isChecked();
            // The ticked boxes are collected in the order of CSnapSettings::kinds(). The
            // comparison with `ticked` therefore also checks that order.
            for (const auto& kind : CSnapSettings::kinds()) {
                QCheckBox* box = boxWithText(modal, QString::fromUtf8(kind.text));
                if (box != nullptr && box->isChecked())
                    shown << box->text();
            }
            // Only the row with no button press takes a picture, so the dialog is captured as it
            // first opens.
            if (press.isEmpty())
                screenshot(modal, QStringLiteral("snap-settings"));
            if (!press.isEmpty())
                buttonWithText(modal, press)->click();
            buttonWithText(modal, QStringLiteral("确定"))->click();
        });
        QCOMPARE(dialog.runModal(), int(Frame::FrameDialog::ResultOk));
        QVERIFY(snapShown);
        QCOMPARE(shown, ticked);
        QCOMPARE(uint(dialog.modes), result);
        QCOMPARE(dialog.snapOn, 1); // the two buttons leave "允许捕捉" alone
    }

    void snapSettingsCancel()
    {
        CSnapSettings dialog;
        // A new dialog starts with snapping off and mode bits 2.
        QCOMPARE(dialog.snapOn, 0);
        QCOMPARE(dialog.modes, 2u);
        whenModal([](QWidget* modal) {
            buttonWithText(modal, QStringLiteral("全选"))->click();
            buttonWithText(modal, QStringLiteral("取消"))->click();
        });
        // The "全选" press is thrown away by Cancel, and the modes keep their value from before the
        // dialog opened.
        QCOMPARE(dialog.runModal(), int(Frame::FrameDialog::ResultCancel));
        QCOMPARE(dialog.modes, 2u);
    }

    void fit_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QRect>("fitted");
        // Each row gives an image size, a target size and the expected rectangle, scaled and
        // centred in the target. For example, 400 x 200 into 100 x 100 scales by a quarter to 100
        // x 50, and centring puts it at y = (100 - 50) / 2 = 25.
        QTest::newRow("wide, shrunk") << QSize(400, 200) << QSize(100, 100) << QRect(0, 25, 100, 50);
        // Scaling never goes above 1. The 50 x 20 image keeps its size and is only centred at
        // ((100 - 50) / 2, (100 - 20) / 2) = (25, 40).
        QTest::newRow("small, not enlarged") << QSize(50, 20) << QSize(100, 100) << QRect(25, 40, 50, 20);
        QTest::newRow("tall, shrunk") << QSize(200, 400) << QSize(100, 100) << QRect(25, 0, 50, 100);
        // Height limits this one: 20 / 400 scales 200 x 400 down to 10 x 20, which is centred at x
        // = (100 - 10) / 2 = 45.
        QTest::newRow("tall into a flat target") << QSize(200, 400) << QSize(100, 20) << QRect(45, 0, 10, 20);
        QTest::newRow("wide into a narrow target") << QSize(400, 200) << QSize(20, 100) << QRect(0, 45, 20, 10);
        // Any zero dimension, of the image or of the target, gives an empty rectangle.
        QTest::newRow("zero width") << QSize(0, 200) << QSize(100, 100) << QRect();
        QTest::newRow("zero height") << QSize(200, 0) << QSize(100, 100) << QRect();
        QTest::newRow("no target") << QSize(200, 100) << QSize(0, 0) << QRect();
    }

    void fit()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, target);
        QFETCH(QRect, fitted);
        QCOMPARE(CPreviewDIB::fit(image.width(), image.height(), target.width(), target.height()), fitted);
    }

    void bitmaps_data()
    {
        QTest::addColumn<OdBinaryData>("dib");
        QTest::addColumn<QSize>("size");
        // Rows with a size must decode to an image of that size. Rows with an invalid QSize must
        // be refused.
        QTest::newRow("8 bits, palette of 256") << makeDib(16, 8, 8, 256) << QSize(16, 8);
        QTest::newRow("24 bits") << makeDib(5, 3, 24, 0) << QSize(5, 3);
        QTest::newRow("1 bit") << makeDib(9, 2, 1, 2) << QSize(9, 2);
        QTest::newRow("top-down") << makeDib(4, -4, 32, 0) << QSize(4, 4);
        QTest::newRow("rows cut short") << makeDib(16, 8, 8, 256, 1) << QSize();
        // An 8-bit image with no palette entries is refused even though its rows are all there.
        QTest::newRow("palette missing") << makeDib(16, 1, 8, 0) << QSize();
        QTest::newRow("bit count 7") << makeDib(16, 8, 7, 0) << QSize();
        QTest::newRow("compressed") << makeDib(16, 8, 8, 256, 0, 1) << QSize();
        QTest::newRow("header only") << makeDib(16, 8, 24, 0, 16 * 8 * 3) << QSize();
        OdBinaryData huge = makeDib(1, 1, 24, 0);
        // Byte 4 of the header is the width field. Setting it to 0x7fffffff makes a single-pixel
        // file claim far more row bytes than it holds.
        qToLittleEndian<qint32>(0x7fffffff, huge.asArrayPtr() + 4);
        QTest::newRow("width beyond the bytes") << huge << QSize();
        QTest::newRow("empty") << OdBinaryData() << QSize();
    }

    void bitmaps()
    {
        QFETCH(OdBinaryData, dib);
        QFETCH(QSize, size);
        const QImage image = CPreviewDIB::bitmapImage(dib);
        // The two checks must agree: the image is null exactly when the row expects a refusal.
        QCOMPARE(image.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(image.size(), size);

        CPreviewDIB preview;
        preview.thumbnail().bmp = dib;
        QImage canvas(60, 60, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        preview.Draw(&painter, 5, 5, 50, 50);
        painter.end();
        QImage blank(60, 60, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        // A refused part must leave the canvas untouched. A valid one must change at least one
        // pixel inside the 50 x 50 rectangle at (5, 5).
        QCOMPARE(canvas == blank, !size.isValid());
    }

    // A metafile thumbnail in a drawing's preview section is read and played into the
    // fitted rectangle: each of its shapes shows in its own colour.
    void metafileThumbnail()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("metafile.dwg"));
        // Kind 3 places the sample metafile alone in the preview section.
        QVERIFY(writePreviewDwg(path, 3, sampleMetafile()));
        CPreviewDIB preview;
        preview.LoadFile(path);
        // A metafile part fills only the metafile slot: the bitmap stays empty, and the stored
        // bytes match the part's length.
        QVERIFY(preview.thumbnail().bmp.isEmpty());
        QCOMPARE(int(preview.thumbnail().wmf.size()), sampleMetafile().size());

        QImage canvas(220, 120, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        preview.Draw(&painter, 10, 10, 200, 100);
        painter.end();
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (!shots.isEmpty() && QDir().mkpath(shots))
            canvas.save(QDir(shots).filePath(QStringLiteral("metafile-thumbnail.png")));

        // The placeable box is 200 x 100 and is drawn at (10, 10), so a canvas pixel is the
        // metafile point plus 10. (60, 45) is (50, 35), inside the box from (10, 10) to (90, 60).
        // (20, 45) is on its 4-unit red border at x = 10.
        QCOMPARE(canvas.pixelColor(60, 45), QColor(Qt::blue));   // inside the box
        QCOMPARE(canvas.pixelColor(20, 45), QColor(Qt::red));    // its left border
        // (160, 30) is (150, 20) on the line from (110, 20) to (190, 20). (60, 92) is (50, 82),
        // near the middle of the ellipse from (10, 70) to (90, 95).
        QCOMPARE(canvas.pixelColor(160, 30), QColor(Qt::red));   // the line
        QCOMPARE(canvas.pixelColor(60, 92), QColor(Qt::green));  // the ellipse's middle
        QCOMPARE(canvas.pixelColor(5, 5), QColor(Qt::white));    // outside the rectangle
        // The text: dark pixels below and right of where it starts, none above it.
        const auto dark = [](QColor c) { return c.lightness() < 100; };
        // The text starts at (110, 60), which is canvas (120, 70). Its dark pixels must fall in
        // the 90 x 40 area below and to the right of that point. The band from y = 35 to 64 above
        // it must stay clear.
        QVERIFY(pixelsOf(canvas, QRect(120, 70, 90, 40), dark) > 30);
        QCOMPARE(pixelsOf(canvas, QRect(120, 35, 90, 30), dark), 0);
    }

    // Pixels of single drawing steps, in a rectangle (10, 10, 200, 100) on white.
    void metafileRecords_data()
    {
        QTest::addColumn<QByteArray>("wmf");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        // A blue brush created and selected into slot 0. The rows add shapes after it.
        const QByteArray blue = wmfBrush(Qt::blue) + wmfSelect(0);
        QTest::newRow("polygon") << metafile(blue + wmfPoints(0x0324, {{0, 0}, {100, 0}, {0, 100}}), 1) << QPoint(30, 30)
                                 << QColor(Qt::blue);
        // Two polygons of four points each: an outer square from 0 to 100 and an inner one from 25
        // to 75. Canvas (60, 60) is (50, 50), inside the inner square, and the row expects it to
        // stay white.
        const QByteArray twoSquares = littleWords({2, 4, 4, 0, 0, 100, 0, 100, 100, 0, 100, 25, 25, 75, 25, 75, 75, 25, 75});
        QTest::newRow("poly-polygon, inside") << metafile(blue + wmfRecord(0x0538, {}, twoSquares), 1) << QPoint(20, 20)
                                              << QColor(Qt::blue);
        QTest::newRow("poly-polygon, its hole") << metafile(blue + wmfRecord(0x0538, {}, twoSquares), 1)
                                                << QPoint(60, 60) << QColor(Qt::white);
        QTest::newRow("line from the current position")
            << metafile(wmfPen(Qt::red, 6) + wmfSelect(0) + wmfRecord(0x0214, {50, 20}) + wmfRecord(0x0213, {50, 180}), 1)
            << QPoint(150, 60) << QColor(Qt::red);
        QTest::newRow("ellipse") << metafile(blue + wmfBox(0x0418, 0, 0, 200, 100), 1) << QPoint(110, 60)
                                 << QColor(Qt::blue);
        // (13, 13) is (3, 3), inside the ellipse's bounding box but outside its curve.
        QTest::newRow("ellipse, its corner") << metafile(blue + wmfBox(0x0418, 0, 0, 200, 100), 1) << QPoint(13, 13)
                                             << QColor(Qt::white);
        // A window with its y axis up (no placeable header): the box at the top of the
        // window is at the top of the picture.
        const QByteArray upward = wmfRecord(0x020B, {100, 0}) + wmfRecord(0x020C, {-100, 200});
        QTest::newRow("y axis up, top") << metafile(upward + blue + wmfBox(0x041B, 0, 80, 200, 100), 1, QRect(), false)
                                        << QPoint(110, 15) << QColor(Qt::blue);
        QTest::newRow("y axis up, bottom") << metafile(upward + blue + wmfBox(0x041B, 0, 80, 200, 100), 1, QRect(), false)
                                           << QPoint(110, 105) << QColor(Qt::white);
        QTest::newRow("window origin moves the picture")
            << metafile(wmfRecord(0x020B, {0, 100}) + wmfRecord(0x020C, {100, 200}) + blue
                            + wmfBox(0x041B, 100, 0, 150, 50), 1)
            << QPoint(20, 20) << QColor(Qt::blue);
        QTest::newRow("records of other kinds passed over")
            << metafile(wmfRecord(0x0F43, {1, 2, 3, 4, 5, 6, 7}) + wmfRecord(0x001E, {}) + blue
                            + wmfBox(0x041B, 0, 0, 100, 100), 1)
            << QPoint(50, 50) << QColor(Qt::blue);
        QTest::newRow("a pattern brush takes its slot")
            << metafile(wmfRecord(0x01F9, {0, 0, 0, 0}) + wmfBrush(Qt::blue) + wmfSelect(1)
                            + wmfBox(0x041B, 0, 0, 100, 100), 2)
            << QPoint(50, 50) << QColor(Qt::blue);
        QTest::newRow("a deleted slot is taken again")
            << metafile(wmfBrush(Qt::red) + wmfDelete(0) + wmfBrush(Qt::blue) + wmfSelect(0)
                            + wmfBox(0x041B, 0, 0, 100, 100), 1)
            << QPoint(50, 50) << QColor(Qt::blue);
        QTest::newRow("a selected pen outlives its deletion")
            << metafile(wmfPen(Qt::red, 6) + wmfSelect(0) + wmfDelete(0) + wmfRecord(0x0214, {50, 20})
                            + wmfRecord(0x0213, {50, 180}), 1)
            << QPoint(150, 60) << QColor(Qt::red);
        QTest::newRow("hollow brush") << metafile(wmfBrush(Qt::blue, 1) + wmfSelect(0) + wmfBox(0x041B, 0, 0, 100, 100), 1)
                                      << QPoint(50, 50) << QColor(Qt::white);
        QTest::newRow("no pen") << metafile(wmfPen(Qt::red, 20, 5) + wmfSelect(0) + wmfRecord(0x0214, {50, 20})
                                                + wmfRecord(0x0213, {50, 180}), 1)
                                << QPoint(100, 60) << QColor(Qt::white);
        QTest::newRow("selecting an empty slot keeps the brush")
            << metafile(blue + wmfSelect(7) + wmfBox(0x041B, 0, 0, 100, 100), 1) << QPoint(50, 50) << QColor(Qt::blue);
        // Larger than the rectangle: shrunk to fit, the shape at the same place.
        QTest::newRow("shrunk") << metafile(blue + wmfBox(0x041B, 0, 0, 1000, 1000), 1, QRect(0, 0, 2000, 1000))
                                << QPoint(50, 50) << QColor(Qt::blue);
        QTest::newRow("shrunk, beyond the shape") << metafile(blue + wmfBox(0x041B, 0, 0, 1000, 1000), 1, QRect(0, 0, 2000, 1000))
                                                  << QPoint(150, 50) << QColor(Qt::white);
    }

    void metafileRecords()
    {
        QFETCH(QByteArray, wmf);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        // The row must first read as a valid picture. Only then is a single pixel of its drawing
        // checked against the expected colour.
        const WmfPicture picture = WmfPicture::read(reinterpret_cast<const uchar*>(wmf.constData()), std::size_t(wmf.size()));
        QVERIFY(!picture.isNull());
        QCOMPARE(drawnMetafile(wmf).pixelColor(at), colour);
    }

    // Damaged metafiles read as null and draw nothing.
    void damagedMetafiles_data()
    {
        QTest::addColumn<QByteArray>("wmf");
        const QByteArray box = wmfBrush(Qt::blue) + wmfSelect(0) + wmfBox(0x041B, 0, 0, 100, 100);
        // A valid single-brush metafile. Every damaged row is cut from it, edited from it, or
        // built with a bad record in front of it.
        const QByteArray sound = metafile(box, 1);
        QTest::newRow("one byte") << QByteArray(1, '\1');
        // 22 bytes is exactly the placeable header; 30 bytes stops inside the 9-word metafile
        // header that follows it.
        QTest::newRow("placeable header only") << sound.left(22);
        QTest::newRow("metafile header cut") << sound.left(30);
        for (int cut : {1, 2, 6, 10})
            QTest::newRow(qPrintable(QStringLiteral("last %1 bytes cut").arg(cut))) << sound.left(sound.size() - cut);
        QByteArray noEnd = sound;
        // The last 6 bytes are the 3-word closing record. The size field at byte 28 is then
        // rewritten to the shorter length, so that only the missing end record is wrong.
        noEnd.chop(6);
        qToLittleEndian<quint32>(quint32((noEnd.size() - 22) / 2), reinterpret_cast<uchar*>(noEnd.data()) + 28);
        QTest::newRow("no closing record") << noEnd;
        QByteArray wrongType = sound;
        wrongType[22] = 7;
        QTest::newRow("unknown metafile type") << wrongType;
        QByteArray longer = sound;
        // The size field is a count of words. Writing the total byte count there claims about
        // twice the data that is present.
        qToLittleEndian<quint32>(quint32(sound.size()), reinterpret_cast<uchar*>(longer.data()) + 28);
        QTest::newRow("size in the header beyond the data") << longer;
        QByteArray zeroPerInch = sound;
        zeroPerInch[14] = 0;
        zeroPerInch[15] = 0;
        QTest::newRow("no units per inch") << zeroPerInch;
        // Record sizes below the three header words, or far beyond the data, must be rejected.
        // Skipping over such records is not enough.
        QTest::newRow("record of no size") << metafile(littleWords({0, 0, 0x041B}) + box, 1);
        QTest::newRow("record of two words") << metafile(littleWords({2, 0, 0x041B}) + box, 1);
        QTest::newRow("record size beyond the end") << metafile(littleWords({0xFFFF, 0xFFFF, 0x041B}) + box, 1);
        // These records claim counts that their few parameter words cannot hold, so reading them
        // would run past the record.
        QTest::newRow("polyline of a huge count") << metafile(wmfRecord(0x0325, {0x7FFF, 1, 2, 3, 4}) + box, 1);
        QTest::newRow("polygon of a huge count") << metafile(wmfRecord(0x0324, {0xFFFF, 1, 2, 3, 4}) + box, 1);
        QTest::newRow("poly-polygon of huge counts")
            << metafile(wmfRecord(0x0538, {2, 0xFFFF, 0xFFFF, 1, 2, 3, 4}) + box, 1);
        QTest::newRow("poly-polygon of a huge polygon count") << metafile(wmfRecord(0x0538, {0xFFFF, 3}) + box, 1);
        QTest::newRow("text longer than its record") << metafile(wmfRecord(0x0521, {0x7FFF, 0x4141, 10, 10}) + box, 1);
        QTest::newRow("extended text longer than its record")
            << metafile(wmfRecord(0x0A32, {10, 10, 0x7FFF, 0, 0x4141}) + box, 1);
        QTest::newRow("rectangle cut") << metafile(wmfRecord(0x041B, {1, 2, 3}) + box, 1);
        QTest::newRow("pen cut") << metafile(wmfRecord(0x02FA, {0, 1}) + box, 1);
        QTest::newRow("font cut") << metafile(wmfRecord(0x02FB, {-20, 0, 0}) + box, 1);
        // The box adds one more brush, so two objects are created while the header allows only
        // one.
        QTest::newRow("more objects than the table holds") << metafile(wmfBrush(Qt::red) + box, 1);
    }

    void damagedMetafiles()
    {
        QFETCH(QByteArray, wmf);
        const WmfPicture picture = WmfPicture::read(reinterpret_cast<const uchar*>(wmf.constData()), std::size_t(wmf.size()));
        QVERIFY(picture.isNull());
        QImage blank(220, 120, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        // A part that reads as null must also draw nothing into the 200 x 100 rectangle: the
        // canvas must equal a blank white one.
        QCOMPARE(drawnMetafile(wmf), blank);
    }

    // A bitmap part comes first; the metafile beside it is not drawn over it.
    void bitmapBeforeMetafile()
    {
        CPreviewDIB preview;
        // A 24-bit bitmap of mid-grey pixels. At 16 x 8 it scales by 12.5 to fill the whole 200 x
        // 100 rectangle, so the metafile has nowhere left to show.
        preview.thumbnail().bmp = makeDib(16, 8, 24, 0);
        preview.thumbnail().wmf = binary(sampleMetafile());
        QImage canvas(220, 120, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        preview.Draw(&painter, 10, 10, 200, 100);
        painter.end();
        const auto isBlue = [](QColor c) { return c == QColor(Qt::blue); };
        // The sample metafile's blue box would leave blue pixels if it were drawn. None may
        // appear, and the centre pixel keeps the bitmap's 0x80 grey.
        QCOMPARE(pixelsOf(canvas, canvas.rect(), isBlue), 0);
        QCOMPARE(canvas.pixelColor(110, 60), QColor(0x80, 0x80, 0x80));
    }

    // Thumbnails straight from the sample files: upper-case ".DWG" loads, ".dwf" clears,
    // and no import program is started for it.
    void loadFile()
    {
        const QString dwg = sampleDir() + QStringLiteral("/2018/Dynblocks.dwg");
        if (!QFileInfo::exists(dwg))
            QSKIP("no sample drawings");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The copy is given an upper-case extension, to check that the extension test ignores
        // case.
        const QString upper = dir.filePath(QStringLiteral("COPY.DWG"));
        QVERIFY(QFile::copy(dwg, upper));

        CPreviewDIB preview;
        preview.LoadFile(upper);
        QVERIFY(!preview.thumbnail().isEmpty());
        QVERIFY(!preview.thumbnail().bmp.isEmpty());
        QVERIFY(!CPreviewDIB::bitmapImage(preview.thumbnail().bmp).isNull());

        const QString dwf = dir.filePath(QStringLiteral("copy.dwf"));
        QVERIFY(QFile::copy(dwg, dwf));
        // The same bytes under a ".dwf" name load no thumbnail, and they also clear the thumbnail
        // held from before.
        preview.LoadFile(dwf);
        QVERIFY(preview.thumbnail().isEmpty());

        // The DWG is loaded again first, so that the missing file and the empty path each start
        // from a loaded thumbnail and must clear it.
        preview.LoadFile(upper);
        preview.LoadFile(dir.filePath(QStringLiteral("missing.dwg")));
        QVERIFY(preview.thumbnail().isEmpty());
        preview.LoadFile(QString());
        QVERIFY(preview.thumbnail().isEmpty());
    }

    // The open dialog's preview follows the selected file: a drawing's thumbnail shows,
    // a bitmap one (a sample drawing's) or a metafile one (written here).
    void openDialogPreview_data()
    {
        QTest::addColumn<bool>("metafile");
        QTest::newRow("bitmap") << false;
        QTest::newRow("metafile") << true;
    }

    void openDialogPreview()
    {
        QFETCH(bool, metafile);
        const QString dwg = sampleDir() + QStringLiteral("/2018/Dynblocks.dwg");
        if (!metafile && !QFileInfo::exists(dwg))
            QSKIP("no sample drawings");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(metafile ? QStringLiteral("Metafile.dwg") : QStringLiteral("Dynblocks.dwg"));
        QVERIFY(metafile ? writePreviewDwg(copy, 3, sampleMetafile()) : QFile::copy(dwg, copy));
        // Each load call is recorded before it is passed on, so the test can confirm that the
        // dialog's preview asked for the selected file.
        struct Recording : CPreviewDIB {
            QStringList loaded;
            void load(const QString& path) override
            {
                loaded << path;
                CPreviewDIB::load(path);
            }
        } preview;
        bool drawn = false;
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // The dialog goes whatever the checks below find.
            struct Closer {
                QWidget* widget;
                // The dialog is rejected through a queued call from this destructor. A QVERIFY
                // that returns early from the lambda therefore still closes the dialog, and
                // chooseFileToOpen comes back.
                ~Closer() { QMetaObject::invokeMethod(widget, "reject", Qt::QueuedConnection); }
            } closer{modal};
            QVERIFY(dialog);
            dialog->setDirectory(dir.path());
            dialog->selectFile(copy);
            auto* area = dialog->findChild<QWidget*>(QStringLiteral("filePreview"));
            QVERIFY(area);
            dialog->resize(900, 480);
            // The list fills in the background; the selection it reports is what counts.
            emit dialog->currentChanged(copy);
            QVERIFY(preview.loaded.contains(copy));
            const QImage picture = area->grab().toImage();
            // Something besides the background and the frame: the thumbnail.
            QSet<QRgb> colours;
            // A 4-pixel border is skipped. More than two colours inside it (beyond the background
            // and the frame) counts as a drawn thumbnail.
            for (int y = 4; y < picture.height() - 4; ++y)
                for (int x = 4; x < picture.width() - 4; ++x)
                    colours.insert(picture.pixel(x, y));
            drawn = colours.size() > 2;
            screenshot(dialog, metafile ? QStringLiteral("open-dialog-preview-metafile") : QStringLiteral("open-dialog-preview"));
        });
        // The dialog is rejected, so no file is chosen and the result is empty. The preview object
        // keeps the thumbnail it loaded.
        QCOMPARE(Frame::chooseFileToOpen(nullptr, QStringLiteral("DWG files (*.dwg)|*.dwg||"), preview), QString());
        QVERIFY(drawn);
        QVERIFY(!preview.thumbnail().isEmpty());
    }

    // Every sample DWG and DXF: the thumbnail found is a bitmap that reads, or none.
    void sampleThumbnails()
    {
        if (!QFileInfo::exists(sampleDir()))
            QSKIP("no sample drawings");
        int withBitmap = 0;
        int withPng = 0;
        QDirIterator it(sampleDir(), {QStringLiteral("*.dwg"), QStringLiteral("*.dxf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Each file is opened through the library's own services, to count the files whose raw
            // preview holds a PNG part.
            OdStreamBufPtr stream = m_system.createFile(OdString(path), OdSys::kFileRead, OdSys::kShareDenyNo,
                                                         OdSys::kOpenExisting);
            OdThumbnailImage raw;
            if (odDbGetPreviewBitmap(stream.get(), &raw) == eOk && !raw.png.isEmpty())
                ++withPng;
            CPreviewDIB preview;
            preview.LoadFile(path);
            // Files without a bitmap thumbnail are passed over. Each one that has a bitmap must
            // decode, and a failure names the file.
            if (preview.thumbnail().bmp.isEmpty())
                continue;
            ++withBitmap;
            QVERIFY2(!CPreviewDIB::bitmapImage(preview.thumbnail().bmp).isNull(), qPrintable(path));
        }
        qInfo("%d sample drawings with a bitmap thumbnail, %d of them from a PNG", withBitmap, withPng);
        // The sample set must contain at least one bitmap thumbnail and at least one PNG preview,
        // so that both paths are exercised.
        QVERIFY(withBitmap > 0);
        QVERIFY(withPng > 0);
    }
};

TRV_TEST_MAIN(TestViewerDialogs)
#include "tst_viewerdialogs.moc"
