// Previews read straight from drawing files: a DWG's own preview section and a
// DXF's THUMBNAILIMAGE section, without reading the drawing.
// - every sample DWG of R13 and later gives the preview its import writes (the
//   import turns PNG previews into bitmaps as convPngToBmp does);
// - a DXF gives the preview its reader keeps;
// - files cut at every length inside the preview give an empty preview, and no
//   read goes past the stream's end.

#include "DrawingFixture.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdError.h"
#include "OdRxSystemServices.h"
#include "OdStreamBuf.h"
#include "OdThumbnailImage.h"

#include "TestMain.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace DrawingTest;

namespace {

const QString kDrawings = QStringLiteral(SKETVON_SAMPLE_DRAWINGS);

QByteArray bytesOf(const OdBinaryData& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.asArrayPtr()), static_cast<int>(data.size()));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stream over the first `length` bytes of the data that notes any read asked of
// it beyond them (the plain memory stream throws there too, after the fact).
class CutStream : public OdStreamBuf {
public:
    CutStream(const QByteArray& data, qint64 length) : m_data(data.left(static_cast<int>(length))) {}
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override
    {
        const qint64 base = from == OdDb::kSeekFromStart ? 0 : from == OdDb::kSeekFromCurrent ? m_pos : m_data.size();
        m_pos = base + offset;
        if (m_pos < 0 || m_pos > m_data.size())
            overrun = true;
        return static_cast<OdUInt64>(m_pos);
    }
    OdUInt64 tell() override { return static_cast<OdUInt64>(m_pos); }
    OdUInt64 length() override { return static_cast<OdUInt64>(m_data.size()); }
    bool isEof() override { return m_pos >= m_data.size(); }
    OdUInt8 getByte() override
    {
        OdUInt8 value = 0;
        getBytes(&value, 1);
        return value;
    }
    void getBytes(void* buffer, OdUInt32 count) override
    {
        if (m_pos < 0 || m_pos + qint64(count) > m_data.size()) {
            overrun = true;
            throw OdError(eUnexpectedEndOfFile);
        }
        std::memcpy(buffer, m_data.constData() + m_pos, count);
        m_pos += count;
    }
    void putByte(OdUInt8) override { throw OdError(eNotApplicable); }
    void putBytes(const void*, OdUInt32) override { throw OdError(eNotApplicable); }
    void truncate() override { throw OdError(eNotApplicable); }
    bool overrun = false;

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

OdResult previewOf(const QByteArray& data, qint64 length, OdThumbnailImage& image, bool* overrun = nullptr)
{
    OdStaticRxObject<CutStream> stream(data, length);
    const OdResult result = odDbGetPreviewBitmap(&stream, &image);
    if (overrun)
        *overrun = stream.overrun;
    return result;
}

QStringList sampleDwgs()
{
    QStringList files;
    QDirIterator it(kDrawings, {QStringLiteral("*.dwg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray version = file.read(6);
            if (version.startsWith("AC10") && version.mid(4, 2).toInt() >= 12)
                files << path;
        }
    }
    files.sort();
    return files;
}

// The end of the preview data: the furthest byte any part of the section reaches.
qint64 previewEnd(const QByteArray& dwg)
{
    const auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(dwg.constData() + at); };
    const qint64 address = u32(0x0D);
    const int count = static_cast<unsigned char>(dwg[static_cast<int>(address + 20)]);
    qint64 end = address + 21 + 9 * count;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = address + 21 + 9 * i;
        end = std::max(end, qint64(u32(entry + 1)) + u32(entry + 5));
    }
    return end;
}

// With TRV_PREVIEW_PICTURES set, each preview is saved there as a PNG to be
// looked at (the bitmap behind a file header, as Qt reads .bmp files).
void savePicture(const OdThumbnailImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("TRV_PREVIEW_PICTURES");
    if (folder.isEmpty() || image.bmp.size() < 40)
        return;
    const QByteArray dib = bytesOf(image.bmp);
    const quint32 bits = qFromLittleEndian<quint16>(dib.constData() + 14);
    quint32 colors = qFromLittleEndian<quint32>(dib.constData() + 32);
    if (colors == 0 && bits <= 8)
        colors = 1u << bits;
    QByteArray file("BM");
    QByteArray head(12, '\0');
    qToLittleEndian<quint32>(quint32(14 + dib.size()), head.data());
    qToLittleEndian<quint32>(quint32(14 + 40 + colors * 4), head.data() + 8);
    file += head + dib;
    QImage picture;
    if (picture.loadFromData(file, "BMP")) {
        QDir().mkpath(folder);
        picture.save(QDir(folder).filePath(QString(name).replace('/', '_') + QStringLiteral(".png")));
    }
}

} // namespace

class TstDrawingPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dwgPreviewsAsImported();
    void dxfPreview_data();
    void dxfPreview();
    void cutPreview_data();
    void cutPreview();
    void withoutPreview_data();
    void withoutPreview();
    void pngToBmp_data();
    void pngToBmp();

private:
    OdStaticRxObject<OdPlainSystemServices> m_system;
};

void TstDrawingPreview::initTestCase()
{
    odInitialize(&m_system);
    if (!QFileInfo::exists(kDrawings + QStringLiteral("/2013/Arc.dwg")))
        QSKIP("the sample drawings are missing (SKETVON_SAMPLE_DIR)");
}

// The import runs in parallel; each DWG's stream preview (its PNG turned into a
// bitmap) must equal what the import's DXF holds.
void TstDrawingPreview::dwgPreviewsAsImported()
{
    const QString importer = QStringLiteral(SKETVON_DWGIMPORT_DIR "/dwgimport.mjs");
    if (!QFileInfo::exists(importer))
        QSKIP("the import program is not built");
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QVERIFY2(!node.isEmpty(), "node is needed (scripts/setup)");
    const QStringList files = sampleDwgs();
    QVERIFY(files.size() >= 50);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    std::vector<int> exitCodes(static_cast<std::size_t>(files.size()), -1);
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < files.size(); i = next++) {
                QProcess process;
                process.start(node, {importer, files[i], out.filePath(QString::number(i) + QStringLiteral(".dxf"))});
                if (process.waitForFinished(900000) && process.exitStatus() == QProcess::NormalExit)
                    exitCodes[static_cast<std::size_t>(i)] = process.exitCode();
                else
                    process.kill();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    int withPreview = 0;
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QDir(kDrawings).relativeFilePath(files[i]);
        OdThumbnailImage image;
        const OdResult result = previewOf(readAll(files[i]), readAll(files[i]).size(), image);
        QVERIFY2(result == eOk || result == eNotApplicable, qPrintable(name));
        if (!image.png.isEmpty())
            image.convPngToBmp();
        if (exitCodes[static_cast<std::size_t>(i)] != 0)
            continue; // drawings the import refuses are the sample test's
        OdThumbnailImage imported;
        const QByteArray dxf = readAll(out.filePath(QString::number(i) + QStringLiteral(".dxf")));
        QCOMPARE(previewOf(dxf, dxf.size(), imported) == eInvalidInput, false);
        if (imported.bmp.isEmpty() && !image.bmp.isEmpty()) {
            savePicture(image, name);
            // The import's package gives up on some previews (2010/Leader.dwg's
            // 300 kB bitmap); ours must still be a bitmap.
            QVERIFY2(image.bmp.size() > 40 && qFromLittleEndian<quint32>(image.bmp.asArrayPtr()) == 40, qPrintable(name));
            continue;
        }
        QVERIFY2(bytesOf(image.bmp) == bytesOf(imported.bmp), qPrintable(name));
        if (!image.bmp.isEmpty())
            ++withPreview;
        savePicture(image, name);
    }
    QVERIFY(withPreview >= 40);
}

void TstDrawingPreview::dxfPreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("ASCII sample") << QStringLiteral("2000/PolyLine3D.dxf");
}

// The stream preview of a DXF is what the reader keeps, and survives our writer.
void TstDrawingPreview::dxfPreview()
{
    QFETCH(QString, file);
    const QByteArray data = readAll(kDrawings + QLatin1Char('/') + file);
    QVERIFY(!data.isEmpty());
    OdThumbnailImage image;
    QCOMPARE(previewOf(data, data.size(), image), eOk);
    QVERIFY(!image.bmp.isEmpty());
    QVERIFY(image.png.isEmpty());
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(data, OdString(file));
    OdDbDatabasePtr db = odDbReadDxf(&services(), stream);
    QCOMPARE(bytesOf(image.bmp), bytesOf(odDbGetPreviewBitmap(db)));

    OdStreamBufPtr written = OdMemoryStreamBuf::createObject();
    odDbWriteDxf(db, written);
    const QByteArray rewritten = static_cast<OdMemoryStreamBuf*>(written.get())->data();
    OdThumbnailImage again;
    QCOMPARE(previewOf(rewritten, rewritten.size(), again), eOk);
    QCOMPARE(bytesOf(again.bmp), bytesOf(image.bmp));
}

void TstDrawingPreview::cutPreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("R2013, PNG") << QStringLiteral("2013/Arc.dwg");
    QTest::newRow("R14, bitmap") << QStringLiteral("r14/Leader.dwg");
    QTest::newRow("DXF") << QString();
}

// Every length that ends inside the preview gives an empty image and touches
// nothing beyond the length; the whole preview gives it complete.
void TstDrawingPreview::cutPreview()
{
    QFETCH(QString, file);
    // A small DXF of its own: cutting a sample at every length would read it
    // thousands of times.
    const QByteArray data = file.isEmpty() ? QByteArray("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n"
                                                        "  0\nENDSEC\n  0\nSECTION\n  2\nTHUMBNAILIMAGE\n 90\n14\n"
                                                        "310\n28000000010000000100\n310\n00000000\n"
                                                        "  0\nENDSEC\n  0\nEOF\n")
                                           : readAll(kDrawings + QLatin1Char('/') + file);
    if (file.isEmpty())
        file = QStringLiteral("cut.dxf");
    QVERIFY(!data.isEmpty());
    OdThumbnailImage whole;
    QCOMPARE(previewOf(data, data.size(), whole), eOk);
    qint64 first = 0;
    qint64 end = 0;
    if (file.endsWith(QLatin1String(".dwg"))) {
        end = previewEnd(data);
    } else {
        // From the section's start to its end.
        first = data.indexOf("THUMBNAILIMAGE");
        end = data.indexOf("ENDSEC", static_cast<int>(first)) + 6;
        QVERIFY(first > 0 && end > first);
    }
    // Lengths before the section only every few bytes: they never reach it.
    for (qint64 length = 0; length < end; length += length < first ? 61 : 1) {
        OdThumbnailImage image;
        image.bmp.append(1); // emptied by the read
        bool overrun = true;
        const OdResult result = previewOf(data, length, image, &overrun);
        QVERIFY2(!overrun, qPrintable(QStringLiteral("length %1").arg(length)));
        QVERIFY2(result != eOk && image.isEmpty() && image.header.isEmpty(),
                 qPrintable(QStringLiteral("length %1").arg(length)));
    }
    OdThumbnailImage complete;
    QCOMPARE(previewOf(data, end + (file.endsWith(QLatin1String(".dxf")) ? 1 : 0), complete), eOk);
    QCOMPARE(bytesOf(complete.bmp), bytesOf(whole.bmp));
    QCOMPARE(bytesOf(complete.png), bytesOf(whole.png));
}

void TstDrawingPreview::withoutPreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("result");
    QTest::newRow("R11 DWG") << QStringLiteral("r11/entities-2d.dwg") << int(eNotApplicable);
    QTest::newRow("R2018, header part only") << QStringLiteral("2018/Line.dwg") << int(eNotApplicable);
    QTest::newRow("DXF without thumbnail") << QStringLiteral("2000/TS1.dxf") << int(eNotApplicable);
}

void TstDrawingPreview::withoutPreview()
{
    QFETCH(QString, file);
    QFETCH(int, result);
    const QByteArray data = readAll(kDrawings + QLatin1Char('/') + file);
    QVERIFY(!data.isEmpty());
    OdThumbnailImage image;
    QCOMPARE(int(previewOf(data, data.size(), image)), result);
    QVERIFY(image.isEmpty());
}

void TstDrawingPreview::pngToBmp_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("bitsPerPixel");
    QImage colour(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            colour.setPixel(x, y, qRgba(x * 50, y * 100, 7, x == 4 ? 0 : 128 + y * 60));
    }
    QTest::newRow("colour with alpha") << colour << 24;
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(90);
    grey.setPixel(1, 1, qRgb(200, 200, 200));
    QTest::newRow("grey") << grey << 8;
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            indexed.setPixel(x, y, static_cast<uint>((x + y) % 3));
    }
    QTest::newRow("palette") << indexed << 8;
}

// A PNG turned into a bitmap shows the same pixels (alpha laid over white).
void TstDrawingPreview::pngToBmp()
{
    QFETCH(QImage, picture);
    QFETCH(int, bitsPerPixel);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "PNG"));
    OdThumbnailImage image;
    image.png.resize(static_cast<OdUInt32>(png.size()));
    std::memcpy(image.png.asArrayPtr(), png.constData(), static_cast<std::size_t>(png.size()));
    QVERIFY(image.convPngToBmp());
    QCOMPARE(bytesOf(image.png), png);
    const QByteArray dib = bytesOf(image.bmp);
    QCOMPARE(qFromLittleEndian<qint32>(dib.constData() + 4), picture.width());
    QCOMPARE(qFromLittleEndian<qint32>(dib.constData() + 8), picture.height());
    QCOMPARE(int(qFromLittleEndian<quint16>(dib.constData() + 14)), bitsPerPixel);
    // The same bitmap with a file header in front, as Qt reads .bmp files.
    QByteArray file("BM");
    const quint32 colors = qFromLittleEndian<quint32>(dib.constData() + 32);
    QByteArray head(12, '\0');
    qToLittleEndian<quint32>(quint32(14 + dib.size()), head.data());
    qToLittleEndian<quint32>(quint32(14 + 40 + colors * 4), head.data() + 8);
    file += head + dib;
    QImage shown;
    QVERIFY(shown.loadFromData(file, "BMP"));
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = expected.pixel(x, y);
            const auto over = [&](int v) { return (v * qAlpha(p) + 255 * (255 - qAlpha(p)) + 127) / 255; };
            const QRgb want = qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p)));
            QCOMPARE(shown.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF);
        }
    }
}

TRV_TEST_MAIN(TstDrawingPreview)
#include "tst_drawingpreview.moc"
