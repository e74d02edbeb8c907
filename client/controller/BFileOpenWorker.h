#pragma once

#include <QString>
#include <QThread>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Hands one local file to its default program on a thread of its own, waits until that
// program is done with it and reports whether the file was opened and whether it changed.
// It touches no shared state; the creator connects finished() to deleteLater().
class BFileOpenWorker : public QThread {
    Q_OBJECT
public:
    BFileOpenWorker(const QString& fileId, const QString& localPath, QObject* parent = nullptr);

signals:
    void openFinished(bool opened, bool modified, const QString& fileId);

protected:
    void run() override;

private:
    QString mLocalPath;
    QString mFileId;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
