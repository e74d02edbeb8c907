// The questions of the shared file operations: whether to download a file no program
// opens, and where to save it.

#include "Gallery.h"

#include "Dialogs/AWarningDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace Brevik::Pav::TRVStudio;

namespace {

// Runs the action on the next modal widget once an exec() has shown it, then closes it.
// Looked for on every turn of the event loop: the dialog may lay itself out first.
void onModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
        modal->close();
    });
    timer->start(10);
}

void writeSample(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

TRV_GALLERY_PAGE(aFileOperationQuestion)
{
    onModal([&](QWidget* modal) { session.save(modal); });
    AWarningDialog::warning(QStringLiteral("打开文件"), QStringLiteral("未检测到关联应用，\n是否选择下载文件到本地？"),
                            session.parentWindow(), QStringLiteral("下载"));
}

// The save dialog as the download of one text file opens it: in the current folder, the
// file's name proposed, its own type first and all files second.
TRV_GALLERY_PAGE(aFileOperationSaveDialog)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return;
    QDir(folder.path()).mkdir(QStringLiteral("报告"));
    writeSample(folder.filePath(QStringLiteral("existing.txt")), "text\n");
    writeSample(folder.filePath(QStringLiteral("meeting-notes.txt")), "notes\n");
    writeSample(folder.filePath(QStringLiteral("floor-plan.dwg")), "drawing\n");

    onModal([&](QWidget* modal) {
        // The folder is listed in the background; the picture waits for it (bounded).
        if (auto* model = modal->findChild<QFileSystemModel*>()) {
            QDeadlineTimer deadline(5000);
            while (!model->index(folder.filePath(QStringLiteral("existing.txt"))).isValid() && !deadline.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        session.settle();
        session.save(modal);
    });
    QFileDialog::getSaveFileName(session.parentWindow(), QStringLiteral("保存"),
                                 folder.filePath(QStringLiteral("notes.txt")),
                                 QStringLiteral("TXT 文件 (*.txt);;所有文件 (*.*)"));
}
