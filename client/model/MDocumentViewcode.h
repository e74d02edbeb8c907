#pragma once

#include <QJsonObject>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// The view code of a document: a short code and an address for reading it in a browser.
class MDocumentViewcode
{
public:
    MDocumentViewcode() = default;

    const QString& getFileId() const { return m_fileId; }
    void setFileId(const QString& fileId) { m_fileId = fileId; }

    const QString& getViewcode() const { return m_viewcode; }
    void setViewcode(const QString& viewcode) { m_viewcode = viewcode; }

    const QString& getViewURL() const { return m_viewURL; }
    void setViewURL(const QString& viewURL) { m_viewURL = viewURL; }

    static void fromJson(const QJsonObject& object, MDocumentViewcode& viewcode);
    static MDocumentViewcode fromJson(const QJsonObject& object);

private:
    QString m_fileId;
    QString m_viewcode;
    QString m_viewURL;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
