#pragma once

// For the program's tests only: when SKETVON_TEST_REPORT names a file, message boxes
// are answered instead of shown, and the program writes there what its start left
// (launch record without the token itself, documents, boxes, commands), closes its
// drawing as a user would, and adds what its end left.

#include <QJsonObject>
#include <QString>

#include <memory>

class CSketvonApp;
namespace Frame {
class MessageBoxRecorder;
}

class StartReport {
public:
    static std::unique_ptr<StartReport> fromEnvironment(CSketvonApp& app);
    ~StartReport();
    void finish(int exitCode);

private:
    StartReport(CSketvonApp& app, const QString& path);
    void afterStart();

    CSketvonApp& m_app;
    QString m_path;
    std::unique_ptr<Frame::MessageBoxRecorder> m_boxes;
    QJsonObject m_report;
};
