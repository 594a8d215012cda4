#include "config/WebText.h"

#include "platform/http/Http.h"

#include <chrono>

namespace VoConfigsParser {

std::shared_ptr<WebText> WebText::start(const std::string& url) {
    auto text = std::make_shared<WebText>();
    try {
        text->request_ = engine::http().getAsync(engine::HttpRequest{url, {}, std::chrono::milliseconds(TIMEOUT_MS)});
    } catch (const engine::Exception&) {
        // HTTP has shut down: the text is empty at once
    }
    return text;
}

bool WebText::isDone() const { return !request_ || request_->isDone(); }

const std::string& WebText::text() const {
    static const std::string empty;
    if (!request_ || !request_->isDone() || request_->failure()) return empty;
    return request_->response().body;
}

}  // namespace VoConfigsParser
