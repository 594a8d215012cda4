#pragma once
// A text fetched over HTTP on a worker thread, for the configuration readers when the
// streaming-assets folder is an address. A routine waits for it across frames:
//
//   auto request = WebText::start(path);
//   co_await engine::waitFor(request);
//   parse(request->text());
//
// Whether the request failed is not reported: no response, an unreachable host or a malformed
// address all give the empty text; a response with any status gives its body.

#include "platform/core/AsyncOperation.h"

#include <atomic>
#include <memory>
#include <string>

namespace VoConfigsParser {

class WebText : public engine::AsyncOperation {
public:
    // Milliseconds the server may keep silent before the request counts as failed.
    static constexpr int TIMEOUT_MS = 10000;

    static std::shared_ptr<WebText> start(const std::string& url);

    bool isDone() const override { return done_.load(std::memory_order_acquire); }
    // The body once done; empty before.
    const std::string& text() const;

private:
    std::string text_;
    std::atomic<bool> done_{false};
};

}  // namespace VoConfigsParser
