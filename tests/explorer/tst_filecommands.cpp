// The file list's commands against the local service, signed in as alice: the context
// menus and what they enable, delete with its confirmation, inline rename, new folders,
// opening with its progress dialog, favourite, share, the detail view's row buttons and
// preview, and the notices of files uploaded back after a change.

#include "tst_filecommands_common.h"

#include "BFileOpenManager.h"
#include "Dialogs/AProgressDialog.h"
#include "Dialogs/AWarningDialog.h"
#include "FileList/AModifiedFileNotices.h"
#include "Share/AShareSettingDialog.h"
#include "Util/FileUtil.h"
#include "AFilePropertySettingHelperBase.h"
#include "TestMain.h"
#include "Widgets/ZDialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>

using namespace FileCommandsTest;
using Brevik::Pav::TRVStudio::AModifiedFileNotices;
using Brevik::Pav::TRVStudio::AProgressDialog;
using Brevik::Pav::TRVStudio::AShareSettingDialog;
using Brevik::Pav::TRVStudio::AWarningDialog;
using Brevik::Pav::TRVStudio::ZFadeInfoWidget;
using Brevik::Pav::TRVStudio::ZSimpleFadeInfoWidget;
namespace AFileItemRole = Brevik::Pav::TRVStudio::AFileItemRole;

Q_DECLARE_METATYPE(Brevik::Pav::TRVModel::MWorkspace*)

namespace {

const QString RecycleLine = QStringLiteral("\n（已删除文件可在回收站中找回）");
const QString MenuImages = QStringLiteral(":/TRVStudio/Resources/Images/Menu/");

// The title a dialog of the library shows in its title bar.
QString titleOf(QWidget* dialog)
{
    auto* zDialog = qobject_cast<Brevik::Pav::TRVStudio::ZDialog*>(dialog);
    return zDialog ? zDialog->getTitle() : QString();
}

// The name editor open in a view (closed editors wait for their deletion).
QLineEdit* openEditor(QWidget* view)
{
    for (QLineEdit* editor : view->findChildren<QLineEdit*>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

bool sameIcon(const QIcon& icon, const QString& path)
{
    return icon.pixmap(16, 16).toImage() == QIcon(path).pixmap(16, 16).toImage();
}

QStringList withoutWord(QStringList words, const QString& word)
{
    words.removeAll(word);
    return words;
}

} // namespace

// Holds the answers to GET requests at a file's address, except those sent before the
// file's download was queued (its meta data, read first at the same address): those are let
// go as they come. Everything is let go by release() and at the end.
class HeldDownload
{
public:
    HeldDownload(ls::LocalService* service, const Brevik::Pav::TRVController::BFileTransferManager& queue,
                 const std::string& path, int holdMs)
        : mService(service)
        , mPath(path)
    {
        ls::Fault hold;
        hold.delayMs = holdMs;
        mService->addFault("GET", mPath, hold);
        // Queued items start their transfer only after this signal.
        mQueued = QObject::connect(&queue, &Brevik::Pav::TRVController::BFileTransferManager::transferItemAdded,
                                   &mBeforeDownload, [this] { mBeforeDownload.stop(); }, Qt::DirectConnection);
        QObject::connect(&mBeforeDownload, &QTimer::timeout, &mBeforeDownload, [this] { mService->endDelays(); });
        mBeforeDownload.start(2);
    }
    ~HeldDownload()
    {
        QObject::disconnect(mQueued);
        release();
    }
    HeldDownload(const HeldDownload&) = delete;
    HeldDownload& operator=(const HeldDownload&) = delete;

    void release()
    {
        mBeforeDownload.stop();
        mService->addFault("GET", mPath, ls::Fault());
        mService->endDelays();
    }

private:
    ls::LocalService* mService;
    const std::string mPath;
    QTimer mBeforeDownload;
    QMetaObject::Connection mQueued;
};

// Records the text of every simple notice as it shows, while it lives.
class ShownNotices : public QObject
{
public:
    ShownNotices() { qApp->installEventFilter(this); }
    ~ShownNotices() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* notice = qobject_cast<ZSimpleFadeInfoWidget*>(watched))
                texts << shownTexts(notice).join(QLatin1Char(' '));
        }
        return false;
    }
};

class FileCommands : public QObject
{
    Q_OBJECT

private:
    ListFixture f;
    int mFolders = 0;
    MFileShared mMenuFolder;

    MFileShared freshFolder(const QStringList& files)
    {
        return f.folderWith(QStringLiteral("commands-%1").arg(++mFolders), files);
    }

    int requestsWith(const std::string& method, const std::string& query) const
    {
        int count = 0;
        for (const ls::RecordedRequest& request : f.session.service->requests()) {
            if (request.method == method && request.hasQuery(query))
                ++count;
        }
        return count;
    }

    std::string servicePathOf(const MFileShared& file) const
    {
        return "/document/api/id/file/" + file->getId().toStdString();
    }

    void closeNotices()
    {
        qDeleteAll(f.window->findChildren<Brevik::Pav::TRVStudio::ZFadeWidget*>());
    }

    // Opens the context menu (through the manager, or by the Menu key on the detail view)
    // and returns what it offered; an entry named by trigger is chosen.
    QList<MenuEntry> contextMenu(bool byKey, const QString& trigger = QString())
    {
        QList<MenuEntry> entries;
        bool fixedWidth = false;
        PopupWatch watch([&](QMenu* menu) {
            entries = menuEntries(menu);
            fixedWidth = menu->minimumWidth() == 120 && menu->maximumWidth() == 120;
            if (!trigger.isEmpty()) {
                QAction* action = menuAction(menu, trigger);
                menu->close();
                if (action)
                    action->trigger();
            }
        });
        if (byKey) {
            // What the window system makes of the Menu key on the focused view.
            f.detailView->setFocus();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5));
            QApplication::sendEvent(f.detailView, &event);
        } else {
            f.manager->slotRequestContextMenu();
        }
        if (!fixedWidth)
            entries.clear();
        return entries;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<MWorkspace*>();
        std::string error;
        QVERIFY2(f.start(&error), error.c_str());
        mMenuFolder = f.folderWith(QStringLiteral("menus"), {"a.txt", "b.txt"});
        QVERIFY(mMenuFolder);
        QVERIFY(f.makeFolder(mMenuFolder, QStringLiteral("Sub")));
        QVERIFY(f.enter(mMenuFolder));
        QCOMPARE(f.rowNames(), (QStringList{"Sub", "a.txt", "b.txt"}));
    }

    void cleanupTestCase()
    {
        mMenuFolder.clear();
        f.stop();
    }

    void init()
    {
        f.session.service->clearFaults();
        f.desktop->clear();
        f.listView->show();
        closeNotices();
    }

    // Preview, rename, download, favourite, share, delete: enabled by the privileges of
    // the selected rows; favourite always on.
    void rowMenu_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("reducedRow");
        QTest::addColumn<QString>("removedWord");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QList<bool>>("enabled");

        QTest::newRow("one file") << QStringList{"a.txt"} << QString() << QString() << false
                                  << QList<bool>{true, true, true, true, true, true};
        QTest::newRow("one file, Menu key") << QStringList{"a.txt"} << QString() << QString() << true
                                            << QList<bool>{true, true, true, true, true, true};
        QTest::newRow("one folder") << QStringList{"Sub"} << QString() << QString() << false
                                    << QList<bool>{false, true, true, true, true, true};
        QTest::newRow("two rows") << QStringList{"a.txt", "b.txt"} << QString() << QString() << false
                                  << QList<bool>{false, false, true, true, true, true};
        QTest::newRow("one row without download") << QStringList{"a.txt"} << "a.txt" << "download" << false
                                                  << QList<bool>{true, true, false, true, false, true};
        QTest::newRow("two rows, one without download")
            << QStringList{"a.txt", "b.txt"} << "b.txt" << "download" << false
            << QList<bool>{false, false, false, true, false, true};
        QTest::newRow("two rows, one without delete") << QStringList{"b.txt", "a.txt"} << "a.txt" << "delete" << false
                                                      << QList<bool>{false, false, true, true, true, false};
        QTest::newRow("one row without update or view")
            << QStringList{"a.txt"} << "a.txt" << "update,view" << false
            << QList<bool>{false, false, true, true, true, true};
    }

    void rowMenu()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, reducedRow);
        QFETCH(QString, removedWord);
        QFETCH(bool, byKey);
        QFETCH(QList<bool>, enabled);

        QVERIFY(f.enter(mMenuFolder));
        if (!reducedRow.isEmpty()) {
            const MFileShared file = mMenuFolder->getChild(reducedRow);
            QVERIFY(file);
            QStringList words = file->getPrivileges();
            for (const QString& word : removedWord.split(QLatin1Char(',')))
                words = withoutWord(words, word);
            file->setPrivileges(words);
        }
        f.select(rows);

        const QList<MenuEntry> entries = contextMenu(byKey);
        QCOMPARE(entries.size(), 6);
        const QStringList texts{"预览", "重命名", "下载", "收藏", "分享", "删除"};
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries.at(i).text, texts.at(i));
            QVERIFY2(entries.at(i).enabled == enabled.at(i), qPrintable(texts.at(i)));
        }
    }

    // The pictures follow the enabled state: the "_disable" variant for a refused entry.
    void rowMenuPictures()
    {
        QVERIFY(f.enter(mMenuFolder));
        f.select({"Sub"});
        QList<QPair<QString, QIcon>> shown;
        {
            PopupWatch watch([&](QMenu* menu) {
                for (QAction* action : menu->actions()) {
                    if (!action->isSeparator())
                        shown << qMakePair(action->text(), action->icon());
                }
            });
            f.manager->slotRequestContextMenu();
        }
        QCOMPARE(shown.size(), 6);
        QVERIFY(sameIcon(shown.at(0).second, MenuImages + "icon_preview_disable.png"));
        QVERIFY(sameIcon(shown.at(1).second, MenuImages + "icon_rename.png"));
        QVERIFY(sameIcon(shown.at(3).second, MenuImages + "icon_favorite.png"));
        QVERIFY(sameIcon(shown.at(5).second, MenuImages + "icon_delete.png"));
        QVERIFY(!sameIcon(shown.at(5).second, MenuImages + "icon_delete_disable.png"));
    }

    // On empty space: new folder (with the folder's create privilege) and refresh.
    void emptySpaceMenu_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("folder grants create") << true;
        QTest::newRow("folder without create") << false;
    }

    void emptySpaceMenu()
    {
        QFETCH(bool, create);
        QVERIFY(f.enter(mMenuFolder));
        const QStringList granted = mMenuFolder->getPrivileges();
        if (!create)
            mMenuFolder->setPrivileges(withoutWord(granted, "create"));
        f.select({});

        QList<QPair<QString, QIcon>> shown;
        QList<bool> states;
        {
            PopupWatch watch([&](QMenu* menu) {
                for (QAction* action : menu->actions()) {
                    if (!action->isSeparator()) {
                        shown << qMakePair(action->text(), action->icon());
                        states << action->isEnabled();
                    }
                }
            });
            f.manager->slotRequestContextMenu();
        }
        mMenuFolder->setPrivileges(granted);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).first, QString("新建文件夹"));
        QCOMPARE(states.at(0), create);
        QVERIFY(sameIcon(shown.at(0).second, MenuImages + (create ? "icon_new.png" : "icon_new_disable.png")));
        QCOMPARE(shown.at(1).first, QString("刷新"));
        QVERIFY(states.at(1));
        QVERIFY(sameIcon(shown.at(1).second, MenuImages + "icon_refresh.png"));

        // "刷新" lists the folder again from the service.
        const int before = requestsWith("GET", "child");
        QVERIFY(f.listingAfter([&] { contextMenu(false, QStringLiteral("刷新")); }));
        QCOMPARE(requestsWith("GET", "child"), before + 1);
    }

    // The confirmation names the first file (6 characters at most), or the count; only
    // OK sends, one DELETE per file. Names show as written, markup included.
    void deleteFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("question");

        QTest::newRow("one long name") << QStringList{"abcdefgh.txt", "keep.txt"} << QStringList{"abcdefgh.txt"}
                                       << true << QString("确定要删除\"abcdef...\"吗？") + RecycleLine;
        QTest::newRow("three files") << QStringList{"abcdefgh.txt", "b.txt", "c.txt", "keep.txt"}
                                     << QStringList{"abcdefgh.txt", "b.txt", "c.txt"} << true
                                     << QString("确定要删除\"abcdef...\"等3个文件吗？") + RecycleLine;
        QTest::newRow("cancelled") << QStringList{"b.txt", "keep.txt"} << QStringList{"b.txt"} << false
                                   << QString("确定要删除\"b.txt\"吗？") + RecycleLine;
        QTest::newRow("markup in the name") << QStringList{"<img src=x>.txt", "keep.txt"}
                                            << QStringList{"<img src=x>.txt"} << false
                                            << QString("确定要删除\"<img s...\"吗？") + RecycleLine;
    }

    void deleteFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, selected);
        QFETCH(bool, confirm);
        QFETCH(QString, question);

        const MFileShared folder = freshFolder(files);
        QVERIFY(folder);
        f.select(selected);
        f.session.service->clearRequests();

        QStringList texts;
        ModalWatch watch([&](QWidget* dialog) {
            texts = shownTexts(dialog) << titleOf(dialog);
            QAbstractButton* button = buttonWithText(dialog, confirm ? QStringLiteral("确定") : QStringLiteral("取消"));
            QVERIFY(button);
            button->click();
        });
        QSignalSpy deleted(f.cloud(), SIGNAL(deleteFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                 QList<Brevik::Pav::TRVModel::MWeakFile>)));
        contextMenu(false, QStringLiteral("删除"));
        QCOMPARE(watch.seen(), 1);
        QVERIFY2(texts.contains(question), qPrintable(texts.join(" | ")));
        QVERIFY(texts.contains(QStringLiteral("删除文件")));

        if (!confirm) {
            QCOMPARE(f.session.requests("DELETE", ""), 0);
            QCOMPARE(f.rowNames().size(), files.size());
            return;
        }
        QVERIFY(TrvTest::waitUntil([&] { return deleted.size() == selected.size(); }, kWaitMs));
        QCOMPARE(f.session.requests("DELETE", ""), selected.size());
        QCOMPARE(f.rowNames(), QStringList{"keep.txt"});
        for (const QString& name : selected)
            QVERIFY(f.serviceId(folder->getPath() + "/" + name).isEmpty());
    }

    // A committed name edit: a file's icon follows a new suffix at once, a folder's
    // rename is announced before the service answers, and a refusal gives the old name
    // back (and announces the reverse for a folder).
    void rename_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("iconChanges");
        // A refusal scripted as a 403 without a message, else the service's own answer.
        QTest::addColumn<bool>("scripted");
        // The reason the refusal's notice gives.
        QTest::addColumn<QString>("reason");

        QTest::newRow("txt to dwg") << "r1.txt" << "r1.dwg" << false << true << false << QString();
        QTest::newRow("txt to txt") << "r2.txt" << "other.txt" << false << false << false << QString();
        QTest::newRow("folder") << "Folder" << "Renamed" << false << false << false << QString();
        QTest::newRow("folder, refused") << "Folder" << "Refused" << true << false << true
                                         << QString::fromUtf8("没有重命名的权限");
        QTest::newRow("file, refused") << "r1.txt" << "r9.txt" << true << false << true
                                       << QString::fromUtf8("没有重命名的权限");
        QTest::newRow("slash, refused by the service")
            << "r2.txt" << "a/b.txt" << true << false << false << QString::fromUtf8("文件名不合法");
        QTest::newRow("taken, refused by the service")
            << "r1.txt" << "r2.txt" << true << false << false << QString::fromUtf8("已存在同名文件");
        QTest::newRow("folder name taken, refused by the service")
            << "Folder" << "r1.txt" << true << false << false << QString::fromUtf8("已存在同名文件");
        QTest::newRow("same name sends nothing") << "r1.txt" << "r1.txt" << false << false << false << QString();
    }

    void rename()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, refused);
        QFETCH(bool, iconChanges);
        QFETCH(bool, scripted);
        QFETCH(QString, reason);

        const MFileShared folder = freshFolder({"r1.txt", "r2.txt"});
        QVERIFY(folder);
        QVERIFY(f.makeFolder(folder, QStringLiteral("Folder")));
        QVERIFY(f.enter(folder));
        const MFileShared file = folder->getChild(from);
        QVERIFY(file);
        const bool isFolder = file->getIsFolder();

        // The answer is held back until the checks of the moment after the commit ran.
        ls::Fault hold;
        hold.delayMs = kWaitMs;
        if (scripted) {
            hold.status = 403;
            hold.body = "{}";
        }
        f.session.service->addFault("PUT", servicePathOf(file), hold);
        // The same answer without the wait, for a request still to come; then the held one goes.
        auto releaseHold = [&, hold]() mutable {
            hold.delayMs = 0;
            f.session.service->addFault("PUT", servicePathOf(file), hold);
            f.session.service->endDelays();
        };
        const auto releaseAtEnd = qScopeGuard([&] { f.session.service->endDelays(); });
        f.session.service->clearRequests();
        closeNotices();

        QStringList events;
        QObject scope; // ends the connection however the test returns
        QObject::connect(f.manager.get(), &AFileManager::folderRenamed, &scope,
                         [&](MWorkspace*, MWeakFile, const QString& oldName, const QString& newName) {
                             events << QStringLiteral("announced %1 -> %2").arg(oldName, newName);
                         });
        QSignalSpy answered(f.cloud(), SIGNAL(renameFileFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                 QString, QString)));

        const QModelIndex index = f.rowOf(from);
        const qint64 iconBefore = index.data(AFileItemRole::LargeIcon).value<QIcon>().cacheKey();
        f.detailView->hide();
        f.listView->show();
        QVERIFY(f.manager->getCurrentView() == f.listView);
        f.select({from});
        contextMenu(false, QStringLiteral("重命名"));
        QLineEdit* editor = openEditor(f.listView);
        QVERIFY(editor);
        QCOMPARE(editor->text(), from);
        editor->setText(to);
        QTest::keyClick(editor, Qt::Key_Return);
        f.detailView->show();

        if (from == to) {
            QTest::qWait(0);
            QCoreApplication::processEvents();
            QCOMPARE(f.session.requests("PUT", ""), 0);
            QVERIFY(events.isEmpty());
            return;
        }
        // The commit runs once the editor has closed.
        QVERIFY(TrvTest::waitUntil([&] { return file->getFileName() == to; }, kWaitMs));
        QVERIFY(answered.isEmpty());
        // The file's own row: a taken name is on another row too.
        const qint64 iconAfter =
            f.model()->indexOfFile(file.toWeakRef()).data(AFileItemRole::LargeIcon).value<QIcon>().cacheKey();
        QCOMPARE(iconAfter != iconBefore, iconChanges);
        if (isFolder)
            QCOMPARE(events, QStringList{QStringLiteral("announced %1 -> %2").arg(from, to)});
        else
            QVERIFY(events.isEmpty());

        releaseHold();
        QVERIFY(TrvTest::waitUntil([&] { return !answered.isEmpty(); }, kWaitMs));
        QCOMPARE(answered.first().first().toBool(), !refused);
        const QString shown = refused ? from : to;
        QVERIFY(f.rowOf(shown).isValid());
        QCOMPARE(file->getFileName(), shown);
        QVERIFY(!f.serviceId(folder->getPath() + "/" + shown).isEmpty());
        if (isFolder && refused)
            QCOMPARE(events.last(), QStringLiteral("announced %1 -> %2").arg(to, from));
        // A refusal is said, with both names; a success says nothing.
        const auto said = notices<ZSimpleFadeInfoWidget>(f.window.get());
        QCOMPARE(said.size(), refused ? 1 : 0);
        if (refused) {
            const QString text = shownTexts(said.first()).join(QLatin1Char(' '));
            QVERIFY2(text.contains(QString::fromUtf8("重命名失败")) && text.contains(from) && text.contains(to),
                     qPrintable(text));
            // Why, in words: a taken name and an unusable one are told apart.
            QVERIFY2(text.contains(reason), qPrintable(text));
        }
        closeNotices();
    }

    // Two renames of one file in a row while the service holds the first: the second goes
    // only after the first is answered, the row ends with the name the service holds, and
    // a rename the service refused is said.
    void renamesInARow_data()
    {
        QTest::addColumn<bool>("firstRefused");
        QTest::addColumn<bool>("secondRefused");
        QTest::newRow("both kept") << false << false;
        QTest::newRow("first refused") << true << false;
        QTest::newRow("second refused") << false << true;
        QTest::newRow("both refused") << true << true;
    }

    void renamesInARow()
    {
        QFETCH(bool, firstRefused);
        QFETCH(bool, secondRefused);
        const MFileShared folder = freshFolder({"n.txt"});
        QVERIFY(folder);
        const MFileShared file = folder->getChild(QStringLiteral("n.txt"));
        QVERIFY(file);

        // The newest fault takes the first rename (held, then answered); the older one
        // is left for the second.
        ls::Fault refuse;
        refuse.status = 403;
        refuse.body = "{}";
        if (secondRefused)
            f.session.service->addFault("PUT", servicePathOf(file), refuse);
        ls::Fault hold = firstRefused ? refuse : ls::Fault();
        hold.delayMs = kWaitMs;
        hold.times = 1;
        f.session.service->addFault("PUT", servicePathOf(file), hold);
        const auto releaseAtEnd = qScopeGuard([&] { f.session.service->endDelays(); });
        f.session.service->clearRequests();
        closeNotices();
        QSignalSpy answered(f.cloud(), SIGNAL(renameFileFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                 QString, QString)));
        // The notices fade: their texts are taken as they show.
        ShownNotices shown;

        f.manager->slotRequestRenameFile(f.rowOf("n.txt"), "n.txt", "r1.txt");
        QVERIFY(TrvTest::waitUntil([&] { return f.session.service->heldRequests() == 1; }, kWaitMs));
        f.manager->slotRequestRenameFile(f.model()->indexOfFile(file.toWeakRef()), "r1.txt", "r2.txt");
        // The name given last shows at once.
        QVERIFY(TrvTest::waitUntil([&] { return file->getFileName() == QLatin1String("r2.txt"); }, kWaitMs));
        QVERIFY(answered.isEmpty());

        f.session.service->endDelays();
        QVERIFY(TrvTest::waitUntil([&] { return answered.size() == 2; }, kWaitMs));
        // The service saw them in the order made: the second after the first's answer.
        QStringList sent;
        for (const ls::RecordedRequest& request : f.session.service->requests()) {
            if (request.method == "PUT" && request.hasQuery("rename"))
                sent << qs(request.queryValue("name"));
        }
        QCOMPARE(sent, (QStringList{"r1.txt", "r2.txt"}));
        QCOMPARE(answered.at(0).at(0).toBool(), !firstRefused);
        QCOMPARE(answered.at(1).at(0).toBool(), !secondRefused);

        const QString held = !secondRefused ? "r2.txt" : !firstRefused ? "r1.txt" : "n.txt";
        QVERIFY(!f.serviceId(folder->getPath() + "/" + held).isEmpty());
        QCOMPARE(file->getFileName(), held);
        QCOMPARE(f.rowNames(), QStringList{held});

        // Each refusal is said, with the name refused.
        const QStringList texts = shown.texts;
        QCOMPARE(texts.size(), int(firstRefused) + int(secondRefused));
        if (firstRefused)
            QVERIFY2(texts.first().contains(QString::fromUtf8("重命名失败")) && texts.first().contains("r1.txt"),
                     qPrintable(texts.first()));
        if (secondRefused) {
            // The last says what the name went back to: what the service holds.
            QVERIFY2(texts.last().contains("r2.txt") && texts.last().contains(held), qPrintable(texts.last()));
        }
        closeNotices();
    }

    // New folders: a row in edit with the next free proposal; committing creates the
    // folder under the name in the cell; a cancelled edit sends nothing; a refusal
    // removes the row.
    void newFolders()
    {
        const MFileShared folder = freshFolder({});
        QVERIFY(folder);
        QCOMPARE(f.model()->rowCount(), 0);
        f.detailView->hide();
        QSignalSpy created(f.cloud(), SIGNAL(createFolderFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                  Brevik::Pav::TRVModel::MWeakFile, QString)));
        QSignalSpy counts(f.manager.get(), &AFileManager::fileNumberChanged);

        auto openNewRow = [&](bool byMenu) -> QLineEdit* {
            if (byMenu)
                contextMenu(false, QStringLiteral("新建文件夹"));
            else
                f.manager->createNewFolder();
            return openEditor(f.listView);
        };

        // Kept as proposed, twice.
        for (const QString& expected : {QStringLiteral("新建文件夹"), QStringLiteral("新建文件夹(1)")}) {
            const int before = created.size();
            QLineEdit* editor = openNewRow(expected == QStringLiteral("新建文件夹"));
            QVERIFY(editor);
            QCOMPARE(editor->text(), expected);
            QCOMPARE(f.model()->index(0, 0).data().toString(), expected);
            QCOMPARE(counts.last().first().toInt(), f.model()->rowCount());
            QTest::keyClick(editor, Qt::Key_Return);
            QVERIFY(TrvTest::waitUntil([&] { return created.size() == before + 1; }, kWaitMs));
            QVERIFY(created.last().first().toBool());
            QVERIFY(!f.serviceId(folder->getPath() + "/" + expected).isEmpty());
        }
        QCOMPARE(f.model()->rowCount(), 2);

        // Cancelled: the local row stays, unsaved, and nothing is sent.
        f.session.service->clearRequests();
        QLineEdit* editor = openNewRow(false);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("新建文件夹(2)"));
        // The views keep a rename open on Escape; the edit ends without a commit when the
        // view closes its editor reverting (as it does when its rows change).
        QVERIFY(QMetaObject::invokeMethod(f.listView, "closeEditor", Q_ARG(QWidget*, editor),
                                          Q_ARG(QAbstractItemDelegate::EndEditHint,
                                                QAbstractItemDelegate::RevertModelCache)));
        QVERIFY(!editor->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(f.session.requests("POST", ""), 0);
        const MFileShared unsaved = folder->getChild(QStringLiteral("新建文件夹(2)"));
        QVERIFY(unsaved && unsaved->getId().isEmpty() && unsaved->hasStatus(MFile::StatusNewFolder));

        // Refused: the row goes.
        ls::Fault refuse;
        refuse.status = 403;
        refuse.body = "{}";
        f.session.service->addFault("POST", servicePathOf(folder), refuse);
        const int before = created.size();
        editor = openNewRow(false);
        QVERIFY(editor);
        const QString proposed = editor->text();
        QCOMPARE(proposed, QStringLiteral("新建文件夹(3)"));
        editor->setText(QStringLiteral("Refused"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(TrvTest::waitUntil([&] { return created.size() == before + 1; }, kWaitMs));
        QVERIFY(!created.last().first().toBool());
        QVERIFY(!f.rowOf(QStringLiteral("Refused")).isValid());
        QVERIFY(f.serviceId(folder->getPath() + "/Refused").isEmpty());
        f.detailView->show();
    }

    // A folder made here can be renamed at once, by the menu or the edit key, in the
    // icon view and the detail view, without listing its folder again.
    void newFolderRenamedAtOnce_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("icons, menu") << true << false;
        QTest::newRow("icons, F2") << true << true;
        QTest::newRow("detail, menu") << false << false;
        QTest::newRow("detail, F2") << false << true;
    }

    void newFolderRenamedAtOnce()
    {
        QFETCH(bool, icons);
        QFETCH(bool, byKey);
        const MFileShared folder = freshFolder({});
        QVERIFY(folder);
        QAbstractItemView* view = icons ? static_cast<QAbstractItemView*>(f.listView) : f.detailView;
        (icons ? static_cast<QWidget*>(f.detailView) : f.listView)->hide();
        QVERIFY(f.manager->getCurrentView() == view);
        QSignalSpy created(f.cloud(), SIGNAL(createFolderFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                  Brevik::Pav::TRVModel::MWeakFile, QString)));
        QSignalSpy renamed(f.cloud(), SIGNAL(renameFileFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                QString, QString)));
        f.manager->createNewFolder();
        QLineEdit* editor = openEditor(view);
        QVERIFY(editor);
        editor->setText(QStringLiteral("made"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(TrvTest::waitUntil([&] { return !created.isEmpty(); }, kWaitMs));
        QVERIFY(created.first().first().toBool());
        QVERIFY(TrvTest::waitUntil([&] { return !openEditor(view); }, kWaitMs));

        f.select({QStringLiteral("made")});
        if (byKey) {
            view->setFocus();
            view->setCurrentIndex(f.rowOf(QStringLiteral("made")));
            QTest::keyClick(view, Qt::Key_F2);
        } else {
            contextMenu(false, QStringLiteral("重命名"));
        }
        editor = openEditor(view);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("made"));
        editor->setText(QStringLiteral("made again"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(TrvTest::waitUntil([&] { return !renamed.isEmpty(); }, kWaitMs));
        QVERIFY(renamed.first().first().toBool());
        QVERIFY(!f.serviceId(folder->getPath() + QStringLiteral("/made again")).isEmpty());
        f.listView->show();
        f.detailView->show();
    }

    // A name the service cannot take (empty) is refused at once; the row goes and no
    // other row takes the typed text.
    void newFolderRefusedAtOnce()
    {
        const MFileShared folder = freshFolder({"x.txt"});
        QVERIFY(folder);
        f.detailView->hide();
        f.manager->createNewFolder();
        QLineEdit* editor = openEditor(f.listView);
        QVERIFY(editor);
        editor->setText(QString());
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(TrvTest::waitUntil([&] { return f.model()->rowCount() == 1; }, kWaitMs));
        QCOMPARE(f.rowNames(), QStringList{"x.txt"});
        f.detailView->show();
    }

    // Opening a file shows a progress dialog while it downloads; cancelling withdraws
    // the open; a download cut short ends in a message.
    void openWithProgress_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("delayed") << "delayed";
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("cut short") << "cut short";
    }

    void openWithProgress()
    {
        QFETCH(QString, kind);
        // No thumbnail questions on the file's address while the faults are scripted.
        f.listView->hide();
        const MFileShared folder = freshFolder({"open.txt"});
        QVERIFY(folder);
        const MFileShared file = folder->getChild("open.txt");
        QVERIFY(file);
        Brevik::Pav::TRVController::BFileOpenManager* openManager = f.cloud()->getFileOpenManager();
        QVERIFY(openManager);
        // The upload keeps the local file as the cached copy of the new one, once the queue
        // has written its records (on a busy machine often before the double click): without
        // the local file the open has to download, and shows its progress.
        QVERIFY(QFile::remove(QDir(f.local.path()).filePath(folder->getId() + QStringLiteral("/open.txt"))));

        // A held download is let go once the progress dialog was seen: one that ended first
        // would close the dialog before the watch saw it.
        std::unique_ptr<HeldDownload> held;
        if (kind == "cut short") {
            ls::Fault fault;
            fault.cutAfterBytes = 2;
            f.session.service->addFault("GET", servicePathOf(file), fault);
            // The meta data read first passes untouched.
            ls::Fault pass;
            pass.times = 1;
            f.session.service->addFault("GET", servicePathOf(file), pass);
        } else {
            held = std::make_unique<HeldDownload>(f.session.service.get(), openManager->getTransferQueue(),
                                                  servicePathOf(file), kWaitMs);
        }
        auto releaseHold = [&] {
            if (held)
                held->release();
        };

        QStringList progressTexts;
        bool sawProgress = false;
        std::unique_ptr<ModalWatch> message;
        ModalWatch progress([&](QWidget* dialog) {
            sawProgress = qobject_cast<AProgressDialog*>(dialog) != nullptr;
            if (kind == "cancelled") {
                QVERIFY(openManager->hasUnfinishedTransferItem(true));
                dialog->close();
                return;
            }
            // Left to close itself; the message, if any, comes after it.
            if (kind == "delayed")
                releaseHold();
            QVERIFY(TrvTest::waitUntil([&] { return !dialog->isVisible(); }, kWaitMs));
            message = std::make_unique<ModalWatch>(
                [&](QWidget* shown) { progressTexts = shownTexts(shown) << titleOf(shown); });
        });
        const QSignalSpy started(openManager, SIGNAL(downloadFileStarted(QString)));
        QSignalSpy ended(openManager, SIGNAL(downloadFileProgressUpdated(QString, bool, int)));
        f.manager->slotItemDoubleClicked(f.rowOf("open.txt"));
        QVERIFY(TrvTest::waitUntil([&] { return progress.seen() == 1; }, kWaitMs));
        QVERIFY(sawProgress);

        if (kind == "cancelled") {
            QVERIFY(TrvTest::waitUntil([&] { return !QApplication::activeModalWidget(); }, kWaitMs));
            QVERIFY(!openManager->hasUnfinishedTransferItem(true));
            return;
        }
        QVERIFY(message);
        if (kind == "delayed") {
            QVERIFY(TrvTest::waitUntil([&] { return !openManager->hasUnfinishedTransferItem(true); }, kWaitMs));
            QCoreApplication::processEvents();
            QCOMPARE(message->seen(), 0);
        } else {
            QVERIFY(TrvTest::waitUntil([&] { return message->seen() == 1; }, kWaitMs));
            QVERIFY2(progressTexts.contains(QStringLiteral("获取文件失败，请重试！")),
                     qPrintable(progressTexts.join(" | ")));
            QVERIFY(progressTexts.contains(QStringLiteral("打开文件")));
        }
    }

    // "收藏": a notice says how it went.
    void favorite_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }

    void favorite()
    {
        QFETCH(bool, refused);
        QVERIFY(f.enter(mMenuFolder));
        const MFileShared file = mMenuFolder->getChild("a.txt");
        if (refused) {
            ls::Fault refuse;
            refuse.status = 403;
            refuse.body = "{}";
            f.session.service->addFault("PUT", servicePathOf(file), refuse);
        }
        f.select({"a.txt"});
        QSignalSpy answered(f.cloud(), SIGNAL(addFavoriteFilesFinished(bool, QString,
                                                                      QList<Brevik::Pav::TRVModel::MWeakFile>)));
        contextMenu(false, QStringLiteral("收藏"));
        QVERIFY(TrvTest::waitUntil([&] { return !answered.isEmpty(); }, kWaitMs));
        const auto shown = notices<ZSimpleFadeInfoWidget>(f.window.get());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shownTexts(shown.first()), QStringList{refused ? "收藏失败" : "收藏成功"});
    }

    // "分享": the settings dialog of the new link, or nothing when it was refused.
    void share_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }

    void share()
    {
        QFETCH(bool, refused);
        QVERIFY(f.enter(mMenuFolder));
        if (refused) {
            ls::Fault refuse;
            refuse.status = 403;
            refuse.body = "{}";
            f.session.service->addFault("POST", "/document/api/v2017/ws/", refuse);
        }
        f.select({"a.txt", "b.txt"});
        bool settings = false;
        ModalWatch watch([&](QWidget* dialog) { settings = qobject_cast<AShareSettingDialog*>(dialog) != nullptr; });
        QSignalSpy answered(f.cloud(), SIGNAL(createShareLinkFinished(bool, QString,
                                                                     Brevik::Pav::TRVModel::MWeakFileShareLink)));
        contextMenu(false, QStringLiteral("分享"));
        QVERIFY(TrvTest::waitUntil([&] { return !answered.isEmpty(); }, kWaitMs));
        QCOMPARE(answered.first().first().toBool(), !refused);
        if (refused) {
            QCoreApplication::processEvents();
            QCOMPARE(watch.seen(), 0);
        } else {
            QVERIFY(TrvTest::waitUntil([&] { return watch.seen() == 1; }, kWaitMs));
            QVERIFY(settings);
        }
    }

    // The detail view's row buttons: 0 delete, 1 download, 2 preview, others nothing;
    // a preview of two rows does nothing.
    void rowButtons_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 delete") << 0 << 1 << "delete";
        QTest::newRow("1 download") << 1 << 1 << "download";
        QTest::newRow("2 preview") << 2 << 1 << "preview";
        QTest::newRow("3 nothing") << 3 << 1 << "nothing";
        QTest::newRow("-1 nothing") << -1 << 1 << "nothing";
        QTest::newRow("2 preview of two rows") << 2 << 2 << "nothing";
    }

    void rowButtons()
    {
        QFETCH(int, operation);
        QFETCH(int, rows);
        QFETCH(QString, expected);
        QVERIFY(f.enter(mMenuFolder));
        const QModelIndexList indexes =
            rows == 1 ? QModelIndexList{f.rowOf("a.txt")} : QModelIndexList{f.rowOf("a.txt"), f.rowOf("b.txt")};

        QWidget* seen = nullptr;
        QString kind;
        ModalWatch watch([&](QWidget* dialog) {
            seen = dialog;
            if (qobject_cast<AWarningDialog*>(dialog))
                kind = titleOf(dialog) == QStringLiteral("删除文件") ? "delete" : "warning";
            else if (auto* files = qobject_cast<QFileDialog*>(dialog))
                kind = files->acceptMode() == QFileDialog::AcceptSave ? "download" : "folder";
        });
        emit f.detailView->requestOperation(operation, indexes);
        if (expected == "delete" || expected == "download") {
            QCOMPARE(watch.seen(), 1);
            QCOMPARE(kind, expected);
            QCOMPARE(f.session.requests("DELETE", ""), 0);
            return;
        }
        QCOMPARE(watch.seen(), 0);
        // A preview opens its page once a one-time login token came back; a preview of
        // "a.txt" afterwards shows that nothing before it asked for one.
        if (expected == "nothing")
            f.manager->slotRequestPreviewItem({f.rowOf("b.txt")});
        QVERIFY(TrvTest::waitUntil([&] { return !f.desktop->pages().isEmpty(); }, kWaitMs));
        QCoreApplication::processEvents();
        QCOMPARE(f.desktop->pages().size(), 1);
        const QString page = f.desktop->pages().first().toString();
        const QString previewed = mMenuFolder->getChild(expected == "nothing" ? "b.txt" : "a.txt")->getId();
        QVERIFY2(page.contains(previewed), qPrintable(page));
    }

    // A desktop with nothing to open a web page or a folder: the user is told so.
    void nothingToOpenWithIsSaid_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("preview") << "preview" << QString::fromUtf8("无法打开网页");
        QTest::newRow("show in folder") << "folder" << QString::fromUtf8("没有可以显示文件夹的程序");
    }

    void nothingToOpenWithIsSaid()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QVERIFY(f.enter(mMenuFolder));
        f.desktop->setRefusing(true);
        struct Restore {
            RecordingDesktop& desktop;
            ~Restore() { desktop.setRefusing(false); }
        } restore{*f.desktop};
        QString said;
        ModalWatch watch([&](QWidget* dialog) {
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("contentLabel")))
                said = shownText(label);
        });
        if (action == QLatin1String("preview"))
            f.manager->slotRequestPreviewItem({f.rowOf("a.txt")});
        else
            Brevik::Pav::TRVStudio::Util::FileUtil::showInExplorer(f.local.path());
        QVERIFY(TrvTest::waitUntil([&] { return watch.seen() == 1; }, kWaitMs));
        QVERIFY2(said.contains(text), qPrintable(said));
        QCOMPARE(f.desktop->pages().size() + f.desktop->shown().size(), 1);
    }

    // While a changed file goes back up: a fading notice with the shortened name.
    void uploadBackStarted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("long name") << "abcdefghijklmnopqrstuvwxyz.dwg" << "文件\"abcd...yz.dwg\"正在同步云空间";
        QTest::newRow("short name") << "plan.dwg" << "文件\"plan.dwg\"正在同步云空间";
        QTest::newRow("markup") << "<b>x</b>.txt" << "文件\"<b>x</b>.txt\"正在同步云空间";
    }

    void uploadBackStarted()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        AModifiedFileNotices::showUploadStarted(name, f.window.get());
        const auto shown = notices<ZFadeInfoWidget>(f.window.get());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shownTexts(shown.first()), QStringList{text});
    }

    // A failed upload back asks whether to show the cached copy; OK shows it.
    void uploadBackFailed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("long name, OK") << "abcdefghijklmnopqrstuvwxyz.dwg" << true << true;
        QTest::newRow("long name, cancel") << "abcdefghijklmnopqrstuvwxyz.dwg" << false << true;
        QTest::newRow("short name shows the path") << "abcdefghijk.dwg" << true << false;
        QTest::newRow("markup shows as written") << "<img src=x>.dwg" << true << false;
    }

    void uploadBackFailed()
    {
        QFETCH(QString, name);
        QFETCH(bool, confirm);
        QFETCH(bool, shortened);
        const QString path = QDir(f.local.path()).filePath(name);
        QFile cached(path);
        QVERIFY(cached.open(QIODevice::WriteOnly));
        cached.close();

        QStringList texts;
        ModalWatch watch([&](QWidget* dialog) {
            texts = shownTexts(dialog) << titleOf(dialog);
            buttonWithText(dialog, confirm ? QStringLiteral("确定") : QStringLiteral("取消"))->click();
        });
        AModifiedFileNotices::askShowFailedUpload(path, f.window.get());
        QCOMPARE(watch.seen(), 1);
        const QString shownName = shortened ? QStringLiteral("abcdef...vwxyz.dwg") : path;
        const QString text = QStringLiteral("文件\"%1\"\n未能同步到云空间，转至缓存目录\n查找上次修改版本？").arg(shownName);
        QVERIFY2(texts.contains(text), qPrintable(texts.join(" | ")));
        QVERIFY(texts.contains(QStringLiteral("同步文件")));
        QCOMPARE(f.desktop->shown(), confirm ? QStringList{path} : QStringList());
    }

    // With a property setter in the world, it decides about deleting, given the names
    // from the top folder down to the file.
    void deleteDecidedByPropertySetter()
    {
        class Setter : public Brevik::Pav::TRVStudio::AFilePropertySettingHelperBase
        {
        public:
            QStringList* asked;
            explicit Setter(QStringList* record) : asked(record) {}
            bool attributesForUploadedFiles(const Brevik::Pav::TRVStudio::AFileRecord&, const QStringList&,
                                            const QStringList&, QMap<QString, QMap<QString, QString>>&) override
            {
                return false;
            }
            bool editFileAttribute(const Brevik::Pav::TRVStudio::AFileRecord&, const QMap<QString, QString>&,
                                   const QString&, QMap<QString, QString>&) override
            {
                return false;
            }
            bool isAttributeColumnShown(const Brevik::Pav::TRVStudio::AFileRecord&, const QString&) override
            {
                return true;
            }
            void arrangeAttributeColumns(QStringList&) override {}
            bool canDeleteFile(const Brevik::Pav::TRVStudio::AFileRecord& file, const QMap<QString, QString>&,
                               const QStringList& pathNames) override
            {
                *asked = pathNames;
                return file.name != QLatin1String("a.txt");
            }
        };

        QVERIFY(f.enter(mMenuFolder));
        QStringList asked;
        f.session.world->setFilePropertySettingHelper(new Setter(&asked));
        f.select({"a.txt"});
        const QList<MenuEntry> refused = contextMenu(false);
        f.select({"b.txt"});
        const QList<MenuEntry> allowed = contextMenu(false);
        f.session.world->setFilePropertySettingHelper(nullptr);
        QCOMPARE(refused.size(), 6);
        QVERIFY(!refused.last().enabled);
        QCOMPARE(allowed.size(), 6);
        QVERIFY(allowed.last().enabled);
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.mid(1), (QStringList{"menus", "b.txt"}));
        QVERIFY(!f.manager->canDelete(MWeakFile()));
    }

    // Code after a nested event loop goes on only while the manager, the world's cloud
    // manager and the files it holds are still there.
    void nestedLoops_data()
    {
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("delete confirmation, manager destroyed") << "delete" << "manager destroyed";
        QTest::newRow("delete confirmation, folder listed again") << "delete" << "listed again";
        QTest::newRow("context menu, manager destroyed") << "menu" << "manager destroyed";
        QTest::newRow("open progress, manager destroyed") << "progress" << "manager destroyed";
        QTest::newRow("move conflict notice, manager destroyed") << "move conflict" << "manager destroyed";
        // Last: it ends the session of the tests before it.
        QTest::newRow("delete confirmation, logout") << "delete" << "logout";
    }

    void nestedLoops()
    {
        QFETCH(QString, loop);
        QFETCH(QString, meanwhile);
        f.listView->hide();
        const MFileShared folder = freshFolder({"n1.txt", "n2.txt"});
        QVERIFY(folder);
        AFileManager* manager = f.manager.get();
        bool destroyed = false;
        // Whatever fails below, the next test finds a manager and both views.
        struct Restore {
            ListFixture& fixture;
            ~Restore()
            {
                if (!fixture.manager)
                    fixture.remakeManager();
                fixture.listView->show();
            }
        } restore{f};
        auto duringLoop = [&] {
            if (meanwhile == "manager destroyed") {
                f.manager.reset();
                destroyed = true;
            } else if (meanwhile == "listed again") {
                QVERIFY(f.session.list(f.team(), folder));
            } else if (meanwhile == "logout") {
                f.session.world->logout();
            }
        };
        f.session.service->clearRequests();

        if (loop == "delete") {
            f.select({"n1.txt"});
            ModalWatch watch([&](QWidget* dialog) {
                duringLoop();
                buttonWithText(dialog, QStringLiteral("确定"))->click();
            });
            manager->slotRequestDeleteSelection();
            QCOMPARE(watch.seen(), 1);
            QCoreApplication::processEvents();
            QCOMPARE(f.session.requests("DELETE", ""), 0);
        } else if (loop == "menu") {
            f.select({"n1.txt"});
            PopupWatch watch([&](QMenu*) { duringLoop(); });
            manager->slotRequestContextMenu();
            QCOMPARE(watch.seen(), 1);
        } else if (loop == "progress") {
            // The download is held until the dialog was dealt with: a download that ended
            // first would close the dialog before the watch saw it.
            const HeldDownload held(f.session.service.get(), f.cloud()->getFileOpenManager()->getTransferQueue(),
                                    servicePathOf(folder->getChild("n1.txt")), kWaitMs);
            ModalWatch watch([&](QWidget* dialog) {
                QVERIFY(qobject_cast<AProgressDialog*>(dialog));
                duringLoop();
                dialog->close();
            });
            const QString fileId = folder->getChild("n1.txt")->getId();
            // The upload left the local file in the cache as the copy of the new file;
            // without it the open has to download, and shows its progress.
            QVERIFY(QFile::remove(QDir(f.local.path()).filePath(folder->getId() + QStringLiteral("/n1.txt"))));
            QSignalSpy progress(f.cloud()->getFileOpenManager(), SIGNAL(downloadFileProgressUpdated(QString, bool, int)));
            manager->slotItemDoubleClicked(f.rowOf("n1.txt"));
            QVERIFY(TrvTest::waitUntil([&] { return watch.seen() == 1; }, kWaitMs));
            QVERIFY(TrvTest::waitUntil([&] { return !QApplication::activeModalWidget(); }, kWaitMs));
            f.session.service->clearFaults();
            f.session.service->endDelays();
            // Nobody was left to withdraw the open: the download runs to its end.
            QVERIFY(TrvTest::waitUntil(
                [&] {
                    for (const QList<QVariant>& report : progress) {
                        if (report.at(0).toString() == fileId && report.at(2).toInt() == 100)
                            return true;
                    }
                    return false;
                },
                kWaitMs));
        } else if (loop == "move conflict") {
            f.select({"n1.txt"});
            manager->copySelectionToClipboard(true);
            const MFileShared target = freshFolder({"n1.txt"});
            QVERIFY(target);
            ModalWatch watch([&](QWidget*) { duringLoop(); });
            manager->slotRequestPasteClipboard();
            QCOMPARE(watch.seen(), 1);
            QCOMPARE(requestsWith("POST", "move"), 0);
        }
        QCOMPARE(destroyed, meanwhile == "manager destroyed");
    }
};

TRV_TEST_MAIN(FileCommands)
#include "tst_filecommands.moc"
