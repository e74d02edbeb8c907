#pragma once

#include "MFile.h"

#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QVariant>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The name editors of the file views start with the name selected without its
// extension, so that typing replaces the name and keeps the file's type. A folder's
// name, or one without an extension, is selected whole.
namespace ZNameEditSelection {

inline const char* property()
{
    return "trvBaseNameLength";
}

// Called when the editor gets its text: remembers how much of it to select.
inline void remember(QWidget* editor, const QModelIndex& index)
{
    if (!editor)
        return;
    int length = -1;
    if (index.isValid() && index.column() == 0) {
        // Role 257 of the name cell holds the row's file.
        const QSharedPointer<TRVModel::MFile> file =
            index.data(Qt::UserRole + 1).value<TRVModel::MWeakFile>().toStrongRef();
        const QString name = index.data(Qt::EditRole).toString();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (file && !file->getIsFolder() && dot > 0)
            length = dot;
    }
    editor->setProperty(property(), length);
}

// Called from the delegate's event filter: the view selects all of the text before it
// shows the editor, so the selection is made when the editor appears.
inline void apply(QObject* object, const QEvent* event)
{
    if (event->type() != QEvent::Show)
        return;
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (!edit)
        return;
    bool ok = false;
    const int length = edit->property(property()).toInt(&ok);
    if (ok && length > 0 && length < edit->text().size())
        edit->setSelection(0, length);
}

} // namespace ZNameEditSelection

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
