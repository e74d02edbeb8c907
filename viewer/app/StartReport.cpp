/*
 * Builds the test start report as a JSON object in two passes. afterStart, queued from the
 * constructor, records the launch, the open documents and what the start registered, then closes
 * every document. finish, called with the exit code, adds the recorded message boxes and what is
 * still registered, then writes the file. A start that never reached afterStart's end is marked
 * started false.
 */
#include "StartReport.h"

#include "DocumentBase.h"
#include "DocumentManager.h"
#include "LaunchArguments.h"
#include "OdDbDxfReader.h"
#include "OdEdCommandStack.h"
#include "OdRxClass.h"
#include "SketvonApp.h"
#include "SketvonCommands.h"
#include "SketvonDoc.h"
#include "dialogs/MessageBox.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

namespace {

// Lists the global names of the registered commands whose group is Sketvon's. The report takes
// this list after the start and again at exit.
QJsonArray sketvonCommandsOnStack()
{
    QJsonArray names;
    for (const OdEdCommandPtr& command : odedRegCmds()->commands()) {
        if (command->groupName() == OdString(Sketvon::kCommandGroup))
            names.append(command->globalName().toQString());
    }
    return names;
}

} // namespace

std::unique_ptr<StartReport> StartReport::fromEnvironment(CSketvonApp& app)
{
    // An unset or empty variable gives no report and no message-box recorder.
    const QString path = qEnvironmentVariable("SKETVON_TEST_REPORT");
    if (path.isEmpty())
        return nullptr;
    return std::unique_ptr<StartReport>(new StartReport(app, path));
}

StartReport::StartReport(CSketvonApp& app, const QString& path)
    : m_app(app), m_path(path), m_boxes(std::make_unique<Frame::MessageBoxRecorder>())
{
    // Queued with zero delay, so afterStart runs only once the event loop turns.
    QTimer::singleShot(0, &app, [this] { afterStart(); });
}

StartReport::~StartReport() = default;

void StartReport::afterStart()
{
    // The start may run event loops of its own: the report waits for its end.
    if (!m_app.isStarted()) {
        // Tries again every 10 ms, on the app's timer, until isStarted is true.
        QTimer::singleShot(10, &m_app, [this] { afterStart(); });
        return;
    }
    CLaunchInfo* launch = m_app.GetLaunchInfo();
    // The token is stored only as its SHA-256 in hex; an empty token gives an empty string.
    QJsonObject record{
        {"localPath", launch->localPath},
        {"tokenSha256", launch->token.isEmpty()
                            ? QString()
                            : QString::fromLatin1(
                                  QCryptographicHash::hash(launch->token.toUtf8(), QCryptographicHash::Sha256).toHex())},
        {"userId", launch->userId},
        {"userName", launch->userName},
        {"workspaceId", launch->workspaceId},
        {"fileId", launch->fileId},
        {"name", launch->name},
        {"rev", launch->rev()},
        {"version", launch->version},
        {"screenshotName", launch->screenshotName},
        {"screenshotType", launch->screenshotType},
        {"subjectType", launch->subjectType},
    };
    m_report.insert("launch", record);
    QJsonArray documents;
    for (Frame::DocumentBase* document : m_app.documentManager().documents()) {
        auto* drawing = qobject_cast<CSketvonDoc*>(document);
        documents.append(QJsonObject{{"path", document->pathName()},
                                     {"hasDatabase", drawing && drawing->database() != nullptr}});
    }
    m_report.insert("documents", documents);
    m_report.insert("commandsAfterStart", sketvonCommandsOnStack());
    m_report.insert("kernelClassesAfterStart", odrxFindClass(OD_T("ExDbProject")) != nullptr);
    m_report.insert("importerDir", odDbDwgImportSettings().importerDir.toQString());
    m_report.insert("programFolder", m_app.GetExeDir());
    m_report.insert("tokenInEnvironment", qEnvironmentVariableIsSet(kAccessTokenVariable));
    QProcess child;
    child.start(QStringLiteral("/usr/bin/printenv"), {QString::fromLatin1(kAccessTokenVariable)});
    const bool ran = child.waitForFinished(60000);
    // printenv exits with 0 when the variable is set. A child that did not end within 60 seconds,
    // or that ended abnormally, is also counted as seeing the token.
    m_report.insert("childSeesToken", !ran || child.exitStatus() != QProcess::NormalExit || child.exitCode() == 0);
    m_report.insert("started", true);
    // Closing the last drawing ends the program.
    const QList<Frame::DocumentBase*> open = m_app.documentManager().documents();
    // Walks a copy of the list taken before any document closes.
    for (Frame::DocumentBase* document : open)
        document->onCloseDocument();
}

void StartReport::finish(int exitCode)
{
    // Set only if afterStart never got that far.
    if (!m_report.contains("started"))
        m_report.insert("started", false);
    QJsonArray boxes;
    for (const Frame::MessageBoxRequest& box : m_boxes->boxes())
        boxes.append(QJsonObject{{"text", box.text}, {"caption", box.caption}});
    m_report.insert("boxes", boxes);
    m_report.insert("commandsAfterExit", sketvonCommandsOnStack());
    m_report.insert("kernelClassesAfterExit", odrxFindClass(OD_T("ExDbProject")) != nullptr);
    m_report.insert("exitCode", exitCode);
    QSaveFile file(m_path);
    // QSaveFile writes to a temporary file and only commit puts it in place, so a failed write
    // leaves no partial report. Each failure is logged.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(m_report).toJson()) < 0 || !file.commit())
        qCritical("the start report could not be written to %s: %s", qPrintable(m_path),
                  qPrintable(file.errorString()));
}
