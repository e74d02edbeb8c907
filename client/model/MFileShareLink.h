#pragma once

#include "MUserBrief.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// A public share link through which people without an account reach files of a
// workspace.
class MFileShareLink
{
public:
    enum Privilege {
        PrivilegeDownload = 1,
        // Saving the linked files into another workspace.
        PrivilegeTransfer = 2,
    };

    MFileShareLink() = default;

    const QString& getToken() const { return m_token; }
    void setToken(const QString& token) { m_token = token; }

    const QString& getTitle() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The title, followed by " (已失效)" when the link has expired.
    QString getTitleWithExpireStatus() const;

    const QString& getUrl() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }

    const QString& getPassword() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }

    bool getEncrypt() const { return m_encrypt; }
    void setEncrypt(bool encrypt) { m_encrypt = encrypt; }

    bool hasPrivilege(Privilege privilege) const { return (m_privilege & privilege) != 0; }
    void addPrivilege(Privilege privilege) { m_privilege |= privilege; }
    void removePrivilege(Privilege privilege) { m_privilege &= ~int(privilege); }

    qint64 getViewTimes() const { return m_viewTimes; }
    void setViewTimes(qint64 viewTimes) { m_viewTimes = viewTimes; }

    qint64 getDownloadTimes() const { return m_downloadTimes; }
    void setDownloadTimes(qint64 downloadTimes) { m_downloadTimes = downloadTimes; }

    qint64 getTransferTimes() const { return m_transferTimes; }
    void setTransferTimes(qint64 transferTimes) { m_transferTimes = transferTimes; }

    const MUserBrief& getCreator() const { return m_creator; }
    void setCreator(const MUserBrief& creator) { m_creator = creator; }

    qint64 getCreateTime() const { return m_createTime; }
    void setCreateTime(qint64 createTime) { m_createTime = createTime; }

    // Milliseconds since the epoch; 0 or less means the link never expires.
    qint64 getExpireTime() const { return m_expireTime; }
    void setExpireTime(qint64 expireTime) { m_expireTime = expireTime; }
    bool isExpired() const;

    const QStringList& getFileIds() const { return m_fileIds; }
    void setFileIds(const QStringList& fileIds) { m_fileIds = fileIds; }

    // The reply of a link creation, whose link lies in "sharing"; without that
    // object the link stays as it was.
    static void fromJson(const QJsonObject& object, MFileShareLink& link);
    static MFileShareLink fromJson(const QJsonObject& object);
    // One element of a workspace's share list.
    static void fromJsonForQueryShareList(const QJsonObject& object, MFileShareLink& link);
    // Appends a new link for each object of a share list.
    static void fromJson(const QJsonArray& array, QList<QSharedPointer<MFileShareLink>>& links);

    // The address people open: the collaboration host, "/document/token/" and the
    // percent-encoded token.
    static QString urlOfToken(const QString& token);

private:
    QString m_token;
    QString m_title;
    QString m_url;
    QString m_password;
    bool m_encrypt = false;
    int m_privilege = PrivilegeDownload | PrivilegeTransfer;
    qint64 m_viewTimes = 0;
    qint64 m_downloadTimes = 0;
    qint64 m_transferTimes = 0;
    MUserBrief m_creator;
    qint64 m_createTime = 0;
    qint64 m_expireTime = 0;
    QStringList m_fileIds;
};

// The weak reference to a share link that signals carry.
typedef QWeakPointer<MFileShareLink> MWeakFileShareLink;

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik

Q_DECLARE_METATYPE(Brevik::Pav::TRVModel::MWeakFileShareLink)
