/*
 * Starts a request and turns its outcome into plain values that a waiting routine can read. start
 * launches it, isDone is polled across frames, and then text and failureText give the body or the
 * reason there is none. A missing request_ counts as finished, so a waiter does not hang on a
 * request that could not start.
 */
#include "config/WebText.h"

#include "platform/http/Http.h"

#include <algorithm>
#include <chrono>

namespace VoConfigsParser {

std::shared_ptr<WebText> WebText::start(const std::string& url) {
    auto text = std::make_shared<WebText>();
    text->url_ = url;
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
    // An unfinished or failed request gives the shared static empty string, so the returned
    // reference stays valid.
    if (!request_ || !request_->isDone() || request_->failure()) return empty;
    return request_->response().body;
}

std::string WebText::failureText() const {
    const std::string prefix = "cannot fetch " + shownAddress(url_) + ": ";
    if (!request_) return prefix + "HTTP has shut down";
    if (!request_->isDone() || !request_->failure()) return {};
    try {
        std::rethrow_exception(request_->failure());
    } catch (const engine::HttpFailure& e) {
        return prefix + engine::httpFailureKindName(e.kind());
    } catch (const engine::HttpBadUrl&) {
        return prefix + "not an address that can be requested";
    } catch (...) {
        return prefix + "the request failed";
    }
}

std::string WebText::shownAddress(const std::string& url) {
    std::string shown = url;
    const std::size_t scheme = shown.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t hostEnd = std::min(shown.find_first_of("/?#", hostStart), shown.size());
    const std::size_t at = shown.substr(hostStart, hostEnd - hostStart).rfind('@');
    if (at != std::string::npos) shown.erase(hostStart, at + 1);
    const std::size_t cut = shown.find_first_of("?#", hostStart);
    if (cut != std::string::npos) {
        const bool query = shown[cut] == '?';
        shown.erase(cut);
        if (query) shown += "?...";
    }
    return shown;
}

}  // namespace VoConfigsParser
