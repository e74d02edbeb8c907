#pragma once

// The viewer's HTTP kit: one client per request, filled with headers and parameters on
// any thread and run on the thread that calls it. The exchange runs there in a local
// event loop (user input excluded) with that thread's own network manager, over HTTPS
// with the service's TLS settings. No status is judged and no redirect followed: the
// caller gets the response and decides. Everything the network or the peer does wrong
// (no connection, a reset, a body cut short, no progress within the limit, a body over
// the limit, a cancel) raises httpclientexceptionW.

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace httpkit {
namespace detail {
struct CancelLink;
struct Exchange;
} // namespace detail
} // namespace httpkit

class httpclientexceptionW : public std::runtime_error {
public:
    explicit httpclientexceptionW(const QString& message);
    QString Message() const { return mMessage; }

private:
    QString mMessage;
};

// How far a POST or an upload has got.
struct CHttpPostStatT {
    std::int64_t total = 0;   // bytes of the request body
    std::int64_t sent = 0;    // bytes of it sent so far
};

// One response; lives on the thread that received it. Destroyed before its body was read
// to the end, it aborts the exchange.
class CHttpResponseT {
public:
    ~CHttpResponseT();
    CHttpResponseT(const CHttpResponseT&) = delete;
    CHttpResponseT& operator=(const CHttpResponseT&) = delete;

    int GetStatus() const;
    // The value of a response header (case ignored); empty when absent.
    QString GetHeader(const QString& name) const;
    // Reads up to max body bytes into buffer and returns how many; 0 at the end of the body.
    std::uint32_t ReadContent(std::uint8_t* buffer, std::uint32_t max);

private:
    friend class CHttpClientT;
    explicit CHttpResponseT(std::unique_ptr<httpkit::detail::Exchange> exchange);
    std::unique_ptr<httpkit::detail::Exchange> mExchange;
};

class CHttpClientT {
public:
    // Parameter attributes.
    enum : unsigned {
        ParamNormal = 0,
        // Written as given: a name without value goes into the body as it is, then "=".
        ParamEncoded = 2,
    };

    CHttpClientT();
    ~CHttpClientT();
    CHttpClientT(const CHttpClientT&) = delete;
    CHttpClientT& operator=(const CHttpClientT&) = delete;

    // Texts always travel as UTF-8; kept for the callers that ask for it.
    void SetUseUtf8(bool) {}
    // Sets a request header; a name set again keeps its place and takes the new value.
    void SetHeader(const QString& name, const QString& value);
    const QVector<QPair<QString, QString>>& Headers() const { return mHeaders; }
    // Adds a parameter; parameters keep the order they were added in.
    void AddParam(const QString& name, const QString& value = QString(), unsigned attributes = ParamNormal);

    // A GET (never from a cache) whose query gets the parameters, and a DELETE.
    std::unique_ptr<CHttpResponseT> RequestGet(const QString& url);
    std::unique_ptr<CHttpResponseT> RequestDelete(const QString& url);

    // A POST of the parameters as a form (unless a Content-Type header was set, the body
    // is "application/x-www-form-urlencoded"), or as a multipart upload; a PUT of them as
    // BeginPost makes its body. Nothing is sent before the first Proceed. When a kept
    // connection turns out closed, the body goes out again on a new one, from its start
    // and in the caller's steps as before.
    void BeginPost(const QString& url);
    void BeginUpload(const QString& url);
    void BeginPut(const QString& url);
    bool IsPosting() const;
    void Query(CHttpPostStatT& stat) const;
    // Sends at most `bytes` more of the body; returns the response once the whole body is
    // sent and the answer has begun, else null.
    std::unique_ptr<CHttpResponseT> Proceed(std::uint32_t bytes);

    // Aborts the exchange of this client (and the reading of its response), from any
    // thread; every later call of it fails.
    void Cancel();

    // Percent-encodes a value for a path or a query (UTF-8, unreserved characters kept).
    static QString UrlEncode(const QString& text);

    // The body the parameters make for a POST, and the query of a GET; for tests.
    QByteArray FormBody() const;
    QString QueryString() const;

private:
    struct Param {
        QString name;
        QString value;
        unsigned attributes = 0;
    };
    std::unique_ptr<CHttpResponseT> start(const QByteArray& verb, const QString& url, const QByteArray& body);
    void beginBody(const QByteArray& verb, const QString& url, const QByteArray& body);
    // Throws when the client was cancelled or a body of it is under way.
    void checkCanBegin() const;
    // A body of the form parameters, sent with the verb.
    void beginForm(const QByteArray& verb, const QString& url);
    bool hasHeader(const QString& name) const;

    QVector<QPair<QString, QString>> mHeaders;
    QVector<Param> mParams;
    std::shared_ptr<httpkit::detail::CancelLink> mLink;
    std::unique_ptr<httpkit::detail::Exchange> mPost;   // the POST under way, until its response
    CHttpPostStatT mStat;
};
