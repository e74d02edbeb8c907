/*
 * Reads a multipart/form-data body with a state machine. Preamble skips up to the first
 * "--boundary". AfterDelimiter chooses between the closing "--" and the CRLF that opens a part.
 * Headers waits for the blank line and reads Content-Disposition. Body hands data on while holding
 * back bytes that could start the next delimiter. mBuffer carries the unread bytes between feed()
 * calls, so a delimiter split across two chunks is still found. Once Failed or Done, later feeds
 * return at once.
 */
#include "MultipartStream.h"

#include <algorithm>
#include <cctype>

namespace corvela {
namespace localservice {

namespace {

// Limit on a part's header block while its blank line is still missing; past it the stream fails
// rather than buffering without end.
const size_t kMaxHeaderBlock = 64 * 1024;

std::string trimmed(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string unquoted(const std::string& s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

} // namespace

MultipartStream::MultipartStream(const std::string& boundary)
    : mDelimiter("--" + boundary)
    , mBodyDelimiter("\r\n--" + boundary)
{
    // With an empty boundary the delimiter would be just "--", so the stream is failed from the
    // start and every feed() returns false.
    if (boundary.empty())
        mState = State::Failed;
}

std::string MultipartStream::boundaryOf(const std::string& contentType)
{
    // The media type is matched on a lowered copy, but the value is cut from the original at the
    // same offset (lower() keeps the length), so the boundary keeps its case:
    // "Multipart/Form-Data; Boundary=\"AbC\"; x=1" gives AbC.
    const std::string low = lower(contentType);
    if (low.rfind("multipart/form-data", 0) != 0)
        return std::string();
    const size_t pos = low.find("boundary=");
    if (pos == std::string::npos)
        return std::string();
    // 9 is the length of "boundary=".
    std::string value = contentType.substr(pos + 9);
    const size_t semicolon = value.find(';');
    if (semicolon != std::string::npos)
        value = value.substr(0, semicolon);
    return unquoted(trimmed(value));
}

bool MultipartStream::fail()
{
    mState = State::Failed;
    mBuffer.clear();
    return false;
}

// Splits the block at CRLF and reads only Content-Disposition, taking its name and filename
// parameters unquoted; other headers are ignored. A block without that header fails the part, as
// does a refusal from onPartBegin.
bool MultipartStream::parseHeaders(const std::string& block)
{
    std::string name;
    std::string fileName;
    bool disposition = false;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string::npos)
            end = block.size();
        const std::string line = block.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        if (lower(trimmed(line.substr(0, colon))) != "content-disposition")
            continue;
        disposition = true;
        const std::string value = line.substr(colon + 1);
        size_t p = 0;
        // The test is <= so the text after the last ';' is read too; q + 1 then steps past the end
        // and ends the loop.
        while (p <= value.size()) {
            size_t q = value.find(';', p);
            if (q == std::string::npos)
                q = value.size();
            const std::string param = trimmed(value.substr(p, q - p));
            const size_t eq = param.find('=');
            if (eq != std::string::npos) {
                const std::string key = lower(trimmed(param.substr(0, eq)));
                const std::string val = unquoted(trimmed(param.substr(eq + 1)));
                if (key == "name")
                    name = val;
                else if (key == "filename")
                    fileName = val;
            }
            p = q + 1;
        }
    }
    if (!disposition)
        return false;
    return !onPartBegin || onPartBegin(name, fileName);
}

bool MultipartStream::feed(const char* data, size_t length)
{
    if (mState == State::Failed)
        return false;
    if (mState == State::Done)
        return true;
    mBuffer.append(data, length);
    for (;;) {
        switch (mState) {
        case State::Preamble: {
            const size_t pos = mBuffer.find(mDelimiter);
            if (pos == std::string::npos) {
                // No delimiter yet: only the last delimiter-length bytes are kept, since a
                // delimiter may begin in them and end in the next chunk.
                if (mBuffer.size() > mDelimiter.size())
                    mBuffer.erase(0, mBuffer.size() - mDelimiter.size());
                return true;
            }
            mBuffer.erase(0, pos + mDelimiter.size());
            mState = State::AfterDelimiter;
            break;
        }
        case State::AfterDelimiter:
            // Two bytes decide: "--" ends the body, CRLF starts a part's headers, anything else is
            // malformed.
            if (mBuffer.size() < 2)
                return true;
            if (mBuffer.compare(0, 2, "--") == 0) {
                mState = State::Done;
                mBuffer.clear();
                return true;
            }
            if (mBuffer.compare(0, 2, "\r\n") != 0)
                return fail();
            mBuffer.erase(0, 2);
            mState = State::Headers;
            break;
        case State::Headers: {
            const size_t end = mBuffer.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (mBuffer.size() > kMaxHeaderBlock)
                    return fail();
                return true;
            }
            const std::string block = mBuffer.substr(0, end);
            mBuffer.erase(0, end + 4);
            if (!parseHeaders(block))
                return fail();
            mState = State::Body;
            break;
        }
        case State::Body: {
            const size_t pos = mBuffer.find(mBodyDelimiter);
            if (pos == std::string::npos) {
                // A delimiter not found may still begin in the last size-1 bytes. For boundary
                // "xy" the body delimiter "\r\n--xy" has 6 bytes, so 5 are kept; a 10-byte buffer
                // without a match passes 5 bytes to onPartData.
                const size_t keep = mBodyDelimiter.size() - 1;
                if (mBuffer.size() > keep) {
                    const size_t n = mBuffer.size() - keep;
                    if (onPartData && !onPartData(mBuffer.data(), n))
                        return fail();
                    mBuffer.erase(0, n);
                }
                return true;
            }
            // The CRLF before "--boundary" belongs to the delimiter, so the part's data ends at
            // pos without it; an empty part sends no data call.
            if (pos > 0 && onPartData && !onPartData(mBuffer.data(), pos))
                return fail();
            if (onPartEnd && !onPartEnd())
                return fail();
            mBuffer.erase(0, pos + mBodyDelimiter.size());
            mState = State::AfterDelimiter;
            break;
        }
        case State::Done:
            return true;
        case State::Failed:
            return false;
        }
    }
}

} // namespace localservice
} // namespace corvela
