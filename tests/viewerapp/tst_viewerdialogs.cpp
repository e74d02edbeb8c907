// The viewer's small dialogs, driven offscreen: the markup description, the snap
// settings, and the drawing thumbnail of the open dialog (read from the files
// themselves, fitted, and refused when malformed).

#include "NameDlg.h"
#include "OdRxSystemServices.h"
#include "PreviewDIB.h"
#include "SnapSettings.h"
#include "TestMain.h"
#include "dialogs/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(OdBinaryData)

namespace {

QString sampleDir()
{
    const QString configured = qEnvironmentVariable("SKETVON_SAMPLE_DIR");
    return configured.isEmpty() ? QStringLiteral(SKETVON_SAMPLE_DIR) : configured;
}

// Runs `drive` on the dialog once it is the active modal widget.
void whenModal(const std::function<void(QWidget*)>& drive)
{
    QTimer::singleShot(0, [drive]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            whenModal(drive);
            return;
        }
        drive(modal);
    });
}

QPushButton* buttonWithText(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QCheckBox* boxWithText(QWidget* dialog, const QString& text)
{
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
    const int stride = ((width * bits + 31) / 32) * 4;
    QByteArray data(40 + paletteEntries * 4 + stride * std::abs(height), '\0');
    auto* p = reinterpret_cast<uchar*>(data.data());
    qToLittleEndian<quint32>(40, p);
    qToLittleEndian<qint32>(width, p + 4);
    qToLittleEndian<qint32>(height, p + 8);
    qToLittleEndian<quint16>(1, p + 12);
    qToLittleEndian<quint16>(bits, p + 14);
    qToLittleEndian<quint32>(compression, p + 16);
    for (int i = 0; i < paletteEntries; ++i)
        p[40 + i * 4 + 1] = uchar(i); // green ramp
    for (int i = 40 + paletteEntries * 4; i < data.size(); ++i)
        p[i] = 0x80;
    data.chop(trim);
    OdBinaryData dib;
    for (char c : data)
        dib.append(static_cast<OdUInt8>(c));
    return dib;
}

} // namespace

class TestViewerDialogs : public QObject
{
    Q_OBJECT

    OdStaticRxObject<OdPlainSystemServices> m_system;

private slots:
    void initTestCase() { odInitialize(&m_system); }
    void cleanupTestCase() { odUninitialize(); }

    // Blanks are refused with the prompt and the dialog stays; a word in blanks comes
    // back alone; Cancel gives 2.
    void nameDialog()
    {
        Frame::MessageBoxRecorder boxes;
        CNameDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("输入说明"));
        bool stayedOpen = false;
        whenModal([&](QWidget* modal) {
            auto* edit = modal->findChild<QPlainTextEdit*>();
            edit->setPlainText(QStringLiteral("   \n\t "));
            buttonWithText(modal, QStringLiteral("确定"))->click();
            stayedOpen = modal->isVisible();
            edit->setPlainText(QStringLiteral("  word  "));
            buttonWithText(modal, QStringLiteral("确定"))->click();
        });
        QCOMPARE(dialog.runModal(), int(Frame::FrameDialog::ResultOk));
        QVERIFY(stayedOpen);
        QCOMPARE(int(boxes.boxes().size()), 1);
        QCOMPARE(boxes.boxes()[0].text, QStringLiteral("请输入批注说明"));
        QCOMPARE(dialog.GetName(), QStringLiteral("word"));

        CNameDlg cancelled;
        whenModal([](QWidget* modal) { buttonWithText(modal, QStringLiteral("取消"))->click(); });
        QCOMPARE(cancelled.runModal(), int(Frame::FrameDialog::ResultCancel));
        QCOMPARE(cancelled.GetName(), QString());
    }

    void snapSettings_data()
    {
        QTest::addColumn<uint>("modes");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("press");
        QTest::addColumn<uint>("result");
        const QStringList endIntersectNearest{"端点", "交点", "最近点"};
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
            for (const auto& kind : CSnapSettings::kinds()) {
                QCheckBox* box = boxWithText(modal, QString::fromUtf8(kind.text));
                if (box != nullptr && box->isChecked())
                    shown << box->text();
            }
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
        QCOMPARE(dialog.snapOn, 0);
        QCOMPARE(dialog.modes, 2u);
        whenModal([](QWidget* modal) {
            buttonWithText(modal, QStringLiteral("全选"))->click();
            buttonWithText(modal, QStringLiteral("取消"))->click();
        });
        QCOMPARE(dialog.runModal(), int(Frame::FrameDialog::ResultCancel));
        QCOMPARE(dialog.modes, 2u);
    }

    void fit_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("wide, shrunk") << QSize(400, 200) << QSize(100, 100) << QRect(0, 25, 100, 50);
        QTest::newRow("small, not enlarged") << QSize(50, 20) << QSize(100, 100) << QRect(25, 40, 50, 20);
        QTest::newRow("tall, shrunk") << QSize(200, 400) << QSize(100, 100) << QRect(25, 0, 50, 100);
        QTest::newRow("tall into a flat target") << QSize(200, 400) << QSize(100, 20) << QRect(45, 0, 10, 20);
        QTest::newRow("wide into a narrow target") << QSize(400, 200) << QSize(20, 100) << QRect(0, 45, 20, 10);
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
        QTest::newRow("8 bits, palette of 256") << makeDib(16, 8, 8, 256) << QSize(16, 8);
        QTest::newRow("24 bits") << makeDib(5, 3, 24, 0) << QSize(5, 3);
        QTest::newRow("1 bit") << makeDib(9, 2, 1, 2) << QSize(9, 2);
        QTest::newRow("top-down") << makeDib(4, -4, 32, 0) << QSize(4, 4);
        QTest::newRow("rows cut short") << makeDib(16, 8, 8, 256, 1) << QSize();
        QTest::newRow("palette missing") << makeDib(16, 1, 8, 0) << QSize();
        QTest::newRow("bit count 7") << makeDib(16, 8, 7, 0) << QSize();
        QTest::newRow("compressed") << makeDib(16, 8, 8, 256, 0, 1) << QSize();
        QTest::newRow("header only") << makeDib(16, 8, 24, 0, 16 * 8 * 3) << QSize();
        OdBinaryData huge = makeDib(1, 1, 24, 0);
        qToLittleEndian<qint32>(0x7fffffff, huge.asArrayPtr() + 4);
        QTest::newRow("width beyond the bytes") << huge << QSize();
        QTest::newRow("empty") << OdBinaryData() << QSize();
    }

    void bitmaps()
    {
        QFETCH(OdBinaryData, dib);
        QFETCH(QSize, size);
        const QImage image = CPreviewDIB::bitmapImage(dib);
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
        QCOMPARE(canvas == blank, !size.isValid());
    }

    // A WMF part alone draws nothing.
    void metafileDrawsNothing()
    {
        CPreviewDIB preview;
        preview.thumbnail().wmf.append(OdUInt8(1));
        QImage canvas(20, 20, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        const QImage before = canvas;
        QPainter painter(&canvas);
        preview.Draw(&painter, 0, 0, 20, 20);
        painter.end();
        QCOMPARE(canvas, before);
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
        const QString upper = dir.filePath(QStringLiteral("COPY.DWG"));
        QVERIFY(QFile::copy(dwg, upper));

        CPreviewDIB preview;
        preview.LoadFile(upper);
        QVERIFY(!preview.thumbnail().isEmpty());
        QVERIFY(!preview.thumbnail().bmp.isEmpty());
        QVERIFY(!CPreviewDIB::bitmapImage(preview.thumbnail().bmp).isNull());

        const QString dwf = dir.filePath(QStringLiteral("copy.dwf"));
        QVERIFY(QFile::copy(dwg, dwf));
        preview.LoadFile(dwf);
        QVERIFY(preview.thumbnail().isEmpty());

        preview.LoadFile(upper);
        preview.LoadFile(dir.filePath(QStringLiteral("missing.dwg")));
        QVERIFY(preview.thumbnail().isEmpty());
        preview.LoadFile(QString());
        QVERIFY(preview.thumbnail().isEmpty());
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
            OdStreamBufPtr stream = m_system.createFile(OdString(path), OdSys::kFileRead, OdSys::kShareDenyNo,
                                                         OdSys::kOpenExisting);
            OdThumbnailImage raw;
            if (odDbGetPreviewBitmap(stream.get(), &raw) == eOk && !raw.png.isEmpty())
                ++withPng;
            CPreviewDIB preview;
            preview.LoadFile(path);
            if (preview.thumbnail().bmp.isEmpty())
                continue;
            ++withBitmap;
            QVERIFY2(!CPreviewDIB::bitmapImage(preview.thumbnail().bmp).isNull(), qPrintable(path));
        }
        qInfo("%d sample drawings with a bitmap thumbnail, %d of them from a PNG", withBitmap, withPng);
        QVERIFY(withBitmap > 0);
        QVERIFY(withPng > 0);
    }
};

TRV_TEST_MAIN(TestViewerDialogs)
#include "tst_viewerdialogs.moc"
