/*
 * Qt Test cases for the MFile tree node, its JSON readers and MFilePath. Nodes are held in
 * QSharedPointer. A parent lists its children as shared pointers, and each child points back
 * through a parent link that the tests show does not keep the parent alive. The helpers in the
 * anonymous namespace build loose nodes and attach them with addChild, which takes the parent's
 * own shared pointer so that the child can name it. The tests cover reading, tree edits, copying
 * and assignment, updateMetaInfo, and passing a weak file through a queued signal.
 */
#include "JsonText.h"
#include "MFile.h"
#include "MFilePath.h"
#include "TestMain.h"

#include <QDateTime>
#include <QSignalSpy>

using namespace Brevik::Pav::TRVModel;

// Tests compare these pointers for node identity, so a deep copy is told apart from the original
// even when the ids match.
typedef QSharedPointer<MFile> FilePtr;
typedef QList<FilePtr> FileList;

namespace {

// Returns a node with no parent and no children.
FilePtr makeFile(const QString& id, const QString& name, bool folder = false)
{
    FilePtr file(new MFile);
    file->setId(id);
    file->setFileName(name);
    file->setIsFolder(folder);
    return file;
}

// Handing addChild the folder's own shared pointer is what sets the child's parent, as
// a->getParent() == root confirms.
FilePtr addTo(const FilePtr& folder, const QString& id, const QString& name, bool isFolder = false)
{
    FilePtr child = makeFile(id, name, isFolder);
    folder->addChild(child, folder);
    return child;
}

// The const overload: the other one hands out the list itself.
const FileList& childrenOf(const FilePtr& file)
{
    // qAsConst selects the const getChildren, whose result is a const list reference. The
    // non-const overload is dereferenced with * and even appended to in lookupIgnoresCase.
    return qAsConst(*file).getChildren();
}

// Used for a copy that lives on the stack and has no shared pointer.
const FileList& childrenOf(const MFile& file)
{
    return file.getChildren();
}

// A null entry prints as "<null>", so a null left in a list fails a comparison instead of crashing
// the test.
QStringList idsOf(const FileList& files)
{
    QStringList ids;
    for (const FilePtr& file : files)
        ids.append(file ? file->getId() : QStringLiteral("<null>"));
    return ids;
}

} // namespace

// Carries a weak file through a queued connection made by signature strings.
class WeakFileSender : public QObject
{
    Q_OBJECT
signals:
    // The fully qualified type in this declaration is needed because the SIGNAL and SLOT strings
    // below must spell the type the same way to match.
    void fileChanged(const Brevik::Pav::TRVModel::MWeakFile& file);

public slots:
    // Runs only when the queued call is delivered from the event loop.
    void onFileChanged(const Brevik::Pav::TRVModel::MWeakFile& file) { received = file; }

public:
    // Polled by QTRY_COMPARE_WITH_TIMEOUT until the queued slot has stored the file.
    MWeakFile received;
};

// Slots fall into groups: JSON readers, tree edits, copy and assignment, and the weak-file
// metatype.
class TestFile : public QObject
{
    Q_OBJECT

private slots:
    void objectReader_data();
    void objectReader();
    void arrayReaderAppendsObjectsOnly();
    void privilegeReader_data();
    void privilegeReader();
    void pathReaders();
    void privilegesStatusAndFlags();

    void addChildAttachesAndReplacesById();
    void removeChildKeepsParentLink();
    void setChildrenCopiesUnderFolder();
    void setChildrenFromOwnTree();
    void createFolderChild();
    void lookupIgnoresCase();
    void subfolderCache();
    void newFolderName_data();
    void newFolderName();
    void pathInWorkspace();
    void appFolder_data();
    void appFolder();
    void droppedRootFreesTree();

    void copyConstruction();
    void assignment_data();
    void assignment();
    void assignmentFromOwnDescendant();
    void updateMetaInfo();

    void weakFileMetaType();
};

// Each row starts from a node seeded with id "old", name "old" and size 99. id and name stay when
// their keys are absent but read empty when present with a wrong type. digest, parentId, creator
// and createTime are overwritten in every row.
void TestFile::objectReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<QString>("parentId");
    QTest::addColumn<QString>("creatorId");
    QTest::addColumn<QString>("creatorName");
    QTest::addColumn<qint64>("createTime");

    // The node starts as id "old", name "old", size 99, digest "old", parentId "old".
    QTest::newRow("plain file with creator object")
        << QByteArray(R"({"id":"f1","fullName":"a.dwg","name":"short","folder":false,"size":12.9,"digest":"d",
                         "parentId":"p","creator":{"id":"u1","displayName":"Ann"},"createTime":1600000000000.7})")
        << "f1" << "a.dwg" << false << qint64(12) << "d" << "p" << "u1" << "Ann" << qint64(1600000000000);
    // Once "meta" is present, the outer id, fullName and size are ignored. Inside meta, fileId,
    // name and length stand in for id, fullName and size, and the creator comes from creatorId "c"
    // with no name.
    QTest::newRow("meta wrapper: only keys inside are read")
        << QByteArray(R"({"id":"outer","fullName":"outer","size":1,"meta":{"fileId":"m1","name":"inner",
                         "length":5,"folder":true,"creatorId":"c"}})")
        << "m1" << "inner" << true << qint64(5) << "" << "" << "c" << "" << qint64(0);
    // meta 3 reads like an empty object, so the outer id is ignored too and id, name and size keep
    // their seeds.
    QTest::newRow("meta that is no object reads as empty")
        << QByteArray(R"({"id":"outer","meta":3})") << "old" << "old" << false << qint64(99) << "" << ""
        << "" << "" << qint64(0);
    // fileId, name and length are read when id, fullName and size are missing.
    QTest::newRow("fallback keys") << QByteArray(R"({"fileId":"f2","name":"n","length":7})") << "f2" << "n" << false
                                   << qint64(7) << "" << "" << "" << "" << qint64(0);
    // With both keys present, size 3 is taken and length 7 is ignored.
    QTest::newRow("size wins over length") << QByteArray(R"({"size":3,"length":7})") << "old" << "old" << false
                                           << qint64(3) << "" << "" << "" << "" << qint64(0);
    // With neither size nor length present, the seeded 99 stays while folder is still read.
    QTest::newRow("neither size nor length keeps size") << QByteArray(R"({"folder":true})") << "old" << "old" << true
                                                        << qint64(99) << "" << "" << "" << "" << qint64(0);
    // When creatorName is present, accountName is not used for the creator's name.
    QTest::newRow("creator from the file object: creatorId")
        << QByteArray(R"({"id":"f3","creatorId":"u3","creatorName":"Cid","accountName":"acc"})") << "f3" << "old"
        << false << qint64(99) << "" << "" << "u3" << "Cid" << qint64(0);
    // With no creator object and no creatorId, the creator takes the file's own id "f4" and its
    // name comes from accountName.
    QTest::newRow("creator from the file object: the file's own id")
        << QByteArray(R"({"id":"f4","accountName":"acc"})") << "f4" << "old" << false << qint64(99) << "" << ""
        << "f4" << "acc" << qint64(0);
    // creator "x" is not an object, so the creator reads as empty. size is untouched because no
    // size key is given.
    QTest::newRow("wrong JSON types read as empty values")
        << QByteArray(R"({"id":12,"fullName":true,"folder":"true","digest":5,"parentId":[],"creator":"x",
                         "createTime":{}})")
        << "" << "" << false << qint64(99) << "" << "" << "" << "" << qint64(0);
    // Numeric strings are not parsed; size and createTime both read 0.
    QTest::newRow("numbers given as strings read 0")
        << QByteArray(R"({"size":"123","createTime":"1600000000000"})") << "old" << "old" << false << qint64(0)
        << "" << "" << "" << "" << qint64(0);
    // 1e300 is past the qint64 range and expects its maximum; -1.5 drops its fraction to -1.
    QTest::newRow("negative and huge numbers")
        << QByteArray(R"({"size":1e300,"createTime":-1.5})") << "old" << "old" << false
        << std::numeric_limits<qint64>::max() << "" << "" << "" << "" << qint64(-1);
}

// Every row also expects the update time and updator to equal the create time and creator.
void TestFile::objectReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(qint64, size);
    QFETCH(QString, digest);
    QFETCH(QString, parentId);
    QFETCH(QString, creatorId);
    QFETCH(QString, creatorName);
    QFETCH(qint64, createTime);

    MFile file;
    file.setId(QStringLiteral("old"));
    file.setFileName(QStringLiteral("old"));
    file.setSize(99);
    file.setDigest(QStringLiteral("old"));
    file.setParentId(QStringLiteral("old"));
    file.setWorkspaceId(QStringLiteral("ws"));
    file.setLocalPath(QStringLiteral("/local"));
    // Role 5 on the old creator must read back as 0, so the reader replaces the whole creator
    // instead of merging into it.
    MUserBrief oldCreator;
    oldCreator.setMemberRole(5);
    file.setCreator(oldCreator);

    // The in-place reader keeps the workspace id and local path seeded above.
    MFile::fromJson(jsonObject(json), file);
    QCOMPARE(file.getId(), id);
    QCOMPARE(file.getFileName(), name);
    QCOMPARE(file.getIsFolder(), folder);
    QCOMPARE(file.getSize(), size);
    QCOMPARE(file.getDigest(), digest);
    QCOMPARE(file.getParentId(), parentId);
    QCOMPARE(file.getCreator().getId(), creatorId);
    QCOMPARE(file.getCreator().getAccountName(), creatorName);
    QCOMPARE(int(file.getCreator().getMemberRole()), 0);
    QCOMPARE(file.getCreateTime(), createTime);
    QCOMPARE(file.getUpdateTime(), createTime);
    QCOMPARE(file.getUpdator().getId(), creatorId);
    QCOMPARE(file.getUpdator().getAccountName(), creatorName);
    // Fields the reader does not own stay.
    QCOMPARE(file.getWorkspaceId(), QStringLiteral("ws"));
    QCOMPARE(file.getLocalPath(), QStringLiteral("/local"));
}

// Non-object entries (3, "x", null and []) are skipped. Read nodes are appended after the existing
// entry, each one is a separate node, and none has a parent.
void TestFile::arrayReaderAppendsObjectsOnly()
{
    FileList files{makeFile(QStringLiteral("kept"), QStringLiteral("kept"))};
    MFile::fromJson(jsonArray(R"([{"id":"a"}, 3, "x", null, [], {"fileId":"b"}])"), files);
    QCOMPARE(idsOf(files), (QStringList{"kept", "a", "b"}));
    QVERIFY(!files.at(1)->getParent());
    QVERIFY(files.at(1) != files.at(2));
}

// A missing, empty or non-array privilege list, and an empty array, all leave the old words. A
// non-empty array replaces them with its non-empty strings, even when none remain.
void TestFile::privilegeReader_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected");
    const QStringList before{"old"};
    QTest::newRow("empty reply") << QByteArray("{}") << before;
    QTest::newRow("no myPrivilege") << QByteArray(R"({"other":1})") << before;
    QTest::newRow("empty myPrivilege") << QByteArray(R"({"myPrivilege":{}})") << before;
    QTest::newRow("empty array") << QByteArray(R"({"myPrivilege":{"privilege":[]}})") << before;
    QTest::newRow("privilege not an array") << QByteArray(R"({"myPrivilege":{"privilege":"view"}})") << before;
    QTest::newRow("empty strings and numbers left out")
        << QByteArray(R"({"myPrivilege":{"privilege":["view","",3,"download"]}})") << QStringList{"view", "download"};
    QTest::newRow("only unusable words empty the list")
        << QByteArray(R"({"myPrivilege":{"privilege":["",null]}})") << QStringList{};
}

// Both overloads are exercised: one for QStringList and one for a plain QList<QString>.
void TestFile::privilegeReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, expected);
    QStringList words{"old"};
    MFile::toPrivilegesFromJson(jsonObject(json), words);
    QCOMPARE(words, expected);

    // A QList<QString> is converted to QStringList only so QCOMPARE can match the expected column.
    QList<QString> plainList{"old"};
    MFile::toPrivilegesFromJson(jsonObject(json), plainList);
    QCOMPARE(QStringList(plainList), expected);
}

// The non-object 5 is skipped, giving 3 items, and an item without "id" gets an empty id. Setting
// the path from an array replaces the earlier one-item list.
void TestFile::pathReaders()
{
    const QJsonArray array = jsonArray(R"([{"id":"r","name":"/"}, 5, {"id":"a","name":"A"}, {"name":"B"}])");
    MFile file;
    file.setRemotePath(QList<MFile::RemotePathItem>{{QStringLiteral("x"), QStringLiteral("X")}});
    file.setRemotePath(array);
    QCOMPARE(file.getRemotePath().size(), 3);
    QCOMPARE(file.getRemotePath().at(1).id, QStringLiteral("a"));
    QCOMPARE(file.getRemotePath().at(2).id, QString());
    // Names are joined with "/": the root name "/" followed by "/A" and "/B" gives "//A/B".
    QCOMPARE(file.getRemotePathString(), QStringLiteral("//A/B"));

    // MFilePath reads the same array the same way, its copy keeps the items, and an empty array
    // clears the path.
    MFilePath path;
    path.setPath({{QStringLiteral("x"), QStringLiteral("X")}});
    MFilePath::fromJson(array, path);
    QCOMPARE(path.getPath().size(), 3);
    QCOMPARE(path.getPath().at(2).name, QStringLiteral("B"));
    const MFilePath copy(path);
    QCOMPARE(copy.getPath().at(1).name, QStringLiteral("A"));
    MFilePath::fromJson(QJsonArray(), path);
    QVERIFY(path.getPath().isEmpty());

    file.setRemotePath(QList<MFile::RemotePathItem>{{QStringLiteral("1"), QStringLiteral("one")},
                                                    {QStringLiteral("2"), QStringLiteral("two")}});
    // Two items "one" and "two" join to "one/two", with no leading separator.
    QCOMPARE(file.getRemotePathString(), QStringLiteral("one/two"));
}

// hasPrivilege matches the node's words against each enum value; values outside the enum, such as
// 6 and -1, give false.
void TestFile::privilegesStatusAndFlags()
{
    MFile file;
    file.setPrivileges({QStringLiteral("view"), QStringLiteral("delete"), QStringLiteral("enter")});
    QVERIFY(file.hasPrivilege(MFile::PrivilegeView));
    QVERIFY(file.hasPrivilege(MFile::PrivilegeDelete));
    QVERIFY(!file.hasPrivilege(MFile::PrivilegeDownload));
    QVERIFY(!file.hasPrivilege(MFile::PrivilegeGrant));
    QVERIFY(!file.hasPrivilege(static_cast<MFile::Privilege>(6)));
    QVERIFY(!file.hasPrivilege(static_cast<MFile::Privilege>(-1)));

    QVERIFY(!file.hasThumbnailData());
    QVERIFY(!file.hasStatus(MFile::StatusThumbnailLoaded));
    file.setThumbnailData(QByteArray("jpg"));
    QVERIFY(file.hasThumbnailData());
    QVERIFY(file.hasStatus(MFile::StatusThumbnailLoaded));
    // Clearing the thumbnail data empties hasThumbnailData, but the StatusThumbnailLoaded bit set
    // earlier stays on.
    file.setThumbnailData(QByteArray());
    QVERIFY(!file.hasThumbnailData());
    QVERIFY(file.hasStatus(MFile::StatusThumbnailLoaded));

    // Setting attributes turns on StatusAttributesLoaded; setStatus below changes single bits and
    // leaves the others alone.
    file.setAttributes({{QStringLiteral("k"), QStringLiteral("v")}});
    QVERIFY(file.hasStatus(MFile::StatusAttributesLoaded));
    file.setStatus(MFile::StatusChildrenLoaded, true);
    file.setStatus(MFile::StatusThumbnailLoaded, false);
    QVERIFY(file.hasStatus(MFile::StatusChildrenLoaded));
    QVERIFY(!file.hasStatus(MFile::StatusThumbnailLoaded));
    QVERIFY(file.hasStatus(MFile::StatusAttributesLoaded));
    QVERIFY(!file.hasStatus(MFile::StatusNewFolder));
}

// addChild sets the parent link, ignores a child that is already listed, and ignores null. A
// different node with an equal id replaces the old one in its slot.
void TestFile::addChildAttachesAndReplacesById()
{
    const FilePtr root = makeFile(QStringLiteral("root"), QString(), true);
    const FilePtr a = addTo(root, QStringLiteral("a"), QStringLiteral("A"));
    const FilePtr b = addTo(root, QStringLiteral("b"), QStringLiteral("B"));
    QCOMPARE(a->getParent(), root);

    // Adding a node that is already listed does not duplicate it.
    root->addChild(a, root);
    QCOMPARE(idsOf(childrenOf(root)), (QStringList{"a", "b"}));

    // Ids are compared with case.
    addTo(root, QStringLiteral("A"), QStringLiteral("upper"));
    QCOMPARE(childrenOf(root).size(), 3);

    const FilePtr replacement = makeFile(QStringLiteral("a"), QStringLiteral("A2"), true);
    root->addChild(replacement, root);
    QCOMPARE(childrenOf(root).size(), 3);
    // The replacement takes slot 0, where "a" was, rather than being appended.
    QCOMPARE(childrenOf(root).at(0), replacement);
    QCOMPARE(replacement->getParent(), root);

    root->addChild(FilePtr(), root);
    QCOMPARE(childrenOf(root).size(), 3);
    // b exists only to fill the second slot.
    Q_UNUSED(b);
}

// removeChild matches by node identity and ignores null; the removed node still names its former
// parent.
void TestFile::removeChildKeepsParentLink()
{
    const FilePtr root = makeFile(QStringLiteral("root"), QString(), true);
    const FilePtr a = addTo(root, QStringLiteral("a"), QStringLiteral("A"));
    addTo(root, QStringLiteral("b"), QStringLiteral("B"));
    // A different node with the same id is not the child.
    root->removeChild(makeFile(QStringLiteral("a"), QStringLiteral("A")));
    root->removeChild(FilePtr());
    QCOMPARE(childrenOf(root).size(), 2);
    root->removeChild(a);
    QCOMPARE(idsOf(childrenOf(root)), QStringList{"b"});
    QCOMPARE(a->getParent(), root);
}

// setChildren drops the existing children, skips null entries and deep-copies each given node. The
// copies are re-parented under the target, down to the grandchildren, and the subfolder flag is
// recomputed.
void TestFile::setChildrenCopiesUnderFolder()
{
    const FilePtr source = makeFile(QStringLiteral("src"), QStringLiteral("src"), true);
    const FilePtr sub = addTo(source, QStringLiteral("sub"), QStringLiteral("Sub"), true);
    addTo(sub, QStringLiteral("leaf"), QStringLiteral("leaf"));

    const FilePtr target = makeFile(QStringLiteral("dst"), QStringLiteral("dst"), true);
    addTo(target, QStringLiteral("stale"), QStringLiteral("stale"));
    FileList given = childrenOf(source);
    given.prepend(FilePtr());
    target->setChildren(given, target);

    QCOMPARE(idsOf(childrenOf(target)), QStringList{"sub"});
    const FilePtr copiedSub = childrenOf(target).at(0);
    QVERIFY(copiedSub != sub);
    QCOMPARE(copiedSub->getParent(), target);
    QVERIFY(target->containSubFolder());
    const FilePtr copiedLeaf = childrenOf(copiedSub).at(0);
    QVERIFY(copiedLeaf != childrenOf(sub).at(0));
    // Grandchildren name the copied node, not the source's parent.
    QCOMPARE(copiedLeaf->getParent(), copiedSub);
    // leaf, then Sub; target has no parent, so its name "dst" is left out, giving "Sub/leaf".
    QCOMPARE(copiedLeaf->getPath(), QStringLiteral("Sub/leaf"));

    target->setChildren(FileList(), target);
    QVERIFY(childrenOf(target).isEmpty());
    QVERIFY(!target->containSubFolder());
}

void TestFile::setChildrenFromOwnTree()
{
    FilePtr root = makeFile(QStringLiteral("root"), QString(), true);
    FilePtr folder = addTo(root, QStringLiteral("f"), QStringLiteral("F"), true);
    addTo(root, QStringLiteral("x"), QStringLiteral("X"));
    addTo(folder, QStringLiteral("g1"), QStringLiteral("G1"));
    addTo(folder, QStringLiteral("g2"), QStringLiteral("G2"));

    // Its own list: every node is still read after the list is cleared.
    root->setChildren(*root->getChildren(), root);
    // Order is kept, and the copied folder still has both grandchildren.
    QCOMPARE(idsOf(childrenOf(root)), (QStringList{"f", "x"}));
    QCOMPARE(childrenOf(childrenOf(root).at(0)).size(), 2);

    // A list held only by a child that the call frees.
    const QWeakPointer<MFile> oldFolder = childrenOf(root).at(0);
    folder.reset();
    // The given list belongs to a child that this call frees, yet g1 and g2 are copied up under
    // root.
    root->setChildren(*childrenOf(root).at(0)->getChildren(), root);
    QVERIFY(oldFolder.isNull());
    QCOMPARE(idsOf(childrenOf(root)), (QStringList{"g1", "g2"}));
    QCOMPARE(childrenOf(root).at(1)->getParent(), root);
}

// createFolderChild appends a new folder on every call, even with a repeated name. It marks the
// folder StatusNewFolder, stamps both times from the current clock and sets the subfolder flag.
void TestFile::createFolderChild()
{
    const FilePtr root = makeFile(QStringLiteral("root"), QString(), true);
    addTo(root, QStringLiteral("file"), QStringLiteral("file"));
    QVERIFY(!root->containSubFolder());

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const FilePtr first = root->createFolderChild(QStringLiteral("New"));
    const FilePtr second = root->createFolderChild(QStringLiteral("New"));
    QCOMPARE(childrenOf(root).size(), 3);
    QVERIFY(first != second);
    QVERIFY(first->getIsFolder());
    QCOMPARE(first->getFileName(), QStringLiteral("New"));
    QVERIFY(first->hasStatus(MFile::StatusNewFolder));
    QVERIFY(first->getCreateTime() >= before);
    QCOMPARE(first->getUpdateTime(), first->getCreateTime());
    // The returned folder gets no parent link, unlike nodes added through addChild.
    QVERIFY(!first->getParent());
    QVERIFY(root->containSubFolder());
}

// The null entry appended first must be skipped by the lookups. Names and ids match without regard
// to case, and the first match in list order wins.
void TestFile::lookupIgnoresCase()
{
    const FilePtr root = makeFile(QStringLiteral("root"), QString(), true);
    root->getChildren()->append(FilePtr());
    const FilePtr plan = addTo(root, QStringLiteral("AbC"), QStringLiteral("Plan.DWG"));
    addTo(root, QStringLiteral("abc"), QStringLiteral("plan.dwg"));

    QCOMPARE(root->getChild(QStringLiteral("PLAN.dwg")), plan);
    // Even with true as the second argument, the earlier "Plan.DWG" node is returned, not the
    // exact-case "plan.dwg".
    QCOMPARE(root->getChild(QStringLiteral("plan.dwg"), true), plan);
    QCOMPARE(root->getChildById(QStringLiteral("ABC")), plan);
    QVERIFY(!root->getChild(QStringLiteral("other")));
    QVERIFY(!root->getChildById(QStringLiteral("other"), true));
}

void TestFile::subfolderCache()
{
    const FilePtr root = makeFile(QStringLiteral("root"), QString(), true);
    const FilePtr file = addTo(root, QStringLiteral("a"), QStringLiteral("a"));
    QVERIFY(!root->containSubFolder());

    // The answer is cached: a flag changed behind the tree's back is not seen...
    file->setIsFolder(true);
    QVERIFY(!root->containSubFolder());
    file->setIsFolder(false);

    // ...but a file replaced by a folder with its id is.
    root->addChild(makeFile(QStringLiteral("a"), QStringLiteral("a"), true), root);
    QVERIFY(root->containSubFolder());

    // Removing the only folder brings the flag back to false, and adding a folder makes it true
    // again.
    const FilePtr folder = childrenOf(root).at(0);
    root->removeChild(folder);
    QVERIFY(!root->containSubFolder());
    addTo(root, QStringLiteral("d"), QStringLiteral("d"), true);
    QVERIFY(root->containSubFolder());
}

// Only folder children count. The base name is used when free; otherwise the smallest free "(n)"
// suffix from 1 is used, and names are compared with case.
void TestFile::newFolderName_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");
    const QString base = QStringLiteral("新建文件夹");
    QTest::newRow("no children") << QStringList{} << QStringList{} << base;
    QTest::newRow("base and (1) taken") << QStringList{base, base + "(1)"} << QStringList{} << base + "(2)";
    // The base itself is free, so "(1)" being taken does not matter.
    QTest::newRow("only (1) taken") << QStringList{base + "(1)"} << QStringList{} << base;
    QTest::newRow("a file named base does not count") << QStringList{} << QStringList{base} << base;
    // With base and "(2)" taken, the gap at "(1)" is chosen.
    QTest::newRow("gap is filled") << QStringList{base, base + "(2)"} << QStringList{} << base + "(1)";
    QTest::newRow("case matters") << QStringList{"X"} << QStringList{} << QStringLiteral("x");
}

void TestFile::newFolderName()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    const FilePtr root = makeFile(QStringLiteral("root"), QString(), true);
    // Numbering ids from 1 across folders and files keeps them unique, since addChild would
    // replace a child whose id is equal.
    int id = 0;
    for (const QString& name : folders)
        addTo(root, QString::number(++id), name, true);
    for (const QString& name : files)
        addTo(root, QString::number(++id), name, false);
    // Only the case row uses "x" as its base name.
    const QString base = expected == QStringLiteral("x") ? QStringLiteral("x") : QStringLiteral("新建文件夹");
    QCOMPARE(root->getNewFolderName(base), expected);
}

// getPath joins the names below the topmost ancestor, so the root's own "/" is never part of a
// path.
void TestFile::pathInWorkspace()
{
    const FilePtr root = makeFile(QStringLiteral("root"), QStringLiteral("/"), true);
    const FilePtr a = addTo(root, QStringLiteral("a"), QStringLiteral("A"), true);
    const FilePtr b = addTo(a, QStringLiteral("b"), QStringLiteral("B"), true);
    const FilePtr c = addTo(b, QStringLiteral("c"), QStringLiteral("c.txt"));
    QCOMPARE(root->getPath(), QString());
    QCOMPARE(a->getPath(), QStringLiteral("A"));
    QCOMPARE(c->getPath(), QStringLiteral("A/B/c.txt"));
    MFile loose;
    loose.setFileName(QStringLiteral("loose"));
    // A node without a parent is its own top, so even its own name is left out.
    QCOMPARE(loose.getPath(), QString());
}

// depth counts levels below the root, and depth 0 tests the root itself.
void TestFile::appFolder_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("expected");
    const QString app = MFile::APP_FOLDER_NAME;
    QTest::newRow("folder below the root") << 1 << app << true << true;
    QTest::newRow("two levels below the root") << 2 << app << true << false;
    QTest::newRow("a file of that name") << 1 << app << false << false;
    QTest::newRow("another name") << 1 << app + "x" << true << false;
    QTest::newRow("the root itself") << 0 << app << true << false;
}

// Builds depth - 1 intermediate "level" folders, then hangs the named target under the last one.
void TestFile::appFolder()
{
    QFETCH(int, depth);
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(bool, expected);
    QCOMPARE(MFile::APP_FOLDER_NAME, QStringLiteral("应用数据"));
    FilePtr node = makeFile(QStringLiteral("root"), QStringLiteral("/"), true);
    const FilePtr root = node;
    for (int level = 1; level < depth; ++level)
        node = addTo(node, QString::number(level), QStringLiteral("level"), true);
    if (depth > 0)
        node = addTo(node, QStringLiteral("target"), name, folder);
    else
        node->setFileName(name);
    QCOMPARE(node->isAppFolder(), expected);
}

// Children are held strongly by their parent, while the parent link is not. Dropping the last root
// handle therefore frees the root and every child held only by it.
void TestFile::droppedRootFreesTree()
{
    FilePtr root = makeFile(QStringLiteral("root"), QString(), true);
    const FilePtr kept = addTo(root, QStringLiteral("a"), QStringLiteral("A"), true);
    const QWeakPointer<MFile> weakRoot = root;
    const QWeakPointer<MFile> weakGrandchild = addTo(kept, QStringLiteral("b"), QStringLiteral("B"));
    const QWeakPointer<MFile> weakSibling = addTo(root, QStringLiteral("c"), QStringLiteral("C"));
    QCOMPARE(kept->getParent(), root);

    root.reset();
    QVERIFY(weakRoot.isNull());
    QVERIFY(weakSibling.isNull());
    // A child still held elsewhere survives, and no longer has a parent.
    QVERIFY(!kept->getParent());
    QVERIFY(!weakGrandchild.isNull());
    QCOMPARE(weakGrandchild.toStrongRef()->getParent(), kept);
    // kept is now a top node, so its name drops out of the grandchild's path.
    QCOMPARE(weakGrandchild.toStrongRef()->getPath(), QStringLiteral("B"));
}

// The copy keeps the parent link and the status bits, including StatusAttributesLoaded, but starts
// with no attributes and no remote path. Its children are fresh copies under it, while the
// original child still names the original node.
void TestFile::copyConstruction()
{
    const FilePtr parent = makeFile(QStringLiteral("p"), QStringLiteral("P"), true);
    const FilePtr node = addTo(parent, QStringLiteral("n"), QStringLiteral("N"), true);
    node->setWorkspaceId(QStringLiteral("ws"));
    node->setLocalPath(QStringLiteral("/local/N"));
    node->setCount(3);
    node->setRevisionNumber(4);
    node->setUploadedSize(5);
    node->setModelId(QStringLiteral("model"));
    node->setIsDeleted(true);
    node->setIsFavorite(true);
    node->setIsUploading(true);
    node->setPrivileges({QStringLiteral("view")});
    node->setThumbnailData(QByteArray("t"));
    node->setAttributes({{QStringLiteral("k"), QStringLiteral("v")}});
    node->setRemotePath(QList<MFile::RemotePathItem>{{QStringLiteral("p"), QStringLiteral("P")}});
    node->setStatus(MFile::StatusPlaceholder, true);
    const FilePtr child = addTo(node, QStringLiteral("c"), QStringLiteral("C"));

    const FilePtr copy(new MFile(*node));
    QCOMPARE(copy->getId(), QStringLiteral("n"));
    QCOMPARE(copy->getWorkspaceId(), QStringLiteral("ws"));
    QCOMPARE(copy->getLocalPath(), QStringLiteral("/local/N"));
    QCOMPARE(copy->getCount(), qint64(3));
    QCOMPARE(copy->getRevisionNumber(), qint64(4));
    QCOMPARE(copy->getUploadedSize(), qint64(5));
    QCOMPARE(copy->getModelId(), QStringLiteral("model"));
    QVERIFY(copy->getIsDeleted() && copy->getIsFavorite() && copy->getIsUploading());
    QCOMPARE(copy->getPrivileges(), QStringList{"view"});
    QCOMPARE(copy->getThumbnailData(), QByteArray("t"));
    // Status bits are copied, the attributes and the remote path are not.
    QVERIFY(copy->hasStatus(MFile::StatusAttributesLoaded));
    QVERIFY(copy->hasStatus(MFile::StatusPlaceholder));
    QVERIFY(copy->getAttributes().isEmpty());
    QVERIFY(copy->getRemotePath().isEmpty());
    QCOMPARE(copy->getParent(), parent);
    // Children are fresh nodes under the copy.
    QCOMPARE(childrenOf(copy).size(), 1);
    QVERIFY(childrenOf(copy).at(0) != child);
    QCOMPARE(childrenOf(copy).at(0)->getId(), QStringLiteral("c"));
    QCOMPARE(childrenOf(copy).at(0)->getParent(), copy);
    QCOMPARE(child->getParent(), node);
    // The copied child "c" is a file, so the copy reports no subfolder.
    QVERIFY(!copy->containSubFolder());

    // A copy outside a shared pointer still frees its copied children with itself.
    QWeakPointer<MFile> weakCopiedChild;
    {
        // With no shared pointer to the stack copy, its copied children get no parent link, and
        // they are freed when the copy goes out of scope.
        const MFile onStack(*node);
        weakCopiedChild = childrenOf(onStack).at(0);
        QVERIFY(!weakCopiedChild.toStrongRef()->getParent());
    }
    QVERIFY(weakCopiedChild.isNull());
}

// The target keeps its own workspace id and takes the source's only when its own is empty.
void TestFile::assignment_data()
{
    QTest::addColumn<QString>("targetWorkspace");
    QTest::addColumn<QString>("sourceWorkspace");
    QTest::addColumn<QString>("expected");
    QTest::newRow("target keeps its own") << "mine" << "theirs" << "mine";
    QTest::newRow("empty target takes the source's") << "" << "theirs" << "theirs";
    QTest::newRow("both empty") << "" << "" << "";
}

// Assignment takes id, local path, parent, status and deep-copied children from the source. The
// target keeps its own attributes and remote path, and the subfolder flag is recomputed.
void TestFile::assignment()
{
    QFETCH(QString, targetWorkspace);
    QFETCH(QString, sourceWorkspace);
    QFETCH(QString, expected);

    const FilePtr parent = makeFile(QStringLiteral("p"), QStringLiteral("P"), true);
    const FilePtr source = addTo(parent, QStringLiteral("s"), QStringLiteral("S"), true);
    source->setWorkspaceId(sourceWorkspace);
    source->setLocalPath(QStringLiteral("/s"));
    source->setStatus(MFile::StatusPlaceholder, true);
    source->setAttributes({{QStringLiteral("src"), QStringLiteral("1")}});
    addTo(source, QStringLiteral("c"), QStringLiteral("C"), true);

    const FilePtr target = makeFile(QStringLiteral("t"), QStringLiteral("T"));
    target->setWorkspaceId(targetWorkspace);
    target->setRemotePath(QList<MFile::RemotePathItem>{{QStringLiteral("r"), QStringLiteral("R")}});
    target->setAttributes({{QStringLiteral("dst"), QStringLiteral("2")}});
    addTo(target, QStringLiteral("old"), QStringLiteral("old"));

    *target = *source;
    QCOMPARE(target->getWorkspaceId(), expected);
    QCOMPARE(target->getId(), QStringLiteral("s"));
    QCOMPARE(target->getLocalPath(), QStringLiteral("/s"));
    QCOMPARE(target->getParent(), parent);
    // The status comes whole from the source, bit 0x4 included.
    QVERIFY(target->hasStatus(MFile::StatusPlaceholder));
    QVERIFY(target->hasStatus(MFile::StatusAttributesLoaded));
    QCOMPARE(target->getAttributes().value(QStringLiteral("dst")), QStringLiteral("2"));
    QCOMPARE(target->getRemotePathString(), QStringLiteral("R"));
    QCOMPARE(idsOf(childrenOf(target)), QStringList{"c"});
    QCOMPARE(childrenOf(target).at(0)->getParent(), target);
    // The source's child "c" is copied rather than shared, and the target's old child "old" is
    // gone.
    QVERIFY(childrenOf(target).at(0) != childrenOf(source).at(0));
    QVERIFY(target->containSubFolder());

    // Self-assignment must leave the very same child pointers, not fresh copies.
    const FileList before = childrenOf(target);
    *target = *target;
    QCOMPARE(childrenOf(target), before);
}

// Only the raw pointer and root's child list hold the source, so the assignment has to read it
// before freeing the children it replaces.
void TestFile::assignmentFromOwnDescendant()
{
    FilePtr root = makeFile(QStringLiteral("root"), QStringLiteral("/"), true);
    FilePtr a = addTo(root, QStringLiteral("a"), QStringLiteral("A"), true);
    addTo(a, QStringLiteral("b"), QStringLiteral("B"));
    const MFile* source = a.data();
    a.reset();

    // The source lives only in the tree the assignment replaces.
    *root = *source;
    QCOMPARE(root->getId(), QStringLiteral("a"));
    QCOMPARE(idsOf(childrenOf(root)), QStringList{"b"});
    // The parent link comes from the source, which hung below this very node; held
    // weakly, that loop keeps nothing alive.
    QCOMPARE(root->getParent(), root);
    // Walks up the parent links end even on such a loop.
    QCOMPARE(root->getPath(), QStringLiteral("A"));
    // The parent loop also lets isAppFolder return.
    QVERIFY(!root->isAppFolder());
}

// updateMetaInfo takes name, size, digest, update time, workspace id and thumbnail data from
// fresh. It clears StatusPlaceholder but keeps the node's local path, parent, children and
// StatusChildrenLoaded.
void TestFile::updateMetaInfo()
{
    const FilePtr folder = makeFile(QStringLiteral("f"), QStringLiteral("F"), true);
    const FilePtr node = addTo(folder, QStringLiteral("n"), QStringLiteral("old"));
    node->setLocalPath(QStringLiteral("/keep"));
    node->setStatus(MFile::StatusPlaceholder, true);
    node->setStatus(MFile::StatusChildrenLoaded, true);
    addTo(node, QStringLiteral("c"), QStringLiteral("c"));

    MFile fresh;
    MFile::fromJson(jsonObject(R"({"id":"n","fullName":"new","size":10,"digest":"d2","createTime":5})"), fresh);
    fresh.setWorkspaceId(QStringLiteral("ws"));
    fresh.setThumbnailData(QByteArray("t"));
    fresh.setLocalPath(QStringLiteral("/other"));
    node->updateMetaInfo(fresh);
    QCOMPARE(node->getFileName(), QStringLiteral("new"));
    QCOMPARE(node->getSize(), qint64(10));
    QCOMPARE(node->getDigest(), QStringLiteral("d2"));
    // fresh's update time is 5 because the reader copied it from createTime.
    QCOMPARE(node->getUpdateTime(), qint64(5));
    QCOMPARE(node->getWorkspaceId(), QStringLiteral("ws"));
    QCOMPARE(node->getThumbnailData(), QByteArray("t"));
    QVERIFY(!node->hasStatus(MFile::StatusPlaceholder));
    QVERIFY(node->hasStatus(MFile::StatusChildrenLoaded));
    // The thumbnail bytes arrive, but the StatusThumbnailLoaded bit fresh got from
    // setThumbnailData is not carried over.
    QVERIFY(!node->hasStatus(MFile::StatusThumbnailLoaded));
    QCOMPARE(node->getLocalPath(), QStringLiteral("/keep"));
    QCOMPARE(node->getParent(), folder);
    QCOMPARE(childrenOf(node).size(), 1);
}

// A queued connection copies its argument through the metatype, so MWeakFile must be registered
// under the same qualified name that the signature strings use.
void TestFile::weakFileMetaType()
{
    const int id = QMetaType::type("Brevik::Pav::TRVModel::MWeakFile");
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(id, qMetaTypeId<MWeakFile>());

    WeakFileSender sender;
    QVERIFY(QObject::connect(&sender, SIGNAL(fileChanged(Brevik::Pav::TRVModel::MWeakFile)), &sender,
                             SLOT(onFileChanged(Brevik::Pav::TRVModel::MWeakFile)), Qt::QueuedConnection));
    QSignalSpy spy(&sender, SIGNAL(fileChanged(Brevik::Pav::TRVModel::MWeakFile)));
    QVERIFY(spy.isValid());
    const FilePtr file = makeFile(QStringLiteral("f"), QStringLiteral("F"));
    // The spy counts the emission at once; the queued slot runs only once
    // QTRY_COMPARE_WITH_TIMEOUT spins the event loop while polling, for up to 60000 ms. file stays
    // held here, so the received weak file can still be promoted.
    emit sender.fileChanged(file);
    QCOMPARE(spy.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(sender.received.toStrongRef(), file, 60000);
}

TRV_TEST_MAIN(TestFile)
#include "tst_file.moc"
