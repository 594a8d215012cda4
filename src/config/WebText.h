#pragma once
// A text fetched over HTTP on a worker thread, for the configuration readers when the
// streaming-assets folder is an address. A routine waits for it across frames:
//
//   auto request = WebText::start(path);
//   co_await engine::waitFor(request);
//   parse(request->text());
//
// No response (an unreachable host, a time-out, a malformed address) gives the empty text and a
// failure text naming the address without its secrets ("cannot fetch http://host/vo_builds.txt:
// unreachable"); a response with any status gives its body. The worker is the HTTP client's, so the
// request ends, or is cancelled, when the game shuts HTTP down.

#include "platform/core/AsyncOperation.h"

#include <memory>
#include <string>

namespace engine {
class HttpOperation;
}

namespace VoConfigsParser {

class WebText : public engine::AsyncOperation {
public:
    // Milliseconds the server may keep silent before the request counts as failed.
    static constexpr int TIMEOUT_MS = 10000;

    static std::shared_ptr<WebText> start(const std::string& url);

    bool isDone() const override;
    // The body once done; empty before, and when the request failed.
    const std::string& text() const;
    // Once done without a response, why, naming the address; empty otherwise.
    std::string failureText() const;

    // The address as it may be shown in a log: without the user and password before the host,
    // and without the query and fragment, where tokens travel ("https://host/path?..." for a query).
    static std::string shownAddress(const std::string& url);

private:
    std::shared_ptr<engine::HttpOperation> request_;  // none when it could not even start
    std::string url_;
};

}  // namespace VoConfigsParser
