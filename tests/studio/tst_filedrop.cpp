// The drop target: drags that carry file URLs are taken, others are refused, a drop
// hands the dropped data on.

#include "TestMain.h"

#include "Widgets/ZFileDropWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace Brevik::Pav::TRVStudio;

namespace {

// Hands a drag event straight to the widget: QApplication::notify reads a drop from the
// drag under way, and outside a real drag there is none.
void deliver(QWidget* widget, QEvent* event)
{
    static_cast<QObject*>(widget)->event(event);
}

} // namespace

class TestFileDrop : public QObject
{
    Q_OBJECT

private slots:
    void dragEnter_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("file urls") << QStringLiteral("text/uri-list")
                                   << QByteArray("file:///tmp/a.dwg\r\nfile:///tmp/b%20c.pdf\r\n") << true;
        QTest::newRow("plain text") << QStringLiteral("text/plain") << QByteArray("file:///tmp/a.dwg") << false;
        QTest::newRow("nothing") << QString() << QByteArray() << false;
    }

    void dragEnter()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        QFETCH(bool, accepted);

        ZFileDropWidget widget;
        QVERIFY(widget.acceptDrops());
        QMimeData data;
        if (!format.isEmpty())
            data.setData(format, payload);
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A handler that never decides leaves the event in the state the sender chose.
        event.setAccepted(!accepted);
        deliver(&widget, &event);
        QCOMPARE(event.isAccepted(), accepted);
        if (accepted)
            QCOMPARE(event.dropAction(), Qt::CopyAction);
    }

    void dropHandsOnTheData()
    {
        ZFileDropWidget widget;
        QList<const QMimeData*> dropped;
        connect(&widget, &ZFileDropWidget::filesDropped, this, [&dropped](const QMimeData* data) { dropped << data; });
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.dwg"))});
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(&widget, &event);
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.at(0), &data);
        QCOMPARE(dropped.at(0)->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.dwg"))});
    }
};

TRV_TEST_MAIN(TestFileDrop)
#include "tst_filedrop.moc"
