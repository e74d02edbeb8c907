/*
 * Writes the first-paint report. fromEnvironment creates the object only when
 * SKETVON_FIRST_PAINT_REPORT is set, and from then until destruction the object sees every view
 * paint through CSketvonView's painted hook. The first paint that counts stamps the time and
 * queues grabWhenSettled on the event loop. grabWhenSettled waits until no drawing has pending
 * views, then saves the picture and the report and closes the documents. finish() then adds the
 * outcome and writes report.json again with everything recorded so far.
 */
#include "FirstPaintReport.h"

#include "DocumentBase.h"
#include "DocumentManager.h"
#include "MainFrm.h"
#include "OutputWnd.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>

std::unique_ptr<FirstPaintReport> FirstPaintReport::fromEnvironment(CSketvonApp& app, const QElapsedTimer& sinceStart)
{
    const QString folder = qEnvironmentVariable("SKETVON_FIRST_PAINT_REPORT");
    if (folder.isEmpty())
        return nullptr;
    return std::unique_ptr<FirstPaintReport>(new FirstPaintReport(app, folder, sinceStart));
}

FirstPaintReport::FirstPaintReport(CSketvonApp& app, const QString& folder, const QElapsedTimer& sinceStart)
    : m_app(app), m_folder(folder), m_sinceStart(sinceStart)
{
    // The hook is one shared slot, so setting it replaces any earlier hook. The lambda captures
    // this, which is why the destructor clears the hook.
    CSketvonView::paintedHook() = [this](CSketvonView* view) { painted(view); };
}

FirstPaintReport::~FirstPaintReport()
{
    CSketvonView::paintedHook() = nullptr;
}

void FirstPaintReport::painted(CSketvonView* view)
{
    // Only one paint is reported. A paint of a view without a device or a database does not count
    // and leaves m_done false, so a later paint can still be the first.
    if (m_done || !view->device() || !view->database())
        return;
    m_done = true;
    m_view = view;
    m_report.insert("firstPaintMs", double(m_sinceStart.nsecsElapsed()) / 1e6);
    // The grab waits for the paint to end: a widget is never grabbed inside its paint.
    QTimer::singleShot(0, &m_app, [this] { grabWhenSettled(); });
}

void FirstPaintReport::grabWhenSettled()
{
    // The layout tabs come with the service's answers, which may still be on their way.
    for (Frame::DocumentBase* document : m_app.documentManager().documents()) {
        auto* drawing = qobject_cast<CSketvonDoc*>(document);
        if (drawing && drawing->viewsPending()) {
            // Checks again every 10 ms until every drawing has its views, for as long as that
            // takes.
            QTimer::singleShot(10, &m_app, [this] { grabWhenSettled(); });
            return;
        }
    }
    auto* frame = qobject_cast<CMainFrame*>(m_app.mainFrame());
    if (frame) {
        m_report.insert("width", frame->width());
        m_report.insert("height", frame->height());
        QJsonArray tabs;
        if (COutputWnd* output = frame->outputWnd())
            for (int i = 0; i < output->tabs()->count(); ++i)
                tabs.append(output->tabs()->tabText(i));
        m_report.insert("tabs", tabs);
        QDir().mkpath(m_folder);
        const bool saved = frame->grab().save(QDir(m_folder).filePath(QStringLiteral("window.png")));
        m_report.insert("grabSaved", saved);
        // Where the drawing is in that picture, for whoever checks that it shows.
        if (m_view && m_view->isVisible() && frame->isAncestorOf(m_view)) {
            const QRect area(m_view->mapTo(frame, QPoint()), m_view->size());
            m_report.insert("view", QJsonObject{{"x", area.x()}, {"y", area.y()}, {"width", area.width()},
                                                {"height", area.height()}});
        }
    }
    write();
    // The documents are copied into a local list first, so the loop walks a fixed list even if
    // closing a document changes the manager's list.
    const QList<Frame::DocumentBase*> open = m_app.documentManager().documents();
    for (Frame::DocumentBase* document : open)
        document->onCloseDocument();
}

void FirstPaintReport::finish(int exitCode)
{
    m_report.insert("painted", m_done);
    m_report.insert("exitCode", exitCode);
    write();
}

void FirstPaintReport::write()
{
    QDir().mkpath(m_folder);
    // QSaveFile replaces report.json only on commit, so the second write replaces the first one
    // whole.
    QSaveFile file(QDir(m_folder).filePath(QStringLiteral("report.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(m_report).toJson()) < 0 || !file.commit())
        qCritical("the first-paint report could not be written to %s: %s", qPrintable(m_folder),
                  qPrintable(file.errorString()));
}
