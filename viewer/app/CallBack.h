#pragma once

// The web requests the frame runs for the documents, one per thread: the request
// (verb, address, headers, parameters in an HTTP client) and what to do with a reply.

#include "HttpClient.h"
#include "OdString.h"
#include "messages/MessagePort.h"

#include <QPointer>
#include <QString>

#include <cstddef>
#include <memory>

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

// The first page of the file's markups for the document's list.
class CGetMarkupCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document) override;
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

class CAddMarkupCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    bool OnCallBack(const char* data, std::size_t length, CSketvonDoc* document) override;
};

class CDelelteMarkupCallBack : public CCallBack
{
public:
    using CCallBack::CCallBack;
    void SetMarkupId(const OdString& id) { m_markupId = id; }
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
