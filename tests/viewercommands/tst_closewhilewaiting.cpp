// A command waiting at a prompt of a document that is not the active one, while the
// main window is closed or that document goes: the close is refused while any document
// is busy, and a document that goes anyway leaves its waiting command without an editor
// to reach (the sanitizer build shows any use of the freed one).

#include "DocumentManager.h"
#include "Editor/ExEditorObject.h"
#include "ExDbCommandContext.h"
#include "ExGlobal.h"
#include "MainFrm.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TestMain.h"
#include "ViewScript.h"
#include "dialogs/MessageBox.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using CommandsTest::ViewScript;

namespace {

CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

void activate(CSketvonDoc* document)
{
    frame()->activateChildFrame(document->GetView()->childFrame());
}

} // namespace

class TestCloseWhileWaiting : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_opened = 0;
    // Open throughout: the last document to go would end the program.
    QPointer<CSketvonDoc> m_keeper;

    // Two lines; each call writes its own file, so each is a document of its own.
    CSketvonDoc* openDrawing()
    {
        const QString path = m_dir.filePath(QStringLiteral("lines-%1.dxf").arg(++m_opened));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write("0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
                   "0\nLINE\n8\n0\n10\n0\n20\n20\n30\n0\n11\n10\n21\n20\n31\n0\n"
                   "0\nENDSEC\n0\nEOF\n");
        file.close();
        auto* document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        return document && document->GetView() ? document : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        QVERIFY(app().InitInstance());
        QVERIFY(frame());
        frame()->resize(1200, 900);
        frame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        m_keeper = openDrawing();
        QVERIFY(m_keeper);
    }

    void cleanupTestCase()
    {
        for (Frame::DocumentBase* document : app().documentManager().documents())
            document->onCloseDocument();
        QCOMPARE(app().ExitInstance(), 0);
    }

    // Document A waits at the command's first prompt, B is made active, then the main
    // window is closed ("frame") or A goes all the same ("document").
    void backgroundCommandOutlivesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("closing");
        QTest::newRow("SelectObject, frame") << "SelectObject" << "frame";
        QTest::newRow("MeasurePP, frame") << "MeasurePP" << "frame";
        QTest::newRow("SelectObject, document") << "SelectObject" << "document";
        QTest::newRow("MeasurePP, document") << "MeasurePP" << "document";
    }

    void backgroundCommandOutlivesNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, closing);
        QPointer<CSketvonDoc> a = openDrawing();
        QPointer<CSketvonDoc> b = openDrawing();
        QVERIFY(a && b);
        activate(a);
        QTRY_COMPARE_WITH_TIMEOUT(app().activeDocument(), static_cast<Frame::DocumentBase*>(a.data()), 60000);
        ExDbCommandContext* context = a->cmdCtx();
        QVERIFY(context->editorObject());
        QCOMPARE(context->reservedPointer(), static_cast<void*>(a->GetView()));

        Frame::MessageBoxRecorder boxes;
        bool reached = false;
        bool closed = true;
        bool busyWhileWaiting = false;
        Frame::DocumentBase* activeAtClose = nullptr;
        // What the context still held right after A went.
        bool lookedAfterClose = false;
        OdExEditorObject* editorAfter = nullptr;
        void* reservedAfter = nullptr;
        ViewScript script(a->GetView());
        script.check([&](CSketvonView*) {
            reached = true;
            busyWhileWaiting = a->isBusy();
            activate(b);
            activeAtClose = app().activeDocument();
            if (closing == QLatin1String("frame")) {
                closed = frame()->close();
            } else {
                a->onCloseDocument();
                lookedAfterClose = true;
                editorAfter = context->editorObject();
                reservedAfter = context->reservedPointer();
            }
        });
        if (closing == QLatin1String("frame"))
            script.escape();
        script.start();
        a->ExecuteCommand(command, false);
        QVERIFY(reached);
        QVERIFY(busyWhileWaiting);
        QCOMPARE(activeAtClose, static_cast<Frame::DocumentBase*>(b.data()));
        QVERIFY(b);
        QVERIFY(!b->isBusy());

        if (closing == QLatin1String("frame")) {
            // Refused with the box; A's command ended at its Esc and A is whole.
            QVERIFY(script.finished());
            QVERIFY(!closed);
            QVERIFY(frame()->isVisible());
            QVERIFY(!frame()->isClosing());
            QCOMPARE(int(boxes.boxes().size()), 1);
            QCOMPARE(boxes.boxes().front().text, QStringLiteral("命令正在执行，请先终止命令再退出"));
            QVERIFY(a && a->GetView());
            QVERIFY(!a->isBusy());
            QCOMPARE(context->editorObject(), ExGlobal::getViewEditor(a->GetView()));
            a->onCloseDocument();
        } else {
            // The view went while the command waited: the context let go of both.
            QVERIFY(lookedAfterClose);
            QCOMPARE(editorAfter, static_cast<OdExEditorObject*>(nullptr));
            QCOMPARE(reservedAfter, static_cast<void*>(nullptr));
        }
        QTRY_VERIFY_WITH_TIMEOUT(a.isNull(), 60000);
        QVERIFY(b && b->GetView());
        QVERIFY(m_keeper);
        b->onCloseDocument();
        QTRY_VERIFY_WITH_TIMEOUT(b.isNull(), 60000);
    }
};

int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestCloseWhileWaiting test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}
#include "tst_closewhilewaiting.moc"
