#pragma once

// The local stand-in of the web service: HTTPS on 127.0.0.1, state in a data folder.
// Tests run it in-process (start/stop, the port it took, the requests it saw, scripted
// faults); the program corvela-localservice runs it for the demo.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvela {
namespace localservice {

// One request as the service saw it. Query items are percent-decoded; header names
// are kept as sent (look them up with header(), which ignores case).
struct RecordedRequest {
    std::string method;
    std::string path;                                         // decoded path, without the query
    std::string rawTarget;                                    // path and query exactly as sent
    std::vector<std::pair<std::string, std::string>> query;   // in the order sent
    std::multimap<std::string, std::string> headers;
    std::string body;                                         // for multipart: the raw body

    std::string header(const std::string& name) const;        // "" when absent
    bool hasQuery(const std::string& key) const;
    std::string queryValue(const std::string& key) const;     // "" when absent
};

// A fault scripted for the requests whose method and path match.
struct Fault {
    int status = 0;                    // answer with this status (and body) instead of the real reply
    std::string body;                  // body of that status
    int delayMs = 0;                   // wait before answering
    long long cutAfterBytes = -1;      // send the headers of the real reply, then only this many body bytes, then close
    bool dropConnection = false;       // close the connection without any answer
    bool ignoreRange = false;          // answer a Range request with 200 and the whole body
    int times = -1;                    // how many matching requests it applies to; -1: all
    int skip = 0;                      // how many matching requests pass untouched before it applies
    // Close the connection, its request unread, unanswered and unrecorded, when the request
    // comes on a connection that has served one before: a server ending an idle kept
    // connection just as the client reuses it. A request on a new connection passes as if
    // the fault were not there and leaves it waiting (skip and times count only requests
    // on kept connections); closedKeptConnections() tells how often it closed one. (Last,
    // so that the tests that fill the fields above by position keep their meaning.)
    bool closeKeptConnection = false;
    // Reset the connection (a TCP reset, not an orderly close) before any answer, the
    // request recorded: a server that crashed or a link that broke before the status line.
    bool resetConnection = false;
};

struct Options {
    std::string dataDir;               // state folder; created and seeded when empty
    std::string certFile;              // server certificate (PEM)
    std::string keyFile;               // its private key (PEM)
    std::string bindAddress = "127.0.0.1";
    int port = 0;                      // 0: any free port
    bool seed = true;                  // seed the sample data into an empty data folder
    std::string sampleDrawing;         // a drawing for every "Drawings/floor-plan.dwg" still holding the stand-in
    std::string clientKey = "localservicekey000000000000000001";     // the Basic credentials it accepts
    std::string clientSecret = "localservicesecret00000000000002";
};

// The sample data seeded into a new data folder (names the tests rely on).
struct Sample {
    static constexpr const char* user1 = "alice";             // password "alice-pass"
    static constexpr const char* user1Password = "alice-pass";
    static constexpr const char* user2 = "bob";               // password "bob pass&=+"
    static constexpr const char* user2Password = "bob pass&=+";
};

// A markup of the viewer as tests add and read it.
struct MarkupInfo {
    std::string id;                    // addMarkup: any id, "" for a new one
    std::string workspaceId;
    std::string fileId;
    std::string creator;               // user name
    int rev = 1;
    int state = 0;
    std::string description;
    std::string xdata = "{}";          // JSON text of an object
    std::string screenshot;            // image bytes, "" for none
};

class LocalService {
public:
    explicit LocalService(Options options);
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // Starts listening and serving on a thread of its own; false with error() set on failure.
    // A start after stop() listens on the port of the first start again (clients keep the
    // address they were given), with the state, tokens and faults of before.
    bool start();
    void stop();
    bool isRunning() const;
    std::string error() const;

    int port() const;
    std::string hostAndPort() const;   // "127.0.0.1:PORT", the value of every TRV_*_HOST

    // A fault for requests whose method equals method ("" for any) and whose decoded
    // path starts with pathPrefix; the newest matching fault wins.
    void addFault(const std::string& method, const std::string& pathPrefix, const Fault& fault);
    void clearFaults();
    // Answers now every request a fault's delay is holding back (stop() does it too), so
    // that a test can hold a request for as long as it needs and no longer. After
    // clearFaults() it also frees a request that took its fault just before.
    void endDelays();
    // How many requests a fault's delay is holding back right now: a test waits for its
    // request to be held instead of guessing how long that takes.
    int heldRequests() const;

    // Closes every connection the service holds open, as a server does with idle kept
    // connections; requests after it come on new connections.
    void dropConnections();
    // How long a kept connection may stay idle before the service closes it, from the next
    // start() on; 2 s unless set. Each idle connection holds one of the service's workers,
    // so a long time is for a test whose connection must outlast any pause between its
    // requests, however busy the machine (dropConnections() and stop() still close it).
    void setKeepAliveSeconds(int seconds);
    // How many kept connections a closeKeptConnection fault has closed since the start.
    int closedKeptConnections() const;

    std::vector<RecordedRequest> requests() const;
    void clearRequests();

    // A valid access token for a user, as the token request would give it.
    std::string tokenFor(const std::string& userName);

    // The state's own view, for tests that check what an operation changed.
    // Ids of the sample data can be looked up by path: "/<workspace name>/<folder>/<file>".
    std::string idOfPath(const std::string& workspaceName, const std::string& path) const;
    std::string workspaceId(const std::string& workspaceName) const;
    std::string contentOf(const std::string& fileId) const;   // whole content, "" when none
    // A folder made as another client would make it, below a folder given by path as for
    // idOfPath ("" for the workspace's root): its id, "" when the parent is missing or the
    // name is taken there.
    std::string addFolder(const std::string& workspaceName, const std::string& parentPath, const std::string& name);
    // A file or folder (with all it holds) deleted as another client would delete it, by
    // its path as for idOfPath; false when there is none or it is the workspace's root.
    bool removeNode(const std::string& workspaceName, const std::string& path);

    // The viewer's markups: adds one ("" when its workspace, file or creator is unknown or
    // the id is taken) and returns its id; the markups of a file in the order they were made.
    std::string addMarkup(const MarkupInfo& markup);
    std::vector<MarkupInfo> markupsOf(const std::string& fileId) const;
    // The views a file's manifest lists (ID, Name), in place of its one default view.
    void setFileViews(const std::string& fileId, const std::vector<std::pair<std::string, std::string>>& views);

    // "https://127.0.0.1:PORT", the start of every address this service answers.
    std::string baseUrl() const;
    // Replaces the release document served at /client/desktop/ReleaseHistory.xml
    // (until then the service writes one whose installer points back at itself),
    // and the installer served at /client/desktop/<any name>.exe.
    void setReleaseDocument(const std::string& xml);
    void setInstaller(const std::string& bytes);

    // The folder with the test authorities the build made (ca.pem, server.pem, ...).
    static std::string testCaDir();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace localservice
} // namespace corvela
