#pragma once

#include "FakeReply.h"

#include "INetworkReplyHandler.h"

// Binds a reply to a handler the way the request layer does: reply first, then the six
// connections by signature.
inline void bindReply(QNetworkReply* reply, Brevik::Pav::TRVInterface::INetworkReplyHandler* handler)
{
    handler->setNetworkReply(reply);
    QObject::connect(reply, SIGNAL(readyRead()), handler, SLOT(slotReadyRead()));
    QObject::connect(reply, SIGNAL(error(QNetworkReply::NetworkError)), handler,
                     SLOT(slotError(QNetworkReply::NetworkError)));
    QObject::connect(reply, SIGNAL(sslErrors(QList<QSslError>)), handler, SLOT(slotSslErrors(QList<QSslError>)));
    QObject::connect(reply, SIGNAL(finished()), handler, SLOT(slotFinished()));
    QObject::connect(reply, SIGNAL(downloadProgress(qint64, qint64)), handler,
                     SLOT(slotDownloadProgress(qint64, qint64)));
    QObject::connect(reply, SIGNAL(uploadProgress(qint64, qint64)), handler,
                     SLOT(slotUploadProgress(qint64, qint64)));
}

// Plays an answer into a handler and returns the reply (owned by the handler's deletion path).
inline FakeReply* playInto(Brevik::Pav::TRVInterface::INetworkReplyHandler* handler, const FakeReply::Answer& answer)
{
    auto* reply = new FakeReply(answer);
    bindReply(reply, handler);
    reply->play();
    return reply;
}
