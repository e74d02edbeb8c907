/*
 * Reads a document's view code from a reply object. The fileId, viewcode and viewURL keys are each
 * read as a string, so a missing or non-string key leaves that field empty.
 */
#include "MDocumentViewcode.h"

namespace Brevik {
namespace Pav {
namespace TRVModel {

void MDocumentViewcode::fromJson(const QJsonObject& object, MDocumentViewcode& viewcode)
{
    viewcode.m_fileId = object.value(QLatin1String("fileId")).toString();
    viewcode.m_viewcode = object.value(QLatin1String("viewcode")).toString();
    viewcode.m_viewURL = object.value(QLatin1String("viewURL")).toString();
}

MDocumentViewcode MDocumentViewcode::fromJson(const QJsonObject& object)
{
    MDocumentViewcode viewcode;
    fromJson(object, viewcode);
    return viewcode;
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
