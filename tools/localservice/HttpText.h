#pragma once

// Small text helpers of the HTTP layer: percent-decoding, query and form splitting,
// the Basic and bearer credentials of a request.

#include <string>
#include <utility>
#include <vector>

namespace corvela {
namespace localservice {
namespace http {

using Items = std::vector<std::pair<std::string, std::string>>;

// %XX sequences become their bytes; with plusAsSpace a "+" becomes a blank (form rule).
std::string percentDecode(const std::string& text, bool plusAsSpace);

// "a=1&b&c=x=y" -> (a,1) (b,"") (c,"x=y"), decoded, in the order sent. Empty pieces are skipped.
Items splitQuery(const std::string& query);

// The raw path of a target (before "?") and the raw query (after it, "" when none).
std::pair<std::string, std::string> splitTarget(const std::string& target);

// The "/"-separated segments of a raw path, each percent-decoded; empty segments are dropped.
std::vector<std::string> pathSegments(const std::string& rawPath);

bool hasItem(const Items& items, const std::string& key);
std::string itemValue(const Items& items, const std::string& key);

// "Basic <base64(user:secret)>" -> (user, secret); false when the header is no Basic credential.
bool parseBasic(const std::string& header, std::string& user, std::string& secret);
// "Bearer <token>" -> token; "" when the header is no bearer credential.
std::string bearerToken(const std::string& header);

// Constant-time comparison of two secrets.
bool sameSecret(const std::string& a, const std::string& b);

} // namespace http
} // namespace localservice
} // namespace corvela
