// The message dialog and the progress dialog, run modally and driven from inside their
// own event loop; the progress slots reached by the controller's signature strings.

#include "TestMain.h"
#include "WidgetTestTools.h"

#include "Dialogs/AProgressDialog.h"
#include "Dialogs/AWarningDialog.h"
#include "Widgets/ZButtons.h"
#include "Widgets/ZLabels.h"
#include "Widgets/ZSysButtons.h"

#include "BFileOpenManager.h"
#include "BVersionUpdater.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>

using namespace Brevik::Pav::TRVStudio;
using namespace WidgetTest;

namespace {

// What a modal run looked like from inside.
struct Seen
{
    // Set only by look(), so a false value means the modal callback never ran.
    bool ran = false;
    bool cancelVisible = false;
    QString okText;
    QString content;
    QSize size;
    // The dialogs under test are expected to stay open when Escape is pressed.
    bool openAfterEscape = false;
};

// Every dialog passed here must have children named cancelButton, okButton and contentLabel; each
// findChild result is used without a null check. Escape is pressed last, after the other values
// are read.
Seen look(QWidget* modal)
{
    Seen seen;
    seen.ran = true;
    seen.cancelVisible = modal->findChild<ZButton*>(QStringLiteral("cancelButton"))->isVisible();
    seen.okText = modal->findChild<ZHighlightButton*>(QStringLiteral("okButton"))->text();
    seen.content = modal->findChild<QLabel*>(QStringLiteral("contentLabel"))->text();
    seen.size = modal->size();
    QTest::keyClick(modal, Qt::Key_Escape);
    seen.openAfterEscape = modal->isVisible();
    return seen;
}

} // namespace

class DialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void messageResult_data();
    void messageResult();
    void informationOkText_data();
    void informationOkText();
    void warningShowsBothButtons();
    void emptyTitleShowsProductName();
    void longMessageWraps();
    void parentDestroyedWhileOpen_data();
    void parentDestroyedWhileOpen();

    void progressReports_data();
    void progressReports();
    void progressForAnotherId();
    void progressCancelAndEscape();
    void progressForm();
    void controllerSignalsReachTheSlots();

private:
    // Lives as long as the test object, so the XDG paths set in initTestCase point to an existing
    // folder for every case.
    QTemporaryDir mHome;
};

void DialogsTest::initTestCase()
{
    QVERIFY(mHome.isValid());
    // The controller objects touch the user's folders; keep them private.
    qputenv("XDG_DATA_HOME", QFile::encodeName(mHome.path() + QStringLiteral("/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mHome.path() + QStringLiteral("/cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mHome.path() + QStringLiteral("/config")));
    applyStudioStyleSheet();
}

void DialogsTest::messageResult_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");

    QTest::newRow("ok") << QStringLiteral("okButton") << int(QDialog::Accepted);
    QTest::newRow("cancel") << QStringLiteral("cancelButton") << int(QDialog::Rejected);
    QTest::newRow("corner close button") << QStringLiteral("sysCloseButton") << int(QDialog::Rejected);
    // An empty name means no button is pressed; the dialog window is closed instead.
    QTest::newRow("window closed") << QString() << int(QDialog::Rejected);
}

void DialogsTest::messageResult()
{
    QFETCH(QString, press);
    QFETCH(int, result);

    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    Seen seen;
    onModal([&](QWidget* modal) {
        seen = look(modal);
        if (press.isEmpty())
            modal->close();
        else
            QTest::mouseClick(modal->findChild<QPushButton*>(press), Qt::LeftButton);
    });
    // warning() returns the dialog result as an int; the callback above runs while the dialog is
    // open.
    QCOMPARE(AWarningDialog::warning(QStringLiteral("提示"), QStringLiteral("确定删除所选文件？"), &window), result);
    QVERIFY(seen.ran);
    QVERIFY(seen.openAfterEscape);
    QCOMPARE(seen.content, QStringLiteral("确定删除所选文件？"));
    // The dialog has a fixed size of 360 x 240.
    QCOMPARE(seen.size, QSize(360, 240));
    // Nothing of the dialog is left behind.
    QVERIFY(window.findChildren<AWarningDialog*>().isEmpty());
}

void DialogsTest::informationOkText_data()
{
    QTest::addColumn<QString>("okText");
    QTest::addColumn<QString>("shown");

    // An empty okText falls back to the default button text.
    QTest::newRow("default") << QString() << QStringLiteral("确定");
    QTest::newRow("own text") << QStringLiteral("我知道了") << QStringLiteral("我知道了");
}

void DialogsTest::informationOkText()
{
    QFETCH(QString, okText);
    QFETCH(QString, shown);

    Seen seen;
    onModal([&](QWidget* modal) {
        seen = look(modal);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    QCOMPARE(AWarningDialog::information(QStringLiteral("提示"), QStringLiteral("上传完成"), nullptr, okText),
             int(QDialog::Accepted));
    QVERIFY(seen.ran);
    // information() hides the cancel button; warning() shows it.
    QVERIFY(!seen.cancelVisible);
    QCOMPARE(seen.okText, shown);
}

void DialogsTest::warningShowsBothButtons()
{
    Seen seen;
    // The callback presses no button, and Escape does not close the dialog, yet the expected
    // result is Rejected.
    onModal([&](QWidget* modal) { seen = look(modal); });
    QCOMPARE(AWarningDialog::warning(QStringLiteral("提示"), QStringLiteral("确定退出？"), nullptr),
             int(QDialog::Rejected));
    QVERIFY(seen.cancelVisible);
    QCOMPARE(seen.okText, QStringLiteral("确定"));
}

void DialogsTest::emptyTitleShowsProductName()
{
    AWarningDialog dialog(QString(), QStringLiteral("内容"));
    // An empty title is replaced by the product name, both in getTitle() and in the window title.
    QCOMPARE(dialog.getTitle(), QStringLiteral("Corvela"));
    QCOMPARE(dialog.objectName(), QStringLiteral("AWarningDialog"));
    AWarningDialog titled(QStringLiteral("删除文件"), QStringLiteral("内容"));
    QCOMPARE(titled.getTitle(), QStringLiteral("删除文件"));
    // Task bars and window switchers show the caption, never the class name.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvela"));
    QCOMPARE(titled.windowTitle(), QStringLiteral("删除文件"));
    AProgressDialog progress(QStringLiteral("id"));
    QCOMPARE(progress.windowTitle(), QStringLiteral("Corvela"));
}

void DialogsTest::longMessageWraps()
{
    // The sentence is repeated six times, far wider than one line of a 360-pixel dialog.
    const QString text = QStringLiteral("这是一条很长的提示信息，").repeated(6);
    AWarningDialog dialog(QStringLiteral("提示"), text);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("contentLabel"));
    QVERIFY(label->wordWrap());
    QCOMPARE(dialog.size(), QSize(360, 240));
    // The wrapped label stays inside the fixed width.
    QVERIFY(label->geometry().right() < 360);
    // More than one line, all of them inside the label.
    QVERIFY(label->heightForWidth(label->width()) > 2 * label->fontMetrics().height());
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
}

void DialogsTest::parentDestroyedWhileOpen_data()
{
    QTest::addColumn<bool>("information");
    QTest::newRow("information") << true;
    QTest::newRow("warning") << false;
}

void DialogsTest::parentDestroyedWhileOpen()
{
    QFETCH(bool, information);

    // The QPointer clears itself when the widget is deleted, so window.isNull() at the end shows
    // that the callback's delete took place.
    QPointer<QWidget> window = new QWidget;
    window->setGeometry(100, 100, 600, 400);
    window->show();
    onModal([&](QWidget*) { delete window.data(); });
    const int result = information ? AWarningDialog::information(QStringLiteral("提示"), QStringLiteral("内容"), window)
                                   : AWarningDialog::warning(QStringLiteral("提示"), QStringLiteral("内容"), window);
    QVERIFY(window.isNull());
    // Both static helpers return 0 when their parent is destroyed while they are open.
    QCOMPARE(result, 0);
}

void DialogsTest::progressReports_data()
{
    QTest::addColumn<bool>("statusOk");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("bar");
    QTest::addColumn<bool>("closes");

    // Each row name gives the arguments passed. The bar is limited to 0..100, so 150 shows 100 and
    // -5 shows 0; the dialog closes on a failed status or on 100 percent or more.
    QTest::newRow("(true, 150)") << true << 150 << 100 << true;
    QTest::newRow("(true, -5)") << true << -5 << 0 << false;
    QTest::newRow("(true, 40)") << true << 40 << 40 << false;
    QTest::newRow("(true, 100)") << true << 100 << 100 << true;
    QTest::newRow("(false, 30)") << false << 30 << 30 << true;
    QTest::newRow("(false, 100)") << false << 100 << 100 << true;
}

void DialogsTest::progressReports()
{
    QFETCH(bool, statusOk);
    QFETCH(int, percent);
    QFETCH(int, bar);
    QFETCH(bool, closes);

    AProgressDialog dialog(QStringLiteral("file-1"));
    auto* progressBar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    bool openAfterReport = false;
    onModal([&](QWidget* modal) {
        // For rows that leave the dialog open, a second report of (true, 100) closes it, so exec()
        // returns Accepted in every row.
        static_cast<AProgressDialog*>(modal)->setProgress(statusOk, percent);
        openAfterReport = modal->isVisible();
        if (openAfterReport)
            static_cast<AProgressDialog*>(modal)->setProgress(true, 100);
    });
    const int result = dialog.exec();
    QCOMPARE(openAfterReport, !closes);
    QCOMPARE(result, int(QDialog::Accepted));
    // isStatusOk keeps the status of the report that closed the dialog: false for (false, 30), and
    // true when the follow-up (true, 100) closed it.
    QCOMPARE(dialog.isStatusOk(), closes ? statusOk : true);
    if (closes)
        QCOMPARE(progressBar->value(), bar);
}

void DialogsTest::progressForAnotherId()
{
    AProgressDialog dialog(QStringLiteral("file-1"));
    auto* progressBar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    // A report for another id changes neither the status nor the bar.
    dialog.setProgressWithId(QStringLiteral("file-2"), false, 60);
    QVERIFY(dialog.isStatusOk());
    QCOMPARE(progressBar->value(), 0);
    // With an id of its own, the dialog also ignores a report that has an empty id.
    dialog.setProgressWithId(QString(), true, 60);
    QCOMPARE(progressBar->value(), 0);
    dialog.setProgressWithId(QStringLiteral("file-1"), true, 60);
    QCOMPARE(progressBar->value(), 60);

    // Without an id of its own the dialog follows every report.
    AProgressDialog any{QString()};
    auto* anyBar = any.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    any.setProgressWithId(QStringLiteral("whatever"), true, 25);
    QCOMPARE(anyBar->value(), 25);
    // A dialog with no id takes this report, including its failed status.
    any.setProgressWithId(QString(), false, 35);
    QVERIFY(!any.isStatusOk());
    QCOMPARE(anyBar->value(), 35);
}

void DialogsTest::progressCancelAndEscape()
{
    AProgressDialog dialog(QStringLiteral("file-1"));
    bool openAfterEscape = false;
    onModal([&](QWidget* modal) {
        // Escape does not close the progress dialog; only the cancel label does.
        QTest::keyClick(modal, Qt::Key_Escape);
        openAfterEscape = modal->isVisible();
        // The cancel control is a ZLabel, not a push button, which is why it is found as ZLabel*.
        auto* cancel = modal->findChild<ZLabel*>(QStringLiteral("cancelButton"));
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(openAfterEscape);
    // Cancelling returns Rejected but leaves the status ok.
    QVERIFY(dialog.isStatusOk());
}

void DialogsTest::progressForm()
{
    AProgressDialog dialog(QStringLiteral("file-1"));
    QCOMPARE(dialog.getTargetId(), QStringLiteral("file-1"));
    QCOMPARE(dialog.objectName(), QStringLiteral("AProgressDialog"));
    QCOMPARE(dialog.size(), QSize(600, 100));
    // The dialog has no title bar, so its whole 100-pixel height holds the label and the bar.
    QCOMPARE(dialog.getTitleBarHeight(), 0);
    auto* info = dialog.findChild<QLabel*>(QStringLiteral("infoLabel"));
    QCOMPARE(info->text(), QStringLiteral("文件正在打开中..."));
    dialog.setPromptInfo(QStringLiteral("正在下载新版本..."));
    QCOMPARE(info->text(), QStringLiteral("正在下载新版本..."));
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    // The bar runs from 0 to 100 and shows no percentage text.
    QVERIFY(!bar->isTextVisible());

    // The slots in the order owners find them.
    const QMetaObject* meta = dialog.metaObject();
    const int withId = meta->indexOfSlot("setProgressWithId(QString,bool,int)");
    const int plain = meta->indexOfSlot("setProgress(bool,int)");
    QVERIFY(withId >= 0 && plain >= 0);
    QVERIFY(withId < plain);
}

void DialogsTest::controllerSignalsReachTheSlots()
{
    using Brevik::Pav::TRVController::BFileOpenManager;
    using Brevik::Pav::TRVController::BVersionUpdater;

    BFileOpenManager openManager(nullptr);
    AProgressDialog openDialog(QStringLiteral("file-1"));
    // The string-based connect matches normalized signatures at run time and returns false if
    // either side is missing or the arguments differ.
    QVERIFY(QObject::connect(&openManager, SIGNAL(downloadFileProgressUpdated(const QString&, bool, int)), &openDialog,
                             SLOT(setProgressWithId(const QString&, bool, int))));
    auto* openBar = openDialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    emit openManager.downloadFileProgressUpdated(QStringLiteral("file-1"), true, 45);
    QCOMPARE(openBar->value(), 45);
    // The manager's reports are filtered by id: file-9 leaves the bar at 45.
    emit openManager.downloadFileProgressUpdated(QStringLiteral("file-9"), true, 90);
    QCOMPARE(openBar->value(), 45);

    BVersionUpdater updater;
    AProgressDialog updateDialog{QString()};
    // The updater's signal has no id, so it is connected to the plain setProgress slot of a dialog
    // built without an id.
    QVERIFY(QObject::connect(&updater, SIGNAL(downloadNewVersionProgressUpdated(bool, int)), &updateDialog,
                             SLOT(setProgress(bool, int))));
    auto* updateBar = updateDialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    emit updater.downloadNewVersionProgressUpdated(true, 70);
    QCOMPARE(updateBar->value(), 70);
    emit updater.downloadNewVersionProgressUpdated(false, 70);
    // A failed report clears the status even at the same percentage.
    QVERIFY(!updateDialog.isStatusOk());
}

TRV_TEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
