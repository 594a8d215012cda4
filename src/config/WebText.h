#pragma once
// A text fetched over HTTP on a worker thread, for the configuration readers when the
// streaming-assets folder is an address. A routine waits for it across frames:
//
//   auto request = WebText::start(path);
//   co_await engine::waitFor(request);
//   parse(request->text());
//
// Whether the request failed is not reported: no response, an unreachable host or a malformed
// address all give the empty text; a response with any status gives its body. The worker is the
// HTTP client's, so the request ends, or is cancelled, when the game shuts HTTP down.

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

private:
    std::shared_ptr<engine::HttpOperation> request_;  // none when it could not even start
};

}  // namespace VoConfigsParser
