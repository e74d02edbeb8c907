/*
 * Text helpers the HTTP layer uses on raw requests. They percent-decode, split a target into path
 * and query, split the path into decoded segments, and split a query or form body into ordered
 * name/value items. Lookups return the first item with a given key. They also read Basic and
 * bearer credentials from an Authorization header and compare secrets in time that does not depend
 * on where the two first differ. Every function works on bytes in std::string and keeps no state
 * between calls.
 */
#include "HttpText.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>

namespace corvela {
namespace localservice {
namespace http {

namespace {

// Gives the value 0 to 15 of one hex digit in either case, and -1 for any other character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix never matches. The comparison is byte by byte, with ASCII
    // letters folded to lower case.
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

} // namespace

std::string percentDecode(const std::string& text, bool plusAsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '%' needs two characters after it to be decoded. A '%' without two hex digits after
        // it, such as "%4" at the end or "%zz", is kept as it is.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // Example: "%2F" gives 2 * 16 + 15 = 47, the byte '/'. The two digits are then
                // skipped.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        // Only a literal '+' becomes a blank. "%2B" was decoded to '+' above and stays one.
        if (c == '+' && plusAsSpace)
            out.push_back(' ');
        else
            out.push_back(c);
    }
    return out;
}

Items splitQuery(const std::string& query)
{
    Items items;
    size_t start = 0;
    // The '<=' lets the loop see the piece after a trailing '&', which is empty and skipped. It
    // also runs once on an empty query, which yields no items.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string piece = query.substr(start, end - start);
        if (!piece.empty()) {
            // Name and value are decoded only after the split, so an encoded "%3D" in a name never
            // splits it.
            const size_t eq = piece.find('=');
            if (eq == std::string::npos)
                items.emplace_back(percentDecode(piece, true), std::string());
            else
                items.emplace_back(percentDecode(piece.substr(0, eq), true), percentDecode(piece.substr(eq + 1), true));
        }
        start = end + 1;
    }
    return items;
}

std::pair<std::string, std::string> splitTarget(const std::string& target)
{
    const size_t q = target.find('?');
    if (q == std::string::npos)
        return {target, std::string()};
    return {target.substr(0, q), target.substr(q + 1)};
}

std::vector<std::string> pathSegments(const std::string& rawPath)
{
    std::vector<std::string> segments;
    size_t start = 0;
    // Leading, doubled and trailing slashes give empty pieces, which are dropped: "/a//b/" gives
    // "a" and "b". A '+' in a path is kept as it is.
    while (start <= rawPath.size()) {
        size_t end = rawPath.find('/', start);
        if (end == std::string::npos)
            end = rawPath.size();
        if (end > start)
            segments.push_back(percentDecode(rawPath.substr(start, end - start), false));
        start = end + 1;
    }
    return segments;
}

bool hasItem(const Items& items, const std::string& key)
{
    // The first item with the key decides, so itemValue never sees a later duplicate.
    for (const auto& item : items) {
        if (item.first == key)
            return true;
    }
    return false;
}

std::string itemValue(const Items& items, const std::string& key)
{
    for (const auto& item : items) {
        if (item.first == key)
            return item.second;
    }
    // A missing key and a present key with an empty value both give "". Only hasItem tells them
    // apart.
    return std::string();
}

bool parseBasic(const std::string& header, std::string& user, std::string& secret)
{
    // The scheme is matched case-insensitively, then its six characters "Basic " are skipped.
    if (!startsWithNoCase(header, "Basic "))
        return false;
    // With AbortOnBase64DecodingErrors, bad base64 decodes to an empty array. That array has no
    // colon and so is refused below.
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(header.substr(6)).trimmed(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    const int colon = decoded.indexOf(':');
    if (colon < 0)
        return false;
    // The split is at the first colon only, so the secret itself may contain colons.
    user = decoded.left(colon).toStdString();
    secret = decoded.mid(colon + 1).toStdString();
    return true;
}

std::string bearerToken(const std::string& header)
{
    if (!startsWithNoCase(header, "Bearer "))
        return std::string();
    // Only trailing blanks are trimmed. Blanks right after "Bearer " stay part of the token.
    std::string token = header.substr(7);
    while (!token.empty() && token.back() == ' ')
        token.pop_back();
    return token;
}

bool sameSecret(const std::string& a, const std::string& b)
{
    // Different lengths set diff from the start. The loop still runs over the longer length,
    // padding the shorter one with 0, so the work depends only on the lengths.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        // The bits of every differing byte pile up in diff, and there is no early exit.
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

} // namespace http
} // namespace localservice
} // namespace corvela
