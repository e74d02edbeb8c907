#include "CallBack.h"

#include "Markup.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"

#include <json/json.h>

#include <sstream>

CCallBack::CCallBack(const Frame::MessagePort::Handle& owner, CSketvonDoc* document)
    : m_owner(owner), m_document(document)
{
}

CCallBack::~CCallBack() = default;

bool CCallBack::OnCallBack(const char*, std::size_t, CSketvonDoc*)
{
    return false;
}

bool CGetMarkupCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc* document)
{
    return document && document->ParseMarkupList(QString::fromUtf8(data, int(length)));
}

bool CGetMarkupPicCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc* document)
{
    if (!document)
        return false;
    if (CMarkup* markup = document->GetMarkupList()->find(m_markupId))
        markup->screenshot = QByteArray(data, int(length));
    return false;
}

bool CAddMarkupCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc*)
{
    // The reply is read and dropped.
    Q_UNUSED(QString::fromUtf8(data, int(length)))
    return true;
}

bool CGetFileRevisionCallBack::OnCallBack(const char* data, std::size_t length, CSketvonDoc*)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(std::string(data, length));
    if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject())
        return false;
    const Json::Value& revision = root["meta"]["revisionNumber"];
    QString text;
    if (revision.isIntegral())
        text = QString::number(revision.asLargestInt());
    else if (revision.isString())
        text = QString::fromStdString(revision.asString());
    else
        return false;
    if (CSketvonApp* app = CSketvonApp::instance())
        app->GetLaunchInfo()->setRev(text);
    return true;
}
