/*
 * Models the signed-in user's profile as plain fields with getters and setters. fromJson fills
 * everything from a reply except the small avatar bytes, which are set separately through
 * setAvatarData32. The flags default to false and the text fields and lists to empty.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// The profile of the signed-in user.
class MUser
{
public:
    // A default user has empty text fields, no avatar paths, no avatar bytes and both flags false.
    MUser() = default;

    // Filled by fromJson from the "strId" key.
    const QString& getId() const { return m_id; }
    void setId(const QString& id) { m_id = id; }

    const QString& getFullName() const { return m_fullName; }
    void setFullName(const QString& fullName) { m_fullName = fullName; }

    const QString& getUserName() const { return m_userName; }
    void setUserName(const QString& userName) { m_userName = userName; }

    const QString& getDisplayName() const { return m_displayName; }
    void setDisplayName(const QString& displayName) { m_displayName = displayName; }

    const QString& getEmail() const { return m_email; }
    void setEmail(const QString& email) { m_email = email; }

    const QString& getMobile() const { return m_mobile; }
    void setMobile(const QString& mobile) { m_mobile = mobile; }

    const QString& getGender() const { return m_gender; }
    void setGender(const QString& gender) { m_gender = gender; }

    const QString& getBirthday() const { return m_birthday; }
    void setBirthday(const QString& birthday) { m_birthday = birthday; }

    // Kept in the order of the reply; it can be empty.
    const QStringList& getAvatarPaths() const { return m_avatarPaths; }
    void setAvatarPaths(const QStringList& avatarPaths) { m_avatarPaths = avatarPaths; }

    // The image bytes of the small avatar; the cloud manager downloads and stores them.
    const QByteArray& getAvatarData32() const { return m_avatarData32; }
    void setAvatarData32(const QByteArray& avatarData32) { m_avatarData32 = avatarData32; }
    // True once non-empty bytes are set; fromJson never clears them, so re-reading a profile keeps
    // this true.
    bool hasAvatarData32() const { return !m_avatarData32.isEmpty(); }

    bool getIsVerified() const { return m_isVerified; }
    void setIsVerified(bool isVerified) { m_isVerified = isVerified; }

    const QString& getGlobalId() const { return m_globalId; }
    void setGlobalId(const QString& globalId) { m_globalId = globalId; }

    bool getIsEnterpriseUser() const { return m_isEnterpriseUser; }
    void setIsEnterpriseUser(bool isEnterpriseUser) { m_isEnterpriseUser = isEnterpriseUser; }

    // Every field but the avatar bytes is overwritten, missing keys giving empty
    // values. "avatarPath" may be one string or an array of strings.
    static void fromJson(const QJsonObject& object, MUser& user);
    // The result starts from a default user, so it never has avatar bytes.
    static MUser fromJson(const QJsonObject& object);

private:
    // Empty when the reply lacks "strId".
    QString m_id;
    QString m_fullName;
    QString m_userName;
    QString m_displayName;
    QString m_email;
    QString m_mobile;
    QString m_gender;
    QString m_birthday;
    // Only string entries of the reply appear here.
    QStringList m_avatarPaths;
    // Image bytes stored as given; fromJson leaves this field alone.
    QByteArray m_avatarData32;
    // False when the key is missing or its value is not a boolean.
    bool m_isVerified = false;
    QString m_globalId;
    // False when "enterpriseUser" is missing or not a boolean.
    bool m_isEnterpriseUser = false;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
