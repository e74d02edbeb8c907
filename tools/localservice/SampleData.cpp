/*
 * Builds the sample content the local service starts with when its data folder is empty, on top of
 * ServiceState. seedSampleData adds two users and four workspaces, and fills the three workspaces
 * of the first user with the same folder tree through addTree. It then adds attributes, a
 * favourite and a share link, and seeds the viewer and an installer blob. Every file goes through
 * addFile, which writes the blob before making the node that points at it. applySampleDrawing can
 * later put real drawing bytes in place of the ones standInDwg produces, but only in nodes that
 * still hold those exact bytes.
 */
#include "SampleData.h"

#include <QFile>

#include "LocalService.h"
#include "ServiceState.h"
#include "ViewerRoutes.h"

namespace corvela {
namespace localservice {

namespace {

// A valid one-pixel PNG.
const char kPngBase64[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

// A one-page PDF written out as text: a catalog, a page list with one 200 by 200 page, and a
// trailer naming the catalog as root.
QByteArray samplePdf()
{
    return QByteArrayLiteral("%PDF-1.4\n"
                             "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                             "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                             "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
                             "trailer << /Root 1 0 R >>\n"
                             "%%EOF\n");
}

QByteArray standInDwg()
{
    // The version tag a drawing file starts with, then filler: a stand-in that
    // only has to look like a drawing to the client's file-type checks.
    QByteArray bytes("AC1015");
    // 6 tag bytes plus 2042 NULs make 2048 bytes. applySampleDrawing relies on this fixed size and
    // digest to recognise nodes that were never replaced.
    bytes.append(QByteArray(2042, '\0'));
    return bytes;
}

// Writes the blob first and only then adds the node, so a failed write leaves no node pointing at
// a missing file. The node's size and MD5 digest come from the same bytes. The new node's id goes
// to `id` only when the caller asks for it.
bool addFile(ServiceState& state, const QString& parentId, const QString& name, const QString& creatorId,
             const QByteArray& content, QString* error, QString* id = nullptr)
{
    const QString blob = state.writeBlob(content);
    if (blob.isEmpty()) {
        *error = QStringLiteral("cannot write the sample file %1").arg(name);
        return false;
    }
    NodeRecord& node = state.addFile(parentId, name, creatorId, blob, content.size(), md5Hex(content));
    if (id)
        *id = node.id;
    return true;
}

// A failed logo write sets `error` and clears `ok` but still stores the workspace, so the caller
// can add several workspaces and test `ok` once. The result refers to the entry inside
// `state.workspaces`.
WorkspaceRecord& addWorkspace(ServiceState& state, const QString& name, int type, const UserRecord& creator,
                              bool permanent, QString* error, bool* ok)
{
    WorkspaceRecord w;
    w.id = ServiceState::newId();
    w.name = name;
    w.description = QStringLiteral("Sample workspace %1").arg(name);
    w.creatorId = creator.id;
    w.type = type;
    w.permanent = permanent;
    w.status = 1;
    // 86400000 ms is one day, so the workspace looks 30 days old. The quota below is 10 GiB, and
    // expiry is 5 × 365 days from now.
    w.createTime = ServiceState::now() - 86400000LL * 30;
    w.storageQuota = 10LL * 1024 * 1024 * 1024;
    w.memberQuota = 50;
    w.expiredTime = ServiceState::now() + 86400000LL * 365 * 5;
    w.logoBlob = state.writeBlob(samplePng());
    if (w.logoBlob.isEmpty()) {
        *error = QStringLiteral("cannot write a workspace logo");
        *ok = false;
    }
    w.members.append(MemberRecord{creator.id, QStringLiteral("CREATOR"), privilege::grant});
    WorkspaceRecord& stored = state.workspaces[w.id] = w;

    // Each workspace gets a root folder whose id equals the workspace id and whose parentId stays
    // empty. resolve() and the node helpers start from this root.
    NodeRecord root;
    root.id = w.id;
    root.wsId = w.id;
    root.name = QStringLiteral("/");
    root.folder = true;
    root.createTime = root.updateTime = w.createTime;
    root.creatorId = creator.id;
    state.nodes[root.id] = root;
    return stored;
}

// The sample tree, three levels deep:
//   Documents/readme.txt, Documents/Reports/summary.pdf, Documents/Reports/2023/q1.txt,
//   Drawings/floor-plan.dwg, Drawings/site.png, 应用数据/settings.txt, notes.txt
bool addTree(ServiceState& state, const WorkspaceRecord& ws, const QString& creatorId, QString* error)
{
    const QString documents = state.addFolder(ws.id, QStringLiteral("Documents"), creatorId).id;
    const QString reports = state.addFolder(documents, QStringLiteral("Reports"), creatorId).id;
    const QString year = state.addFolder(reports, QStringLiteral("2023"), creatorId).id;
    const QString drawings = state.addFolder(ws.id, QStringLiteral("Drawings"), creatorId).id;
    const QString appData = state.addFolder(ws.id, QString::fromUtf8("应用数据"), creatorId).id;
    QString readmeId;
    // The && chain stops at the first file that cannot be written; `error` then names that file,
    // and the folders and files made before it stay in the state.
    return addFile(state, documents, QStringLiteral("readme.txt"), creatorId,
                   QByteArrayLiteral("Sample documents of the local service.\n"), error, &readmeId)
        && addFile(state, reports, QStringLiteral("summary.pdf"), creatorId, samplePdf(), error)
        && addFile(state, year, QStringLiteral("q1.txt"), creatorId, QByteArrayLiteral("First quarter: all fine.\n"),
                   error)
        && addFile(state, drawings, QStringLiteral("floor-plan.dwg"), creatorId, standInDwg(), error)
        && addFile(state, drawings, QStringLiteral("site.png"), creatorId, samplePng(), error)
        && addFile(state, appData, QStringLiteral("settings.txt"), creatorId, QByteArrayLiteral("key=value\n"), error)
        && addFile(state, ws.id, QStringLiteral("notes.txt"), creatorId,
                   QByteArray("Notes in the root folder.\n").repeated(40), error);
}

} // namespace

QByteArray sampleDwg()
{
    return standInDwg();
}

// The whole file is read once, but a separate blob is written for each matching workspace. A node
// is taken only when it is a file whose size and MD5 both match standInDwg(). The loop stops at
// the first failed write, and workspaces handled before it keep the new bytes.
bool applySampleDrawing(ServiceState& state, const QString& drawingFile, QString* error)
{
    QFile file(drawingFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the sample drawing %1: %2").arg(drawingFile, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QByteArray standIn = standInDwg();
    const QString standInDigest = md5Hex(standIn);
    for (const auto& entry : state.workspaces) {
        NodeRecord* plan = state.resolve(entry.second.id, {QStringLiteral("Drawings"), QStringLiteral("floor-plan.dwg")});
        // A drawing someone replaced stays as it is.
        if (!plan || plan->folder || plan->size != standIn.size() || plan->digest != standInDigest)
            continue;
        const QString blob = state.writeBlob(bytes);
        if (blob.isEmpty()) {
            *error = QStringLiteral("cannot store the sample drawing %1").arg(drawingFile);
            return false;
        }
        plan->blob = blob;
        plan->size = bytes.size();
        plan->digest = md5Hex(bytes);
    }
    return true;
}

QByteArray samplePng()
{
    return QByteArray::fromBase64(QByteArray(kPngBase64));
}

QByteArray sampleInstaller()
{
    // 34 bytes repeated 64 times give 2176 bytes.
    return QByteArray("MZ local service sample installer\n").repeated(64);
}

bool seedSampleData(ServiceState& state, QString* error)
{
    UserRecord& alice = state.addUser(QString::fromLatin1(Sample::user1), QString::fromLatin1(Sample::user1Password),
                                      QStringLiteral("Alice Example"));
    UserRecord& bob = state.addUser(QString::fromLatin1(Sample::user2), QString::fromLatin1(Sample::user2Password),
                                    QStringLiteral("Bob Example"));
    // The records are copied here, and only the copies are used from this point on.
    const UserRecord aliceCopy = alice;
    const UserRecord bobCopy = bob;

    bool ok = true;
    WorkspaceRecord& personal = addWorkspace(state, QStringLiteral("Alice Personal"), 0, aliceCopy, true, error, &ok);
    const QString personalId = personal.id;
    WorkspaceRecord& team = addWorkspace(state, QStringLiteral("Team Space"), 1, aliceCopy, false, error, &ok);
    // Bob is an ordinary member with the download privilege in the team space. In the project
    // space he is ADMIN, which privilegeValue() treats as grant whatever value is stored.
    team.members.append(MemberRecord{bobCopy.id, QStringLiteral("MEMBER"), privilege::download});
    const QString teamId = team.id;
    WorkspaceRecord& project = addWorkspace(state, QStringLiteral("Project Space"), 2, aliceCopy, false, error, &ok);
    project.members.append(MemberRecord{bobCopy.id, QStringLiteral("ADMIN"), privilege::grant});
    const QString projectId = project.id;
    // Bob's own workspace gets only its root folder; the loop below fills the three workspaces
    // Alice created.
    addWorkspace(state, QStringLiteral("Bob Personal"), 0, bobCopy, true, error, &ok);
    if (!ok)
        return false;

    for (const QString& wsId : {personalId, teamId, projectId}) {
        if (!addTree(state, *state.workspace(wsId), aliceCopy.id, error))
            return false;
    }

    // Attributes, a favourite and a share link in the team space.
    NodeRecord* readme = state.resolve(teamId, {QStringLiteral("Documents"), QStringLiteral("readme.txt")});
    NodeRecord* plan = state.resolve(teamId, {QStringLiteral("Drawings"), QStringLiteral("floor-plan.dwg")});
    // These two nodes are looked up again so that a tree that differs from the expected layout
    // fails with an error instead of a null dereference.
    if (!readme || !plan) {
        *error = QStringLiteral("the sample tree is incomplete");
        return false;
    }
    readme->attributes.append(qMakePair(QStringLiteral("author"), QStringLiteral("Alice Example")));
    readme->attributes.append(qMakePair(QStringLiteral("status"), QStringLiteral("draft")));
    plan->attributes.append(qMakePair(QStringLiteral("scale"), QStringLiteral("1:100")));
    plan->favouriteOf.append(aliceCopy.id);

    ShareRecord share;
    share.id = ServiceState::newId();
    share.token = ServiceState::newId();
    share.wsId = teamId;
    share.creatorId = aliceCopy.id;
    share.title = readme->name;
    share.fileIds = QStringList{readme->id};
    share.privileges = QStringList{QStringLiteral("download")};
    // The share looks one hour old (3600000 ms), with counts already set so that listings show
    // non-zero numbers.
    share.createTime = ServiceState::now() - 3600000;
    share.viewCount = 3;
    share.downloadCount = 1;
    state.shares[share.id] = share;

    if (!viewer::seedViewerSample(state, error))
        return false;

    state.installerBlob = state.writeBlob(sampleInstaller());
    if (state.installerBlob.isEmpty()) {
        *error = QStringLiteral("cannot write the sample installer");
        return false;
    }
    return true;
}

} // namespace localservice
} // namespace corvela
