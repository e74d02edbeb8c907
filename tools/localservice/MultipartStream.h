#pragma once

// A streaming reader of a multipart/form-data body: the parts' headers and data are
// handed to callbacks as the bytes arrive, so a large file part never sits in memory.

#include <functional>
#include <string>

namespace corvela {
namespace localservice {

class MultipartStream {
public:
    explicit MultipartStream(const std::string& boundary);

    // The boundary of a "multipart/form-data;boundary=..." content type; "" when none.
    static std::string boundaryOf(const std::string& contentType);

    std::function<bool(const std::string& name, const std::string& fileName)> onPartBegin;
    std::function<bool(const char* data, size_t length)> onPartData;
    std::function<bool()> onPartEnd;

    // False on malformed input or when a callback refuses; the stream then stays failed.
    bool feed(const char* data, size_t length);
    // True once the closing delimiter was read.
    bool finished() const { return mState == State::Done; }
    bool failed() const { return mState == State::Failed; }

private:
    enum class State { Preamble, AfterDelimiter, Headers, Body, Done, Failed };
    bool fail();
    bool parseHeaders(const std::string& block);

    std::string mDelimiter;            // "--" + boundary
    std::string mBodyDelimiter;        // CRLF + "--" + boundary
    std::string mBuffer;
    State mState = State::Preamble;
};

} // namespace localservice
} // namespace corvela
