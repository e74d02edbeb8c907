/*
 * Parses the release XML into the newest version, installer path, digest and forced flag,
 * comparing versions with isOlder against the running one. parseReply passes the whole reply body
 * to readDocument. readDocument first checks that the document is well-formed and only then walks
 * the children of the root.
 */
#include "BVersionReplyHandler.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {

bool isForcedText(const QStringRef& text)
{
    // The comparison ignores case: "true" and "True" count, "1" does not.
    return text.toString().toUpper() == QLatin1String("TRUE");
}

// The whole document must be well-formed before any of it is believed.
bool isWellFormed(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    bool sawRoot = false;
    while (!reader.atEnd()) {
        // Reading to the end is what surfaces errors such as an unclosed root; sawRoot rejects a
        // body with no element at all.
        if (reader.readNext() == QXmlStreamReader::StartElement)
            sawRoot = true;
    }
    return sawRoot && !reader.hasError();
}

} // namespace

BVersionReplyHandler::BVersionReplyHandler(BActionFinishedCallerBase* caller, const QString& currentVersion)
    : BReplyHandlerBase(caller)
    , mCurrentVersion(currentVersion)
{
}

void BVersionReplyHandler::parseReply()
{
    QNetworkReply* reply = getNetworkReply();
    if (!reply)
        return;
    readDocument(reply->readAll());
}

void BVersionReplyHandler::readDocument(const QByteArray& body)
{
    if (body.isEmpty() || !isWellFormed(body))
        return;
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement())
        return;
    // Children of the document element, in document order.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("latest")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString version = attributes.value(QStringLiteral("version")).toString();
            // A latest release that is not newer than the running one ends the reading, so a
            // histories element after it is never seen. A histories element placed before it can
            // still have set the forced flag.
            if (!isOlder(mCurrentVersion, version))
                return;
            mLatestVersion = version;
            mPath = attributes.value(QStringLiteral("path")).toString();
            mDigest = attributes.value(QStringLiteral("sha256")).toString();
            if (isForcedText(attributes.value(QStringLiteral("forceUpdate"))))
                mForceUpdate = true;
            reader.skipCurrentElement();
        } else if (reader.name() == QLatin1String("histories")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("historyRelease")) {
                    const QXmlStreamAttributes attributes = reader.attributes();
                    // One forced history release newer than the running version forces the update,
                    // even when latest itself is not marked forced.
                    if (isOlder(mCurrentVersion, attributes.value(QStringLiteral("version")).toString())
                        && isForcedText(attributes.value(QStringLiteral("forceUpdate")))) {
                        mForceUpdate = true;
                        return;
                    }
                }
                // Skipping moves past each history child, so the inner loop ends at the close of
                // histories and the outer loop goes on with its next sibling.
                reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
    }
}

bool BVersionReplyHandler::isOlder(const QString& a, const QString& b)
{
    // Empty parts are dropped, so "1..2" reads as 1.2. For example, isOlder("1.2", "1.10")
    // compares 2 with 10 and is true. isOlder("1.2", "1.2.0") is true by part count, and equal
    // strings give false.
    const QStringList left = a.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList right = b.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const int common = qMin(left.size(), right.size());
    for (int i = 0; i < common; ++i) {
        // toInt gives 0 for a part that is no whole number, such as "3(90)".
        const int l = left.at(i).toInt(nullptr, 10);
        const int r = right.at(i).toInt(nullptr, 10);
        if (l != r)
            return l < r;
    }
    return left.size() < right.size();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
