#pragma once

#include "MFile.h"

#include <QHash>
#include <QList>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// The renames of one file go to the service one after the other, in the order the user
// made them. Sent at once, the answers of two quick renames come back on parallel
// connections in any order, and the later-answered one would decide the name shown
// whatever the service kept. Here a rename made while an earlier one of the same file is
// under way waits for that answer, and is sent only then.
class BRenameOrder {
public:
    struct Rename {
        QString workspaceId;
        QString fileId;
        // The node renamed. A listing of its folder may replace it meanwhile: the node
        // with the same id in that folder then stands for it.
        TRVModel::MWeakFile file;
        TRVModel::MWeakFile folder;
        // What the service held before the rename, and what it is to hold.
        QString oldName;
        QString newName;
    };

    // Whether the rename may be sent now; otherwise it waits behind the one under way. A
    // file without an id is never held back.
    bool admit(const Rename& rename);
    // The rename under way for its file as sent, with its request, so that its answer
    // finds it.
    void sent(const Rename& rename, const void* request);
    // The rename whose request this is; false for a request this order does not know
    // (sent before clear()).
    bool answered(const void* request, Rename& rename) const;
    // Whether a later rename of the file waits: the name the user gave last is not yet
    // the one under way.
    bool isWaiting(const QString& fileId) const;
    // The rename under way for the file has ended: the next one waiting becomes the one
    // under way and is returned; false (and the file is free) when none waits.
    bool next(const QString& fileId, Rename& next);
    // Forgets every file (the session ended).
    void clear();

private:
    struct Line {
        Rename underWay;
        const void* request = nullptr;
        QList<Rename> waiting;
    };
    QHash<QString, Line> mLines;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
