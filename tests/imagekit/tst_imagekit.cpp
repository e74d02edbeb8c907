// The image kit: PNG and the screenshot's BMP decode to the right pixels, anything else
// fails cleanly, PNG encoding reads back, drawing stretches.

#include "CxImage.h"
#include "TestMain.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const QByteArray& data)
{
    return std::vector<std::uint8_t>(data.constBegin(), data.constEnd());
}

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The colour a test pixel of the generated pictures has.
QRgb patternAt(int x, int y)
{
    return qRgb((x * 7) & 0xFF, (y * 13) & 0xFF, (x + y) & 0xFF);
}

void put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

void put16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

// A BMP file laid out as the screenshot builds it: 14-byte file header, 40-byte info
// header, a 256-entry colour table for 8 bits, rows bottom-up padded to 4 bytes.
QByteArray screenshotBmp(int width, int height, int depth)
{
    // A colour table of 256 four-byte entries (1024 bytes) exists only at 8 bits; at 24 and 32
    // bits the pixel data follows the 54 header bytes directly.
    const int palette = depth == 8 ? 1024 : 0;
    // Rows are padded to a multiple of 4 bytes: 101 pixels at 24 bits is 2424 bits, (2424 + 31) /
    // 32 = 76 words, so 304 bytes per row.
    const int stride = (width * depth + 31) / 32 * 4;
    const int imageSize = stride * height;
    // 54 is the 14-byte file header plus the 40-byte info header; the zero fill leaves
    // compression, padding and the fourth byte of each table entry at 0.
    QByteArray b(54 + palette + imageSize, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // Offset 2 holds the total file size, offset 10 the start of the pixel data, 14 the info
    // header size, 18 and 22 width and height, 26 the plane count and 28 the bit depth.
    put32(b, 2, static_cast<quint32>(b.size()));
    put32(b, 10, static_cast<quint32>(54 + palette));
    put32(b, 14, 40);
    put32(b, 18, static_cast<quint32>(width));
    // A positive height means the rows are stored bottom-up, which the loop below follows.
    put32(b, 22, static_cast<quint32>(height));
    put16(b, 26, 1);
    put16(b, 28, static_cast<quint16>(depth));
    if (depth == 8) {
        for (int i = 0; i < 256; ++i) {   // entry i: blue i, green 255 - i, red i / 2
            b[54 + 4 * i] = static_cast<char>(i);
            b[54 + 4 * i + 1] = static_cast<char>(255 - i);
            b[54 + 4 * i + 2] = static_cast<char>(i / 2);
        }
    }
    for (int row = 0; row < height; ++row) {
        // File row 0 is the bottom picture row: for height 7 it carries y = 6.
        const int y = height - 1 - row;   // bottom-up
        char* line = b.data() + 54 + palette + row * stride;
        for (int x = 0; x < width; ++x) {
            const QRgb c = patternAt(x, y);
            if (depth == 8) {
                // At 8 bits each byte is an index into the table above, so expectedBmpPixel must
                // reproduce the table lookup to know the colour.
                line[x] = static_cast<char>((x + y) & 0xFF);
            } else {
                char* p = line + x * (depth / 8);
                p[0] = static_cast<char>(qBlue(c));
                p[1] = static_cast<char>(qGreen(c));
                p[2] = static_cast<char>(qRed(c));
                // The fourth byte of a 32-bit pixel is left at 0; the test ORs in full alpha
                // before comparing, so this byte does not affect the result.
                if (depth == 32)
                    p[3] = 0;
            }
        }
    }
    return b;
}

QRgb expectedBmpPixel(int x, int y, int depth)
{
    if (depth == 8) {
        const int i = (x + y) & 0xFF;
        // Table entry i stores blue i, green 255 - i and red i / 2, so index 10 gives qRgb(5, 245,
        // 10).
        return qRgb(i / 2, 255 - i, i);
    }
    return patternAt(x, y);
}

// A PNG whose header claims the given size (the pixel data is a stub).
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // A real 1x1 PNG is encoded first, then only its IHDR width and height are overwritten.
    QByteArray png = pngOf(QImage(1, 1, QImage::Format_RGB32));
    // IHDR data starts at 16: width, height; its CRC at 29 covers type and data.
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    const quint32 crc = [&png] {
        // This is the CRC-32 used by PNG: start with all ones, run each bit through the reflected
        // polynomial 0xEDB88320, and invert the result. The expression 0u - (c & 1u) is all ones
        // when the low bit is set and zero otherwise.
        quint32 c = 0xFFFFFFFFu;
        // The CRC covers bytes 12 to 28: the 4-byte chunk type and the 13 data bytes.
        for (int i = 12; i < 29; ++i) {
            c ^= static_cast<quint8>(png[i]);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    }();
    // Storing a valid CRC means the file passes the checksum, so only the claimed size can cause
    // it to be refused.
    qToBigEndian<quint32>(crc, png.data() + 29);
    return png;
}

} // namespace

class ImageKitTest : public QObject {
    Q_OBJECT

private slots:
    void decodesPng_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<uint>("type");
        QTest::newRow("1x1 as PNG") << 1 << 1 << uint(CxImage::TypePng);
        QTest::newRow("640x480 RGBA as PNG") << 640 << 480 << uint(CxImage::TypePng);
        QTest::newRow("640x480 RGBA detected") << 640 << 480 << uint(CxImage::TypeDetect);
    }

    void decodesPng()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(uint, type);
        QImage source(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                source.setPixel(x, y, (patternAt(x, y) & 0x00FFFFFF) | (quint32((x * 3) & 0xFF) << 24));
        const std::vector<std::uint8_t> png = bytesOf(pngOf(source));

        CxImage image;
        QVERIFY(image.Decode(png.data(), static_cast<std::uint32_t>(png.size()), type));
        QCOMPARE(image.GetWidth(), width);
        QCOMPARE(image.GetHeight(), height);
        // Converting to ARGB32 lets the pixels be compared whatever format the decoder produced.
        const QImage decoded = image.image().convertToFormat(QImage::Format_ARGB32);
        // For the 1x1 row all three points are (0, 0).
        for (const QPoint& p : {QPoint(0, 0), QPoint(width - 1, height - 1), QPoint(width / 2, height / 3)})
            QCOMPARE(decoded.pixel(p), source.pixel(p));
    }

    void decodesScreenshotBmp_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("pixelOffset");
        QTest::addColumn<int>("stride");
        // The expected offset and stride are given as fixed numbers so that the generator's own
        // layout is checked too. For 37 pixels at 8 bits the stride is (296 + 31) / 32 * 4 = 40,
        // and 54 + 1024 = 1078.
        QTest::newRow("24 bits, 101 wide") << 101 << 7 << 24 << 54 << 304;
        QTest::newRow("32 bits") << 33 << 5 << 32 << 54 << 132;
        QTest::newRow("8 bits with colour table") << 37 << 6 << 8 << 1078 << 40;
    }

    void decodesScreenshotBmp()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, depth);
        QFETCH(int, pixelOffset);
        QFETCH(int, stride);
        const QByteArray bmp = screenshotBmp(width, height, depth);
        QCOMPARE(qFromLittleEndian<quint32>(bmp.constData() + 10), quint32(pixelOffset));
        QCOMPARE(bmp.size(), pixelOffset + stride * height);

        CxImage image;
        const std::vector<std::uint8_t> bytes = bytesOf(bmp);
        QVERIFY(image.Decode(bytes.data(), static_cast<std::uint32_t>(bytes.size()), CxImage::TypeDetect));
        QCOMPARE(image.GetWidth(), width);
        QCOMPARE(image.GetHeight(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(image.image().pixel(x, y) | 0xFF000000u, expectedBmpPixel(x, y, depth));

        // And on to PNG, as a screenshot goes.
        std::vector<std::uint8_t> png;
        QVERIFY(image.Encode(png, CxImage::TypePng));
        CxImage back;
        QVERIFY(back.Decode(png.data(), static_cast<std::uint32_t>(png.size()), CxImage::TypePng));
        // Both images are brought to RGB32 so the round trip is judged on colour alone, not on the
        // stored format.
        QCOMPARE(back.image().convertToFormat(QImage::Format_RGB32), image.image().convertToFormat(QImage::Format_RGB32));
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint>("type");
        const QByteArray png = pngOf(QImage(40, 30, QImage::Format_RGB32));
        QByteArray badCrc = png;
        // Flipping bits in the first byte of the IHDR CRC makes the checksum wrong.
        badCrc[29] = static_cast<char>(badCrc[29] ^ 0x55);   // the header chunk's CRC
        QByteArray random(4096, '\0');
        // The fixed seed makes the random bytes the same on every run.
        QRandomGenerator generator(35);
        for (char& c : random)
            c = static_cast<char>(generator.bounded(256));
        const QByteArray bmp = screenshotBmp(20, 10, 24);
        QByteArray hugeBmp = bmp;
        // The header claims 100000x100000 pixels while the file still holds only 20x10 pixels of
        // data.
        put32(hugeBmp, 18, 100000);
        put32(hugeBmp, 22, 100000);

        QTest::newRow("type 4 on a BMP") << bmp << uint(CxImage::TypePng);
        QTest::newRow("unknown type on a PNG") << png << 7u;
        QTest::newRow("truncated PNG") << png.left(png.size() / 2) << uint(CxImage::TypePng);
        QTest::newRow("truncated BMP") << bmp.left(bmp.size() - 1) << uint(CxImage::TypeDetect);
        QTest::newRow("bad CRC") << badCrc << uint(CxImage::TypePng);
        QTest::newRow("empty") << QByteArray() << uint(CxImage::TypeDetect);
        QTest::newRow("random") << random << uint(CxImage::TypeDetect);
        QTest::newRow("PNG 100000x100000") << pngClaiming(100000, 100000) << uint(CxImage::TypeDetect);
        QTest::newRow("BMP 100000x100000") << hugeBmp << uint(CxImage::TypeDetect);
    }

    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(uint, type);
        CxImage image;
        const std::vector<std::uint8_t> data = bytesOf(bytes);
        QVERIFY(!image.Decode(data.data(), static_cast<std::uint32_t>(data.size()), type));
        QVERIFY(!image.IsValid());
        // The output vector is filled beforehand so the test can see that a failed Encode leaves
        // it as it was.
        std::vector<std::uint8_t> out{1, 2, 3};
        QVERIFY(!image.Encode(out, CxImage::TypePng));
        QCOMPARE(out.size(), size_t(3));   // untouched

        // A failed decode also drops the image an earlier one left.
        const std::vector<std::uint8_t> good = bytesOf(pngOf(QImage(2, 2, QImage::Format_RGB32)));
        // The same object is reused: it first holds a good image, then a failing decode must leave
        // it invalid.
        QVERIFY(image.Decode(good.data(), static_cast<std::uint32_t>(good.size()), CxImage::TypePng));
        QVERIFY(!image.Decode(data.data(), static_cast<std::uint32_t>(data.size()), type));
        QVERIFY(!image.IsValid());
    }

    void drawsStretched()
    {
        // The source is a red pixel beside a blue one, so stretching it puts a colour seam at the
        // middle of the target.
        QImage source(2, 1, QImage::Format_RGB32);
        source.setPixel(0, 0, qRgb(255, 0, 0));
        source.setPixel(1, 0, qRgb(0, 0, 255));
        const std::vector<std::uint8_t> png = bytesOf(pngOf(source));
        CxImage image;
        QVERIFY(image.Decode(png.data(), static_cast<std::uint32_t>(png.size()), CxImage::TypePng));

        QImage target(200, 100, QImage::Format_RGB32);
        target.fill(Qt::white);
        {
            QPainter painter(&target);
            image.Draw(painter, QRect(0, 0, 200, 100), true);
            // An undecoded image is drawn over the result; the corner checks below would fail if
            // it painted anything.
            CxImage().Draw(painter, QRect(0, 0, 200, 100), true);   // undecoded: nothing
        }
        // Pixels near the corners lie deep inside one source pixel each, so they keep its pure
        // colour even with smoothing.
        QCOMPARE(target.pixel(2, 2), qRgb(255, 0, 0));
        QCOMPARE(target.pixel(197, 97), qRgb(0, 0, 255));
        const QRgb middle = target.pixel(100, 50);
        QVERIFY(qRed(middle) > 0 && qBlue(middle) > 0);   // smoothed across the seam

        // A fresh target shows that an undecoded image leaves the background white when drawn on
        // its own.
        QImage untouched(200, 100, QImage::Format_RGB32);
        untouched.fill(Qt::white);
        {
            QPainter painter(&untouched);
            CxImage().Draw(painter, QRect(0, 0, 200, 100), true);
        }
        QCOMPARE(untouched.pixel(100, 50), qRgb(255, 255, 255));
    }
};

TRV_TEST_MAIN(ImageKitTest)
#include "tst_imagekit.moc"
