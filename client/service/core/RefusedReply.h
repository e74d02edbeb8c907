#pragma once

#include <QNetworkReply>

namespace Brevik {
namespace Pav {
namespace TRVCore {

// A reply for a request that was never sent. It reports the given error and then
// finishes, both from the event loop, so its handler sees it as any failed request.
class RefusedReply : public QNetworkReply
{
    Q_OBJECT

public:
    RefusedReply(const QUrl& url, NetworkError error, const QString& errorText, QObject* parent);

    void abort() override;
    bool isSequential() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void finishRefused();
};

} // namespace TRVCore
} // namespace Pav
} // namespace Brevik
