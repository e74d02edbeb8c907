#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// Texts of the file list's dialogs and notices. Their labels take rich text when a text
// looks like markup, and file names come from the service or the disk: every text is
// handed over in a form that shows exactly as written, "<img src=...>" included.
namespace AFileNoticeText {

// The text as label markup that shows it literally, line breaks kept.
QString literal(const QString& text);

// The question before a delete: one name shortened to 6 characters, or the first name
// and the count, then the recycle-bin line.
QString deleteQuestion(const QString& firstName, int count);

// The notice of a move whose names already exist in the target folder.
QString moveConflict(const QString& lastConflictingName);

// The notice while a changed file is uploaded back.
QString uploadBackStarted(const QString& fileName);

// The question after a failed upload-back: show the cached copy?
QString uploadBackFailed(const QString& localPath);

// The notice after the service refused a rename (or it could not be sent), with the
// reason in words.
QString renameRefused(const QString& oldName, const QString& newName, const QString& reason);

// The notice after the service refused a rename that a later rename of the same file
// follows: the name shown is that later one's until its own answer.
QString renameNotKept(const QString& newName, const QString& reason);

// The warning when the folder shown or being entered no longer exists on the service.
QString folderGone(const QString& name);

// Why a rename was refused: the service's own message when it gave one, else its HTTP
// status (0: no answer) in words.
QString renameRefusalReason(int status, const QString& message);

// The notice after the service refused a new folder (or it could not be sent, or its
// name could not be sent at all: then the name is empty), with the reason in words.
QString createFolderRefused(const QString& name, const QString& reason);

// Why a new folder was refused: the service's own message when it gave one, else its
// HTTP status (0: no answer) in words.
QString createFolderRefusalReason(int status, const QString& message);

// Why an empty name is not sent.
QString emptyNameReason();

// The question after no program could be started for a downloaded file: why, and
// whether to show the copy, which stays in the cache folder.
QString openFailed(const QString& fileName, const QString& reason);

} // namespace AFileNoticeText

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
