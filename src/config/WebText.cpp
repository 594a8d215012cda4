#include "config/WebText.h"

#include "platform/http/Http.h"

#include <chrono>
#include <thread>

namespace VoConfigsParser {

std::shared_ptr<WebText> WebText::start(const std::string& url) {
    auto request = std::make_shared<WebText>();
    std::shared_ptr<engine::HttpClient> client = engine::http().shared_from_this();
    // The worker holds the request and the client, so it may outlive the routine that waits.
    std::thread([request, client, url] {
        std::string body;
        try {
            body = client->get(engine::HttpRequest{url, {}, std::chrono::milliseconds(TIMEOUT_MS)}).body;
        } catch (...) {
            body.clear();
        }
        request->text_ = std::move(body);
        request->done_.store(true, std::memory_order_release);
    }).detach();
    return request;
}

const std::string& WebText::text() const {
    static const std::string empty;
    return isDone() ? text_ : empty;
}

}  // namespace VoConfigsParser
