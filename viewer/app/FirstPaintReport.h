#pragma once

// For tests and the benchmark: when SKETVON_FIRST_PAINT_REPORT names a folder, the
// program saves there, after its first completed paint of a drawing, a grab of its
// main window ("window.png") and a record ("report.json": milliseconds since start,
// the window's size, the layout tabs, where the painted view lies in the picture), then
// closes its drawings as a user would; the exit code is added at the end. The grab waits
// for the layout tabs when the service's answers come after the paint; the time is the
// paint's.

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <memory>

class CSketvonApp;
class CSketvonView;

class FirstPaintReport {
public:
    static std::unique_ptr<FirstPaintReport> fromEnvironment(CSketvonApp& app, const QElapsedTimer& sinceStart);
    ~FirstPaintReport();
    void finish(int exitCode);

private:
    FirstPaintReport(CSketvonApp& app, const QString& folder, const QElapsedTimer& sinceStart);
    void painted(CSketvonView* view);
    void grabWhenSettled();
    void write();

    CSketvonApp& m_app;
    QString m_folder;
    QElapsedTimer m_sinceStart;
    QJsonObject m_report;
    QPointer<CSketvonView> m_view;
    bool m_done = false;
};
