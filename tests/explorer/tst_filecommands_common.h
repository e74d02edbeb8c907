#pragma once

// Common ground of the file command tests: the file list manager on both views in a
// window, signed in as alice in "Team Space", folders and files of their own made on the
// local service, and helpers that drive menus, dialogs and notices.

#include "ExplorerFixture.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>

namespace FileCommandsTest {

using namespace ExplorerTest;
using Brevik::Pav::TRVStudio::AFileItemModel;
using Brevik::Pav::TRVStudio::AFileManager;
using Brevik::Pav::TRVStudio::ZFileDetailView;
using Brevik::Pav::TRVStudio::ZFileListView;

const char* const ChildrenSignal = SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile));

// The text a label shows, whether it holds plain text or markup.
inline QString shownText(const QLabel* label)
{
    QTextDocument document;
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        document.setHtml(label->text());
    else
        document.setPlainText(label->text());
    return document.toPlainText();
}

// The texts of every label of a widget, in creation order.
inline QStringList shownTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << shownText(label);
    }
    return texts;
}

inline QAbstractButton* buttonWithText(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Runs the action on the next modal widget once it is shown, looked for on every turn of
// the event loop. A dialog the action leaves open is closed. The watch ends with the
// returned object.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QWidget*)> action) : mTimer(new QTimer(qApp))
    {
        QTimer* timer = mTimer;
        int* seen = &mSeen;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, action, seen] {
            QPointer<QWidget> modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            timer->stop();
            ++*seen;
            action(modal);
            if (modal && modal->isVisible())
                modal->close();
        });
        timer->start(5);
    }
    ~ModalWatch() { delete mTimer.data(); }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    // How many modal widgets the watch has handled (0 or 1).
    int seen() const { return mSeen; }

private:
    QPointer<QTimer> mTimer;
    int mSeen = 0;
};

// What a pop-up menu offered: text and enabled state of each entry, separators left out.
struct MenuEntry {
    QString text;
    bool enabled = false;
    QString iconName;
};

// Runs the action on the next pop-up menu, looked for on every turn of the event loop;
// the menu is closed afterwards. The watch ends with the returned object.
class PopupWatch
{
public:
    explicit PopupWatch(std::function<void(QMenu*)> action) : mTimer(new QTimer(qApp))
    {
        QTimer* timer = mTimer;
        int* seen = &mSeen;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, action, seen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer->stop();
            ++*seen;
            QPointer<QMenu> guard(menu);
            action(menu);
            if (guard && guard->isVisible())
                guard->close();
        });
        timer->start(5);
    }
    ~PopupWatch() { delete mTimer.data(); }
    PopupWatch(const PopupWatch&) = delete;
    PopupWatch& operator=(const PopupWatch&) = delete;

    int seen() const { return mSeen; }

private:
    QPointer<QTimer> mTimer;
    int mSeen = 0;
};

inline QList<MenuEntry> menuEntries(const QMenu* menu)
{
    QList<MenuEntry> entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            entries.append(MenuEntry{action->text(), action->isEnabled(), QString()});
    }
    return entries;
}

inline QAction* menuAction(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The visible fading notices over a window, newest last.
template <typename Notice>
QList<Notice*> notices(QWidget* window)
{
    QList<Notice*> found;
    for (Notice* notice : window->findChildren<Notice*>()) {
        if (notice->isVisible())
            found << notice;
    }
    return found;
}

// The manager on both views in one window, on a world signed in as alice.
class ListFixture
{
public:
    SignedIn session;
    std::unique_ptr<RecordingDesktop> desktop;
    std::unique_ptr<QWidget> window;
    ZFileListView* listView = nullptr;
    ZFileDetailView* detailView = nullptr;
    std::unique_ptr<AFileManager> manager;
    QTemporaryDir local;

    bool start(std::string* error)
    {
        desktop = std::make_unique<RecordingDesktop>();
        if (!session.start(error))
            return false;
        if (!session.signIn(ls::Sample::user1, "Team Space")) {
            *error = "alice could not sign in";
            return false;
        }
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        listView = new ZFileListView(window.get());
        detailView = new ZFileDetailView(window.get());
        layout->addWidget(listView);
        layout->addWidget(detailView);
        window->resize(1000, 500);
        manager = std::make_unique<AFileManager>(session.world.get(), window.get(), listView, detailView);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // A new manager on the same views, as a new explorer would make.
    void remakeManager()
    {
        manager.reset();
        manager = std::make_unique<AFileManager>(session.world.get(), window.get(), listView, detailView);
    }

    void stop()
    {
        manager.reset();
        window.reset();
        session.stop();
        desktop.reset();
    }

    BZCloudManager* cloud() const { return session.cloud(); }
    AFileItemModel* model() const { return manager->getFileItemModel(); }
    MWorkspace* team() const { return session.workspace("Team Space"); }
    MFileShared root() const { return team() ? team()->getRootFolder() : MFileShared(); }

    // Runs the action and waits for the next listing answer, which the manager (connected
    // first) has shown by then.
    bool listingAfter(const std::function<void()>& action)
    {
        QSignalSpy listed(cloud(), ChildrenSignal);
        action();
        return TrvTest::waitUntil([&] { return !listed.isEmpty(); }, kWaitMs);
    }

    bool enter(const MFileShared& folder, MWorkspace* workspace = nullptr)
    {
        MWorkspace* in = workspace ? workspace : team();
        return listingAfter([&] { manager->enterFolder(in, folder, true); });
    }

    // A folder made on the service below the parent; null on failure.
    MFileShared makeFolder(const MFileShared& parent, const QString& name)
    {
        QSignalSpy created(cloud(), SIGNAL(createFolderFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                Brevik::Pav::TRVModel::MWeakFile, QString)));
        const MFileShared placeholder = parent->createFolderChild(name);
        placeholder->setParent(parent);
        cloud()->createFolder(team()->getId(), parent, placeholder, name);
        if (!TrvTest::waitUntil([&] { return !created.isEmpty(); }, kWaitMs) || !created.first().first().toBool())
            return {};
        placeholder->setStatus(MFile::StatusNewFolder, false);
        return placeholder;
    }

    // The service's id of a node below the team space's root, by names.
    QString serviceId(const QString& path) const
    {
        return qs(session.service->idOfPath("Team Space", path.toStdString()));
    }

    // Uploads small files of these names into the folder and lists it again.
    bool upload(const MFileShared& folder, const QStringList& names)
    {
        const QString dir = QDir(local.path()).filePath(folder->getId());
        QStringList paths;
        for (const QString& name : names) {
            QFile file(QDir().mkpath(dir) ? QDir(dir).filePath(name) : QString());
            if (!file.open(QIODevice::WriteOnly) || file.write(name.toUtf8() + "\n") < 0)
                return false;
            paths << file.fileName();
        }
        cloud()->uploadFiles(team()->getId(), paths, folder.toWeakRef());
        const QString prefix = folder->getPath();
        const bool uploaded = TrvTest::waitUntil(
            [&] {
                for (const QString& name : names) {
                    if (serviceId(prefix + QLatin1Char('/') + name).isEmpty())
                        return false;
                }
                return true;
            },
            kWaitMs);
        return uploaded && session.list(team(), folder);
    }

    // A new folder below the root holding files of these names, made the active folder
    // and listed.
    MFileShared folderWith(const QString& name, const QStringList& files)
    {
        const MFileShared folder = makeFolder(root(), name);
        if (!folder || (!files.isEmpty() && !upload(folder, files)) || !enter(folder))
            return {};
        return folder;
    }

    QModelIndex rowOf(const QString& name) const
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->index(row, 0).data().toString() == name)
                return model()->index(row, 0);
        }
        return {};
    }

    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << model()->index(row, 0).data().toString();
        return names;
    }

    // Selects the rows of these names, in this order, in the shared selection.
    void select(const QStringList& names)
    {
        QItemSelectionModel* selection = listView->selectionModel();
        selection->clearSelection();
        for (const QString& name : names)
            selection->select(rowOf(name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace FileCommandsTest
