#include "TRVApplication.h"

#include "AMainWindow.h"
#include "TRVStartupParameters.h"
#include "TRVVersionManager.h"

#include "ACloudWorld.h"
#include "Util/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocale>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <memory>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

namespace {

const char* const LocalServerName = "JMICCZJXUM_EU_UV_RWNTUBG";
const int ConnectWaitMs = 500;
const int WriteWaitMs = 30000;
const int WordWaitMs = 30000;
const int RestartCheckMs = 100;

// Qt's high-DPI scaling must be on before the application object exists.
int& prepareApplication(int& argc)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    return argc;
}

} // namespace

void TRVApplication::installQtTranslations()
{
    // Qt's own dialogs and controls (file dialogs, context menus of text fields) speak the
    // interface's language: Chinese, whatever the system's locale.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        installTranslator(translator);
        return;
    }
    qWarning("Qt's Chinese translations are missing (Debian package qttranslations5-l10n)");
    delete translator;
}

TRVApplication::TRVApplication(int& argc, char** argv)
    : QApplication(prepareApplication(argc), argv)
{
    setApplicationName(QStringLiteral("TRVDesktop"));

    QLocalSocket socket;
    socket.connectToServer(serverName(), QIODevice::ReadWrite);
    if (socket.waitForConnected(ConnectWaitMs)) {
        QTextStream stream(&socket);
        const QStringList arguments = QCoreApplication::arguments();
        stream << (arguments.size() < 2 ? QString() : arguments.last());
        stream.flush();
        qDebug("Connected server,program will quit");
        socket.waitForBytesWritten(WriteWaitMs);
        mRunning = true;
        return;
    }

    qDebug("Can't connect to server,build a server");
    mLocalServer = new QLocalServer(this);
    connect(mLocalServer, SIGNAL(newConnection()), this, SLOT(newLocalConnection()));
    listen();

    setQuitOnLastWindowClosed(false);
    setWindowIcon(QIcon(QStringLiteral(":/TRVDesktop/Resources/Images/App/AppLogo_32x32.png")));
    installQtTranslations();
    // File dialogs start on the desktop; without one they start at home, never wherever
    // the program happened to be started from.
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    const QString start = !desktops.isEmpty() && QFileInfo(desktops.first()).isDir() ? desktops.first()
                                                                                      : QDir::homePath();
    TRVStudio::Util::FileUtil::rememberDialogFolder(start);

    // A remembered restart looks now and then whether the last nested loop has closed.
    mRestartTimer = new QTimer(this);
    mRestartTimer->setInterval(RestartCheckMs);
    connect(mRestartTimer, &QTimer::timeout, this, &TRVApplication::runPendingRestart);
}

TRVApplication::~TRVApplication()
{
    mRestartPending = false;
    releaseObjects();
}

TRVApplication* TRVApplication::instance()
{
    return qobject_cast<TRVApplication*>(QCoreApplication::instance());
}

QString TRVApplication::serverName()
{
    // The runtime folder belongs to this user alone ($XDG_RUNTIME_DIR, else Qt's private
    // folder), so each user runs a client of their own.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(LocalServerName);
}

void TRVApplication::listen()
{
    const QString name = serverName();
    if (name.isEmpty()) {
        qWarning("No runtime folder: the client runs without its single-instance server");
        return;
    }
    mLocalServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (mLocalServer->listen(name))
        return;
    // Nobody answered the connect above, so a socket file left in place belongs to a
    // client that has died.
    if (mLocalServer->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (mLocalServer->listen(name))
            return;
    }
    qWarning("The single-instance server could not listen: %s", qUtf8Printable(mLocalServer->errorString()));
}

bool TRVApplication::start()
{
    ++mStartDepth;
    releaseObjects();
    mStartupParameters = new TRVStartupParameters();
    TRVStudio::ACloudWorld::setDataLocation(mStartupParameters->getAppDataLocation());
    // The world appends the library's style sheet to the application's: start from none
    // so that a restart does not pile the sheets up.
    setStyleSheet(QString());
    mWorld = new TRVStudio::ACloudWorld();
    QFile sheet(QStringLiteral(":/TRVDesktop/Resources/Style/TRVDesktop.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(styleSheet() + QString::fromUtf8(sheet.readAll()));
    mMainWindow = new AMainWindow(mWorld, nullptr);
    mVersionManager = new TRVVersionManager(mMainWindow, nullptr);
    const bool started = mMainWindow->start();
    --mStartDepth;
    return started;
}

int TRVApplication::exec()
{
    mInMainLoop = true;
    const int result = QApplication::exec();
    mInMainLoop = false;
    // A restart still waiting when the client ends is dropped.
    mRestartPending = false;
    if (mRestartTimer)
        mRestartTimer->stop();
    return result;
}

void TRVApplication::releaseObjects()
{
    delete mVersionManager;
    mVersionManager = nullptr;
    delete mMainWindow;
    mMainWindow = nullptr;
    delete mWorld;
    mWorld = nullptr;
    delete mStartupParameters;
    mStartupParameters = nullptr;
}

void TRVApplication::newLocalConnection()
{
    while (QLocalSocket* connection = mLocalServer ? mLocalServer->nextPendingConnection() : nullptr) {
        // A second start writes its word and ends. The word is whole once that start has
        // gone (or after a generous bound, for one that hangs); nothing blocks meanwhile,
        // however long a busy machine keeps the other process from running.
        auto word = std::make_shared<QByteArray>();
        auto* bound = new QTimer(connection);
        bound->setSingleShot(true);
        const QPointer<QLocalSocket> guarded(connection);
        auto finish = [this, guarded, word] {
            if (!guarded || guarded->property("trvWordTaken").toBool())
                return;
            guarded->setProperty("trvWordTaken", true);
            word->append(guarded->readAll());
            guarded->deleteLater();
            handleLocalWord(QString::fromUtf8(*word));
        };
        connect(connection, &QLocalSocket::readyRead, this, [guarded, word] {
            if (guarded)
                word->append(guarded->readAll());
        });
        connect(connection, &QLocalSocket::disconnected, this, finish, Qt::QueuedConnection);
        connect(bound, &QTimer::timeout, this, finish);
        bound->start(WordWaitMs);
        if (connection->state() != QLocalSocket::ConnectedState)
            QTimer::singleShot(0, this, finish);
    }
}

void TRVApplication::handleLocalWord(const QString& received)
{
    QString text = received;
    QTextStream stream(&text);
    QString word;
    stream >> word;
    qDebug().noquote() << QStringLiteral("The value is: ") + word;

    if (mStartupParameters && mStartupParameters->load())
        requestRestart();
    else
        showExistingWindow();
}

void TRVApplication::showExistingWindow()
{
    if (mMainWindow && mMainWindow->isTrayIconVisible()) {
        mMainWindow->showNormal();
        mMainWindow->activateWindow();
        return;
    }
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (widget->isVisible()) {
            widget->showNormal();
            widget->activateWindow();
            return;
        }
    }
}

int TRVApplication::mainLoopLevel() const
{
    return mInMainLoop ? 1 : 0;
}

bool TRVApplication::canRestartNow() const
{
    return mStartDepth == 0 && QThread::currentThread()->loopLevel() <= mainLoopLevel()
           && !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
}

void TRVApplication::requestRestart()
{
    if (canRestartNow()) {
        mRestartPending = false;
        start();
        return;
    }
    // Something of the running client is open: bring it forward and restart later.
    mRestartPending = true;
    if (mRestartTimer)
        mRestartTimer->start();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->show();
        modal->raise();
        modal->activateWindow();
    }
}

void TRVApplication::runPendingRestart()
{
    if (!mRestartPending) {
        mRestartTimer->stop();
        return;
    }
    if (!canRestartNow())
        return;
    mRestartPending = false;
    mRestartTimer->stop();
    // The file is read anew: it may have gone while the dialog was open.
    if (mStartupParameters && mStartupParameters->load())
        start();
    else
        showExistingWindow();
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
