/*
 * Builds the file list's notice and question texts from file names, counts and service answers.
 * Long names are cut to a fixed length before they are put into a text. The two refusal-reason
 * functions prefer the service's own message and otherwise turn an HTTP status into words;
 * createFolderRefusalReason words only 403 and 404 itself and hands every other status to
 * renameRefusalReason. The results are plain strings with line breaks; callers pass them through
 * literal so that a label shows them exactly as written.
 */
#include "FileList/AFileNoticeText.h"

#include "Util/FileUtil.h"

#include <QTextDocument>

namespace Brevik {
namespace Pav {
namespace TRVStudio {
namespace AFileNoticeText {

QString literal(const QString& text)
{
    // Always rich text, so the label never guesses: markup characters are escaped and
    // shown, line breaks become breaks.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString deleteQuestion(const QString& firstName, int count)
{
    QString name = firstName;
    // A name of more than 6 characters keeps its first 6 plus "...", so "report01" becomes
    // "report..."; a name of exactly 6 stays whole.
    if (name.length() > 6)
        name = name.left(6) + QStringLiteral("...");
    // Only a count of 1 picks the single-name form; any other count, 0 included, takes the form
    // with the first name and the number.
    QString text = count == 1 ? QStringLiteral("确定要删除\"%1\"吗？").arg(name)
                              : QStringLiteral("确定要删除\"%1\"等%2个文件吗？").arg(name, QString::number(count));
    text += QStringLiteral("\n（已删除文件可在回收站中找回）");
    return text;
}

QString moveConflict(const QString& lastConflictingName)
{
    QString name = lastConflictingName;
    // The limit here is different: 11 or more characters keep the first 10 plus "...", so an
    // 11-character name grows to 13 characters, while a 10-character name stays whole.
    if (name.length() >= 11)
        name = name.left(10) + QStringLiteral("...");
    return QLatin1Char('"') + name + QLatin1Char('"') + QStringLiteral("等文件已经存在!");
}

QString uploadBackStarted(const QString& fileName)
{
    // The two numbers passed to truncateFileName here differ from the upload-back failure's.
    return QStringLiteral("文件\"%1\"正在同步云空间").arg(Util::FileUtil::truncateFileName(fileName, 4, 2));
}

QString uploadBackFailed(const QString& localPath)
{
    return QStringLiteral("文件\"%1\"\n未能同步到云空间，转至缓存目录\n查找上次修改版本？")
        .arg(Util::FileUtil::truncateFileName(localPath, 6, 5));
}

QString renameRefused(const QString& oldName, const QString& newName, const QString& reason)
{
    // Arguments fill by number, not by position in the text: the new name (%2) is shown first even
    // though it is passed second.
    return QStringLiteral("重命名失败：\"%2\"未被接受，已恢复为\"%1\"\n原因：%3").arg(oldName, newName, reason);
}

QString renameNotKept(const QString& newName, const QString& reason)
{
    return QStringLiteral("重命名失败：\"%1\"未被接受\n原因：%2").arg(newName, reason);
}

QString folderGone(const QString& name)
{
    return QStringLiteral("文件夹\"%1\"已不存在").arg(name);
}

QString renameRefusalReason(int status, const QString& message)
{
    // A non-empty service message always wins, so the status is only read when the service sent no
    // text.
    if (!message.isEmpty())
        return message;
    switch (status) {
    case 0:
        return QStringLiteral("网络错误，服务没有应答");
    case 400:
        return QStringLiteral("名称不可用");
    case 403:
        return QStringLiteral("没有重命名的权限");
    case 404:
        return QStringLiteral("文件已不存在");
    case 409:
        return QStringLiteral("已存在同名的文件或文件夹");
    default:
        // Any unlisted status is shown by its number, e.g. 500 gives the generic text with "500"
        // in the brackets.
        return QStringLiteral("服务出错（%1）").arg(status);
    }
}

QString createFolderRefused(const QString& name, const QString& reason)
{
    // An empty name gets the form without a quoted name, so no empty quotes are shown.
    if (name.isEmpty())
        return QStringLiteral("新建文件夹失败\n原因：%1").arg(reason);
    return QStringLiteral("新建文件夹失败：\"%1\"未被接受\n原因：%2").arg(name, reason);
}

QString createFolderRefusalReason(int status, const QString& message)
{
    if (!message.isEmpty())
        return message;
    switch (status) {
    case 403:
        return QStringLiteral("没有新建文件夹的权限");
    case 404:
        return QStringLiteral("所在的文件夹已不存在");
    default:
        // The rest reads the same for a new name as for a changed one.
        return renameRefusalReason(status, message);
    }
}

QString emptyNameReason()
{
    return QStringLiteral("名称不能为空");
}

QString openFailed(const QString& fileName, const QString& reason)
{
    return QStringLiteral("文件\"%1\"无法打开：%2\n文件已下载到缓存目录，是否查看？").arg(fileName, reason);
}

} // namespace AFileNoticeText
} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
