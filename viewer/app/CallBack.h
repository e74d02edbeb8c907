#pragma once

// The viewer's web requests: the request (verb, address, headers, parameters in an
// HTTP client) and what to do with a reply. The frame runs them on threads of their
// own, the document on the calling thread; both through RunCallBackExchange.

#include "HttpClient.h"
#include "OdString.h"
#include "messages/MessagePort.h"

#include <QPointer>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>

class CSketvonDoc;

class CCallBack
{
public:
    enum Type { Get = 0, Post = 1, Delete = 2, Upload = 3 };

    CCallBack(const Frame::MessagePort::Handle& owner, CSketvonDoc* document);
    virtual ~CCallBack();
    CCallBack(const CCallBack&) = delete;
    CCallBack& operator=(const CCallBack&) = delete;

    void SetType(int type) { m_type = type; }
    int GetType() const { return m_type; }
    void SetUrl(const QString& url) { m_url = url; }
    const QString& GetUrl() const { return m_url; }
    CHttpClientT* GetHttpClient() { return &m_client; }
    const Frame::MessagePort::Handle& GetOwnerWnd() const { return m_owner; }
    CSketvonDoc* GetDocument() const { return m_document.data(); }
    void SetLast(bool last) { m_last = last; }
    bool IsLast() const { return m_last; }

    // The reply's bytes (a NUL follows them); runs on the request's thread.
    virtual bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document);

private:
    Frame::MessagePort::Handle m_owner;
    QPointer<CSketvonDoc> m_document;
    CHttpClientT m_client;
    QString m_url;
    int m_type = Get;
    bool m_last = false;
};

// One page of the file's markups into the document's list. Whether the page was
// read, and how many markups it brought and announced in all, are kept for the pager.
class CGetMarkupCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document) override;
    bool parsed() const { return m_parsed; }
    int pageCount() const { return m_pageCount; }
    int total() const { return m_total; }

private:
    bool m_parsed = false;
    int m_pageCount = 0;
    int m_total = 0;
};

// The screenshot of one markup of the document's list.
class CGetMarkupPicCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    void SetMarkupId(const OdString& id) { m_markupId = id; }
    const OdString& markupId() const { return m_markupId; }
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document) override;

private:
    OdString m_markupId;
};

// A new markup; the id the service gave it ("data"."markupId"), empty when the
// answer named none.
class CAddMarkupCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document) override;
    const std::string& markupId() const { return m_markupId; }

private:
    std::string m_markupId;
};

class CDelelteMarkupCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    void SetMarkupId(const OdString& id) { m_markupId = id; }
    const OdString& markupId() const { return m_markupId; }
    bool OnCallBack(const char*, std::size_t, CSketvonDoc*) override { return true; }

private:
    OdString m_markupId;
};

// The file's revision ("meta"."revisionNumber") into the launch record.
class CGetFileRevisionCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document) override;
};

class CLaunchInfo;

// A step of the launch file's view chain; its answer goes into a launch record: the
// application's unless another is set (a chain on a thread of its own keeps its own).
class CViewChainCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    void SetLaunchInfo(CLaunchInfo* launch) { m_launch = launch; }

protected:
    // Null without a set record and without an application.
    CLaunchInfo* launchInfo() const;

private:
    CLaunchInfo* m_launch = nullptr;
};

// The launch file's view chain: the view token ("code" "0" or 0), the data bag of that
// token ("code" "success") and the views of the bag's manifest, into the launch record.
class CGetViewTokenCallBack : public CViewChainCallBack
{
public:
    using CViewChainCallBack::CViewChainCallBack;
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document) override;
};

class CGetDatabagIdCallBack : public CViewChainCallBack
{
public:
    using CViewChainCallBack::CViewChainCallBack;
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document) override;
};

// A "Views" that is no array of objects with texts "ID" and "Name" throws before
// either map changes, so the request fails.
class CGetManifestCallBack : public CViewChainCallBack
{
public:
    using CViewChainCallBack::CViewChainCallBack;
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document) override;
};

// The exchange of one request on the calling thread: the verb by the callback's type,
// a post sent in 1024-byte steps, and only for a 2xx answer the body, read in pieces of
// at most 10239 bytes and handed with a NUL after it to OnCallBack. False, with
// `failure` set to the request's path and the reason (never a header's value), when the
// exchange failed, the answer was no 2xx or the handler threw.
bool RunCallBackExchange(CCallBack& callBack, QString& failure);

// The markup service's requests as the launch record names them: one address, query and
// bearer for the frame's request threads and the document's own runner alike.
namespace MarkupRequests {

// Verb, address, UTF-8 and the launch token as bearer.
void prepare(CCallBack& callBack, int type, const QString& url, const CLaunchInfo& launch);
// The markups of the launch file's workspace, with `rest` after them.
QString markupsUrl(const CLaunchInfo& launch, const QString& rest = QString());
void prepareListPage(CGetMarkupCallBack& callBack, const CLaunchInfo& launch, int page, int pageSize);
void prepareScreenshot(CGetMarkupPicCallBack& callBack, const CLaunchInfo& launch, const QString& markupId,
                       bool last);
void prepareDelete(CDelelteMarkupCallBack& callBack, const CLaunchInfo& launch, const QString& markupId);
void prepareFileRevision(CGetFileRevisionCallBack& callBack, const CLaunchInfo& launch);

} // namespace MarkupRequests
